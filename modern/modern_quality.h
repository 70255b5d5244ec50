// The automatic quality step-down: the modern presentation's presented
// frames are timed, and while they come slower than the settings want, the
// costliest settings the player did not give are lowered one step at a
// time. The decision is a pure function of a window of intervals, open to
// tests; the renderer keeps one governor record.
#pragma once

#include <stdint.h>

struct PortConfig;

enum {
    kQualityWarmupFrames = 60,  // presented after each making of the frame resources, not timed
    kQualityWindowFrames = 120, // intervals a decision looks at
};

// The steps, in the order they are taken; none when nothing is left.
enum : int32_t {
    kQualityStepNone = 0,
    kQualityStepSsaoOff,
    kQualityStepHalveScale,
    kQualityStepShadowsStandard,
    kQualityStepShadowsOff,
    kQualityStepPostOff,
};

// Fields the player gave (in the settings or in the overlay); no step
// touches them.
enum : uint32_t {
    kQualityGivenSsao = 1,
    kQualityGivenScale = 2,
    kQualityGivenShadows = 4,
    kQualityGivenPost = 8,
};

struct ModernQuality {
    int32_t enabled;  // video.auto_quality, read at every start
    int32_t watching; // enabled, the modern presentation, a step left
    int32_t stepDue;  // a window was too slow: the next present steps
    uint32_t given;   // the settings' keys at start, and chosen
    uint32_t chosen;  // changed by the player in the overlay this session
    int32_t warmup;   // presented frames still to pass untimed
    // The kind of frame the window holds: a change starts it again.
    int32_t interpolated, threshold;
    uint64_t last;                // the last presented frame's time, 0 none
    uint64_t medianNs, wantedNs;  // of the window that asked for the step
    int32_t count;
    uint64_t intervals[kQualityWindowFrames];
};

// The next step for these settings, skipping given fields and those at
// their floor.
int32_t ModernQualityNextStep(const PortConfig *config, uint32_t given);
// 1 when the median of the intervals is more than 1.25 x wanted; the
// median in *median. count 1..kQualityWindowFrames.
int32_t ModernQualityWindowSlow(const uint64_t *intervals, int32_t count, uint64_t wanted, uint64_t *median);
// The step a window asks for: the next one when it was slow, else none.
int32_t ModernQualityDecide(const uint64_t *intervals, int32_t count, uint64_t wanted, const PortConfig *config,
                            uint32_t given, uint64_t *median);
// The settings after a step.
void ModernQualityStepConfig(PortConfig *config, int32_t step);
// The step as the log names it, for the settings after it.
void ModernQualityStepText(const PortConfig *after, int32_t step, char *text, uint32_t size);
// A logic frame's length: display frames of frameMicroseconds (60 Hz when
// unknown) until VSync(1) reaches the scene's threshold.
uint64_t ModernQualityLogicInterval(double frameMicroseconds, int32_t threshold);
// The wanted interval of a presented frame. One rendered once per logic
// frame comes at the logic rate; an interpolated one at the present
// interval, but no faster than the logic rate when the scene presents
// nothing between logic frames.
uint64_t ModernQualityWantedInterval(int32_t interpolated, int32_t presentsBetween, uint64_t presentInterval,
                                     uint64_t logicInterval);

// The renderer's governor.
// Reads video.auto_quality and the given keys (a start or restart).
void ModernQualityStart(void);
// Watching worked out again for the settings in force; the warm-up again.
void ModernQualityRefresh(void);
// A frame the modern presentation rendered and handed over.
void ModernQualityFramePresented(int32_t interpolated);
// The step a slow window asked for, through the live settings path.
void ModernQualityTakeStep(void);
// The overlay's settings: fields that differ from the ones in force are
// the player's from now on.
void ModernQualityNoteChoices(const PortConfig *pending, const PortConfig *current);
// The session ends: the player's choices forgotten.
void ModernQualityReset(void);
// Tests: the clock the governor reads, null for SDL_GetTicksNS.
void ModernQualitySetClockForTests(uint64_t (*clock)(void));
