// Both presentations of one course object: the classic drawer queues it
// through the game's camera matrix and the geometry unit's perspective
// (display set-up of 240 lines: centre (160, 120), distance 320), and the
// same frame publishes the camera and the object to the render world, which
// the native renderer prepares and draws on the software Vulkan driver into
// the main target of scale 1 at 4:3 (320 x 240). The object is a small flat
// red square from the builder's course models, imported live for the native
// side. Its classic place (the mean of the queued quad's corners) must lie
// where the console's integer rules put its origin, worked by hand below,
// and its native place (the centre of the red pixels) within two pixels of
// both. In mirror-course mode both presentations show the picture turned
// left to right.
#include "data/model_assets.h"
#include "game/camera/game_camera.h"
#include "game/draw/draw_world.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/track/environment.h"
#include "game/track/track_texture_swap.h"
#include "game/track/track_world.h"
#include "game/track/visible_cells.h"
#include "modern/modern_assets.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_native_local.h"
#include "modern/modern_present.h"
#include "modern/native_importer.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "port/timing_control.h"
#include "render/game_render_world.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/modern/native_shader_kit.h"
#include "tests/support/race_frame_state.h"
#include "tests/support/test_environment.h"
#include "tools/asset_builder/asset_builder.h"

#include <string.h>

#include <string>
#include <vector>

