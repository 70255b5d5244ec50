// The frame profile's reports: a line per frame with the frame-timing and
// trace diagnostics, and the window's summary every 120 rendered frames.
#include "game/car/car_state.h"
#include "modern/modern_local.h"
#include "modern/modern_native_gpu.h"
#include "port/base/game_diagnostics.h"
#include "render/frame_capture.h"
#include "render/render_world.h"

#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <stdio.h>

// Prints nothing unless profile timing is on. Build time is buildEnd - start, and submit time is
// end - buildEnd.
void ModernProfileFrame(const CaptureSnapshot *capture, uint64_t start, uint64_t buildEnd)
{
    ModernRenderer &m = g_Modern;
    if (!m.profileTiming) {
        return;
    }
    // The frame_timing diagnostic is looked up only on the first profiled frame. frameTimingRead
    // keeps later frames from asking again.
    if (!m.frameTimingRead) {
        m.frameTiming = DiagnosticsEnabled("frame_timing");
        m.frameTimingRead = 1;
    }
    // This is read after build and submit have both finished, so it closes the submit interval.
    const uint64_t end = SDL_GetTicksNS();
    const int32_t point = (int32_t)g_PlayerCar.trackPoint;
    if (m.frameTiming) {
        // With no window, the flags print as 0.
        const uint64_t flags = m.window != nullptr ? (uint64_t)SDL_GetWindowFlags(m.window) : 0;
        fprintf(stderr, "benchmark-frame frame=%u scene=%d point=%d end_ns=%llu window_flags=%llx\n", capture->frame,
                (int)capture->scene, (int)point, (unsigned long long)end, (unsigned long long)flags);
    }
    // On the first frame previousEnd is 0, so start stands in. For example, start=1,000,000 ns and
    // end=3,500,000 ns give interval_ms=2.500.
    const uint64_t previousEnd = m.profile.previousEnd != 0 ? m.profile.previousEnd : start;
    const ModernFrameProfileSample sample = {start, buildEnd, end, m.prepareNs, (uint32_t)capture->faceCount,
                                             m.batches.vertexCount, m.batches.batchCount};
    if (m.profileTrace) {
        const RenderWorld *prepared = ModernNativeGpuPreparedWorld();
        fprintf(stderr,
                "modern-frame frame=%u scene=%d point=%d interval_ms=%.3f prepare_ms=%.3f build_ms=%.3f "
                "submit_ms=%.3f instances=%u end_ns=%llu\n",
                capture->frame, (int)capture->scene, (int)point, (double)(end - previousEnd) / 1e6,
                (double)m.prepareNs / 1e6, (double)(buildEnd - start) / 1e6, (double)(end - buildEnd) / 1e6,
                prepared != nullptr ? prepared->instanceCount : 0u, (unsigned long long)end);
    }
    // Zeroed first, so any field Tesk_VideoStats leaves alone reads 0.
    VideoStats stats = {};
    Tesk_VideoStats(&stats);
    ModernFrameProfileReport r;
    // The sample is added to the running profile along with the presented-frame count. The summary
    // line prints only when this returns nonzero and fills r. On every other frame the function
    // stops here.
    if (!ModernFrameProfileAdd(&m.profile, &sample, stats.presentedFrames, &r)) {
        return;
    }
    // The prefix names the presentation in use when the report is written.
    fprintf(stderr,
            "%s-profile frames=%u build_ms=%.3f submit_ms=%.3f faces=%.0f vertices=%.0f spans=%.0f render_fps=%.2f "
            "interval_p95_ms=%.3f interval_max_ms=%.3f queued_fps=%.2f prepare_ms=%.3f\n",
            m.enabled ? "modern" : "classic", r.frames, r.buildMs, r.submitMs, r.faces, r.vertices, r.batches,
            r.renderFps, r.p95Ms, r.maxMs, r.queuedFps, r.prepareMs);
}
