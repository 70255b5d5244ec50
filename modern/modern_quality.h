// The automatic quality step-down: the presented frames of the modern
// presentation, and of the classic one the renderer draws, are timed, and
// while they come slower than a player needs, the costliest settings the
// player did not give are lowered, as many steps at once as the window's
// slowness calls for. The decision is a set of pure functions over a
// window of intervals, open to tests; the renderer keeps one governor
// record.
#pragma once

#include <stdint.h>

struct PortConfig;

enum {
    kQualityWarmupFrames = 60,  // at most, presented after each making of the frame resources, not timed
    kQualityWindowFrames = 120, // intervals a window holds at most
    kQualityWindowLeast = 3,    // intervals a window needs before time may close it
};
// The warm-up also ends once this long has passed since its first frame,
// and a window closes once its intervals add up to this much: a frame of
// seconds is judged in seconds, not after 120 of them.
static const uint64_t kQualityWarmupNs = 1000000000ull;
static const uint64_t kQualityWindowNs = 2000000000ull;
// The last rung on a software device is judged by the scene's logic rate
// over a stretch of this long, of frames this long or more after the
// scene's first frame of the world (its start's loads and uploads are not
// its rate), and is held at kQualityRungHeldPercent of that rate.
static const uint64_t kQualityRungStretchNs = 4000000000ull;
static const uint64_t kQualityRungSettleNs = 5000000000ull;
enum { kQualityRungHeldPercent = 97 };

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
    // Which presentation draws and how often: no step changes them, only
    // a software device's last rung (at the start on a small machine).
    kQualityGivenRenderer = 16,
    kQualityGivenFps = 32,
};

struct ModernQuality {
    int32_t enabled;  // video.auto_quality, read at every start
    int32_t watching; // enabled, and a presentation the renderer draws
    int32_t stepDue;  // a window was too slow: the next present steps
    uint32_t given;   // the settings' keys at start, and chosen
    uint32_t chosen;  // changed by the player in the overlay this session
    int32_t warmup;   // presented frames still to pass untimed
    uint64_t warmupStart; // the warm-up's first frame's time, 0 none yet
    // The kind of frame the window holds: a change starts it again.
    int32_t interpolated, threshold;
    uint64_t last;               // the last presented frame's time, 0 none
    uint64_t span;               // the window's intervals added up
    uint64_t medianNs, wantedNs; // of the window that asked for the step
    // The scene of the last present, and whether a window of it was found
    // slow with nothing left to lower (said once a scene).
    int32_t scene, floorSaid;
    int32_t count;
    uint64_t intervals[kQualityWindowFrames];
    // The last rung's stretch: the scene's first frame of the world (0 none
    // yet), the stretch's first logic frame's time (0 none open) and number,
    // and the last logic frame seen.
    uint64_t sceneStart, stretchStart;
    uint32_t stretchFrame, lastFrame;
    int32_t rungDue;  // a stretch fell short: the next present takes the rung
    int32_t rungDone; // taken, or nothing of it left to take: once a session
    uint32_t rungFrames; // of the stretch that asked for it
    uint64_t rungSpan, rungLogicNs;
};

// The fields no step may touch: the given ones, and in the classic
// presentation (modern 0) those it does not draw with.
uint32_t ModernQualityFixedFields(uint32_t given, int32_t modern);
// The next step for these settings, skipping fixed fields and those at
// their floor.
int32_t ModernQualityNextStep(const PortConfig *config, uint32_t fixed);
// 1 when the median of the intervals is more than 1.25 x wanted; the
// median in *median. count 1..kQualityWindowFrames.
int32_t ModernQualityWindowSlow(const uint64_t *intervals, int32_t count, uint64_t wanted, uint64_t *median);
// The steps a frame of median ns, found slow, takes toward wanted: the
// next step, and the ones after it while the frame they leave is still
// expected to be slow. *after gets the settings after them; the result is
// how many (0 none left).
int32_t ModernQualityPlan(const PortConfig *config, uint32_t fixed, uint64_t median, uint64_t wanted,
                          PortConfig *after);
// A window slow with nothing left to lower.
enum : int32_t { kQualityAtFloor = -1 };
// A window's decision: its median in *median, and when it held at least
// kQualityWindowLeast intervals and was slow, the plan for it (*after the
// settings in force when none), or kQualityAtFloor when no step is left.
int32_t ModernQualityDecide(const uint64_t *intervals, int32_t count, uint64_t wanted, const PortConfig *config,
                            uint32_t fixed, uint64_t *median, PortConfig *after);
// The settings after a step.
void ModernQualityStepConfig(PortConfig *config, int32_t step);
// What the steps from before to after changed, as the log names it.
void ModernQualityChangeText(const PortConfig *before, const PortConfig *after, char *text, uint32_t size);
// A presented frame at now into the record's warm-up or window: when it
// closed a window, how many intervals it held (they stay at the start of
// intervals), else 0.
int32_t ModernQualityObserve(ModernQuality *q, uint64_t now);
// A present without the 3D world: the time until the next world frame is
// not one of its frames, so the interval starts again there.
void ModernQualityBreakInterval(ModernQuality *q);
// A logic frame's length: display frames of frameMicroseconds (60 Hz when
// unknown) until VSync(1) reaches the scene's threshold.
uint64_t ModernQualityLogicInterval(double frameMicroseconds, int32_t threshold);
// The wanted interval of a presented frame. One rendered once per logic
// frame comes at the logic rate. An interpolated one is wanted at the
// lowest of the present rate, the display's rate and 60 a second, but no
// faster than the logic rate when the scene presents nothing between
// logic frames.
uint64_t ModernQualityWantedInterval(int32_t interpolated, int32_t presentsBetween, uint64_t presentInterval,
                                     uint64_t displayInterval, uint64_t logicInterval);

// A logic frame (the number of the presented capture) presented at now
// into the last rung's stretch: only a frame's first present counts, and
// the first one opens a stretch. 1 when it closed one (kQualityRungStretchNs
// or more), with its logic frames in *frames and its time in *span; the
// next stretch starts at this frame.
int32_t ModernQualityStretchObserve(ModernQuality *q, uint64_t now, uint32_t frame, uint32_t *frames,
                                    uint64_t *span);
// 1 when frames logic frames in span ns hold kQualityRungHeldPercent of the
// rate of one every logic ns.
int32_t ModernQualityStretchHeld(uint32_t frames, uint64_t span, uint64_t logic);

// The renderer's governor.
// Reads video.auto_quality and the given keys (a start or restart).
void ModernQualityStart(void);
// Watching worked out again for the settings in force; the warm-up again.
void ModernQualityRefresh(void);
// A frame of the scene's 3D world the renderer rendered and handed over,
// of the capture numbered frame.
void ModernQualityFramePresented(int32_t interpolated, int32_t scene, uint32_t frame);
// A present of the scene that drew no 3D world (a 2D screen, a movie, a
// hidden window).
void ModernQualityNoWorld(int32_t scene);
// The steps a slow window, or the last rung a short stretch, asked for,
// through the live settings path.
void ModernQualityTakeStep(void);
// The overlay's settings: fields that differ from the ones in force are
// the player's from now on.
void ModernQualityNoteChoices(const PortConfig *pending, const PortConfig *current);
// Fields (kQualityGiven*) the player set, as by switching the presentation
// with the toggle key: theirs from now on.
void ModernQualityNoteChoice(uint32_t fields);
// The session ends: the player's choices forgotten.
void ModernQualityReset(void);
// Tests: the clock the governor reads, null for SDL_GetTicksNS.
void ModernQualitySetClockForTests(uint64_t (*clock)(void));
