// A painted car drawn end to end on the GPU backend: a builder car whose
// image holds 4-bit texels in bands of indices 1, 2 and 3, and whose upper
// body is one unmodulated textured quad over them with the CLUT at
// (752, 224). Entries 1..3 of that CLUT are where paint 0's light, middle
// and dark colours go, and the image has nothing there until the paint is
// set, so the bands show 0xBE73, 0xA9AD and 0x9929 only once it is painted
// and uploaded. The quad's corners come from the geometry library's
// projection and its coverage from the console reference; a band's first
// row may show either of the two colours meeting there.
#include "data/car_model.h"
#include "data/le_read.h"
#include "data/model_assets.h"
#include "game/camera/game_camera.h"
#include "game/car/car_draw.h"
#include "game/car/car_paint.h"
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/gpu/console_reference.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tests/support/console_span_reference.h"
#include "tools/asset_builder/track_car_builder.h"

#include <string.h>
#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 320, kHeight = 240;
constexpr int32_t kDepth = 320; // the set-up's screen distance: one unit a pixel
constexpr int32_t kHalf = 24, kBand = 16;
// The car image's page (x 704, 4-bit) and its CLUT at (752, 224).
constexpr uint16_t kPageWord = 11, kClutWord = 224 << 6 | 752 >> 4;

// Rows 0..15 of texels index 1, 16..31 index 2, 32..63 index 3; the rest of
// the image (its palette area too) zero.
std::vector<uint16_t> BandedImage(void)
{
    std::vector<uint16_t> image(kCarImageWords, 0);
    for (int32_t row = 0; row < 64; row++) {
        const uint16_t index = (uint16_t)(row < kBand ? 1 : (row < 2 * kBand ? 2 : 3));
        for (int32_t column = 0; column < 64; column++) {
            image[(size_t)row * 64 + (size_t)column] = (uint16_t)(index * 0x1111);
        }
    }
    return image;
}

// Models 0..3: the upper body (1) a screen-parallel square 48 pixels a side
// at the centre, texels (0, 0) .. (48, 48); the others empty.
AssetBytes CarBank(std::vector<AssetVertex> *vertices)
{
    const int32_t xs[4] = {-kHalf, kHalf, -kHalf, kHalf}, ys[4] = {-kHalf, -kHalf, kHalf, kHalf};
    for (int32_t k = 0; k < 4; k++) {
        vertices->push_back({(int16_t)xs[k], (int16_t)ys[k], 0});
    }
    AssetBytes face(24, 0);
    for (uint32_t k = 0; k < 4; k++) {
        LeWrite16(&face[2 * k], k);
    }
    const uint16_t words[6] = {0x0000, kClutWord, 0x0030, kPageWord, 0x3000, 0x3030};
    for (size_t k = 0; k < 6; k++) {
        LeWrite16(&face[8 + 2 * k], words[k]);
    }
    AssetModel upper;
    upper.groups = {{1, {face}}};
    return AssetBuildModelBank({AssetModel{}, upper, AssetModel{}, AssetModel{}}, *vertices);
}

