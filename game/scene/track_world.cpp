// The track world behind the attract demo, the music select and the
// prologue: the computer cars drive without a player, the camera follows
// one of them, and the world is drawn as a race draws it, with the
// presentation form of the scenery. The camera car only changes where the
// new car's section wants the texture page already shown, so a cut never
// waits on a texture swap.
#include "game/scene/track_world_scenes.h"

#include "data/asset_install.h"
#include "data/asset_loader.h"
#include "data/host_state_asset.h"
#include "game/camera/game_camera.h"
#include "game/car/car_draw.h"
#include "game/car/car_state.h"
#include "game/draw/draw_world.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/rival/rival_ai.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery.h"
#include "game/track/environment.h"
#include "game/track/track_texture_swap.h"

enum {
    kAttractCandidateMask = 3,
    kRandomValueMask = 0x7FFF,
};

int32_t TrackWorldClamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

static int32_t CameraCarInRange(int32_t car, int32_t max)
{
    return car < 0 || car > max ? 0 : car;
}

static int32_t TextureSwapIdle(void)
{
    return g_TrackTextureCursorRow == 0 || g_TrackTextureCursorRow == kTrackTextureRows;
}

static int32_t CameraCycleFrame(int32_t mask)
{
    return (g_SceneTimer & mask) == 0 && TextureSwapIdle();
}

// The candidate when its section shows the same texture page as the
// current car's, else the current car.
static int32_t TakeCandidateOnSamePage(int32_t current, int32_t candidate)
{
    const int32_t page = TrackTexturePageForSection(g_Cars[current].trackSection);
    return TrackTexturePageForSection(g_Cars[candidate].trackSection) == page ? candidate : current;
}

int32_t CycleAttractCameraCar(int32_t mask, int32_t car)
{
    const int32_t current = CameraCarInRange(car, kAttractCameraCarMax);
    if (!CameraCycleFrame(mask)) {
        return current;
    }
    return TakeCandidateOnSamePage(current, Random15() & kAttractCandidateMask);
}

int32_t CycleBgmSelectCameraCar(int32_t mask, int32_t car)
{
    const int32_t current = CameraCarInRange(car, kTrackWorldCameraCarMax);
    if (!CameraCycleFrame(mask)) {
        return current;
    }
    return TakeCandidateOnSamePage(current, (Random15() & kRandomValueMask) % kRivalCarCount);
}

void DrawTrackWorldBackdrop(int32_t sceneryUpdate, int32_t withAnimated)
{
    DrawSkyBackground(&g_Camera);
    g_RenderState.objectFlags = g_IsEnvironmentMode4;
    DrawTerrainCellsWide(&g_Camera);
    DrawCourseObjects();
    DrawPresentationCourseScenery(g_AnimTimer, sceneryUpdate, withAnimated);
}

void StepTrackWorldCamera(void)
{
    g_CameraCarIndex = CameraCarInRange(g_CameraCarIndex, kTrackWorldCameraCarMax);
    UpdateAttractCars();
    CarState *car = &g_Cars[g_CameraCarIndex];
    RequestTrackTexturePage(car->trackSection);
    UpdateCamera(&g_Camera, g_Camera.view, car);
}

void UpdateAndDrawAttractWorld(void)
{
    StepTrackWorldCamera();
    DrawCars();
    UpdateEnvironment();
    DrawTrackWorldBackdrop(1, 0);
}

int InstallLoadedTrackTextures(const AssetLoadTransaction *load)
{
    if (load == nullptr) {
        return 0;
    }
    // The pack lies from the asset base up to the load's image block.
    const AssetBlockRef pack = load->raw[0];
    if (pack.pointer == nullptr || pack.pointer != g_AssetBase || pack.size == 0 ||
        pack.size > (uint64_t)PortAssetRoomAt(pack.pointer)) {
        return 0;
    }
    return InstallTrackTextureAssetPack(pack.pointer, pack.size);
}

int32_t TrackDataLoadState(void)
{
    if (AssetLoadHasFailed()) {
        return -1;
    }
    return AssetLoadCompletedSuccessfully() && g_AssetRequestType == kAssetRequestTrackData ? 1 : 0;
}
