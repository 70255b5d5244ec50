// The publisher's cameras: the game's camera and the rear-view mirror's
// built as render cameras with the sky, fog and light of the moment.
//
// The console's camera matrix M takes a world offset into view space with
// its own rotations (Ry(a) = [[cos, 0, -sin], [0, 1, 0], [sin, 0, cos]]) in
// game axes. In render axes that matrix is S M S (RenderConvertConsoleMatrix),
// still world to view; a render camera carries its own rotation, view to
// world, which is the transpose. Its quaternion is taken from that.
#include "render/frame_capture.h"
#include "render/game_render_world_local.h"

#include "game/camera/game_camera.h"
#include "game/draw/draw_world.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/track/env_script.h"
#include "game/track/environment.h"
#include "port/base/runtime_config.h"

#include <math.h>
#include <string.h>

namespace {

constexpr float kMainFovDegrees = 41.112f;
constexpr float kMirrorFovDegrees = 20.0f;
// One angle unit is 360/4096 degrees, so 1024 units is 90 degrees and 4096 is a full turn.
constexpr float kDegreesPerAngleUnit = 0.087890625f; // 360 / 4096
constexpr float kNearPlane = 1.0f;
// When the diagnostics setting is absent, the far plane is 16384 for scenes with 3D and 262144
// otherwise.
constexpr int32_t kFarPlaneMin = 1024;
constexpr int32_t kFarPlaneMax = 262144;
constexpr int32_t kFarPlane3d = 16384;
// Fog starts at a quarter of g_FogNear and ends five times further out. For example, g_FogNear
// 4000 gives a near of 1000 and a far of 5000, and the mirror doubles both to 2000 and 10000.
constexpr float kFogNearScale = 0.25f;
constexpr float kFogFarRatio = 5.0f;
constexpr float kSkyGridUnit = 256.0f;
constexpr int16_t kRacePhaseRacing = 2;
constexpr int32_t kCameraViewInCar = 0;

// The far plane setting, read once: -1 when absent or out of range.
int32_t FarPlaneSetting(void)
{
    // -2 marks "not read yet" and is kept apart from the -1 that the read returns when the setting
    // is absent, so even an absent setting is looked up only once.
    static int32_t s_farPlane = -2;
    if (s_farPlane == -2) {
        s_farPlane = RuntimeConfigInt("diagnostics.native_far_plane", -1, kFarPlaneMin, kFarPlaneMax);
    }
    return s_farPlane;
}

// M = Rz(roll) Rx(pitch) Ry(yaw), turned half a turn about y for the mirror.
void ConsoleCameraMatrix(int32_t pitch, int32_t yaw, int32_t roll, int32_t view, float out[9])
{
    float ry[9], rx[9], rz[9];
    PublisherRotateY(yaw, ry);
    PublisherRotateX(pitch, rx);
    PublisherRotateZ(roll, rz);
    // rx·ry comes first and rz is then multiplied on the left, which gives Rz Rx Ry.
    // PublisherMultiply builds its result in a temporary, so out may also be an input here.
    PublisherMultiply(rx, ry, out);
    PublisherMultiply(rz, out, out);
    // Any view other than main is turned by multiplying the half turn on the left, so the turn
    // acts in view space after the three rotations.
    if (view != kPublisherViewMain) {
        float turn[9];
        PublisherHalfTurnY(turn);
        PublisherMultiply(turn, out, out);
    }
}

RenderVec3 SlotColour(int32_t slot)
{
    const EnvColor &c = g_EnvironmentColors.slot[slot].current;
    // Channels run 0..255 and are scaled to 0..1; for example, 128 becomes about 0.502.
    return RenderVec3{(float)c.r / 255.0f, (float)c.g / 255.0f, (float)c.b / 255.0f};
}

// The sky drawing's grid for the view when it drew one this frame, else
// the one the game would measure for this camera.
void CameraSkyGrid(RenderCamera *camera, int32_t y, int32_t pitch, int32_t yaw, int32_t roll, int32_t view)
{
    const GameRenderPublisher &p = g_RenderPublisher;
    // Only the main view uses the main slot; every other view value reads the mirror slot.
    const int32_t slot = view == kPublisherViewMain ? kPublisherViewMain : kPublisherViewMirror;
    SkyGrid grid{};
    // The present flag and the grid are stored by GameRenderWorldSetSkyGrid. Without them, the
    // layout is measured from this camera's height and angles.
    if (p.skyGridPresent[slot]) {
        grid = p.skyGrids[slot];
    } else {
        MeasureSkyGridLayout(y, pitch, yaw, roll, g_RenderState.mirrorFlag, g_MirrorMode, &grid);
    }
    // Grid coordinates are divided by 256, so an anchor of 512 becomes 2.0. firstColumn stays an
    // unscaled column number. The word order is not the field order: anchor1Y comes last.
    const float words[9] = {(float)grid.anchor0X / kSkyGridUnit, (float)grid.anchor0Y / kSkyGridUnit,
                            (float)grid.anchor1X / kSkyGridUnit, (float)grid.acrossX / kSkyGridUnit,
                            (float)grid.acrossY / kSkyGridUnit,  (float)grid.firstColumn,
                            (float)grid.downX / kSkyGridUnit,    (float)grid.downY / kSkyGridUnit,
                            (float)grid.anchor1Y / kSkyGridUnit};
    memcpy(camera->skyGrid, words, sizeof(words));
}

// The building world's main camera and the light of its sky. The cut is
// judged against the camera the frame began with.
void SetMainCamera(RenderWorld *world, const RenderCamera *camera)
{
    const GameRenderPublisher &p = g_RenderPublisher;
    RenderDirectionalLight light;
    // The directional light is derived from the new camera's sky colours before that camera is
    // stored.
    RenderDirectionalLightFromSky(camera, &light);
    RenderWorldSetDirectionalLight(world, &light);
    // The previous camera comes from the publisher's frame-start copy, not from world->camera. A
    // second call in the same frame therefore still compares against the camera the frame began
    // with.
    memcpy(&world->previousCamera, &p.frameCamera, sizeof(RenderCamera));
    world->hasCamera = p.frameHasCamera;
    RenderWorldSetCamera(world, camera);
}

int32_t MirrorVisible(void)
{
    // The mirror shows only when all five hold: it is unlocked, the render state shows it, the
    // view is in-car, the race has a mirror, and the phase is racing.
    return g_MirrorUnlocked && g_RenderState.mirrorVisible && g_Camera.view == kCameraViewInCar &&
           RaceHasRearViewMirror() && g_RacePhase == kRacePhaseRacing;
}

float Radians(int32_t angle)
{
    // Masking with 4095 wraps any angle into one turn. For example, -1024 & 4095 = 3072, which is
    // 270 degrees or about 4.712 radians.
    return (float)(angle & 4095) * kDegreesPerAngleUnit * (float)(M_PI / 180.0);
}

void RotateY(float s, float c, float out[9])
{
    // This is the row-major Ry of the opening paragraph. Sine and cosine are passed in so the half
    // turn can reuse it with sin(pi) and cos(pi).
    const float m[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    memcpy(out, m, sizeof(m));
}

} // namespace

void PublisherMultiply(const float a[9], const float b[9], float out[9])
{
    // The product is built in m and copied out last, so out may alias a or b; ConsoleCameraMatrix
    // and SubmitAssembly pass the same array as input and output.
    float m[9];
    for (int32_t r = 0; r < 3; r++) {
        for (int32_t c = 0; c < 3; c++) {
            // Element (r, c) is row r of a dotted with column c of b, both row-major.
            m[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
        }
    }
    memcpy(out, m, sizeof(m));
}

void PublisherRotateX(int32_t angle, float out[9])
{
    const float s = sinf(Radians(angle)), c = cosf(Radians(angle));
    const float m[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    memcpy(out, m, sizeof(m));
}

void PublisherRotateY(int32_t angle, float out[9])
{
    RotateY(sinf(Radians(angle)), cosf(Radians(angle)), out);
}

void PublisherRotateZ(int32_t angle, float out[9])
{
    const float s = sinf(Radians(angle)), c = cosf(Radians(angle));
    const float m[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    memcpy(out, m, sizeof(m));
}

void PublisherHalfTurnY(float out[9])
{
    const float pi = (float)M_PI;
    // cos(pi) is -1 and sinf(pi) is only close to zero in float, so the matrix is approximately
    // diag(-1, 1, -1).
    RotateY(sinf(pi), cosf(pi), out);
}

void SceneQuaternion(const float m[9], float out[4])
{
    // With either pointer null, nothing is written.
    if (!m || !out) {
        return;
    }
    const float m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5], m20 = m[6], m21 = m[7],
                m22 = m[8];
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        // The output order is x, y, z, w. For the identity, the trace is 3, s = 4 and out = (0, 0,
        // 0, 1).
        const float s = 2.0f * sqrtf(trace + 1.0f);
        out[0] = (m21 - m12) / s, out[1] = (m02 - m20) / s, out[2] = (m10 - m01) / s, out[3] = s / 4.0f;
    } else if (m00 > m11 && m00 > m22) {
        const float s = 2.0f * sqrtf(1.0f + m00 - m11 - m22);
        out[0] = s / 4.0f, out[1] = (m01 + m10) / s, out[2] = (m02 + m20) / s, out[3] = (m21 - m12) / s;
    } else if (m11 > m22) {
        const float s = 2.0f * sqrtf(1.0f + m11 - m00 - m22);
        out[0] = (m01 + m10) / s, out[1] = s / 4.0f, out[2] = (m12 + m21) / s, out[3] = (m02 - m20) / s;
    } else {
        const float s = 2.0f * sqrtf(1.0f + m22 - m00 - m11);
        out[0] = (m02 + m20) / s, out[1] = (m12 + m21) / s, out[2] = s / 4.0f, out[3] = (m10 - m01) / s;
    }
}

void GameRenderWorldBuildCamera(RenderCamera *out, int32_t x, int32_t y, int32_t z, int32_t pitch, int32_t yaw,
                                float fovDegrees, int32_t roll, int32_t view)
{
    if (!out) {
        return;
    }
    // The whole camera is zeroed first, so every field not set below reads as zero.
    memset(out, 0, sizeof(*out));
    RenderTransform &t = out->transform;
    // x is kept while y and z are negated to go from game axes to render axes.
    t.position = RenderVec3{(float)x, -(float)y, -(float)z};
    t.scale = RenderVec3{1.0f, 1.0f, 1.0f};
    // The Euler angles are the masked angles in degrees, negated; for example, yaw 1024 gives -90.
    // They are stored beside the quaternion.
    t.eulerDegrees = RenderVec3{-(float)(pitch & 4095) * kDegreesPerAngleUnit, -(float)(yaw & 4095) * kDegreesPerAngleUnit,
                                -(float)(roll & 4095) * kDegreesPerAngleUnit};
    float console[9], render[9], own[9];
    ConsoleCameraMatrix(pitch, yaw, roll, view, console);
    RenderConvertConsoleMatrix(console, render);
    // own is the transpose of render, which is the inverse for a rotation, so it turns the
    // world-to-view matrix into the camera's view-to-world rotation.
    for (int32_t r = 0; r < 3; r++) {
        for (int32_t c = 0; c < 3; c++) {
            own[r * 3 + c] = render[c * 3 + r];
        }
    }
    SceneQuaternion(own, t.quaternion);
    t.hasQuaternion = 1;

    out->fovDegrees = fovDegrees;
    out->near = kNearPlane;
    const int32_t far = FarPlaneSetting();
    // A positive setting wins; otherwise the far plane is 16384 with a 3D scene and 262144
    // without.
    out->far = (float)(far > 0 ? far : PublisherSceneHas3d() ? kFarPlane3d : kFarPlaneMax);
    out->fogColor = SlotColour(kEnvSlotFar);
    out->skyTop = SlotColour(kEnvSlotSkyTop);
    out->skyMiddle = SlotColour(kEnvSlotSkyMiddle);
    out->skyHorizon = SlotColour(kEnvSlotSkyHorizon);
    out->skyBottom = SlotColour(kEnvSlotGround);
    out->skyAssetId = (uint32_t)GameRenderWorldTrackAssetId();
    out->skyRow = (uint32_t)g_SkyRowBase;
    // The panorama layout comes from the current sky tile map and row base, so it follows any
    // change to them made before the camera is built.
    ZorvSkyCapturePanoramaLayout(&out->panorama, g_SkyTileMap, g_SkyRowBase);
    out->hasPanorama = 1;
    out->cockpitView = 0;
    // y and the angles are needed only when no grid was stored for this view and it has to be
    // measured.
    CameraSkyGrid(out, y, pitch, yaw, roll, view);
    out->fogNear = (float)g_FogNear * kFogNearScale;
    out->fogFar = kFogFarRatio * out->fogNear;
}

void GameRenderWorldSetCamera(int32_t x, int32_t y, int32_t z, int32_t pitch, int32_t yaw, int32_t roll)
{
    RenderWorld *world = PublisherBuildingWorld();
    if (!world) {
        return;
    }
    RenderCamera camera;
    // This sets only the main camera from the given pose; unlike
    // GameRenderWorldPublishCurrentCamera, it leaves the mirror untouched.
    GameRenderWorldBuildCamera(&camera, x, y, z, pitch, yaw, kMainFovDegrees, roll, kPublisherViewMain);
    SetMainCamera(world, &camera);
}

void GameRenderWorldPublishCurrentCamera(void)
{
    RenderWorld *world = PublisherBuildingWorld();
    if (!world) {
        return;
    }
    // A scene without 3D is cleared and gets no cameras at all.
    if (!PublisherSceneHas3d()) {
        PublisherClearScene(world);
        return;
    }
    const GameCamera &c = g_Camera;
    RenderCamera camera;
    GameRenderWorldBuildCamera(&camera, c.x, c.y, c.z, c.pitch, c.yaw, kMainFovDegrees, c.roll, kPublisherViewMain);
    SetMainCamera(world, &camera);
    // BuildCamera always leaves cockpitView 0, so the flag is set afterwards on the world's own
    // camera, and only while racing in the in-car view.
    world->camera.cockpitView = g_RacePhase == kRacePhaseRacing && c.view == kCameraViewInCar ? 1 : 0;

    // The mirror is built from the same pose with a 20-degree field and the half turn, so it looks
    // backwards.
    RenderCamera mirror;
    GameRenderWorldBuildCamera(&mirror, c.x, c.y, c.z, c.pitch, c.yaw, kMirrorFovDegrees, c.roll,
                               kPublisherViewMirror);
    mirror.fogNear *= 2.0f;
    mirror.fogFar *= 2.0f;
    const GameRenderPublisher &p = g_RenderPublisher;
    // The mirror's previous camera, panel height and presence are taken from the frame-start
    // copies before the new mirror camera is handed over.
    memcpy(&world->previousMirrorCamera, &p.frameMirrorCamera, sizeof(RenderCamera));
    world->previousMirrorPanelY = p.frameMirrorPanelY;
    world->hasMirrorCamera = p.frameHasMirrorCamera;
    RenderWorldSetMirrorCamera(world, &mirror, MirrorVisible(), (float)g_MirrorPanelY);
}

void GameRenderWorldSetSkyGrid(const SkyGrid *grid, int32_t view)
{
    if (!grid) {
        return;
    }
    // View 0 stores into the main slot; every other value stores into the mirror slot.
    const int32_t slot = view == 0 ? kPublisherViewMain : kPublisherViewMirror;
    // Cameras built after this use the stored grid instead of measuring one.
    g_RenderPublisher.skyGrids[slot] = *grid;
    g_RenderPublisher.skyGridPresent[slot] = 1;
}

void GameRenderWorldBeginSkyPackets(void)
{
    CaptureSkyBegin();
}

void GameRenderWorldEndSkyPackets(void)
{
    CaptureSkyEnd();
}

void GameRenderWorldEnvironmentPalette(uint8_t palette[27])
{
    if (!palette) {
        return;
    }
    // Each slot writes three bytes, r, g and b, at 3·i, so the array must hold 3 × kEnvColorSlots
    // bytes.
    for (int32_t i = 0; i < kEnvColorSlots; i++) {
        const EnvColor &c = g_EnvironmentColors.slot[i].current;
        palette[i * 3] = c.r;
        palette[i * 3 + 1] = c.g;
        palette[i * 3 + 2] = c.b;
    }
}
