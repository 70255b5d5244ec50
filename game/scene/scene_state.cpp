/*
 * Defines the scene loop's globals, each zero-initialised at program start.
 */
#include "game/scene/scene_state.h"

int32_t g_SceneId;
int32_t g_SceneTimer;
int32_t g_FrameCounter;
int32_t g_FrameSyncThreshold;
int32_t g_FadeLevel;
int32_t g_FadeStep;
