// The modern renderer's front end as the rest of the program sees it.
#pragma once

#include <stdint.h>

struct PortConfig;

// Starts the renderer from the video settings: 0 only without settings or
// when its shutdown cannot be registered for the process's exit.
int ModernInit(const PortConfig *config);
// Once per start; also runs at the process's exit.
void ModernShutdown(void);
// Stops the presentation and starts it again from the settings, the native
// assets kept open: 0 without settings, while not running, or when the
// start fails.
int ModernRestartPresentation(const PortConfig *config);
// The settings overlay's pending video settings: 0 while the renderer is not
// running, else they are put into effect and published as the active ones.
int ModernApplyConfig(const PortConfig *pending);
// Switches between the modern and the classic presentation.
void ModernToggle(void);
// The modern presentation is in use.
int ModernIsEnabled(void);
// The renderer's picture replaces plain video memory: modern, or classic
// with its enhancements.
int ModernPresentationActive(void);

// The main loop's hooks: after the scene's publication, after the frame's
// drawing and transfers, and while it waits for VSync with the scene's
// frame threshold.
void ModernLogicFrameReady(int32_t logicFrame);
void ModernFrameTexturesReady(void);
void ModernFrameWaitTick(int32_t threshold);
// Starts timing the named phase of the logic frame and ends the previous
// one; null ends the last phase.
void PortProfileFramePhase(const char *name);
// Tests: the trace setting read again at the next phase, no phase open.
void PortProfileFramePhaseResetForTests(void);
// The last presented frame, whatever showed it (the renderer's frame, the
// movie zoom or video memory's own picture), as a PNG when the name ends in
// ".png" and a binary PPM otherwise: 1 written, 0 otherwise; the second
// form names the format written ("PNG", "PPM") or why nothing was.
int ModernCaptureFrame(const char *path);
int ModernCaptureFrameSaying(const char *path, const char **format, const char **why);

// Extra horizontal culling margin in pixels for the game's own 3D drawing.
int32_t ModernCullMarginX(void);
// Far depth limit up to which faces beyond the classic range still reach the
// capture; 0 draws nothing past the classic range.
int32_t ModernDepthLimit(void);
// Tests: the cull margin and depth limit the game's drawing sees; a negative
// value asks the renderer again.
void ModernSetDrawLimitsForTests(int32_t cullMarginX, int32_t depthLimit);
// Tests: what ModernPresentationActive and ModernIsEnabled answer; a
// negative value asks the renderer again.
void ModernSetPresentationForTests(int32_t active, int32_t enabled);
// Tests: ZORV_PORT_MODERN_FAIL_SUBMIT_FRAME is read again at the next
// submission (it is read once a run).
void ModernRereadSubmitFailureForTests(void);
