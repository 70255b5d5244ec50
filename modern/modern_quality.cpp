// The automatic quality step-down. The software Vulkan driver cannot hold
// the frame rate at the default settings, and SDL cannot tell us the
// device is a software one, so the presented frames are timed instead:
// after a warm-up following every making of the frame resources (60
// frames or a second, whichever ends first), each window (120 intervals
// or two seconds of at least 3, whichever ends first) whose median is more
// than 1.25 times the wanted interval lowers the settings: ambient
// occlusion off, internal scale halved to 1, shadows standard then off,
// FXAA off, only on fields the player did not give, through the same path
// as the overlay's changes. A window many times too slow takes as many of
// these at once as their expected gains call for, so a frame of seconds
// settles in one restart rather than six. Both presentations the renderer
// draws are governed by the one rule; the classic one has only its scale
// and FXAA to lower. Nothing steps up again; nothing is written to the
// settings file. Once nothing is left to lower, a slow window says so in
// one line a scene: the player learns the rate is not held. Only frames of
// the 3D world are timed; a present without it (a menu, a movie) starts
// the interval again, so the time spent there is never taken for a frame.
// On a software device one rung is left below the floor: the classic
// presentation drawn once a logic frame, taken once a session when a
// scene at the floor still falls short of its logic rate over a stretch
// past its first seconds (JudgeLastRung). With the setting off a present
// costs a test of the flags, watching and a step or rung due.
#include "modern/modern_quality.h"

#include "game/scene/scene_state.h"
#include "modern/modern_local.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "port/graphics_overlay.h"
#include "tesk/src/platform/video.h"

#include <SDL3/SDL_timer.h>

#include <math.h>
#include <stdio.h>

#include <algorithm>

enum {
    kQualityVsyncStep = 256, // VSync(1) counts this much a display frame
};
// Without a known display frame: 60 Hz.
static const uint64_t kQualityFallbackFrameNs = 16666667ull;
// No player needs more than 60 frames a second to play.
static const uint64_t kQualityFastestWantedNs = 16666667ull;
// An interval longer than this is a pause, not a frame rate; it counts as
// this much, which also keeps the median's and the window's sums far from
// overflowing.
static const uint64_t kQualityLongestIntervalNs = 60000000000ull;

// What a step leaves of a frame's time, in thousandths. Taken from a race
// on the software Vulkan driver at the defaults, one step a window: the
// windows' medians before the steps were 1,672, 1,124, 700, 569, 290 and
// 44 ms. A halving to scale 2 or more left 0.62, the last to 1 only 0.81
// (what does not scale with the pixels is left); the shadows, whose
// casters are drawn again for each cascade, left 0.51 and then 0.15. The
// run had no window after FXAA went off; it is one pass over the target,
// and 0.9 is taken.
enum {
    kQualityLeavesSsaoOff = 672,
    kQualityLeavesHalveLarge = 623,
    kQualityLeavesHalveSmall = 813,
    kQualityLeavesShadowsStandard = 510,
    kQualityLeavesShadowsOff = 152,
    kQualityLeavesPostOff = 900,
    kQualityLeavesWhole = 1000,
};
// Halvings to this scale or more are the large ones.
static const float kQualityLargeScale = 2.0f;

static uint64_t (*s_clock)(void);

static const struct {
    const char *key;
    uint32_t field;
} kQualityKeys[] = {
    {"video.ssao", kQualityGivenSsao},
    {"video.internal_scale", kQualityGivenScale},
    {"video.shadows", kQualityGivenShadows},
    {"video.post", kQualityGivenPost},
    {"video.renderer", kQualityGivenRenderer},
    {"video.fps", kQualityGivenFps},
};

uint32_t ModernQualityFixedFields(uint32_t given, int32_t modern)
{
    // The classic presentation draws no ambient occlusion and no shadows:
    // lowering them there would restart it for nothing.
    return given | (modern ? 0u : kQualityGivenSsao | kQualityGivenShadows);
}