TEST_F(GpuTest, APaintedCarDrawsInItsPaint)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    RECT everything = {0, 0, 1024, 512};
    ClearImage(&everything, 8, 8, 8);
    DrawSync(0);
    InitGeom();
    ASSERT_EQ(SetupDisplay240(kBackgroundR, kBackgroundG, kBackgroundB), 240);
    const RenderState savedState = g_RenderState;
    const GameCamera savedCamera = g_Camera;
    const CarState savedCar = g_PlayerCar;
    const int32_t savedScene = g_SceneId, savedSlot = g_CarModelSlot;
    CarModelAsset *const savedAsset = g_CarModelAsset;
    g_RenderState.screen = {0, 0, 320, 240};
    g_RenderState.modelDepthShift = kModelDepthShiftWorld;
    g_RenderState.mirrorFlag = 0;
    g_MirrorMode = 0;
    g_SceneId = kSceneRace;

    std::vector<AssetVertex> vertices;
    const int16_t header[4] = {0, 0, 0, 0};
    AssetBytes asset = AssetBuildCarModelAssetWithImage(CarBank(&vertices), header, BandedImage());
    ASSERT_EQ(InstallCarModelAsset(asset.data(), asset.size(), 0, -1, kModelOwnerUnknown), 1);
    SelectCarModelSlot(0);
    g_CarModelSlot = 0;
    SetPrimaryBodyColor(0);
    DrawSync(0);
    SelectModelBank(0);

    // The camera at the origin looking along +z; the car 80 units ahead
    // (320 in the geometry unit), unturned.
    g_Camera = {};
    SetCameraRotMatrix(&g_RenderState, &g_Camera);
    memset(&g_PlayerCar, 0, sizeof(g_PlayerCar));
    g_PlayerCar.z = kDepth / 4;
    g_PlayerCar.heading = g_PlayerCar.previousHeading = 2048;
    FrameContext &context = BeginFrame(0);
    DrawPlayerCarModel(&g_PlayerCar);
    const std::vector<uint16_t> vram = DrawFrameAndRead(context, kWidth, kHeight);

    // The corners as the geometry library projects them at depth 320.
    GteMatrix place{};
    place.m[0][0] = place.m[1][1] = place.m[2][2] = 4096;
    place.t[2] = kDepth;
    SetRotMatrix(&place);
    SetTransMatrix(&place);
    int32_t qx[4], qy[4];
    for (int32_t k = 0; k < 4; k++) {
        const GteShortVector v = {vertices[(size_t)k].x, vertices[(size_t)k].y, vertices[(size_t)k].z, 0};
        int32_t sxy = 0, p = 0, flag = 0;
        RotTransPers(&v, &sxy, &p, &flag);
        qx[k] = (int16_t)(sxy & 0xFFFF);
        qy[k] = (int16_t)((uint32_t)sxy >> 16);
    }
    ASSERT_EQ(qy[2] - qy[0], 2 * kHalf) << "one texel row a pixel row";

    const uint16_t bands[3] = {0xBE73 & 0x7FFF, 0xA9AD & 0x7FFF, 0x9929 & 0x7FFF};
    int32_t seen[3] = {};
    int32_t wrong = 0;
    static const int32_t kTriangles[2][3] = {{0, 1, 2}, {1, 2, 3}};
    for (int32_t y = 0; y < kHeight; y++) {
        for (int32_t x = 0; x < kWidth; x++) {
            bool covered = false;
            for (const int32_t *tri : kTriangles) {
                const int32_t xs[3] = {qx[tri[0]], qx[tri[1]], qx[tri[2]]};
                const int32_t ys[3] = {qy[tri[0]], qy[tri[1]], qy[tri[2]]};
                const RefPoint points[3] = {{xs[0], ys[0]}, {xs[1], ys[1]}, {xs[2], ys[2]}};
                int32_t first = 0, last = -1;
                if (!RefConsoleSpan(points, y, &first, &last)) {
                    first = 0, last = -1;
                }
                covered = covered || (x >= first && x <= last) || RefCovers(xs, ys, x, y);
            }
            const uint16_t pixel = vram[(size_t)y * kWidth + (size_t)x];
            if (!covered) {
                wrong += pixel != kBackground;
                continue;
            }
            const int32_t row = y - qy[0];
            const int32_t band = row / kBand < 2 ? row / kBand : 2;
            const bool edge = band > 0 && row == band * kBand;
            const bool ok = pixel == bands[band] || (edge && pixel == bands[band - 1]);
            wrong += !ok;
            for (int32_t b = 0; b < 3; b++) {
                seen[b] += pixel == bands[b];
            }
            if (!ok && wrong < 8) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixel;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    for (int32_t b = 0; b < 3; b++) {
        EXPECT_GE(seen[b], (kBand - 1) * 2 * kHalf) << "band " << b;
    }

    EndFrame();
    ClearCarModelSlot(0);
    g_CarModelAsset = savedAsset;
    g_CarModelSlot = savedSlot;
    g_PlayerCar = savedCar;
    g_Camera = savedCamera;
    g_SceneId = savedScene;
    g_RenderState = savedState;
}

} // namespace
