// The scene loop's global state.
#pragma once

#include <stdint.h>

enum { kSceneRace = 12 };

extern int32_t g_SceneId;
extern int32_t g_SceneTimer;
extern int32_t g_FrameCounter;
extern int32_t g_FrameSyncThreshold;