int32_t ModernQualityNextStep(const PortConfig *config, uint32_t fixed)
{
    if (config == nullptr) {
        return kQualityStepNone;
    }
    if (!(fixed & kQualityGivenSsao) && config->ssao != 0) {
        return kQualityStepSsaoOff;
    }
    if (!(fixed & kQualityGivenScale) && config->internal_scale > 1.0f) {
        return kQualityStepHalveScale;
    }
    if (!(fixed & kQualityGivenShadows) && config->shadows >= 2) {
        return kQualityStepShadowsStandard;
    }
    if (!(fixed & kQualityGivenShadows) && config->shadows == 1) {
        return kQualityStepShadowsOff;
    }
    if (!(fixed & kQualityGivenPost) && config->post != 0) {
        return kQualityStepPostOff;
    }
    return kQualityStepNone;
}

int32_t ModernQualityWindowSlow(const uint64_t *intervals, int32_t count, uint64_t wanted, uint64_t *median)
{
    *median = 0;
    if (intervals == nullptr || count < 1 || count > kQualityWindowFrames) {
        return 0;
    }
    uint64_t sorted[kQualityWindowFrames];
    for (int32_t i = 0; i < count; i++) {
        sorted[i] = std::min(intervals[i], kQualityLongestIntervalNs);
    }
    std::sort(sorted, sorted + count);
    const int32_t half = count / 2;
    const uint64_t twice = count % 2 != 0 ? 2 * sorted[half] : sorted[half - 1] + sorted[half];
    *median = twice / 2;
    // median > 1.25 x wanted, exactly: 2 x (2 x median) > 5 x wanted.
    return 2 * twice > 5 * std::min(wanted, kQualityLongestIntervalNs) ? 1 : 0;
}

// Thousandths of the frame's time the step leaves, for the settings before it.
static uint64_t StepLeaves(const PortConfig &before, int32_t step)
{
    switch (step) {
    case kQualityStepSsaoOff:
        return kQualityLeavesSsaoOff;
    case kQualityStepHalveScale:
        return before.internal_scale / 2.0f >= kQualityLargeScale ? kQualityLeavesHalveLarge
                                                                  : kQualityLeavesHalveSmall;
    case kQualityStepShadowsStandard:
        return kQualityLeavesShadowsStandard;
    case kQualityStepShadowsOff:
        return kQualityLeavesShadowsOff;
    case kQualityStepPostOff:
        return kQualityLeavesPostOff;
    default:
        return kQualityLeavesWhole;
    }
}

int32_t ModernQualityPlan(const PortConfig *config, uint32_t fixed, uint64_t median, uint64_t wanted,
                          PortConfig *after)
{
    if (config == nullptr || after == nullptr) {
        return 0;
    }
    *after = *config;
    const uint64_t limit = std::min(wanted, kQualityLongestIntervalNs);
    uint64_t expected = std::min(median, kQualityLongestIntervalNs);
    int32_t steps = 0;
    // The first step is the window's; the others only while the frame it
    // is expected to leave would still be slow (more than 1.25 x wanted).
    for (int32_t step = ModernQualityNextStep(after, fixed);
         step != kQualityStepNone && (steps == 0 || 4 * expected > 5 * limit);
         step = ModernQualityNextStep(after, fixed)) {
        expected = expected * StepLeaves(*after, step) / kQualityLeavesWhole;
        ModernQualityStepConfig(after, step);
        steps++;
    }
    return steps;
}

int32_t ModernQualityDecide(const uint64_t *intervals, int32_t count, uint64_t wanted, const PortConfig *config,
                            uint32_t fixed, uint64_t *median, PortConfig *after)
{
    if (config != nullptr && after != nullptr) {
        *after = *config;
    }
    if (!ModernQualityWindowSlow(intervals, count, wanted, median) || count < kQualityWindowLeast) {
        return 0;
    }
    const int32_t steps = ModernQualityPlan(config, fixed, *median, wanted, after);
    return steps > 0 ? steps : kQualityAtFloor;
}

