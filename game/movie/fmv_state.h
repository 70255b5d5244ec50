// The game's movie record, the chosen movie, and the movie scenes: starting
// a movie (intro, class movie, ending), playing it (scene 5) and returning
// from it (scenes 7 and 33).
#pragma once

#include "data/disc_stream_table.h"

#include <stdint.h>

enum {
    kFmvPhaseIdle = -1,
    kFmvPhaseStart = 0,
    kFmvPhasePlaying = 1,
    kFmvPhaseEnding = 2,
    kFmvSceneId = 5,
    kFmvMenuModeScene = 6,
    kFmvEndingStillScene = 34,
    kFmvIntroRow = 0,
    kFmvEndingRow = 10,
};

struct FmvState {
    uint32_t videoDone; // 1 once the frame count is reached or a frame failed
    int32_t phase;
    // The scene to enter after the movie; EndFmv stores the video-done flag
    // here, which the title screen reads.
    int32_t returnScene;
};

extern FmvState g_Fmv;
// The chosen row of g_StreamCdEntries and the frames to show (0: no limit).
extern StreamCdEntry *g_StreamLoc;
extern int32_t g_StreamFrameCount;

// Closes the race sound banks, resets the CD music, stops the drive and
// switches to the movie scene, which returns to returnScene.
void BeginFmv(int32_t returnScene);
void BeginIntroFmv(int32_t returnScene);
// The movie of the grand-prix class and series.
void BeginClassFmv(int32_t returnScene);
void BeginEndingFmv(int32_t returnScene);
// A status query that does not wait, then a pause.
void StopFmvDiscPlayback(void);

// Scene 5: by the phase, start, play or end the movie.
void UpdateFmv(void);
// Scene 7: back to menu mode.
void ReturnFromClassFmv(void);
// Scene 33: the display back to 240 lines, then the closing still.
void ReturnFromEndingFmv(void);
