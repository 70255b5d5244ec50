// Course select (menu screens 0 and 1) and the record ranking (screen 2):
// the courses each mode may choose, browsing them, the course card with the
// best place, the class and prize panel, the class prompt with its curtain,
// the save prompt, and the tables of the five best race totals and laps.
//
// Course values: 0..7 a disc course (course in bits 0..1, reverse in bit
// 2); 8..71 custom slot (value - 8) & 31, reverse in bit 5 of value - 8.
#pragma once

#include <stdint.h>

struct CourseSelectState;

enum {
    kCourseValueDiscLast = 7,
    kCourseValueCustomLast = 71,
    kCourseSelectRowCount = 3,
    kCourseSelectFadeMax = 508,
    kCourseCardAngleSpin = 2048000,
    kCourseCardPlaceShownAngle = 1023999,
    kCourseCurtainLevelMax = 25,
    kRankingTableLevelMax = 15,
    kPromptCountdownFrames = 35,
    kCourseSelectMaxCues = 3,
    kClassPromptMaxActions = 4,
};

// Front-end cues and the menus' confirm (START, CROSS, CIRCLE) and back
// (SQUARE, TRIANGLE) buttons.
enum {
    kMenuCueMove = 1,
    kMenuCueAccept = 2,
    kMenuCueBack = 3,
    kMenuCueRefused = 5,
    kMenuCueBrowse = 8,
    kMenuConfirmButtons = 0x0860,
    kMenuBackButtons = 0x0090,
};

// Screen sub-states (GameMenuBusy) of course select.
enum {
    kCourseBrowse = 0,
    kCourseToCarSelect = 1,
    kCourseToTitle = 2,
    kCourseToRanking = 3,
    kCourseToMemoryCard = 4,
    kCourseSavePrompt = -1,
    kCourseClassPrompt = -2,
    kCourseSaveConfirmed = -3,
    kCourseSaveCancelled = -4,
    kCourseClassChange = -5,
};

// The range of selectable values: first and last, and the values inside it
// that may be chosen.
struct CourseRange {
    int32_t first, last;
};
CourseRange CurrentCourseRange(void);
int32_t CourseValueSelectable(int32_t value);
// The next selectable value from course in the direction of step (-1 or
// +1) inside the range, or -1.
int32_t SelectableCourseStep(int32_t course, int32_t step);
int32_t CanSelectPrevCourse(void);
int32_t CanSelectNextCourse(void);
// 1 for a reverse course.
int32_t CourseValueReverse(int32_t value);
// The best place of the course in the course progress (0 without one).
int32_t CourseProgressPlace(int32_t value);
void BrowseToCourse(CourseSelectState *courseSelect, int32_t step, int32_t viewTarget);

struct ClassHeaderSprite;
struct CourseLabelSprites;
// 1 when the class has a header; a class above 5 clears the sprite.
int32_t GetCourseClassHeaderSprite(int32_t series, int32_t classIndex, ClassHeaderSprite *sprite);
// 0 for a course above 3.
int32_t GetCourseLabelSprites(int32_t course, CourseLabelSprites *sprites);

// ---- Decisions, free of side effects ----
struct CourseSelectDecision {
    int32_t cueCount;
    int32_t cues[kCourseSelectMaxCues];
    int32_t row;
    int32_t browseBack;
    int32_t browseForward;
    int32_t confirm;
};
CourseSelectDecision DecideCourseSelectInput(uint16_t pressed, uint16_t held, int32_t row);

struct SavePromptDecision {
    int32_t cueCount;
    int32_t cues[kCourseSelectMaxCues];
    int32_t state;
    int32_t countdown;
    int32_t choice;
};
SavePromptDecision DecideSavePrompt(uint16_t pressed, int32_t state, int32_t countdown, int32_t choice);

enum {
    kClassActionCue = 0,
    kClassActionCurtain = 1,
};
struct ClassPromptAction {
    int32_t kind;  // kClassAction*
    int32_t value; // the cue, or the curtain step
};
struct ClassPromptDecision {
    int32_t actionCount;
    ClassPromptAction actions[kClassPromptMaxActions];
    int32_t state;
    int32_t countdown;
    int32_t chosenClass;
    int32_t curtainPhase;
};
ClassPromptDecision DecideClassPrompt(uint16_t pressed, int32_t state, int32_t countdown, int32_t chosenClass,
                                      int32_t currentClass, int32_t highestClass, int32_t curtainPhase);

// ---- Drawing ----
extern const int16_t g_CourseCardVerts[4][2];
extern const int16_t g_CourseCardPalettes[3]; // by place 1..3

// The panel's rise while it fades out: -40 with a positive step, else
// (508 - level)^2 / 2048 - 40.
int32_t CourseSelectPanelOffset(int32_t level, int32_t step);
int32_t DrawCourseSelectScreen(int32_t *level, int32_t step);
void UpdateAndDrawCourseCard(CourseSelectState *courseSelect);
// Classes 0..n-1 of the prompt (n = 6 in a custom race, else the class
// reached + 1 in 1..6).
int32_t ClassPromptClassCount(void);
void DrawClassList(int32_t chosenClass, int32_t draw, int32_t blink);
void DrawSavePromptButtons(int32_t choice, int32_t draw, int32_t blink);
int32_t DrawClassChangeCurtain(CourseSelectState *courseSelect, int32_t step);
// kind 0 race totals, 1 best laps.
int32_t DrawRankingTable(int32_t *level, int32_t step, int32_t kind);
// The table's rise: -35 x min(level, 12).
int32_t RankingTableOffset(int32_t level);

// ---- Screens ----
void EnterCourseSelectScreen(void);
void UpdateCourseSelectScreen(void);
void UpdateRankingScreen(void);