void ModernQualityStepConfig(PortConfig *config, int32_t step)
{
    switch (step) {
    case kQualityStepSsaoOff:
        config->ssao = 0;
        break;
    case kQualityStepHalveScale:
        config->internal_scale = config->internal_scale / 2.0f < 1.0f ? 1.0f : config->internal_scale / 2.0f;
        break;
    case kQualityStepShadowsStandard:
        config->shadows = 1;
        break;
    case kQualityStepShadowsOff:
        config->shadows = 0;
        break;
    case kQualityStepPostOff:
        config->post = 0;
        break;
    default:
        break;
    }
}

void ModernQualityChangeText(const PortConfig *before, const PortConfig *after, char *text, uint32_t size)
{
    if (size == 0) {
        return;
    }
    text[0] = '\0';
    char scale[32];
    snprintf(scale, sizeof(scale), "internal scale %g", (double)after->internal_scale);
    const struct {
        bool changed;
        const char *name;
    } changes[] = {
        {before->ssao != after->ssao, "ambient occlusion off"},
        {before->internal_scale != after->internal_scale, scale},
        {before->shadows != after->shadows, after->shadows == 1 ? "shadows standard" : "shadows off"},
        {before->post != after->post, "anti-aliasing off"},
    };
    uint32_t used = 0;
    for (const auto &c : changes) {
        if (c.changed && used < size) {
            const int n = snprintf(text + used, size - used, "%s%s", used != 0 ? ", " : "", c.name);
            used += n > 0 ? (uint32_t)n : 0;
        }
    }
    if (used == 0) {
        snprintf(text, size, "none");
    }
}

int32_t ModernQualityObserve(ModernQuality *q, uint64_t now)
{
    if (q->warmup > 0) {
        // The first frames after the resources were made load textures and
        // pipelines; the last of them starts the first interval.
        if (q->warmupStart == 0) {
            q->warmupStart = now;
        }
        q->warmup--;
        if (now > q->warmupStart && now - q->warmupStart >= kQualityWarmupNs) {
            q->warmup = 0;
        }
        q->last = now;
        return 0;
    }
    const uint64_t previous = q->last;
    q->last = now;
    if (previous == 0) {
        return 0;
    }
    const uint64_t interval = std::min(now > previous ? now - previous : 0, kQualityLongestIntervalNs);
    q->intervals[q->count++] = interval;
    q->span += interval;
    if (q->count < kQualityWindowFrames && (q->count < kQualityWindowLeast || q->span < kQualityWindowNs)) {
        return 0;
    }
    // The intervals stay for the caller; the next window starts empty.
    const int32_t closed = q->count;
    q->count = 0;
    q->span = 0;
    return closed;
}

void ModernQualityBreakInterval(ModernQuality *q)
{
    // The window keeps its intervals; in a warm-up its next frame starts
    // the interval again anyway.
    q->last = 0;
}

int32_t ModernQualityStretchObserve(ModernQuality *q, uint64_t now, uint32_t frame, uint32_t *frames,
                                    uint64_t *span)
{
    *frames = 0;
    *span = 0;
    if (q->stretchStart != 0 && frame == q->lastFrame) {
        return 0; // the same logic frame presented again
    }
    q->lastFrame = frame;
    if (q->stretchStart == 0 || now < q->stretchStart) {
        q->stretchStart = now != 0 ? now : 1;
        q->stretchFrame = frame;
        return 0;
    }
    if (now - q->stretchStart < kQualityRungStretchNs) {
        return 0;
    }
    // Frame numbers count up by one a logic frame, wrapping.
    *frames = frame - q->stretchFrame;
    *span = now - q->stretchStart;
    q->stretchStart = now;
    q->stretchFrame = frame;
    return 1;
}

