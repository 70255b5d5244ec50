// One presented frame: the capture's packets replayed into batches, one
// upload of their vertices, the passes of the presentation in use over the
// main target, and the submission, whose failure (real or injected for
// tests) destroys the frame resources for the next present to rebuild.
#include "modern/modern.h"
#include "modern/modern_assets.h"
#include "modern/modern_local.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_post.h"
#include "render/classic_motion.h"
#include "render/frame_capture.h"
#include "render/game_render_world.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_timer.h>

#include <stdio.h>
#include <stdlib.h>

// Each kMask bit picks a kind of batch and each kGroup a batch group; ModernRenderOverlaySelection
// gets one pair per pass, so a pass draws only the sky, only the 2D batches, or only the mirror
// panel's batches.
enum : uint32_t {
    kMaskSky = 1u << 0,
    kMask2d = 1u << 1,
    kMaskMirrorPanel = 1u << 2,
    kGroupMain = 0,
    kGroupMirrorPanel = 1,
};

// The packets' sky camera: the previous world's, when it shows the same
// sky as the presented one.
static const RenderCamera *PacketSkyCamera(const RenderCamera *shown)
{
    // The previous world's camera is returned only when both cameras exist, the previous world has
    // one, and its sky asset and sky row both match the shown camera's; otherwise null.
    const RenderWorld *previous = GameRenderWorldPrevious();
    if (shown == nullptr || previous == nullptr || !previous->hasCamera ||
        previous->camera.skyAssetId != shown->skyAssetId || previous->camera.skyRow != shown->skyRow) {
        return nullptr;
    }
    return &previous->camera;
}

// diagnostics.classic_trace: the motion's statistics once a capture frame,
// and every rendered frame's fraction, counts and vertex hash.
static void TraceClassicFrame(const CaptureSnapshot *capture)
{
    ModernRenderer &m = g_Modern;
    // The motion statistics print once per capture number, while the classic-frame line below
    // prints on every render of that capture; the widened comparison lets classicTraceFrame, an
    // int64_t, be checked against any uint32_t frame.
    if ((int64_t)capture->frame != m.classicTraceFrame) {
        ClassicMotionStats stats;
        ClassicMotionGetStats(&stats);
        fprintf(stderr,
                "classic-motion frame=%u scene=%d polygons=%d candidates=%d face_parents=%d moving=%d "
                "course_polygons=%d course_moving=%d\n",
                capture->frame, (int)capture->scene, stats.polygons, stats.candidates, stats.faceParents,
                stats.moving, stats.coursePolygons, stats.courseMoving);
        m.classicTraceFrame = capture->frame;
    }
    fprintf(stderr, "classic-frame frame=%u t=%.4f packets=%d matched=%d vertices=%d spans=%d xy_hash=%016llx\n",
            capture->frame, (double)m.classicFraction, (int)capture->packetCount, ClassicMotionMatchCount(),
            (int)m.batches.vertexCount, (int)m.batches.batchCount,
            (unsigned long long)ModernOverlayXyHash(&m.batches));
}

static void ReplayCapture(const CaptureSnapshot *capture)
{
    ModernRenderer &m = g_Modern;
    OverlayReplay replay = {&m.batches, m.size.logicalWidth, m.size.overscan, m.size.width, m.size.height,
                            m.enabled ? 0 : 1, -1, m.classicFraction, nullptr, nullptr};
    // The sky is shown as the presented world's camera sees it: the world
    // the native renderer prepared, or in the classic presentation the
    // one interpolated for its sky.
    const RenderWorld *shown = m.enabled ? ModernNativeGpuPreparedWorld() : m.classicSkyWorld;
    // Without a shown world that has a camera, presentationCamera stays null, and ModernPasses
    // then draws the sky with black instead of skyMiddle.
    if (shown != nullptr && shown->hasCamera) {
        replay.presentationCamera = &shown->camera;
    }
    // Kept on the renderer because ModernPasses reads the sky colour from it after the replay has
    // finished.
    m.presentationCamera = replay.presentationCamera;
    replay.packetCamera = PacketSkyCamera(replay.presentationCamera);
    // The sky trace prints only in the modern presentation with a nonzero fps and a matching
    // packet camera; it shows grid entries 0, 1 and 5 of the packet camera and the presentation
    // camera.
    if (m.skyTrace && m.enabled && m.config.fps != 0 && replay.packetCamera != nullptr) {
        const float *source = replay.packetCamera->skyGrid, *target = replay.presentationCamera->skyGrid;
        fprintf(stderr, "zorv-port: sky-present frame=%u source=%.3f,%.3f,%.3f target=%.3f,%.3f,%.3f\n",
                capture->frame, (double)source[0], (double)source[1], (double)source[5], (double)target[0],
                (double)target[1], (double)target[5]);
    }
    // In the classic presentation a nonzero fps prepares motion between the presented capture and
    // the current one, and an fps of 0 resets it; the modern presentation does neither.
    if (!m.enabled && m.config.fps != 0) {
        const CaptureSnapshot *current = CaptureCurrent();
        ClassicMotionPrepare(capture, CaptureClassicSources(capture), current, CaptureClassicSources(current));
    } else if (!m.enabled) {
        ClassicMotionReset();
    }
    ModernReplayCapture(&replay, capture);
    // Traced after the replay, so the vertex, span and hash counts describe this frame's batches.
    if (!m.enabled && m.classicTrace) {
        TraceClassicFrame(capture);
    }
}

