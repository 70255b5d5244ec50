// The present source: at every present of the video backend, whether the
// renderer leaves the video-memory picture alone, shows the zoomed movie,
// or renders the previous logic frame's capture (moved toward the current
// one at display rate) and hands over its target. The steps run in order;
// each early return leaves the record as the previous source filled it.
#include "modern/modern.h"
#include "modern/modern_local.h"
#include "modern/modern_native_gpu.h"
#include "render/classic_motion.h"
#include "render/frame_capture.h"
#include "render/game_render_presentation.h"
#include "render/game_render_world.h"
#include "tesk/src/platform/host_presses.h"

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <stdio.h>

static const float kConsoleAspect = 1.3333334f;

int32_t ModernKeyPressed(int32_t scancode, ModernKeyEdge *edge)
{
    int count = 0;
    const bool *keys = SDL_GetKeyboardState(&count);
    int32_t now = keys != nullptr && scancode >= 0 && scancode < count && keys[scancode] ? 1 : 0;
    // At a low frame rate a tap can begin and end between two presents.
    now |= Tesk_KeyPressedSince(scancode, edge->since);
    edge->since = Tesk_PressSerial();
    const int32_t pressed = now && !edge->held;
    edge->held = now;
    return pressed;
}

// The toggle key works on its press edge, read at every present.
static void ReadToggleKeyPress(void)
{
    if (ModernKeyPressed(g_Modern.toggleKey, &g_Modern.toggleEdge)) {
        ModernQualityNoteChoice(kQualityGivenRenderer);
        ModernToggle();
    }
}

// After a switch to classic the presented capture may still be a modern
// one: video memory is shown until a classic capture comes.
static bool WaitingForClassic(void)
{
    ModernRenderer &m = g_Modern;
    if (!m.waitingForClassic) {
        return false;
    }
    if (m.frameRendered && CaptureClassicSources(CapturePrevious()) == nullptr) {
        return true;
    }
    m.waitingForClassic = 0;
    return false;
}

// A hidden window gets nothing drawn, and the GPU idles so no work queues
// up; true when the present stops here.
static bool Hidden(PresentSourceRecord *record)
{
    ModernRenderer &m = g_Modern;
    const uint64_t flags = m.window != nullptr ? (uint64_t)SDL_GetWindowFlags(m.window) : 0;
    const int32_t occluded = (flags & (SDL_WINDOW_OCCLUDED | SDL_WINDOW_MINIMIZED)) != 0 ? 1 : 0;
    if (m.profileTiming && occluded != m.occludedReported) {
        fprintf(stderr, "presentation-window frame=%u occluded=%d\n", CaptureCurrent()->frame, occluded);
    }
    m.occludedReported = occluded;
    if (occluded || (m.modernDump && m.dumpOffscreen)) {
        record->skip = 1;
        m.presentOffscreen = 1;
        SDL_WaitForGPUIdle(m.device);
        if (occluded && !m.modernDump) {
            ModernQualityNoWorld(CapturePrevious()->scene);
            return true;
        }
        return false;
    }
    m.presentOffscreen = 0;
    return false;
}

// With the sky-only diagnostic the world is prepared without its instances
// and its mirror: nothing of it is drawn over the sky.
static void Prepare(const RenderWorld *world)
{
    ModernRenderer &m = g_Modern;
    const uint64_t start = m.profileTiming ? SDL_GetTicksNS() : 0;
    const float aspect = (float)m.size.width / (float)m.size.height;
    if (m.skyOnly && world != nullptr) {
        RenderWorld sky = *world; // preparation takes its own copy
        sky.instanceCount = 0;
        sky.mirrorVisible = 0;
        ModernNativeGpuPrepare(&sky, aspect);
    } else {
        ModernNativeGpuPrepare(world, aspect);
    }
    m.prepareNs = m.profileTiming ? SDL_GetTicksNS() - start : 0;
}

// Display rate: a frame when the clock says one is due, moved by the
// fraction of the logic frame gone by. With
// diagnostics.display_fraction_percent every present is a frame at that
// fraction, whatever the machine's pace: a picture of one moment between
// two logic frames.
static bool RenderInterpolated(const CaptureSnapshot *presented, PresentSourceRecord *record)
{
    ModernRenderer &m = g_Modern;
    const uint64_t now = SDL_GetTicksNS();
    const uint64_t interval = ModernCurrentPresentInterval();
    const bool pinned = m.fractionPercent >= 0;
    if (!pinned && !ModernPresentationClockDue(&m.clock, now, interval)) {
        record->skip = 1;
        return false;
    }
    ModernPresentationClockObserveFrame(&m.clock, (int32_t)CaptureCurrent()->frame, now);
    const float fraction =
        pinned ? (float)m.fractionPercent / 100.0f : ModernPresentationClockFraction(&m.clock, now);
    if (m.enabled) {
        Prepare(GameRenderWorldPresentation(fraction));
    } else {
        m.classicFraction = fraction;
        m.classicSkyWorld = GameRenderWorldPresentation(fraction);
    }
    if (!ModernRender(presented)) {
        record->skip = 1;
        return false;
    }
    ModernPresentationClockPresented(&m.clock, now, interval);
    return true;
}