int32_t ModernQualityStretchHeld(uint32_t frames, uint64_t span, uint64_t logic)
{
    // frames / span >= 0.97 / logic, in integers: a stretch is seconds
    // long and a logic frame well under one, so nothing overflows.
    return (uint64_t)frames * std::min(logic, kQualityLongestIntervalNs) * 100u >=
                   (uint64_t)kQualityRungHeldPercent * std::min(span, kQualityLongestIntervalNs)
               ? 1
               : 0;
}

uint64_t ModernQualityLogicInterval(double frameMicroseconds, int32_t threshold)
{
    const uint64_t frame = frameMicroseconds > 0.0 && isfinite(frameMicroseconds)
                               ? (uint64_t)llround(frameMicroseconds * 1000.0)
                               : kQualityFallbackFrameNs;
    const int32_t frames = threshold > kQualityVsyncStep ? (threshold + kQualityVsyncStep - 1) / kQualityVsyncStep : 1;
    return frame * (uint64_t)frames;
}

uint64_t ModernQualityWantedInterval(int32_t interpolated, int32_t presentsBetween, uint64_t presentInterval,
                                     uint64_t displayInterval, uint64_t logicInterval)
{
    if (!interpolated) {
        return logicInterval;
    }
    // A fast display or an unreachable video.fps asks for more than a
    // player needs: stepping down for it would only spoil the picture.
    const uint64_t needed = std::max({presentInterval, displayInterval, kQualityFastestWantedNs});
    return presentsBetween ? needed : std::max(needed, logicInterval);
}

static uint64_t Now(void)
{
    return s_clock != nullptr ? s_clock() : SDL_GetTicksNS();
}

void ModernQualitySetClockForTests(uint64_t (*clock)(void))
{
    s_clock = clock;
}

void ModernQualityStart(void)
{
    ModernQuality &q = g_Modern.quality;
    q.enabled = RuntimeConfigGet("video.auto_quality") == nullptr || RuntimeConfigEnabled("video.auto_quality");
    q.given = q.chosen;
    for (const auto &k : kQualityKeys) {
        if (RuntimeConfigGet(k.key) != nullptr) {
            q.given |= k.field;
        }
    }
    q.stepDue = 0;
    q.rungDue = 0;
    ModernQualityRefresh();
}

static uint32_t FixedNow(void)
{
    return ModernQualityFixedFields(g_Modern.quality.given, g_Modern.enabled);
}

// A window starts again, empty.
static void RestartWindow(ModernQuality &q)
{
    q.count = 0;
    q.span = 0;
    q.last = 0;
}

// The last rung's stretch starts again at the next logic frame: its time
// is the scene's own logic frames' alone, at one rate and one cost of the
// presentation (whether the frames between are drawn is the cost it
// judges, so a change of it does not start a stretch again).
static void RestartStretch(ModernQuality &q)
{
    q.stretchStart = 0;
}

void ModernQualityRefresh(void)
{
    ModernRenderer &m = g_Modern;
    ModernQuality &q = m.quality;
    q.watching = q.enabled && ModernRendererActive();
    q.warmup = kQualityWarmupFrames;
    q.warmupStart = 0;
    RestartWindow(q);
    RestartStretch(q);
}

void ModernQualityNoteChoices(const PortConfig *pending, const PortConfig *current)
{
    const struct {
        bool changed;
        uint32_t field;
    } fields[] = {
        {pending->ssao != current->ssao, kQualityGivenSsao},
        {pending->internal_scale != current->internal_scale, kQualityGivenScale},
        {pending->shadows != current->shadows, kQualityGivenShadows},
        {pending->post != current->post, kQualityGivenPost},
        {(pending->modern == 1) != (current->modern == 1), kQualityGivenRenderer},
        {pending->fps != current->fps, kQualityGivenFps},
    };
    uint32_t changed = 0;
    for (const auto &f : fields) {
        changed |= f.changed ? f.field : 0u;
    }
    ModernQualityNoteChoice(changed);
}

