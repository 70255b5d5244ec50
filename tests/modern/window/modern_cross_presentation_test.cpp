// One frame, both pictures: a builder model and the game's 2D drawers queued
// into a frame context while the capture is on, drawn by the backend into
// video memory (the console's picture) and replayed from the capture by the
// classic presentation at scale 1, 4:3. The replay keeps eight bits where
// video memory keeps five; its top five bits must equal video memory's at
// every 2D pixel and every 3D pixel more than one pixel from a face's edge
// (the two rasterisers may differ only on edges). The console's background
// is its drawing environment's clear, which the replay does not repeat.
#include "data/model_assets.h"
#include "game/draw/draw_2d.h"
#include "game/draw/draw_3d.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "modern/modern_present.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "tests/game/gpu/draw_3d_reference.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/modern/window/modern_window_kit.h"
#include "tests/support/test_environment.h"
#include "tools/asset_builder/asset_builder.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr uint16_t kClutN1 = kClutN + 1;
constexpr uint16_t kTexelN = Pixel(31, 20, 4), kTexelN1 = Pixel(3, 12, 30);

class CrossPresentationTest : public zvmodern::ModernWindowTest {
protected:
    void TearDown() override
    {
        EndFrame();
        ModernWindowTest::TearDown();
    }
};

// Pixels whose 3 x 3 neighbourhood in the console's picture is one colour:
// inside a face or a 2D shape, or on the background.
bool Interior(const std::vector<uint16_t> &vram, int32_t x, int32_t y)
{
    if (x < 1 || y < 1 || x > 318 || y > 238) {
        return false;
    }
    const uint16_t centre = vram[(size_t)y * 320 + x];
    for (int32_t dy = -1; dy <= 1; dy++) {
        for (int32_t dx = -1; dx <= 1; dx++) {
            if (vram[(size_t)(y + dy) * 320 + (x + dx)] != centre) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(CrossPresentationTest, ClassicReplayShowsTheConsolesPicture)
{
    PortConfig config;
    PortConfigDefaults(&config);
    config.modern = 0;
    config.fps = 0;
    config.internal_scale = 1.0f;
    config.aspect = kPortAspect4x3;
    config.post = 0; // the replay's own pixels, not FXAA's or the grading's
    config.grading = 0;
    {
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernInit(&config), 1);
        ASSERT_EQ(ModernCreateFrameResources(), 1);
    }
    RefVram ref;
    ResetGoldenVram(ref, {kTexelN, kTexelN1});
    ASSERT_EQ(SetupDisplay240(kBackgroundR, kBackgroundG, kBackgroundB), 240);
    UseMenuModelScreen();
    UseAuxiliaryModelTextures(0);
    GteMatrix identity{};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 4096;
    SetRotMatrix(&identity);
    SetTransMatrix(&identity);

    // Colours sit in the middle of their five-bit step (8 k + 4), where
    // the backend's rounding to 31 steps and the top five bits agree.
    // One model: two flat faces, the far one partly under the near one, and
    // a raw textured face on each CLUT.
    std::vector<AssetVertex> vertices;
    const uint16_t far = PutSquare(vertices, 40, 100, 120, 180, 2 * kDepth);
    const uint16_t near = PutSquare(vertices, 80, 140, 140, 200, kDepth);
    const uint16_t onN = PutSquare(vertices, 80, 20, 120, 60, kDepth);
    const uint16_t onN1 = PutSquare(vertices, 140, 20, 180, 60, kDepth);
    AssetModel model;
    model.groups = {{0, {FlatFace(near, 44, 60, 244), FlatFace(far, 28, 220, 92)}},
                    {1, {TexturedFace(onN, kClutN), TexturedFace(onN1, kClutN1)}}};
    const AssetBytes bank = AssetBuildModelBank({model}, vertices);
    ASSERT_EQ(RegisterModelBank(bank.data(), bank.size(), kModelBankSlotCustomPreview, kModelOwnerUnknown), 1);
    SelectModelBank(kModelBankSlotCustomPreview);

    g_SceneId = 12;
    CaptureFrameBegin();
    FrameContext &context = BeginFrame(0);
    SubmitModel(0);
    // The 2D layer over it: an opaque rectangle, a triangle, a rectangle
    // partly over the model.
    DrawSolidRect(&context.ot1[10], 200, 120, 60, 40, 204, 100, 52, -1);
    DrawFlatTriangle(&context.ot1[11], 220, 20, 300, 40, 240, 100, 20, 252, 132, 0, 0x80);
    DrawSolidRect(&context.ot1[12], 130, 180, 50, 30, 252, 252, 252, -1);
    CaptureFrameEnd();
    const CaptureSnapshot *captured = CaptureCurrent();
    ASSERT_GT(captured->faceCount, 0);
    ASSERT_NE(CaptureClassicSources(captured), nullptr);
    const std::vector<uint16_t> vram = DrawFrameAndRead(context, 320, 240);

    ASSERT_EQ(ModernRender(captured), 1);
    int32_t w = 0, h = 0;
    SDL_GPUTexture *target = ModernPresentedTexture(&w, &h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    const std::vector<uint8_t> replay = ReadTextureRgba(target, 0, 0, 320, 240);

    int compared = 0, wrong = 0;
    std::string first;
    for (int32_t y = 0; y < 240; y++) {
        for (int32_t x = 0; x < 320; x++) {
            // The console's clear is its drawing environment's, not a
            // packet: the replay clears to black instead.
            if (!Interior(vram, x, y) || vram[(size_t)y * 320 + x] == kBackground) {
                continue;
            }
            compared++;
            const uint16_t console = vram[(size_t)y * 320 + x];
            const uint8_t *p = &replay[((size_t)y * 320 + x) * 4];
            const uint16_t shown = Pixel(p[0] >> 3, p[1] >> 3, p[2] >> 3);
            if (shown != console && wrong++ < 6) {
                first += "(" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(shown) +
                         " want " + std::to_string(console) + "; ";
            }
        }
    }
    EXPECT_EQ(wrong, 0) << first;
    EXPECT_GT(compared, 12000);
}

} // namespace
