// Display set-ups, the render state reset, object placement in the geometry
// unit, the mirror panel and badge rules and car drawing's rules.
#include "game/camera/game_camera.h"
#include "game/data/game_data.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/track/visible_cells.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"

#include <gtest/gtest.h>

#include <stdint.h>

namespace {

::testing::AssertionResult SameRect(const RECT &a, int16_t x, int16_t y, int16_t w, int16_t h)
{
    // Returning an AssertionResult lets a failing EXPECT print the actual rectangle beside the
    // expected one.
    if (a.x == x && a.y == y && a.w == w && a.h == h) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.w << ", " << a.h << ") is not ("
                                         << x << ", " << y << ", " << w << ", " << h << ")";
}

// The tests write the render state, camera and mirror mode globals directly, so SetUp saves them
// and TearDown puts them back.
class RenderStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The geometry unit is reset on both sides so register values from one test cannot leak
        // into another.
        Tesk_GteResetForTests();
        m_savedState = g_RenderState;
        m_savedCamera = g_Camera;
        m_savedMirrorMode = g_MirrorMode;
    }
    void TearDown() override
    {
        g_RenderState = m_savedState;
        g_Camera = m_savedCamera;
        g_MirrorMode = m_savedMirrorMode;
        // The visible cell pointers are not saved; they are set to null so no test leaves them
        // aimed at a table chosen by another.
        g_VisibleCellMask = nullptr;
        g_VisibleCellList = nullptr;
        Tesk_GteResetForTests();
    }

    // Both display set-ups are called with colour (10, 20, 30). The main drawing area must clear
    // its background with that colour, while the mirror area only takes the colour and skips the
    // clear.
    static void ExpectColour(const DrawEnv &env, int isbg)
    {
        EXPECT_EQ(env.dtd, 1);
        EXPECT_EQ(env.isbg, isbg);
        EXPECT_EQ(env.r0, 10);
        EXPECT_EQ(env.g0, 20);
        EXPECT_EQ(env.b0, 30);
    }

    // The screen centre and projection distance in the geometry unit, and
    // the render state's screen bottom.
    static void ExpectProjection(int32_t centreY, int16_t bottom)
    {
        int32_t ofx = 0, ofy = 0;
        ReadGeomOffset(&ofx, &ofy);
        EXPECT_EQ(ofx, 160);
        EXPECT_EQ(ofy, centreY);
        EXPECT_EQ(ReadGeomScreen(), 320);
        EXPECT_EQ(g_RenderState.screen.bottom, bottom);
    }

    RenderState m_savedState;
    GameCamera m_savedCamera;
    int32_t m_savedMirrorMode;
};

TEST_F(RenderStateTest, Display240DoubleBuffers)
{
    // The set-up returns the display height it configured.
    EXPECT_EQ(SetupDisplay240(10, 20, 30), 240);
    for (int i = 0; i < 2; i++) {
        const FrameContext &self = g_FrameContexts[i];
        const FrameContext &other = g_FrameContexts[1 - i];
        SCOPED_TRACE(i);
        // Context i clips the i-th 240-line half of the frame buffer: context 0 starts at y 0 and
        // context 1 at y 240.
        EXPECT_TRUE(SameRect(self.draw.clip, 0, (int16_t)(240 * i), 320, 240));
        EXPECT_EQ(self.draw.ofs[1], 240 * i); // drawing starts at its own half
        // Each context shows the half the other one draws.
        EXPECT_TRUE(SameRect(self.disp.disp, other.draw.clip.x, other.draw.clip.y, other.draw.clip.w,
                             other.draw.clip.h));
        // The 148 by 36 mirror area sits at (86, 18) inside each context's own half, so context
        // 1's starts at y 258.
        EXPECT_TRUE(SameRect(self.mirrorDraw.clip, 86, (int16_t)(18 + 240 * i), 148, 36));
        EXPECT_EQ(self.disp.screen.x, 0);
        EXPECT_EQ(self.disp.screen.y, 29);
        ExpectColour(self.draw, 1);
        ExpectColour(self.mirrorDraw, 0);
    }
    // The centre is (160, 120), half of 320 by 240, with projection distance 320.
    ExpectProjection(120, 240);
}

