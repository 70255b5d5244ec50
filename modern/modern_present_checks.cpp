// Checks the present source runs: the restart diagnostic, which restarts
// the presentation at set frames and checks that the cached meshes survive
// it; the mark key, which writes the shown frame with where the game is;
// and the dumps and markers, handed what the presented frame holds.
#include "modern/modern_assets.h"
#include "modern/modern_local.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern.h"

#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/track/env_script.h"
#include "port/base/platform_paths.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "render/render_world.h"

#include <SDL3/SDL_keyboard.h>

#include <stdio.h>
#include <unistd.h>

// kRestartFrameStep is the gap in logic frames between diagnostic restarts, kMarkPathSize sizes
// every directory and path buffer, and kMarkLimit bounds the search for a free mark number.
enum {
    kRestartFrameStep = 60,
    kMarkPathSize = 4096,
    kMarkLimit = 1000, // marks 1..999
};

// Returns null when nothing is prepared or the prepared world has no instances.
static const RenderInstance *FirstPreparedInstance(void)
{
    const RenderWorld *world = ModernNativeGpuPreparedWorld();
    return world != nullptr && world->instanceCount > 0 ? &world->instances[0] : nullptr;
}

int32_t ModernPresentRestartCheck(void)
{
    ModernRenderer &m = g_Modern;
    // Both settings are read only once and clamped: the count to 0..10 and the first frame to
    // 1..1000000, with 500 as the default.
    if (!m.restartRead) {
        m.restartCount = RuntimeConfigInt("diagnostics.renderer_restart_count", 0, 0, 10);
        m.restartFrame = RuntimeConfigInt("diagnostics.renderer_restart_frame", 500, 1, 1000000);
        m.restartRead = 1;
    }
    // Returns 1 at once when all restarts are made, before any frame is rendered, or while the
    // current frame is below the threshold; AnswerPresent skips the present only on 0.
    if (m.restartsMade >= m.restartCount || !m.frameRendered ||
        (int64_t)CaptureCurrent()->frame < (int64_t)m.restartFrame) {
        return 1;
    }
    const RenderInstance *instance = FirstPreparedInstance();
    // The instance is copied: the prepared world goes with the restart.
    RenderInstance kept = instance != nullptr ? *instance : RenderInstance{};
    const RuntimeMesh *before = instance != nullptr ? ModernAssetsMeshLookup(&kept) : nullptr;
    const uint32_t meshes = ModernAssetsCachedMeshCount();
    const PortConfig config = m.config;
    const int restarted = ModernRestartPresentation(&config);
    const RuntimeMesh *after = instance != nullptr ? ModernAssetsMeshLookup(&kept) : nullptr;
    // Equal mesh pointers before and after the restart mean the cache entry survived; with no
    // instance, both pointers are null and the check passes.
    const int32_t retained = before == after ? 1 : 0;
    const int32_t device = m.device != nullptr ? 1 : 0;
    const uint32_t meshesAfter = ModernAssetsCachedMeshCount();
    // The restart counts as ok only if it succeeded, a device exists after it, the mesh is
    // retained, and the cached mesh count is unchanged.
    const int32_t ok = restarted && device && retained && meshesAfter == meshes;
    m.restartsMade++;
    fprintf(stderr, "zorv-port: modern presentation restart index=%d result=%s meshes=%u retained=%d device=%d\n",
            m.restartsMade, ok ? "ok" : "failed", meshesAfter, retained, device);
    // The threshold moves on from itself, not from the current frame. With a count of 2 and a
    // frame of 500, the first restart comes at the first present at or past frame 500 and the
    // second at the first present at or past frame 560, which may be the very next present.
    m.restartFrame += kRestartFrameStep;
    return ok;
}

static void ReportMark(int32_t mark)
{
    // The line is printed even when mark is 0, meaning no free number was found.
    const CarState &car = g_PlayerCar;
    fprintf(stderr,
            "zorv-port: mark %d scene=%d timer=%d course=%d mirror=%d sky_row=%d point=%d pos=%d,%d heading=%d "
            "camera=%d,%d,%d angle=%d view=%d\n",
            mark, g_SceneId, g_SceneTimer, g_CourseIndex, g_MirrorMode, g_SkyRowBase, car.trackPoint, car.x, car.z,
            car.heading, g_Camera.x, g_Camera.y, g_Camera.z, g_Camera.yaw, g_Camera.view);
}

