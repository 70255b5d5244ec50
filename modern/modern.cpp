// The modern renderer's lifetime: start, restart and shutdown, the three
// callbacks it puts into the video backend, and the frame resources'
// release.
#include "modern/modern.h"

#include "modern/modern_assets.h"
#include "modern/modern_local.h"
#include "modern/modern_native_gpu.h"
#include "port/base/game_diagnostics.h"
#include "port/base/runtime_config.h"
#include "port/graphics_overlay.h"
#include "render/classic_motion.h"

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_keyboard.h>

#include <stdio.h>
#include <stdlib.h>

ModernRenderer g_Modern;

// Each hook goes in once and is kept across restarts; at shutdown it comes
// out only while the backend still holds ours, since a client that chained
// over it later still calls it.
template <typename Hook> static void InstallHook(Hook (*setter)(Hook), Hook ours, Hook *previous, int32_t *installed)
{
    if (!*installed) {
        *previous = setter(ours);
        *installed = 1;
    }
}

template <typename Hook>
static void GiveBackHook(Hook (*setter)(Hook), Hook ours, Hook *previous, int32_t *installed)
{
    if (!*installed) {
        return;
    }
    const Hook top = setter(*previous);
    if (top != ours) {
        setter(top);
        return;
    }
    *previous = nullptr;
    *installed = 0;
}

static void InstallHooks(void)
{
    ModernRenderer &m = g_Modern;
    InstallHook(Tesk_OverlayInit_SDL3GPU, ModernOverlayInit, &m.previousOverlayInit, &m.overlayInitInstalled);
    InstallHook(Tesk_PresentSource_SDL3GPU, ModernPresentSource, &m.previousPresentSource,
                &m.presentSourceInstalled);
    InstallHook(Tesk_OverlayDestroyCB, ModernOverlayDestroy, &m.previousOverlayDestroy, &m.overlayDestroyInstalled);
}

static void GiveBackHooks(void)
{
    ModernRenderer &m = g_Modern;
    GiveBackHook(Tesk_OverlayInit_SDL3GPU, ModernOverlayInit, &m.previousOverlayInit, &m.overlayInitInstalled);
    GiveBackHook(Tesk_PresentSource_SDL3GPU, ModernPresentSource, &m.previousPresentSource,
                 &m.presentSourceInstalled);
    GiveBackHook(Tesk_OverlayDestroyCB, ModernOverlayDestroy, &m.previousOverlayDestroy,
                 &m.overlayDestroyInstalled);
}

static void ReadToggleKey(void)
{
    g_Modern.toggleKey = kModernDefaultToggleKey;
    const char *name = RuntimeConfigGet("video.toggle_renderer_key");
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    const SDL_Scancode key = SDL_GetScancodeFromName(name);
    if (key == SDL_SCANCODE_UNKNOWN) {
        fprintf(stderr, "zorv-port: unknown renderer toggle key %s; using F10\n", name);
        return;
    }
    g_Modern.toggleKey = key;
}

// A start that asked for the modern presentation without native assets
// goes on in the classic one, so a player without them still gets a game.
static void StartClassicWithoutAssets(void)
{
    fprintf(stderr, "zorv-port: refusing to start modern renderer without native assets\n");
    g_Modern.config.modern = 0;
    PortConfigSetActive(&g_Modern.config);
}

int ModernInit(const PortConfig *config)
{
    ModernRenderer &m = g_Modern;
    if (m.initialised) {
        return 1;
    }
    if (config == nullptr) {
        return 0;
    }
    if (!m.exitHandlerRegistered) {
        if (atexit(ModernShutdown) != 0) {
            return 0;
        }
        m.exitHandlerRegistered = 1;
    }
    m.config = *config;
    m.shutdownNeeded = 1;
    m.classicEnhancements =
        RuntimeConfigGet("video.classic_enhancements") == nullptr || RuntimeConfigEnabled("video.classic_enhancements");
    m.profileTiming = DiagnosticsEnabled("performance");
    m.profileTrace = DiagnosticsEnabled("performance_trace");
    m.classicTrace = DiagnosticsEnabled("classic_trace");
    ModernFrameProfileReset(&m.profile);
    m.skyOnly = DiagnosticsEnabled("sky_only");
    m.skyTrace = DiagnosticsEnabled("sky_trace");
    m.modernDump = DiagnosticsEnabled("modern_dump");
    m.dumpOffscreen = DiagnosticsEnabled("modern_dump_offscreen");
    m.classicDumpMidpoint = DiagnosticsEnabled("classic_dump_midpoint");
    m.fractionPercent = RuntimeConfigInt("diagnostics.display_fraction_percent", -1, 0, 100);
    m.fmvZoom = RuntimeConfigEnabled("video.fmv_zoom");
    if (m.config.modern == 1 && !ModernAssetsInit()) {
        StartClassicWithoutAssets();
    }
    ReadToggleKey();
    InstallHooks();
    Tesk_VideoGetPresentationDevice_SDL3GPU(&m.window, &m.device);
    m.initialised = 1;
    ModernPresentationClockReset(&m.clock);
    m.markerCapture = DiagnosticsEnabled("marker_capture");
    m.markerHistory = DiagnosticsEnabled("marker_history");
    m.enabled = m.config.modern == 1 ? 1 : 0;
    ModernPipelinesWarmRestart();
    ModernQualityStart();
    // A capture writes what was shown, and the game draws over video
    // memory's own picture right after each present: the backend keeps a
    // copy of it while a capture can be asked for (at the stop, or by the
    // marker key), and otherwise spends no blit a present on it.
    const char *capturePath = RuntimeConfigGet("capture.path");
    Tesk_VideoKeepPlainPictures_SDL3GPU(m.markerCapture || (capturePath != nullptr && capturePath[0] != '\0'));
    m.shown = kModernShownNothing;
    // A software device may start the other presentation: which one is
    // active is said once the device's kind is known, here or when the
    // backend lends the device.
    m.activeUnsaid = 1;
    ModernDeviceKindCheck();
    return 1;
}