static void BlitMirrorPanel(SDL_GPUCommandBuffer *cmd)
{
    const ModernRenderer &m = g_Modern;
    ModernBlitRect source, destination;
    // When no blit rectangles come back, the panel is skipped and the main target keeps what was
    // drawn there.
    if (!ModernMirrorPanelBlit(ModernNativeGpuMirrorPanelY(), &m.size, &source, &destination)) {
        return;
    }
    SDL_GPUBlitInfo blit = {};
    blit.source = SDL_GPUBlitRegion{m.mirrorTarget, 0, 0, (uint32_t)source.x, (uint32_t)source.y,
                                    (uint32_t)source.width, (uint32_t)source.height};
    blit.destination = SDL_GPUBlitRegion{m.mainTarget, 0, 0, (uint32_t)destination.x, (uint32_t)destination.y,
                                         (uint32_t)destination.width, (uint32_t)destination.height};
    // LOAD keeps the main target's contents, so only the destination rectangle is overwritten.
    blit.load_op = SDL_GPU_LOADOP_LOAD;
    blit.flip_mode = SDL_FLIP_HORIZONTAL; // a mirror
    blit.filter = m.config.texture_filter ? SDL_GPU_FILTER_LINEAR : SDL_GPU_FILTER_NEAREST;
    SDL_BlitGPUTexture(cmd, &blit);
}

static void ModernPasses(SDL_GPUCommandBuffer *cmd, const OverlayPassTarget &target, const CaptureSnapshot *capture)
{
    const uint32_t frame = capture->frame;
    ModernRenderer &m = g_Modern;
    const float black[3] = {0, 0, 0};
    // Without a camera, every sky component is 0 and the sky is black.
    const RenderCamera *camera = m.presentationCamera;
    const float sky[3] = {camera != nullptr ? camera->skyMiddle.x : 0.0f, camera != nullptr ? camera->skyMiddle.y : 0.0f,
                          camera != nullptr ? camera->skyMiddle.z : 0.0f};
    // The sky batches are drawn before the native world, so the world is drawn over them.
    ModernRenderOverlaySelection(cmd, &m.overlay, &m.batches, &target, kGroupMain, kMaskSky, 1, sky, 0);
    ModernNativeGpuMirrorCourse(capture->mirror);
    ModernNativeGpuDraw(cmd, m.mainTarget, m.mainDepth, 0, 0, m.size.height);
    float projection[4];
    // SSAO needs all three conditions: the setting on, the effect ready, and a projection from the
    // main view. It runs before the 2D batches, so those are drawn after it and are not shaded.
    if (m.config.ssao && ModernSsaoReady() && ModernNativeGpuMainView(projection)) {
        ModernSsaoApply(cmd, m.mainTarget, m.mainDepth, projection);
    }
    // A sky-only world is empty on purpose.
    if (!m.skyOnly && !ModernNativeGpuWorldComplete() && (int64_t)frame != m.incompleteReportedFrame) {
        fprintf(stderr, "zorv-port: incomplete native world at frame %u; legacy 3D fallback is disabled\n", frame);
        m.incompleteReportedFrame = frame;
    }
    // A sky-only world stops after the sky and the native world, with no 2D batches, mirror or
    // mirror panel.
    if (m.skyOnly) {
        return;
    }
    ModernRenderOverlaySelection(cmd, &m.overlay, &m.batches, &target, kGroupMain, kMask2d, 0, black, 0);
    // The mirror is drawn into its own target, then blitted flipped onto the main target, and the
    // mirror panel's batches are drawn over it afterwards.
    if (ModernNativeGpuHasMirrorDraws()) {
        ModernNativeGpuDrawMirror(cmd, m.mirrorTarget, m.mirrorDepth, m.size.mirrorHeight);
        BlitMirrorPanel(cmd);
    }
    ModernRenderOverlaySelection(cmd, &m.overlay, &m.batches, &target, kGroupMirrorPanel, kMaskMirrorPanel, 0, black,
                                 0);
}

// ZORV_PORT_MODERN_FAIL_SUBMIT_FRAME: a whole unsigned decimal number, read
// once; that frame's submission fails once.
static bool InjectedFailure(uint32_t frame)
{
    ModernRenderer &m = g_Modern;
    // The variable is read only once until the flag is cleared. For example, "12" sets frame 12.
    // "12x" leaves end on 'x', "-3" fails the first-digit check, and a value above 0x7FFFFFFF also
    // sets nothing, so the frame stays -1 in each of these cases.
    if (!m.submitFailureRead) {
        m.submitFailureRead = 1;
        m.submitFailureFrame = -1;
        const char *value = getenv("ZORV_PORT_MODERN_FAIL_SUBMIT_FRAME");
        char *end = nullptr;
        const unsigned long long number = value != nullptr && value[0] >= '0' && value[0] <= '9'
                                              ? strtoull(value, &end, 10)
                                              : 0;
        if (end != nullptr && *end == '\0' && number <= 0x7FFFFFFFull) {
            m.submitFailureFrame = (int32_t)number;
        }
    }
    if (m.submitFailureFrame < 0 || (uint32_t)m.submitFailureFrame != frame) {
        return false;
    }
    // Cleared so the injected failure happens once; a later present of the same frame number
    // submits normally.
    m.submitFailureFrame = -1;
    return true;
}

