// A display-rate frame of the classic presentation, halfway between two
// logic frames: a builder model's flat yellow square drawn by the game's
// model drawer in two consecutive captured frames, its draw moved sideways
// between them, and the previous frame replayed at the fraction 0.5. With
// one unit a pixel at the square's depth, the square's 40 x 40 pixels stand
// where its draw's translation puts them, worked by hand: a move of up to
// half the screen is drawn halfway, a longer one where the presented logic
// frame has it, never in between nor stretched across.
#include "data/model_assets.h"
#include "game/draw/draw_3d.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "modern/modern_local.h"
#include "modern/modern_present.h"
#include "port/base/port_config.h"
#include "render/frame_capture.h"
#include "tests/game/gpu/draw_3d_reference.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/modern/window/modern_window_kit.h"
#include "tests/support/test_environment.h"
#include "tools/asset_builder/asset_builder.h"

#include <algorithm>
#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int32_t kLeft = 20, kTop = 100, kSide = 40;

class ClassicMotionWindowTest : public zvmodern::ModernWindowTest {
protected:
    void TearDown() override
    {
        EndFrame();
        ModernWindowTest::TearDown();
    }
};

// The yellow pixels of a picture: how many, and the columns they span.
struct Yellow {
    int32_t count = 0, left = 320, right = -1;
};

Yellow FindYellow(const std::vector<uint8_t> &rgba)
{
    Yellow found;
    for (int32_t i = 0; i < 320 * 240; i++) {
        const uint8_t *p = &rgba[(size_t)i * 4];
        if (p[0] >= 200 && p[1] >= 200 && p[2] <= 60) {
            found.count++;
            found.left = std::min(found.left, i % 320);
            found.right = std::max(found.right, i % 320);
        }
    }
    return found;
}

// One logic frame of the race scene: the model drawn with its draw moved
// dx units sideways, captured and published.
void DrawLogicFrame(int32_t frame, int32_t dx)
{
    g_FrameCounter = frame;
    g_SceneTimer = frame;
    GteMatrix placed{};
    placed.m[0][0] = placed.m[1][1] = placed.m[2][2] = 4096;
    placed.t[0] = dx;
    SetRotMatrix(&placed);
    SetTransMatrix(&placed);
    CaptureFrameBegin();
    BeginFrame(frame & 1);
    SubmitModel(0);
    CaptureFrameEnd();
}

TEST_F(ClassicMotionWindowTest, HalfwayFrameMovesAShortMoveAndHoldsAMoveAcrossTheScreen)
{
    const PortConfig config = zvmodern::ClassicScale1Config(60); // display rate: frames between logic frames
    {
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernInit(&config), 1);
        ASSERT_EQ(ModernCreateFrameResources(), 1);
    }
    RefVram ref;
    ResetGoldenVram(ref, {});
    ASSERT_EQ(SetupDisplay240(kBackgroundR, kBackgroundG, kBackgroundB), 240);
    UseMenuModelScreen();
    std::vector<AssetVertex> vertices;
    const uint16_t square = PutSquare(vertices, kLeft, kTop, kLeft + kSide, kTop + kSide, kDepth);
    AssetModel model;
    model.groups = {{0, {FlatFace(square, 252, 252, 4)}}};
    const AssetBytes bank = AssetBuildModelBank({model}, vertices);
    ASSERT_EQ(RegisterModelBank(bank.data(), bank.size(), kModelBankSlotCustomPreview, kModelOwnerUnknown), 1);
    SelectModelBank(kModelBankSlotCustomPreview);
    g_SceneId = 12;

    const struct {
        const char *name;
        int32_t from, to; // the square's left edge in the two logic frames
        int32_t halfway;  // and halfway between them
    } cases[] = {
        {"a short move, drawn halfway", 20, 60, 40},
        {"half the screen, drawn halfway", 20, 180, 100},
        {"further than half the screen, held", 20, 181, 20},
        {"across the screen, held", 20, 260, 20},
        {"back across the screen, held", 260, 20, 260},
        // The smear a race showed: the left corners, past the screen's
        // left edge, moving across zero, stayed, the right ones moved.
        {"from past the left edge across the screen, held", -20, 180, -20},
    };
    int32_t frame = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DrawLogicFrame(frame, c.from - kLeft);
        DrawLogicFrame(frame + 1, c.to - kLeft);
        frame += 2;
        const CaptureSnapshot *presented = CapturePrevious();
        ASSERT_EQ(presented->frame + 1, CaptureCurrent()->frame);
        ASSERT_NE(CaptureClassicSources(presented), nullptr);
        g_Modern.classicFraction = 0.5f;
        ASSERT_EQ(ModernRender(presented), 1);
        int32_t w = 0, h = 0;
        SDL_GPUTexture *target = ModernPresentedTexture(&w, &h);
        ASSERT_EQ(w, 320);
        ASSERT_EQ(h, 240);
        const Yellow yellow = FindYellow(ReadTextureRgba(target, 0, 0, 320, 240));
        // The part on screen; the rasterisers may differ by a pixel along
        // an edge.
        const int32_t left = std::max(c.halfway, 0), right = std::min(c.halfway + kSide - 1, 319);
        EXPECT_NEAR(yellow.count, (right - left + 1) * kSide, 2 * kSide);
        EXPECT_NEAR(yellow.left, left, 1);
        EXPECT_NEAR(yellow.right, right, 1);
    }
}

} // namespace
