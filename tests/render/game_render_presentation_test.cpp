// The presentation world over the publisher's real frames: which world is
// shown, its frame numbers, its cameras across a move and a cut, and the
// list it keeps when the instances cannot be combined.
#include "render/game_render_presentation.h"
#include "render/game_render_world.h"

#include "game/camera/game_camera.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "port/timing_control.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// Scene id that SetUp puts in g_SceneId, so that every frame of these tests runs as a race scene
// and publishes its camera and instances.
constexpr int32_t kRaceScene = 12;

class PresentationTest : public ::testing::Test {
protected:
    // Each test starts with nothing published, one logic frame per display frame, no pause and a
    // zeroed game camera, so the first Frame call produces the first published world.
    void SetUp() override
    {
        GameRenderWorldResetForTests();
        g_SceneId = kRaceScene;
        g_SceneTimer = 0;
        g_FrameSyncThreshold = kFrameSyncOnePerFrame;
        g_RacePaused = 0;
        g_Camera = GameCamera{};
        TimingResetForTests();
    }

    // One logic frame: the game camera at x, the mirror panel at panelY and
    // a number of course objects, each at x plus its number.
    void Frame(int64_t frame, int32_t x, float panelY, int32_t objects)
    {
        GameRenderWorldBeginFrame(frame);
        g_Camera.x = x;
        // The panel height is truncated to an integer here. The 40.0f used below survives exactly,
        // and the blend at 0.25 gives 10.
        g_MirrorPanelY = (int32_t)panelY;
        // The camera is set and then published from g_Camera, both at x, so the built world's
        // camera matches what the game camera holds when the frame ends.
        GameRenderWorldSetCamera(x, 0, 0, 0, 0, 0);
        GameRenderWorldPublishCurrentCamera();
        RenderWorld *building = GameRenderWorldBuilding();
        for (int32_t n = 0; n < objects; n++) {
            RenderInstance object;
            // Zeroing the whole struct, padding included, lets the refused-build test compare the
            // shown and published lists byte for byte with memcmp.
            memset(&object, 0, sizeof(object));
            object.id = kRenderIdCourseObject + (uint32_t)n;
            object.kind = kAssetKindCourse;
            object.current.position.x = (float)(x + n);
            // Each object's previous state equals its current one, so within its own instance it
            // has no motion to blend.
            object.previous = object.current;
            RenderWorldSubmitMesh(building, &object);
        }
        GameRenderWorldEndFrame();
    }
};

// Before any frame there is nothing to show. After one frame there is no earlier world to blend,
// so the published world is shown as it stands. After two frames each call builds a blended world
// whose frame carries the serial bit and a count that grows per call, so it cannot be mistaken for
// logic frame 8.
TEST_F(PresentationTest, OneWorldIsItselfThenSerialsApartFromLogicFrames)
{
    EXPECT_EQ(GameRenderWorldPresentation(0.5f), nullptr);
    Frame(7, 0, 0.0f, 1);
    EXPECT_EQ(GameRenderWorldPresentation(0.5f), GameRenderWorldCurrent());
    EXPECT_EQ(GameRenderWorldPresentation(0.5f)->frame, 7u);

    Frame(8, 100, 0.0f, 1);
    const uint64_t first = GameRenderWorldPresentation(0.5f)->frame;
    const uint64_t second = GameRenderWorldPresentation(0.5f)->frame;
    EXPECT_NE(first & kRenderPresentationSerialBit, 0u);
    EXPECT_NE(second & kRenderPresentationSerialBit, 0u);
    EXPECT_GE(first & ~kRenderPresentationSerialBit, 1u);
    EXPECT_GT(second, first);
    EXPECT_NE(GameRenderWorldPresentation(0.5f), GameRenderWorldCurrent());
}

// Between frame 1 (x 0, panel 0) and frame 2 (x 100, panel 40) at 0.25, both cameras sit at 25 and
// the panel at 10. The jump of 19900 to frame 3 is a cut: the shown cameras stay at 20000 instead
// of blending to 5075.
TEST_F(PresentationTest, CamerasMoveButNeverAcrossACut)
{
    Frame(1, 0, 0.0f, 0);
    Frame(2, 100, 40.0f, 0);
    const RenderWorld *shown = GameRenderWorldPresentation(0.25f);
    EXPECT_FLOAT_EQ(shown->camera.transform.position.x, 25.0f);
    EXPECT_FLOAT_EQ(shown->mirrorCamera.transform.position.x, 25.0f);
    EXPECT_FLOAT_EQ(shown->mirrorPanelY, 10.0f);

    Frame(3, 20000, 40.0f, 0); // a jump: the published world's two cameras agree
    shown = GameRenderWorldPresentation(0.25f);
    EXPECT_FLOAT_EQ(shown->camera.transform.position.x, 20000.0f);
    EXPECT_FLOAT_EQ(shown->mirrorCamera.transform.position.x, 20000.0f);
}

// Object 2 sits at 2 in frame 1 and at 102 in frame 2. It is shown at 102, not at the 52 a blend
// across the two worlds would give, because each instance blends only its own previous and
// current, which are equal here.
TEST_F(PresentationTest, ARefusedBuildStillMovesAndHoldsThePublishedList)
{
    Frame(1, 0, 0.0f, 3);
    Frame(2, 100, 0.0f, 3);
    const RenderWorld *shown = GameRenderWorldPresentation(0.5f);
    ASSERT_EQ(shown->instanceCount, 3u);
    EXPECT_EQ(shown->droppedCount, 0u);
    EXPECT_FLOAT_EQ(shown->instances[2].current.position.x, 102.0f) << "each blends its own history";

    // One more object than the capacity drops one. The shown world then keeps the published list
    // as an exact copy in its own array, with no per-instance blend. Its camera still blends from
    // 100 to 200, which gives 150 at 0.5.
    Frame(3, 200, 0.0f, kGameRenderWorldInstanceCapacity + 1); // one dropped
    const RenderWorld *published = GameRenderWorldCurrent();
    ASSERT_EQ(published->droppedCount, 1u);
    shown = GameRenderWorldPresentation(0.5f);
    EXPECT_EQ(shown->droppedCount, 1u);
    ASSERT_EQ(shown->instanceCount, (uint32_t)kGameRenderWorldInstanceCapacity);
    EXPECT_NE(shown->instances, published->instances);
    EXPECT_EQ(memcmp(shown->instances, published->instances, sizeof(RenderInstance) * shown->instanceCount), 0);
    EXPECT_FLOAT_EQ(shown->camera.transform.position.x, 150.0f);
}

} // namespace
