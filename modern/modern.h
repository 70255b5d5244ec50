// The modern renderer's front end as the rest of the program sees it.
#pragma once

#include <stdint.h>

struct PortConfig;

int ModernInit(const PortConfig *config);
void ModernShutdown(void);
int ModernIsEnabled(void);
int ModernPresentationActive(void);
void ModernLogicFrameReady(int32_t logicFrame);
void ModernFrameWaitTick(int32_t threshold);
void ModernFrameTexturesReady(void);
// Starts timing the named phase of the logic frame and ends the previous
// one; null ends the last phase.
void PortProfileFramePhase(const char *name);
int ModernCaptureFrame(const char *path);
// Extra horizontal culling margin in pixels for the game's own 3D drawing.
int32_t ModernCullMarginX(void);
// Far depth limit up to which faces beyond the classic range still reach the
// capture; 0 draws nothing past the classic range.
int32_t ModernDepthLimit(void);
// Tests: the cull margin and depth limit the game's drawing sees.
void ModernSetDrawLimitsForTests(int32_t cullMarginX, int32_t depthLimit);
// Tests: whether ModernIsEnabled answers 1 (the after-scene publications run).
void ModernSetEnabledForTests(int enabled);
// The settings overlay's pending video settings: 0 while the renderer is not
// running, else they are put into effect and published as the active ones.
int ModernApplyConfig(const PortConfig *pending);