void ModernQualityNoteChoice(uint32_t fields)
{
    ModernQuality &q = g_Modern.quality;
    q.chosen |= fields;
    q.given |= q.chosen;
}

void ModernQualityReset(void)
{
    g_Modern.quality = ModernQuality{};
}

// The wanted interval for the window's kind of frame, from the settings,
// the display and the pacing in force.
static uint64_t WantedInterval(int32_t interpolated, int32_t threshold)
{
    VideoStats stats = {};
    const double frameMicroseconds = Tesk_VideoStats(&stats) == 0 ? stats.targetFrameMicroseconds : 0.0;
    const uint64_t logic = ModernQualityLogicInterval(frameMicroseconds, threshold);
    if (!interpolated) {
        return logic;
    }
    const char *source = "";
    const uint64_t display = ModernPresentInterval(-1, g_Modern.window, &source);
    return ModernQualityWantedInterval(1, threshold >= kFrameSyncOnePerTwo, ModernCurrentPresentInterval(), display,
                                       logic);
}

// A new scene may be slow at the floor again: it is said once for it. Its
// start is its first frame of the world.
static void NoteScene(ModernQuality &q, int32_t scene)
{
    if (scene != q.scene) {
        q.scene = scene;
        q.floorSaid = 0;
        q.sceneStart = 0;
        RestartStretch(q);
    }
}

void ModernQualityNoWorld(int32_t scene)
{
    ModernQuality &q = g_Modern.quality;
    NoteScene(q, scene);
    ModernQualityBreakInterval(&q);
    RestartStretch(q);
}

// Nothing is left to lower: the player hears once a scene that the rate
// is not held, and how far it falls short.
static void SayFloor(ModernQuality &q, uint64_t median, uint64_t wanted)
{
    if (q.floorSaid) {
        return;
    }
    q.floorSaid = 1;
    fprintf(stderr,
            "zorv-port: frame rate not held at the lowest quality (%.1f frames a second, %.1f ms a frame, "
            "%.1f ms wanted)\n",
            median > 0 ? 1e9 / (double)median : 0.0, (double)median / 1e6, (double)wanted / 1e6);
}

// The last rung, on a software device once every step is taken: a stretch
// of the scene past its first seconds whose logic frames fall short of its
// rate asks for the classic presentation drawn once a logic frame, in
// place of the settings the player did not give. The windows' medians
// judge the steps, but at the floor a frame a little too slow most of the
// time (a software device's modern frames at 17 or 24 of 25 a second) may
// pass them while the game falls behind; the stretch counts the frames the
// game made. A scene's start (its loads and first uploads) is not its
// rate: the stretch begins kQualityRungSettleNs after its first frame,
// and after every warm-up.
static void JudgeLastRung(ModernQuality &q, uint64_t now, uint32_t frame, int32_t threshold)
{
    ModernRenderer &m = g_Modern;
    if (!m.softwareDevice || q.rungDone || q.rungDue || q.warmup > 0 || now - q.sceneStart < kQualityRungSettleNs) {
        return;
    }
    uint32_t frames = 0;
    uint64_t span = 0;
    if (!ModernQualityStretchObserve(&q, now, frame, &frames, &span)) {
        return;
    }
    const uint64_t logic = WantedInterval(0, threshold);
    if (ModernQualityStretchHeld(frames, span, logic) ||
        ModernQualityNextStep(&m.config, FixedNow()) != kQualityStepNone) {
        return;
    }
    PortConfig after;
    if (ModernLastRungConfig(&m.config, q.given, &after, nullptr, 0) == 0) {
        q.rungDone = 1; // the player gave both, or it is taken already
        return;
    }
    q.rungDue = 1;
    q.rungFrames = frames;
    q.rungSpan = span;
    q.rungLogicNs = logic;
}