TEST_F(RenderStateTest, Display480IsOneBufferAndKeepsTheMirrorAreas)
{
    // Setting up the 240-line display first, with another colour, shows that the 480-line set-up
    // overwrites the areas and colour but leaves the mirror areas where the 240-line layout put
    // them.
    SetupDisplay240(1, 2, 3);
    EXPECT_EQ(SetupDisplay480(10, 20, 30), 480);
    for (int i = 0; i < 2; i++) {
        const FrameContext &self = g_FrameContexts[i];
        SCOPED_TRACE(i);
        // Both contexts draw and display the same full 320 by 480 area, so there is no second
        // buffer to swap to.
        EXPECT_TRUE(SameRect(self.draw.clip, 0, 0, 320, 480));
        EXPECT_TRUE(SameRect(self.disp.disp, 0, 0, 320, 480));
        EXPECT_TRUE(SameRect(self.mirrorDraw.clip, 86, (int16_t)(18 + 240 * i), 148, 36));
        EXPECT_EQ(self.disp.screen.y, 29);
        ExpectColour(self.draw, 1);
        ExpectColour(self.mirrorDraw, 0);
    }
    // The vertical centre moves to 240, half of the 480 lines.
    ExpectProjection(240, 480);
}

TEST_F(RenderStateTest, InitRenderStateResetsShiftsScreenAndCellTables)
{
    struct Case {
        int32_t shift, mirrorMode;
    };
    // Each case first dirties every field the reset should touch, so a value left unchanged would
    // show up as a failure.
    for (const Case c : {Case{1, 0}, Case{5, 0}, Case{1, 1}, Case{5, 1}}) {
        SCOPED_TRACE(::testing::Message() << "shift " << c.shift << " mirror " << c.mirrorMode);
        uint8_t marker = 0;
        g_RenderState.primWrite = &marker;
        g_RenderState.cameraMatrix.m[0][0] = 1234;
        // The depth shifts are set to 9 so that the reset to 10 can be seen.
        g_RenderState.courseDepthShift = g_RenderState.secondDepthShift = 9;
        g_RenderState.screen = {86, -10, 234, 26};
        // Aiming the cell pointers at the mirror tables shows that InitRenderState points them
        // back at the main tables whatever the mirror mode.
        g_VisibleCellMask = g_MirrorVisibleCellMask;
        g_VisibleCellList = g_MirrorVisibleCellList;
        g_MirrorMode = c.mirrorMode;
        InitRenderState(c.shift);
        EXPECT_EQ(g_RenderState.modelDepthShift, c.shift);
        EXPECT_EQ(g_RenderState.mirrorFlag, c.mirrorMode);
        EXPECT_EQ(g_RenderState.courseDepthShift, 10);
        EXPECT_EQ(g_RenderState.secondDepthShift, 10);
        EXPECT_EQ(g_RenderState.screen.left, 0);
        EXPECT_EQ(g_RenderState.screen.top, 0);
        EXPECT_EQ(g_RenderState.screen.right, 320);
        EXPECT_EQ(g_RenderState.screen.bottom, 240);
        EXPECT_EQ(g_VisibleCellMask, g_MainVisibleCellMask);
        EXPECT_EQ(g_VisibleCellList, g_MainVisibleCellList);
        // Pointers and matrices are left as they are.
        EXPECT_EQ(g_RenderState.primWrite, &marker);
        EXPECT_EQ(g_RenderState.cameraMatrix.m[0][0], 1234);
    }
}

