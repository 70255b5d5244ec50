// The automatic quality step-down. The software Vulkan driver cannot hold
// the frame rate at the default settings, and SDL cannot tell us the
// device is a software one, so the presented frames are timed instead:
// after a warm-up of 60 frames following every making of the frame
// resources, each window of 120 intervals whose median is more than 1.25
// times the wanted interval takes one step down (ambient occlusion off,
// internal scale halved to 1, shadows standard then off, FXAA off), only
// on fields the player did not give, through the same path as the
// overlay's changes. Nothing steps up again; nothing is written to the
// settings file. With the setting off, or in the classic presentation, a
// present costs a test of the two flags, watching and a step due.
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
// An interval longer than this is a pause, not a frame rate; it counts as
// this much, which also keeps the median's sums far from overflowing.
static const uint64_t kQualityLongestIntervalNs = 60000000000ull;

static uint64_t (*s_clock)(void);

static const struct {
    const char *key;
    uint32_t field;
} kQualityKeys[] = {
    {"video.ssao", kQualityGivenSsao},
    {"video.internal_scale", kQualityGivenScale},
    {"video.shadows", kQualityGivenShadows},
    {"video.post", kQualityGivenPost},
};

int32_t ModernQualityNextStep(const PortConfig *config, uint32_t given)
{
    if (config == nullptr) {
        return kQualityStepNone;
    }
    if (!(given & kQualityGivenSsao) && config->ssao != 0) {
        return kQualityStepSsaoOff;
    }
    if (!(given & kQualityGivenScale) && config->internal_scale > 1.0f) {
        return kQualityStepHalveScale;
    }
    if (!(given & kQualityGivenShadows) && config->shadows >= 2) {
        return kQualityStepShadowsStandard;
    }
    if (!(given & kQualityGivenShadows) && config->shadows == 1) {
        return kQualityStepShadowsOff;
    }
    if (!(given & kQualityGivenPost) && config->post != 0) {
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

int32_t ModernQualityDecide(const uint64_t *intervals, int32_t count, uint64_t wanted, const PortConfig *config,
                            uint32_t given, uint64_t *median)
{
    return ModernQualityWindowSlow(intervals, count, wanted, median) ? ModernQualityNextStep(config, given)
                                                                     : kQualityStepNone;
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

void ModernQualityStepText(const PortConfig *after, int32_t step, char *text, uint32_t size)
{
    switch (step) {
    case kQualityStepSsaoOff:
        snprintf(text, size, "ambient occlusion off");
        break;
    case kQualityStepHalveScale:
        snprintf(text, size, "internal scale %g", (double)after->internal_scale);
        break;
    case kQualityStepShadowsStandard:
        snprintf(text, size, "shadows standard");
        break;
    case kQualityStepShadowsOff:
        snprintf(text, size, "shadows off");
        break;
    case kQualityStepPostOff:
        snprintf(text, size, "anti-aliasing off");
        break;
    default:
        snprintf(text, size, "none");
        break;
    }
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
                                     uint64_t logicInterval)
{
    if (!interpolated) {
        return logicInterval;
    }
    if (presentsBetween) {
        return presentInterval;
    }
    return std::max(presentInterval, logicInterval);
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
    ModernQualityRefresh();
}

void ModernQualityRefresh(void)
{
    ModernRenderer &m = g_Modern;
    ModernQuality &q = m.quality;
    q.watching = q.enabled && m.initialised && m.enabled &&
                 ModernQualityNextStep(&m.config, q.given) != kQualityStepNone;
    q.warmup = kQualityWarmupFrames;
    q.count = 0;
    q.last = 0;
}

void ModernQualityNoteChoices(const PortConfig *pending, const PortConfig *current)
{
    ModernQuality &q = g_Modern.quality;
    const struct {
        bool changed;
        uint32_t field;
    } fields[] = {
        {pending->ssao != current->ssao, kQualityGivenSsao},
        {pending->internal_scale != current->internal_scale, kQualityGivenScale},
        {pending->shadows != current->shadows, kQualityGivenShadows},
        {pending->post != current->post, kQualityGivenPost},
    };
    for (const auto &f : fields) {
        q.chosen |= f.changed ? f.field : 0u;
    }
    q.given |= q.chosen;
}

void ModernQualityReset(void)
{
    g_Modern.quality = ModernQuality{};
}

// The wanted interval for the window's kind of frame, from the settings and
// the pacing in force.
static uint64_t WantedInterval(int32_t interpolated, int32_t threshold)
{
    VideoStats stats = {};
    const double frameMicroseconds = Tesk_VideoStats(&stats) == 0 ? stats.targetFrameMicroseconds : 0.0;
    const uint64_t logic = ModernQualityLogicInterval(frameMicroseconds, threshold);
    const uint64_t present = interpolated ? ModernCurrentPresentInterval() : 0;
    return ModernQualityWantedInterval(interpolated, threshold >= kFrameSyncOnePerTwo, present, logic);
}

void ModernQualityFramePresented(int32_t interpolated)
{
    ModernQuality &q = g_Modern.quality;
    const uint64_t now = Now();
    const int32_t threshold = g_FrameSyncThreshold;
    if (PortGraphicsOverlayActive()) {
        // The game is held under the overlay: its frames say nothing.
        q.count = 0;
        q.last = 0;
        return;
    }
    if (interpolated != q.interpolated || threshold != q.threshold) {
        q.interpolated = interpolated;
        q.threshold = threshold;
        q.count = 0;
        q.last = 0;
    }
    const uint64_t previous = q.last;
    q.last = now;
    if (q.warmup > 0) {
        q.warmup--;
        return;
    }
    if (previous == 0) {
        return;
    }
    q.intervals[q.count++] = now > previous ? now - previous : 0;
    if (q.count < kQualityWindowFrames) {
        return;
    }
    q.count = 0;
    const uint64_t wanted = WantedInterval(interpolated, threshold);
    uint64_t median = 0;
    if (ModernQualityDecide(q.intervals, kQualityWindowFrames, wanted, &g_Modern.config, q.given, &median) !=
        kQualityStepNone) {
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
void ModernQualityTakeStep(void)
{
    ModernRenderer &m = g_Modern;
    ModernQuality &q = m.quality;
    q.stepDue = 0;
    const int32_t step = m.initialised && !PortGraphicsOverlayActive() ? ModernQualityNextStep(&m.config, q.given)
                                                                        : kQualityStepNone;
    if (step == kQualityStepNone) {
        ModernQualityRefresh();
        return;
    }
    PortConfig next = m.config;
    ModernQualityStepConfig(&next, step);
    char text[48];
    ModernQualityStepText(&next, step, text, sizeof(text));
    fprintf(stderr, "zorv-port: frame rate not held (%.1f ms a frame, %.1f ms wanted); %s\n",
            (double)q.medianNs / 1e6, (double)q.wantedNs / 1e6, text);
    ModernApplySettings(&next, 0);
    ModernQualityRefresh();
}
