// The game's movie record and movie selection.
#pragma once

#include "data/disc_stream_table.h"

#include <stdint.h>

enum {
    kFmvPhaseIdle = -1,
    kFmvPhaseStart = 0,
    kFmvPhasePlaying = 1,
    kFmvPhaseEnding = 2,
    kFmvSceneId = 5,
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

// The movie scene: by the phase, start, play or end the movie.
void UpdateFmv(void);
// Starts the intro movie; returnScene follows it.
void BeginIntroFmv(int32_t returnScene);