TEST_F(RenderStateTest, ObjectsArePlacedRelativeToTheCameraInViewUnits)
{
    // Camera turned a quarter about Y: view = (-z, y, x).
    g_RenderState.cameraMatrix = {};
    g_RenderState.cameraMatrix.m[0][2] = -4096;
    g_RenderState.cameraMatrix.m[1][1] = 4096;
    g_RenderState.cameraMatrix.m[2][0] = 4096;
    // Positions are made relative to this camera before rotation, so both cases below depend on
    // these three values.
    g_Camera.x = 1000, g_Camera.y = -200, g_Camera.z = 50000;
    // The unique, mixed-sign elements expose any swapped or misplaced element. 32767 is the ninth
    // element, which must land alone in the fifth register.
    GteMatrix object = {{{1, -2, 3}, {-4, 5, -6}, {7, -8, 32767}}, {111, 222, 333}};

    struct Case {
        GteVector position;
        int32_t tx, ty, tz;
    };
    const Case cases[] = {
        // Offset (100, 50, -1000): view (1000, 50, 100), times 4.
        {{1100, -150, 49000, 0}, 4000, 200, 400},
        // Offsets taken as 16 bits: x 40000 is -25536, z -70000 is -4464.
        {{41000, -200, -20000, 0}, 4 * 4464, 0, 4 * -25536},
    };
    for (const Case &c : cases) {
        SetGteObjectMatrix(&c.position, &object);
        for (int w = 0; w < 4; w++) {
            // Word w holds elements 2w (low half) and 2w + 1 (high half) in row-major order. For
            // example, word 1 holds m[0][2] low and m[1][0] high.
            const uint32_t word = (uint32_t)Tesk_GteCtrlRead(kGteCtrlRotation + w);
            EXPECT_EQ((int16_t)(word & 0xFFFF), object.m[(2 * w) / 3][(2 * w) % 3]) << "word " << w;
            EXPECT_EQ((int16_t)(word >> 16), object.m[(2 * w + 1) / 3][(2 * w + 1) % 3]) << "word " << w;
        }
        EXPECT_EQ(Tesk_GteCtrlRead(kGteCtrlRotation + 4), 32767);
        EXPECT_EQ(Tesk_GteCtrlRead(kGteCtrlTranslation + 0), c.tx);
        EXPECT_EQ(Tesk_GteCtrlRead(kGteCtrlTranslation + 1), c.ty);
        EXPECT_EQ(Tesk_GteCtrlRead(kGteCtrlTranslation + 2), c.tz);
        // The geometry library then puts the object's origin at that view
        // position.
        const GteShortVector origin = {0, 0, 0, 0};
        GteVector view = {};
        int32_t flag = 0;
        // Rotating the origin adds nothing from the matrix, so the view position equals the
        // translation registers. This confirms the library reads them as written.
        RotTrans(&origin, &view, &flag);
        EXPECT_EQ(view.x, c.tx);
        EXPECT_EQ(view.y, c.ty);
        EXPECT_EQ(view.z, c.tz);
    }
}

TEST_F(RenderStateTest, MirrorPanelSlidesOneRowAFrame)
{
    // The panel position, unlock flag and visibility are preset to other values so every change
    // ResetMirrorState makes can be checked.
    g_MirrorPanelY = 5, g_MirrorUnlocked = 1, g_RenderState.mirrorVisible = 0;
    ResetMirrorState();
    EXPECT_EQ(g_MirrorPanelY, -44);
    EXPECT_EQ(g_RenderState.mirrorVisible, 1);
    EXPECT_EQ(g_MirrorUnlocked, 0);

    struct Case {
        int32_t y, show, next;
    };
    // While shown, the panel moves up one row until it reaches 18. While hidden, it moves down
    // until -44. Positions already below -44, such as -50, stay where they are.
    const Case cases[] = {
        {-44, 1, -43}, {17, 1, 18}, {18, 1, 18}, {0, 1, 1},
        {18, 0, 17},   {-43, 0, -44}, {-44, 0, -44}, {-50, 0, -50},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AdvanceMirrorPanelY(c.y, c.show), c.next) << c.y << (c.show ? " shown" : " hidden");
    }
    int32_t y = -44;
    for (int frame = 0; frame < 62; frame++) {
        y = AdvanceMirrorPanelY(y, 1);
    }
    // Going from -44 to 18 is 62 steps at one row a frame.
    EXPECT_EQ(y, 18); // 62 frames from hidden to shown
}

