// Two checks the present source runs before it decides anything: the
// restart diagnostic, which restarts the presentation at set frames and
// checks that the cached meshes survive it, and the mark key, which writes
// the shown frame with where the game is.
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

enum {
    kRestartFrameStep = 60,
    kMarkPathSize = 4096,
};

static const RenderInstance *FirstPreparedInstance(void)
{
    const RenderWorld *world = ModernNativeGpuPreparedWorld();
    return world != nullptr && world->instanceCount > 0 ? &world->instances[0] : nullptr;
}

int32_t ModernPresentRestartCheck(void)
{
    ModernRenderer &m = g_Modern;
    if (!m.restartRead) {
        m.restartCount = RuntimeConfigInt("diagnostics.renderer_restart_count", 0, 0, 10);
        m.restartFrame = RuntimeConfigInt("diagnostics.renderer_restart_frame", 500, 1, 1000000);
        m.restartRead = 1;
    }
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
    const int32_t retained = before == after ? 1 : 0;
    const int32_t device = m.device != nullptr ? 1 : 0;
    const uint32_t meshesAfter = ModernAssetsCachedMeshCount();
    const int32_t ok = restarted && device && retained && meshesAfter == meshes;
    m.restartsMade++;
    fprintf(stderr, "zorv-port: modern presentation restart index=%d result=%s meshes=%u retained=%d device=%d\n",
            m.restartsMade, ok ? "ok" : "failed", meshesAfter, retained, device);
    m.restartFrame += kRestartFrameStep;
    return ok;
}

static void ReportMark(int32_t mark)
{
    const CarState &car = g_PlayerCar;
    fprintf(stderr,
            "zorv-port: mark %d scene=%d timer=%d course=%d mirror=%d sky_row=%d point=%d pos=%d,%d heading=%d "
            "camera=%d,%d,%d angle=%d view=%d\n",
            mark, g_SceneId, g_SceneTimer, g_CourseIndex, g_MirrorMode, g_SkyRowBase, car.trackPoint, car.x, car.z,
            car.heading, g_Camera.x, g_Camera.y, g_Camera.z, g_Camera.yaw, g_Camera.view);
}

// A path that does not fit is no path: nothing is written to a shortened one.
static int MarkPath(int32_t mark, char *out, size_t size)
{
    char directory[kMarkPathSize];
    if (!PlatformUserConfigDirectory(directory, sizeof(directory)) || !PlatformEnsureDirectory(directory)) {
        snprintf(directory, sizeof(directory), ".");
    }
    const int length = snprintf(out, size, "%s/mark-%02d.ppm", directory, mark);
    return length > 0 && (size_t)length < size;
}

void ModernPresentMarkKey(void)
{
    ModernRenderer &m = g_Modern;
    if (!m.markerCapture) {
        return;
    }
    if (!ModernKeyPressed(SDL_SCANCODE_M, &m.markHeld)) {
        return;
    }
    const int32_t mark = ++m.markCount;
    ReportMark(mark);
    char path[kMarkPathSize];
    if (MarkPath(mark, path, sizeof(path)) && ModernCaptureFrame(path)) {
        fprintf(stderr, "zorv-port: mark %d written to %s\n", mark, path);
    } else {
        fprintf(stderr, "zorv-port: mark %d could not be written\n", mark);
    }
}