// The game's own rate: each logic frame rendered once, then shown again.
static bool RenderOncePerFrame(const CaptureSnapshot *presented, PresentSourceRecord *record, bool *rendered)
{
    ModernRenderer &m = g_Modern;
    if ((int32_t)presented->frame == m.lastRenderedFrame) {
        *rendered = false;
        return true;
    }
    if (m.enabled) {
        const RenderWorld *world = GameRenderWorldPrevious();
        Prepare(world != nullptr ? world : GameRenderWorldCurrent());
    } else {
        m.classicFraction = 0.0f;
        m.classicSkyWorld = nullptr;
        ClassicMotionReset();
    }
    if (!ModernRender(presented)) {
        record->skip = 1;
        return false;
    }
    m.lastRenderedFrame = (int32_t)presented->frame;
    return true;
}

static void PresentWorld(const CaptureSnapshot *presented, PresentSourceRecord *record);

// The renderer's answer to one present, in the steps above.
static void AnswerPresent(PresentSourceRecord *record)
{
    ModernRenderer &m = g_Modern;
    if (m.previousPresentSource != nullptr) {
        m.previousPresentSource(record);
    }
    if (!ModernPresentRestartCheck()) {
        record->skip = 1;
        return;
    }
    if (m.quality.stepDue || m.quality.rungDue) {
        ModernQualityTakeStep();
    }
    ReadToggleKeyPress();
    if (WaitingForClassic()) {
        return;
    }
    ModernPresentMarkKey();
    if (!m.initialised || !ModernRendererActive() || m.device == nullptr) {
        return;
    }
    record->displaySync = m.config.fps == -1 ? 1 : 0;
    if (Hidden(record)) {
        return;
    }
    const CaptureSnapshot *presented = CapturePrevious();
    if (presented->faceCount <= 0 || !GameRenderWorldSceneHas3d(presented->scene)) {
        if (m.markerCapture) {
            ModernMarkerCheck(presented, 0);
        }
        ModernPresentationClockReset(&m.clock);
        ModernQualityNoWorld(presented->scene);
        if (m.config.texture_filter) {
            record->filter = 1;
        }
        ModernFmvZoomPresent(m.device, m.window, record);
        // A frame without the 3D world makes one pipeline of the first
        // 3D frames, so that those need make none.
        ModernPipelinesWarmStep();
        return;
    }
    if (presented->displayHeight != 0 && presented->displayHeight != 240) {
        if (m.markerCapture) {
            ModernMarkerCheck(presented, 0);
        }
        ModernPresentationClockReset(&m.clock);
        ModernQualityNoWorld(presented->scene);
        ModernPipelinesWarmStep();
        return;
    }
    if (!m.enabled && CaptureClassicSources(presented) == nullptr) {
        return;
    }
    ModernPipelinesDrawing(1);
    PresentWorld(presented, record);
    ModernPipelinesDrawing(0);
}

// What the backend shows for the answer, for a capture of it later; a
// skipped present leaves the last one shown.
static void NoteShown(const PresentSourceRecord *record)
{
    ModernRenderer &m = g_Modern;
    int32_t width = 0, height = 0;
    if (record->skip) {
        return;
    }
    if (record->texture == nullptr) {
        m.shown = kModernShownPlain;
    } else if (record->texture == m.fmvZoomTexture) {
        m.shown = kModernShownZoom;
    } else {
        m.shown = record->texture == ModernPresentedTexture(&width, &height) ? kModernShownTarget : kModernShownOther;
    }
}

void ModernPresentSource(PresentSourceRecord *record)
{
    AnswerPresent(record);
    NoteShown(record);
}

// The 3D world's frame of the presented capture, made or shown again.
static void PresentWorld(const CaptureSnapshot *presented, PresentSourceRecord *record)
{
    ModernRenderer &m = g_Modern;
    if (!m.resourcesReady && !ModernCreateFrameResources()) {
        record->skip = 1;
        return;
    }
    const bool interpolate = m.config.fps != 0 && GameRenderWorldSceneCanInterpolate(presented->scene, presented->timer);
    bool rendered = true;
    if (!(interpolate ? RenderInterpolated(presented, record) : RenderOncePerFrame(presented, record, &rendered))) {
        return;
    }
    if (rendered && m.quality.watching) {
        ModernQualityFramePresented(interpolate ? 1 : 0, presented->scene, presented->frame);
    }
    if (rendered && m.modernDump) {
        ModernMaybeDump(presented);
    }
    if (m.markerCapture) {
        ModernMarkerCheck(presented, 1);
    }
    int32_t width = 0, height = 0;
    record->texture = ModernPresentedTexture(&width, &height);
    record->width = (uint32_t)width;
    record->height = (uint32_t)height;
    record->aspect = m.size.logicalWidth / 320.0f * kConsoleAspect;
    record->filter = m.config.texture_filter != 0 ? 1 : 0;
}