namespace zvnative {
namespace {

enum : int32_t {
    kHalfSide = 32, // model units: 8 world units, the published scale being 1/4
    kTile = 128,
};

// The frame-context fixture's set-up and tear-down, run inside a GPU test.
struct ClassicFrame : zvtest::FrameContextTest {
    void TestBody() override {}
    void Open(void) { SetUp(); }
    void Close(void) { TearDown(); }
    using FrameContextTest::Packets;
    using FrameContextTest::UseContext;
};

struct Place {
    double x, y;
};

struct CameraAt {
    int32_t x, y, z, yaw, pitch, roll;
};

// The console's camera matrix is M = Rz(roll) Rx(pitch) Ry(yaw), each
// product taken >> 12, with Ry(a) = [[c, 0, -s], [0, 1, 0], [s, 0, c]], Rx(a)
// = [[1, 0, 0], [0, c, -s], [0, s, c]], Rz(a) = [[c, -s, 0], [s, c, 0], [0,
// 0, 1]] in 4.12 (s, c the table sines, round(4096 sin)); a mirrored
// course negates its first row. An object at offset d from the camera is
// placed at the whole view units (M d) >> 12, four times that in model
// units; its origin then lands at sx = 160 + floor(q 4X / 65536), sy = 120 +
// floor(q 4Y / 65536) with q = 320 / 4Z in 16.16 (the division's
// reciprocal gives the values below to the unit).
//
// Camera A looks along +x (yaw 1024), 22.5 degrees down (pitch 256: s =
// 1567, c = 3784): M = [[0, 0, -4096], [-1567, 3784, 0], [3784, 1567, 0]].
const CameraAt kA = {30000, -300, 30000, 1024, 256, 0};
// Camera B looks between +x and +z (yaw 512: 2896 both) rolled by 11.25
// degrees (roll 128: s = 799, c = 4017): M = [[2840, -799, -2841], [564,
// 4017, -565], [2896, 0, 2896]].
const CameraAt kB = {10000, -200, 10000, 512, 0, 128};

struct Row {
    const char *what;
    CameraAt camera;
    int32_t x, y, z;   // the object, game units (y down), turned to face the camera
    Place at, mirrored; // its origin's place in the classic picture
};

// Worked by hand; d = object - camera, M d before the shift, then the view:
// - centre, d = (369, 152, 0): (0, -3055, 1634480): (0, -1, 399), q =
//   13140: sy = 120 + floor(-0.80) = 119.
// - left, d = (369, 152, 100): X = -100: 160 + floor(-80.20) = 79;
//   mirrored X = 100: 160 + 80 = 240.
// - right, d = (369, 152, -120): X = 120: 160 + floor(96.24) = 256;
//   mirrored 160 + floor(-96.24) = 63.
// - above, d = (399, 80, -30): (122880, -322513, 1635176): (30, -79, 399):
//   sx = 160 + floor(24.06) = 184 (mirrored 135), sy = 120 + floor(-63.36)
//   = 56.
// - near, d = (107, 53, -20): (81920, 32883, 487939): (20, 8, 119), q =
//   44058: sx = 160 + floor(53.78) = 213 (mirrored 106), sy = 120 +
//   floor(21.51) = 141.
// - rolled, d = (253, -39, 170): (266711, -110021, 1225008): (65, -27, 299),
//   q = 17535: sx = 160 + floor(69.57) = 229, sy = 120 + floor(-28.90) = 91;
//   mirrored X = -266711 >> 12 = -66: 160 + floor(-70.63) = 89.
// The native picture places the object exactly; the offsets keep the whole
// view units near the exact ones (under a unit, a quarter but for the
// mirrored rolled x), so that the two pictures may be held within two
// pixels of each other even near.
const Row kRows[] = {
    {"centre", kA, 30369, -148, 30000, {160, 119}, {160, 119}},
    {"left", kA, 30369, -148, 30100, {79, 119}, {240, 119}},
    {"right", kA, 30369, -148, 29880, {256, 119}, {63, 119}},
    {"above", kA, 30399, -220, 29970, {184, 56}, {135, 56}},
    {"near", kA, 30107, -247, 29980, {213, 141}, {106, 141}},
    {"rolled", kB, 10253, -239, 10170, {229, 91}, {89, 91}},
};

class CrossPresentationTest : public NativeShaderTest {
protected:
    void SetUp() override
    {
        NativeShaderTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_classic.Open();
        m_opened = true;
        RuntimeConfigReset();
        ASSERT_TRUE(Store("mods.directory", ""));
        GameRenderWorldResetForTests();
        TrackAssetIdentitySet(-1);
        TimingResetForTests();
        zvtest::EnterRunningRace();
        g_IsEnvironmentMode4 = 0;
        g_TrackTexturePageWanted = 0;
        g_AnimTimer = 0;
        g_FogNear = 0;
        memset(&g_EnvironmentColors, 0, sizeof(g_EnvironmentColors)); // a black sky to clear to
        g_TerrainCellGrid = nullptr; // every cell in the region
        g_CellVisibilityTable = nullptr;

        // Model 0: one flat red quad facing -z, corners top left, top
        // right, bottom left, bottom right (y down), so the camera in front
        // of it sees it the right way round.
        AssetModel marker;
        marker.vertices = {{-kHalfSide, -kHalfSide, 0}, {kHalfSide, -kHalfSide, 0}, {-kHalfSide, kHalfSide, 0},
                           {kHalfSide, kHalfSide, 0}};
        AssetCourseFace face;
        face.r = 255;
        marker.groups = {AssetFaceGroup(0, {AssetCourseFaceRecord(0, face)})};
        m_models = AssetBuildCourseModels({marker});
        ASSERT_EQ(RegisterCourseModels(m_models.data(), m_models.size(), kModelOwnerUnknown), 1);

        zvtest::StderrCapture quiet;
        NativeAssetImporterInit();
        ASSERT_EQ(ModernAssetsInit(), 1) << quiet.take(); // no cache: the live importer
        ASSERT_EQ(ModernNativeGpuInit(device, 0, kTile), 1) << quiet.take();
    }
    void TearDown() override
    {
        if (m_opened) {
            ModernNativeGpuShutdown();
            ModernNativeGpuMirrorCourse(0);
            {
                zvtest::StderrCapture quiet;
                ModernAssetsShutdown();
            }
            NativeAssetImporterShutdown();
            memset(g_NativeCourseModels, 0, sizeof(g_NativeCourseModels));
            g_CourseModelCount = 0;
            g_CourseModelOwner = kModelOwnerUnknown;
            g_CourseObjects = nullptr;
            g_CourseObjectCount = 0;
            g_MirrorMode = 0;
            GameRenderWorldResetForTests();
            RuntimeConfigReset();
            m_classic.Close();
        }
        NativeShaderTest::TearDown();
    }

    // One race frame as the scene runs it: the classic drawing of the
    // course objects under the game's camera, then the after-scene
    // publication of the camera and the objects.
    void RaceFrame(const Row &row, int64_t frame)
    {
        const CameraAt &c = row.camera;
        g_Camera = GameCamera{};
        g_Camera.x = c.x, g_Camera.y = c.y, g_Camera.z = c.z;
        g_Camera.pitch = c.pitch, g_Camera.yaw = c.yaw, g_Camera.roll = c.roll;
        g_Camera.view = 1;
        m_object.clear();
        AssetAppend16(m_object, 0);
        AssetAppend16(m_object, (uint32_t)(-c.yaw & 4095)); // turned back to face the camera
        AssetAppend32(m_object, (uint32_t)row.x);
        AssetAppend32(m_object, (uint32_t)row.y);
        AssetAppend32(m_object, (uint32_t)row.z);
        AssetAppend32(m_object, 0);
        g_CourseObjects = m_object.data();
        g_CourseObjectCount = 1;

        ClassicFrame::UseContext(1);
        SetupDisplay240(0, 0, 0);
        InitRenderState(kModelDepthShiftWorld);
        memset(g_MainVisibleCellMask, 0xFF, sizeof(g_MainVisibleCellMask));
        GameRenderWorldBeginFrame(frame);
        SetCameraRotMatrix(&g_RenderState, &g_Camera);
        DrawCourseObjects();
        GameRenderWorldPublishCurrentCamera();
        GameRenderWorldPublishCourseObjects();
        GameRenderWorldEndFrame();
    }