// The directory marks go to: the user's configuration directory, else ".".
static void MarkDirectory(char *out, size_t size)
{
    if (!PlatformUserConfigDirectory(out, size) || !PlatformEnsureDirectory(out)) {
        snprintf(out, size, ".");
    }
}

// A path that does not fit is no path: nothing is written to a shortened one.
static int MarkPath(const char *directory, int32_t mark, char *out, size_t size)
{
    // The number is printed with at least two digits: mark 7 gives mark-07.ppm and mark 123 gives
    // mark-123.ppm.
    return ModernPathFormat(out, size, "%s/mark-%02d.ppm", directory, mark);
}

// Marks of earlier runs stay: the first number whose file is missing.
static int32_t FreeMarkNumber(const char *directory)
{
    char path[kMarkPathSize];
    // Tries 1 to 999 in order with one access call each; a number whose path does not fit is
    // passed over. Returns 0 when every file exists or no path fits.
    for (int32_t mark = 1; mark < kMarkLimit; mark++) {
        if (MarkPath(directory, mark, path, sizeof(path)) && access(path, F_OK) != 0) {
            return mark;
        }
    }
    return 0;
}

void ModernPresentMarkKey(void)
{
    ModernRenderer &m = g_Modern;
    if (!m.markerCapture) {
        return;
    }
    // The M key acts on its press edge, using markEdge, which is kept apart from the toggle key's
    // edge.
    if (ModernKeyPressed(SDL_SCANCODE_M, &m.markEdge)) {
        ModernWriteMark();
    }
}

int32_t ModernWriteMark(void)
{
    char directory[kMarkPathSize];
    MarkDirectory(directory, sizeof(directory));
    const int32_t mark = FreeMarkNumber(directory);
    ReportMark(mark);
    char path[kMarkPathSize];
    const char *format = nullptr, *why = nullptr;
    // Returns the mark's number when the frame file is written, else 0.
    if (mark > 0 && MarkPath(directory, mark, path, sizeof(path)) &&
        ModernCaptureFrameFile(path, 1, &format, &why)) {
        fprintf(stderr, "zorv-port: mark %d written to %s\n", mark, path);
        return mark;
    }
    fprintf(stderr, "zorv-port: mark %d could not be written\n", mark);
    return 0;
}

static ModernDumpContext PresentedContext(void)
{
    const ModernRenderer &m = g_Modern;
    ModernDumpContext context = {};
    context.device = m.device;
    context.target = ModernPresentedTexture(&context.width, &context.height);
    // A sampled VRAM texture is handed over only while it is marked valid, and the history only
    // once it is ready; otherwise both stay null.
    if (m.sampledVram.valid) {
        context.sampledVram = m.sampledVram.texture;
        context.sampledVramFrame = (uint32_t)m.sampledVram.frame;
    }
    context.logicalWidth = m.size.logicalWidth;
    context.fps = m.config.fps;
    context.world = ModernNativeGpuPreparedWorld();
    context.history = m.historyReady ? &m.history : nullptr;
    return context;
}

void ModernMaybeDump(const CaptureSnapshot *capture)
{
    const ModernRenderer &m = g_Modern;
    // With classicDumpMidpoint set, a classic interpolated frame is dumped only at a fraction of
    // at least 0.5: a frame at 0.25 is skipped and one at 0.5 is dumped.
    if (!m.enabled && m.config.fps != 0 && m.classicFraction < 0.5f && m.classicDumpMidpoint) {
        return;
    }
    const ModernDumpContext context = PresentedContext();
    ModernDiagnosticsMaybeDump(capture, &context);
}

void ModernMarkerCheck(const CaptureSnapshot *capture, int32_t images)
{
    // images is passed straight through: AnswerPresent gives 0 for frames without the 3D world,
    // and PresentWorld gives 1.
    const ModernDumpContext context = PresentedContext();
    ModernDiagnosticsCheckMarker(capture, &context, images);
}