void ModernQualityFramePresented(int32_t interpolated, int32_t scene, uint32_t frame)
{
    ModernQuality &q = g_Modern.quality;
    NoteScene(q, scene);
    const uint64_t now = Now();
    if (q.sceneStart == 0) {
        q.sceneStart = now;
    }
    const int32_t threshold = g_FrameSyncThreshold;
    if (PortGraphicsOverlayActive()) {
        // The game is held under the overlay: its frames say nothing.
        RestartWindow(q);
        RestartStretch(q);
        return;
    }
    if (threshold != q.threshold) {
        RestartStretch(q); // another logic rate
    }
    if (interpolated != q.interpolated || threshold != q.threshold) {
        q.interpolated = interpolated;
        q.threshold = threshold;
        RestartWindow(q);
    }
    const int32_t closed = ModernQualityObserve(&q, now);
    JudgeLastRung(q, now, frame, threshold);
    if (closed == 0) {
        return;
    }
    const uint64_t wanted = WantedInterval(interpolated, threshold);
    uint64_t median = 0;
    PortConfig after;
    const int32_t steps =
        ModernQualityDecide(q.intervals, closed, wanted, &g_Modern.config, FixedNow(), &median, &after);
    if (steps == kQualityAtFloor) {
        SayFloor(q, median, wanted);
    } else if (steps > 0) {
        q.stepDue = 1;
        q.medianNs = median;
        q.wantedNs = wanted;
    }
}

// Taken at the start of the present after the slow window, before anything
// of the frame is made: a restart releases the targets, which the present
// that rendered into them still hands over. Not while the overlay is open:
// it hands back the settings it opened with, which would undo the step and
// make it look like the player's.
static void TakeLastRung(void);

void ModernQualityTakeStep(void)
{
    ModernRenderer &m = g_Modern;
    ModernQuality &q = m.quality;
    if (q.rungDue) {
        TakeLastRung();
        return;
    }
    q.stepDue = 0;
    PortConfig next;
    const int32_t steps = m.initialised && !PortGraphicsOverlayActive()
                              ? ModernQualityPlan(&m.config, FixedNow(), q.medianNs, q.wantedNs, &next)
                              : 0;
    if (steps == 0) {
        ModernQualityRefresh();
        return;
    }
    char text[96];
    ModernQualityChangeText(&m.config, &next, text, sizeof(text));
    fprintf(stderr, "zorv-port: frame rate not held (%.1f ms a frame, %.1f ms wanted); %s\n",
            (double)q.medianNs / 1e6, (double)q.wantedNs / 1e6, text);
    ModernApplySettings(&next, 0);
    ModernQualityRefresh();
}

// The last rung, taken once a session: the line gives the stretch's rate,
// and the presentation's restart or switch names the one now active.
static void TakeLastRung(void)
{
    ModernRenderer &m = g_Modern;
    ModernQuality &q = m.quality;
    q.rungDue = 0;
    q.stepDue = 0;
    PortConfig next;
    char text[64];
    if (!m.initialised || PortGraphicsOverlayActive() ||
        ModernLastRungConfig(&m.config, q.given, &next, text, sizeof(text)) == 0) {
        ModernQualityRefresh();
        return;
    }
    q.rungDone = 1;
    fprintf(stderr,
            "zorv-port: frame rate not held at the lowest quality (%.1f frames a second of %.1f over %.1f s); "
            "quality goes to%s (give these settings for more)\n",
            q.rungSpan > 0 ? (double)q.rungFrames * 1e9 / (double)q.rungSpan : 0.0,
            q.rungLogicNs > 0 ? 1e9 / (double)q.rungLogicNs : 0.0, (double)q.rungSpan / 1e9, text);
    ModernApplySettings(&next, 0);
    ModernQualityRefresh();
}