void ModernSayActive(void)
{
    ModernRenderer &m = g_Modern;
    m.activeUnsaid = 0;
    fprintf(stderr, "zorv-port: renderer toggle=%s; active=%s\n", SDL_GetScancodeName((SDL_Scancode)m.toggleKey),
            m.enabled ? "modern" : "classic");
}

void ModernReleaseDeviceWork(int32_t keepTextures)
{
    PortGraphicsOverlayReleaseGpu();
    // The exit handler may run after the backend destroyed its device,
    // which ModernOverlayDestroy then already forgot.
    if (g_Modern.device != nullptr) {
        SDL_WaitForGPUIdle(g_Modern.device);
    }
    ModernDestroyFrameResources(keepTextures);
}

// The presentation stopped: the device's work released, window and device
// forgotten, the switches cleared. The hooks and native assets stay, and
// with keepTextures the native texture cache.
static void StopPresentation(int32_t keepTextures)
{
    ModernRenderer &m = g_Modern;
    ModernReleaseDeviceWork(keepTextures);
    m.window = nullptr;
    m.device = nullptr;
    m.toggleEdge = ModernKeyEdge{};
    m.enabled = 0;
    m.initialised = 0;
    Tesk_VideoKeepPlainPictures_SDL3GPU(0);
    ModernPresentationClockReset(&m.clock);
}

void ModernShutdown(void)
{
    ModernRenderer &m = g_Modern;
    if (!m.shutdownNeeded) {
        return;
    }
    m.shutdownNeeded = 0;
    if (m.initialised) {
        GiveBackHooks();
    }
    StopPresentation(0);
    m.deviceKindKnown = 0;
    m.softwareDevice = 0;
    ModernAssetsShutdown();
    ModernQualityReset();
    // A new session reads the restart diagnostic's settings again.
    m.restartRead = 0;
    m.restartsMade = 0;
    if (RuntimeConfigEnabled("diagnostics.renderer_lifecycle")) {
        fprintf(stderr, "zorv-port: modern session shutdown assets_ready=%d meshes=%u\n", ModernAssetsReady(),
                ModernAssetsCachedMeshCount());
    }
}

int ModernRestartPresentation(const PortConfig *config)
{
    if (config == nullptr || !g_Modern.initialised) {
        return 0;
    }
    const PortConfig copy = *config;
    // The device stays the backend's: what was loaded on it is still good,
    // and loading it all again would cost a slow device seconds.
    StopPresentation(1);
    return ModernInit(&copy);
}

void ModernDestroyFrameResources(int32_t keepTextures)
{
    ModernRenderer &m = g_Modern;
    const int32_t wasReady = m.resourcesReady;
    ModernFmvZoomRelease(m.device);
    if (m.device != nullptr && m.sampledVramTexture != nullptr) {
        SDL_ReleaseGPUTexture(m.device, m.sampledVramTexture);
    }
    m.sampledVramTexture = nullptr;
    ModernReleaseFrameTargets(keepTextures);
    ModernPipelinesWarmRestart();
    if (keepTextures) {
        ModernNativeGpuShutdownKeepingTextures();
    } else {
        ModernNativeGpuShutdown();
    }
    m.nativeGpuReady = 0;
    m.resourcesReady = 0;
    m.frameRendered = 0;
    m.waitingForClassic = 0;
    m.lastRenderedFrame = -1;
    ModernVramSnapshotReset(&m.sampledVram);
    ClassicMotionReset();
    if (wasReady && RuntimeConfigEnabled("diagnostics.renderer_lifecycle")) {
        fprintf(stderr, "zorv-port: modern resources destroyed generation=%u\n", m.resourceGeneration);
    }
}

void ModernOverlayInit(SDL_Window *window, SDL_GPUDevice *device)
{
    ModernRenderer &m = g_Modern;
    if (m.device != nullptr && device != m.device) {
        ModernReleaseDeviceWork(0);
    }
    m.window = window;
    m.device = device;
    m.deviceKindKnown = 0;
    ModernDeviceKindCheck();
    if (m.previousOverlayInit != nullptr) {
        m.previousOverlayInit(window, device);
    }
}

void ModernOverlayDestroy(void)
{
    ModernRenderer &m = g_Modern;
    ModernReleaseDeviceWork(0);
    m.device = nullptr;
    m.window = nullptr;
    m.deviceKindKnown = 0;
    m.softwareDevice = 0;
    if (m.previousOverlayDestroy != nullptr) {
        m.previousOverlayDestroy();
    }
}
