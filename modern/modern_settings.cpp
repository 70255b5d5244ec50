// The renderer's settings: the overlay's changes put into effect, the
// switch between the presentations, and what the game's drawing asks of
// them.
#include "modern/modern.h"

#include "modern/modern_assets.h"
#include "modern/modern_local.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_post.h"
#include "render/classic_motion.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

enum {
    kModernCullMarginWide = 54,      // pixels each side of the 16:9 picture
    kModernDepthLimitFar = 0x40000,  // the farthest depth the game may draw to
    kModernShadowTileStandard = 1024,
    kModernShadowTileHigh = 2048,
};
// Draw distances above this reach the far limit.
static const float kModernDrawDistanceFar = 585.1429f;
// The classic far depth, scaled by the draw distance.
static const double kModernDepthPerDistance = 448.0;

// Test overrides; negative asks the renderer.
static int32_t s_activeOverride = -1;
static int32_t s_enabledOverride = -1;
static int32_t s_cullMarginOverride = -1;
static int32_t s_depthLimitOverride = -1;

int32_t ModernRendererActive(void)
{
    return g_Modern.initialised && (g_Modern.enabled || g_Modern.classicEnhancements) ? 1 : 0;
}

int ModernIsEnabled(void)
{
    return s_enabledOverride >= 0 ? s_enabledOverride : g_Modern.enabled;
}

int ModernPresentationActive(void)
{
    return s_activeOverride >= 0 ? s_activeOverride : ModernRendererActive();
}

void ModernSetPresentationForTests(int32_t active, int32_t enabled)
{
    s_activeOverride = active;
    s_enabledOverride = enabled;
}

int32_t ModernCullMarginX(void)
{
    if (s_cullMarginOverride >= 0) {
        return s_cullMarginOverride;
    }
    return ModernRendererActive() && g_Modern.config.aspect == kPortAspect16x9 ? kModernCullMarginWide : 0;
}

int32_t ModernDepthLimit(void)
{
    if (s_depthLimitOverride >= 0) {
        return s_depthLimitOverride;
    }
    const float d = g_Modern.config.draw_distance;
    if (!g_Modern.enabled || !isfinite(d) || d <= 1.0f) {
        return 0;
    }
    if (d > kModernDrawDistanceFar) {
        return kModernDepthLimitFar;
    }
    return (int32_t)((double)d * kModernDepthPerDistance);
}

void ModernSetDrawLimitsForTests(int32_t cullMarginX, int32_t depthLimit)
{
    s_cullMarginOverride = cullMarginX;
    s_depthLimitOverride = depthLimit;
}

int32_t ModernShadowTile(int32_t shadows)
{
    return shadows == 0 ? 0 : shadows == 1 ? kModernShadowTileStandard : kModernShadowTileHigh;
}

int32_t ModernSwitchPresentation(void)
{
    ModernRenderer &m = g_Modern;
    if (!m.initialised) {
        return 0;
    }
    if (m.enabled) {
        m.enabled = 0;
        m.waitingForClassic = m.frameRendered;
    } else {
        if (!ModernAssetsReady() && !ModernAssetsInit()) {
            fprintf(stderr, "zorv-port: renderer switch to modern refused: native assets are unavailable\n");
            return 0;
        }
        if (m.resourcesReady && !m.nativeGpuReady &&
            !ModernNativeGpuInit(m.device, m.config.texture_filter, ModernShadowTile(m.config.shadows))) {
            fprintf(stderr, "zorv-port: renderer switch to modern refused: native GPU setup failed\n");
            return 0;
        }
        if (m.resourcesReady && !m.nativeGpuReady) {
            ModernNativeGpuKeepDepth(m.config.ssao && ModernSsaoReady());
        }
        m.nativeGpuReady = 1;
        m.enabled = 1;
        ModernPipelinesWarmRestart(); // the native pipelines are wanted now
        m.waitingForClassic = 0;
    }
    m.config.modern = m.enabled;
    PortConfigSetActive(&m.config);
    ModernVramSnapshotReset(&m.sampledVram);
    ClassicMotionReset();
    m.lastRenderedFrame = -1;
    ModernPresentationClockReset(&m.clock);
    ModernQualityRefresh();
    return 1;
}

void ModernToggle(void)
{
    if (ModernSwitchPresentation()) {
        fprintf(stderr, "zorv-port: renderer switched to %s\n", g_Modern.enabled ? "modern" : "classic");
    }
}

// The overlay hands its record over unchecked: a value the renderer cannot
// use keeps the one in force (a scale that is not a number would reach the
// target sizes' truncation).
static PortConfig Checked(const PortConfig &pending, const PortConfig &current)
{
    PortConfig p = pending;
    if (!isfinite(p.internal_scale) || p.internal_scale <= 0.0f || p.internal_scale > 16.0f) {
        p.internal_scale = current.internal_scale;
    }
    if (p.aspect < kPortAspectAuto || p.aspect > kPortAspect16x9) {
        p.aspect = current.aspect;
    }
    if (p.fps < -1 || p.fps > 1000) {
        p.fps = current.fps;
    }
    if (p.shadows < 0 || p.shadows > 2) {
        p.shadows = current.shadows;
    }
    return p;
}

// Post, ambient occlusion and grading change without a restart; the frame
// resources follow the fields when they are made.
static void ApplyLiveSwitches(const PortConfig &p)
{
    ModernPostApplySwitches(p.post, p.ssao, p.grading);
}

int ModernApplyConfig(const PortConfig *pending)
{
    return ModernApplySettings(pending, 1);
}

int ModernApplySettings(const PortConfig *pending, int32_t fromPlayer)
{
    ModernRenderer &m = g_Modern;
    if (pending == nullptr || !m.initialised) {
        return 0;
    }
    const PortConfig p = Checked(*pending, m.config);
    if (fromPlayer) {
        ModernQualityNoteChoices(&p, &m.config);
    }
    const int32_t carLights = p.car_lights != 0 ? 1 : 0;
    m.config.draw_distance = p.draw_distance;
    m.config.car_lights = carLights;
    // Scale, aspect, fps, filter and shadows need new frame resources.
    PortConfig candidate = m.config;
    candidate.internal_scale = p.internal_scale;
    candidate.aspect = p.aspect;
    candidate.fps = p.fps;
    candidate.texture_filter = p.texture_filter;
    candidate.shadows = p.shadows;
    if (memcmp(&candidate, &m.config, sizeof(PortConfig)) != 0) {
        // A switch to the classic presentation is made by the restart, whose
        // line then names it; one to the modern presentation by the toggle
        // after it, which refuses without native assets.
        PortConfig restart = p;
        restart.modern = m.enabled && p.modern == 1 ? 1 : 0;
        restart.car_lights = carLights;
        if (!ModernRestartPresentation(&restart)) {
            return 0;
        }
    } else {
        ApplyLiveSwitches(p);
    }
    PortConfigSetActive(&m.config);
    if ((p.modern == 1 ? 1 : 0) != m.enabled) {
        ModernToggle();
    }
    ModernPipelinesWarmRestart(); // an effect switched on wants its pipeline
    ModernQualityRefresh();
    return 1;
}
