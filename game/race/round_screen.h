// The round screen between the menus and every race (scenes 9 and 10): the
// course, the round and its prizes or the best times, the race-music
// chooser and the mirror option; then the race assets and the race. The
// race keeps drawing it for its first 60 frames to fade in from it.
#pragma once

#include <stdint.h>

struct CourseProgress;

enum {
    kRoundScreenEnterScene = 9,
    kRoundScreenScene = 10,
    kRoundScreenRaceScene = 11,
    kRoundScreenTimerMax = 10000,
    kRoundScreenFadeMax = 127,
    kRoundScreenPicturesStart = 15, // the fade start of the pictures and details
    kRoundScreenTitleStart = 256,   // and of the title
    kRoundScreenDisplayOnFrame = 15,
    kRoundScreenCueFrame = 32,
    kRoundScreenCue = 25,
    kRoundScreenLastWaitFrame = 120, // the race starts after it
    kRoundScreenRaceFade = 128,      // g_FadeLevel once the race assets are in
    kRoundMirrorButtons = 0x080C,    // START, R1 and L1
};

// The round number shown, set when the round screen starts.
extern int32_t g_GrandPrixRound;

// ---- Rules ----

// The round a course makes in its class: the class's rounds already run
// (a place other than 0; 255 marks a slot with no such round) plus 1 when
// this course has not been run. 0 for no record, a class above 5 or a
// course above 3 (the caller passes course values 4..7 AND 3).
int32_t DetermineGrandPrixRound(const CourseProgress *progress, int32_t classIndex, int32_t course);
// 1 when the asset loader is idle and the last load did not fail.
int32_t IsRoundScreenAssetLoadComplete(int32_t loadState, int32_t failed);
// t + 1 up to 10,000; a negative t gives 0.
int32_t NextRoundScreenTimer(int32_t t);
// 4t - start, limited to 0..127.
int32_t RoundScreenFadeFromTimer(int32_t t, int32_t start);
// level limited to 0..127.
int32_t ClampRoundScreenFade(int32_t level);
// 1 when START, R1 and L1 are all held.
int32_t IsRoundMirrorMode(uint16_t held);
// 1 when direction (unsigned) is below 2 and, in a grand prix, the class
// (unsigned) below 6: the tables the screen reads have a row for them.
int32_t RoundScreenTableIndicesValid(int32_t direction, int32_t classIndex, int32_t grandPrix);

// ---- Scenes ----

// Scene 9: display off until the round-screen assets are installed (audio
// slots closed, image uploaded, car model moved), then scene 10. A failed
// load goes back to the menus with one line on standard error.
void EnterRoundScreen(void);
// Scene 10: the screen, the race load, the music chooser; after frame 120
// with the race assets in, scene 11 with the mirror mode and the music.
void UpdateRoundScreen(void);
// The picture, title and details into entry 0 of ordering table 0. In scene
// 10 their brightness follows the timer; elsewhere each of the three
// brightness queries lowers g_FadeLevel by one (the race's fade-in).
void DrawRoundScreen(void);
// The chooser's row into entry 1 of ordering table 0 (selection 0..10).
void DrawRoundBgmChooser(int32_t selection);

enum { kCustomCourseShownSize = 32 };
// A custom course's name as the screens print it: the race session's name
// of the course value's slot, at most 31 characters, or "CUSTOM COURSE"
// when it has none.
void FormatCustomCourseName(char text[kCustomCourseShownSize], int32_t courseValue);