// Clearing the flag makes the next InjectedFailure read the environment variable again.
void ModernRereadSubmitFailureForTests(void)
{
    g_Modern.submitFailureRead = 0;
}

static int Submit(SDL_GPUCommandBuffer *cmd, const CaptureSnapshot *capture, uint64_t start, uint64_t buildEnd)
{
    const uint32_t frame = capture->frame;
    ModernRenderer &m = g_Modern;
    const char *error = nullptr;
    // An injected failure cancels the buffer instead of submitting it, then takes the same path as
    // a real failure.
    if (InjectedFailure(frame)) {
        SDL_CancelGPUCommandBuffer(cmd);
        fprintf(stderr, "zorv-port: injected modern submit failure frame=%u\n", frame);
        error = "injected failure";
    } else if (m.presentOffscreen) {
        SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
        const bool waited = fence != nullptr && SDL_WaitForGPUFences(m.device, true, &fence, 1);
        if (fence != nullptr) {
            SDL_ReleaseGPUFence(m.device, fence);
        }
        error = waited ? nullptr : SDL_GetError();
    } else if (!SDL_SubmitGPUCommandBuffer(cmd)) {
        error = SDL_GetError();
    }
    // On any failure the frame resources are destroyed and 0 is returned, with frameRendered and
    // shown left as they were, so the next present rebuilds the resources.
    if (error != nullptr) {
        fprintf(stderr, "zorv-port: modern submit failed frame=%u; rebuilding presentation resources\n", frame);
        fprintf(stderr, "zorv-port: GPU submission error: %s\n", error);
        ModernDestroyFrameResources(0);
        return 0;
    }
    // The native renderer is told of the submission only in the modern presentation.
    if (m.enabled) {
        ModernNativeGpuSubmitted();
    }
    ModernProfileFrame(capture, start, buildEnd);
    m.frameRendered = 1;
    m.shown = kModernShownTarget; // handed over by this present
    return 1;
}

int ModernRender(const CaptureSnapshot *capture)
{
    ModernRenderer &m = g_Modern;
    // The revision comes from the native textures in the modern presentation and from asset
    // identity in the classic one. A null snapshot returns 0 before anything is replayed or
    // acquired.
    const uint64_t revision = m.enabled ? ModernNativeGpuTextureRevision() : TrackAssetIdentityRevision();
    SDL_GPUTexture *vram = ModernVramSnapshotForFrame(&m.sampledVram, (int32_t)capture->frame, revision,
                                                      ModernAssetsGeneration(), ModernCaptureVramSnapshot, nullptr);
    if (vram == nullptr) {
        return 0;
    }
    // The timestamps are read only while profiling; otherwise both stay 0 for ModernProfileFrame.
    const uint64_t start = m.profileTiming ? SDL_GetTicksNS() : 0;
    ReplayCapture(capture);
    const uint64_t buildEnd = m.profileTiming ? SDL_GetTicksNS() : 0;
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(m.device);
    // Unlike a failed submit, a missing command buffer returns 0 and keeps the frame resources.
    if (cmd == nullptr) {
        return 0;
    }
    // A failed upload cancels the acquired buffer so that it is not left unsubmitted.
    if (!ModernOverlayGpuUpload(m.device, cmd, &m.overlay, &m.batches)) {
        SDL_CancelGPUCommandBuffer(cmd);
        return 0;
    }
    const OverlayPassTarget target = {m.mainTarget, m.mainDepth, m.size.width, m.size.height, vram};
    // The classic presentation draws only the 2D group, in one selection pass on black.
    if (m.enabled) {
        ModernPasses(cmd, target, capture);
    } else {
        const float black[3] = {0, 0, 0};
        ModernRenderOverlaySelection(cmd, &m.overlay, &m.batches, &target, kGroupMain, kMask2d, 1, black, 1);
    }
    // Post-processing and history recording run in both presentations, after the scene and before
    // the submission.
    ModernPostPasses(cmd);
    ModernHistoryRecord(cmd, capture);
    return Submit(cmd, capture, start, buildEnd);
}

SDL_GPUTexture *ModernPresentedTexture(int32_t *width, int32_t *height)
{
    const ModernRenderer &m = g_Modern;
    const ModernPostObjects *post = ModernPostState();
    *width = m.size.width;
    *height = m.size.height;
    // Width and height are always written, but the texture is null until the resources are ready.
    return m.resourcesReady ? ModernDisplayedTarget(m.config.grading, post->gradedTarget, post->gradingPipeline,
                                                    m.config.post, post->fxaaTarget, m.mainTarget)
                            : nullptr;
}