TEST(MirrorBadge, StyleFromTheTableOrZero)
{
    // Entries 2 and 3 resolve to themselves, while entries 7 and 4 resolve to 0. A car outside the
    // table, a null table, or a zero or negative length also gives 0.
    const uint8_t table[4] = {2, 7, 4, 3};
    struct Case {
        int32_t car;
        const uint8_t *table;
        int32_t length, style;
    };
    const Case cases[] = {
        {0, table, 4, 2},  {3, table, 4, 3}, {1, table, 4, 0}, // entry 7
        {2, table, 4, 0},  {4, table, 4, 0}, {-1, table, 4, 0}, {0, nullptr, 4, 0},
        {0, table, 0, 0},  {0, table, -5, 0},
        {13, g_CarMirrorBadgeStyles, kCarCount, 0},
        {3, g_CarMirrorBadgeStyles, kCarCount, 0}, // the fourth car's maker has badge 0
        {12, g_CarMirrorBadgeStyles, kCarCount, 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ResolveMirrorBadgeStyle(c.car, c.table, c.length), c.style) << "car " << c.car;
    }
}

TEST(CarRenderRules, RangesBanksAndDistances)
{
    struct Range {
        int32_t depth, distance, range;
    };
    // A negative depth gives range 0 whatever the distance. With depth 0 or 9, the boundaries fall
    // at 3328 and 9472: 3327 gives 1, 3328 gives 2, 9471 gives 2 and 9472 gives 3.
    const Range ranges[] = {
        {-1, 0, 0},   {INT32_MIN, 5000, 0}, {0, 0, 1},     {0, 3327, 1},
        {0, 3328, 2}, {9, 9471, 2},         {9, 9472, 3},  {9, INT32_MAX, 3},
    };
    for (const Range &r : ranges) {
        EXPECT_EQ(ClassifyCarRenderRange(r.depth, r.distance), r.range) << r.depth << ", " << r.distance;
    }

    struct Bank {
        int32_t base, offset, count, bank;
    };
    // A sum of base and offset inside 0..count-1 is kept, for example 5 + 2 gives 7 with count 8.
    // Any other sum gives bank 1: 5 + 3 with count 8, -1, sums that overflow either way, and any
    // sum when count is 0.
    const Bank banks[] = {
        {5, 3, 8, 1}, {5, 2, 8, 7}, {2, -2, 5, 0}, {-1, 0, 8, 1},
        {INT32_MAX, 1, INT32_MAX, 1}, {INT32_MIN, -1, 5, 1}, {0, 0, 0, 1},
    };
    for (const Bank &b : banks) {
        EXPECT_EQ(ResolveCarModelBank(b.base, b.offset, b.count), b.bank) << b.base << " + " << b.offset;
    }

    // |3| + |-4| = 7 and |10| + |-20| = 30. Differences too large for 32 bits give INT32_MAX; the
    // last case sums to exactly INT32_MAX.
    EXPECT_EQ(CarRenderManhattanDistance(0, 0, 3, -4), 7);
    EXPECT_EQ(CarRenderManhattanDistance(-5, 10, 5, -10), 30);
    EXPECT_EQ(CarRenderManhattanDistance(INT32_MIN, 0, INT32_MAX, 0), INT32_MAX);
    EXPECT_EQ(CarRenderManhattanDistance(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), INT32_MAX);
    EXPECT_EQ(CarRenderManhattanDistance(-1073741824, 0, 1073741823, 0), INT32_MAX);
}

TEST(CarRenderRules, FlipNegatesTheOuterColumns)
{
    // Columns 0 and 2 of each row are negated, while the middle column and the translation are
    // copied unchanged.
    const GteMatrix in = {{{1, 2, 3}, {-4, 5, -6}, {-32768, 8, 9}}, {10, -11, 12}};
    GteMatrix out = {};
    FlipMatrixXZColumns(&out, &in);
    const int16_t expected[3][3] = {{-1, 2, -3}, {4, 5, 6}, {-32768, 8, -9}}; // -(-32768) keeps 16 bits
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(out.m[i][j], expected[i][j]) << i << "," << j;
        }
    }
    EXPECT_EQ(out.t[0], 10);
    EXPECT_EQ(out.t[1], -11);
    EXPECT_EQ(out.t[2], 12);
}

} // namespace