    // The centre of the one quad queued this frame: the mean of its
    // corners.
    void ClassicPlace(Place *out)
    {
        std::vector<zvtest::OtPacket> quads;
        for (const zvtest::OtPacket &packet : ClassicFrame::Packets()) {
            if ((packet.code & 0xE8) == 0x28) { // a four-cornered polygon
                quads.push_back(packet);
            }
        }
        ASSERT_EQ(quads.size(), 1u);
        const zvtest::OtPacket &quad = quads[0];
        const bool gouraud = (quad.code & 0x10) != 0, textured = (quad.code & 0x04) != 0;
        size_t w = 1;
        double x = 0, y = 0;
        for (int k = 0; k < 4; k++) {
            w += k > 0 && gouraud ? 1 : 0;
            ASSERT_LT(w, quad.words.size());
            const uint32_t xy = quad.words[w++];
            x += (int16_t)(xy & 0xFFFF);
            y += (int16_t)(xy >> 16);
            w += textured ? 1 : 0;
        }
        *out = Place{x / 4.0, y / 4.0};
    }

    // The published world drawn by the native renderer into the main
    // target of scale 1 at 4:3; the centre of its red pixels.
    void NativePlace(Place *out)
    {
        const ModernFrameSize size = ModernFrameSizeFor(1.0f, kPortAspect4x3);
        ASSERT_EQ(size.width, 320);
        ASSERT_EQ(size.height, 240);
        const RenderWorld *world = GameRenderWorldCurrent();
        ASSERT_NE(world, nullptr);
        ASSERT_EQ(world->hasCamera, 1);
        ASSERT_EQ(world->instanceCount, 1u);
        // The mesh is imported on its first request; preparation takes only
        // resident meshes.
        ASSERT_NE(ModernAssetsFind(&world->instances[0]), nullptr);
        // The presented capture's header carries the frame's mirror mode.
        ModernNativeGpuMirrorCourse(g_MirrorMode);
        SDL_GPUTexture *target =
            ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, (uint32_t)size.width, (uint32_t)size.height);
        SDL_GPUTexture *depth = DepthTarget((uint32_t)size.width, (uint32_t)size.height);
        const std::string said = DrawNativeWorld(*world, target, depth, (uint32_t)size.width, (uint32_t)size.height);
        ASSERT_EQ(g_NativeGpu.visibleSpanCount, 1u) << said;
        const std::vector<uint8_t> image = ReadRgba8(target, (uint32_t)size.width, (uint32_t)size.height);
        double x = 0, y = 0;
        int red = 0;
        for (int32_t py = 0; py < size.height; py++) {
            for (int32_t px = 0; px < size.width; px++) {
                const uint8_t *p = &image[((size_t)py * (size_t)size.width + (size_t)px) * 4];
                if (p[0] > 2 * p[1] + 20 && p[0] > 2 * p[2] + 20) {
                    x += px + 0.5;
                    y += py + 0.5;
                    red++;
                }
            }
        }
        ASSERT_GT(red, 40) << "the object drawn";
        *out = Place{x / red, y / red};
    }

    ClassicFrame m_classic;
    bool m_opened = false;
    AssetBytes m_models;
    std::vector<uint8_t> m_object;
};

TEST_F(CrossPresentationTest, ACourseObjectLandsInTheSamePlaceInBothPresentations)
{
    int64_t frame = 100;
    for (const Row &row : kRows) {
        for (int32_t mirror = 0; mirror < 2; mirror++) {
            SCOPED_TRACE(::testing::Message() << row.what << (mirror ? ", mirrored course" : ""));
            g_MirrorMode = mirror;
            RaceFrame(row, frame++);
            const Place expected = mirror ? row.mirrored : row.at;
            Place classic = {}, native = {};
            ClassicPlace(&classic);
            NativePlace(&native);
            if (HasFatalFailure()) {
                return;
            }
            // The corners are whole pixels, each rounded down, around a
            // square tilted to the view: their mean lies within one and a
            // half pixels of the origin's place.
            EXPECT_NEAR(classic.x, expected.x, 1.5);
            EXPECT_NEAR(classic.y, expected.y, 1.5);
            EXPECT_NEAR(native.x, classic.x, 2.0);
            EXPECT_NEAR(native.y, classic.y, 2.0);
            EXPECT_NEAR(native.x, expected.x, 2.0);
            EXPECT_NEAR(native.y, expected.y, 2.0);
        }
    }
}

} // namespace
} // namespace zvnative
