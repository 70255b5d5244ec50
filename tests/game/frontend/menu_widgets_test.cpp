// The menu widgets queued into a frame context: the shared level rule, the
// places and colours the screens rely on, and the easing and car handling
// of the turntable. Expected places and greys are worked by hand from the
// widgets' integer rules.
#include "data/model_assets.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/pad_state.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/frontend/frame_record.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include <vector>

namespace {

using zvtest::DecodedPrim;
using zvtest::PrimKind;

// Each test starts from zeroed widget state, default browse arrows and a reset button animation,
// so levels begin at 0 and the pulse at its first phase.
class MenuWidgetsTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        memset(MenuWidgetState(), 0, sizeof(*MenuWidgetState()));
        *MenuBrowseArrows() = BrowseArrowsState{};
        ResetMenuButtonAnimation();
    }
    // Called before each draw so that what Frame and Sprites decode is that draw's output alone.
    static void NewFrame(void)
    {
        UseContext(1);
    }
    static std::vector<DecodedPrim> Frame(void)
    {
        // Decodes both ordering tables into primitives.
        return zvtest::RecordFrame(g_DrawBuffer->ot0, g_DrawBuffer->ot1, kOrderingTableEntries);
    }
    static std::vector<DecodedPrim> Sprites(void)
    {
        // Keeps only the sprites, which the arrows, hint bars and pad hint are drawn with.
        std::vector<DecodedPrim> out;
        for (const DecodedPrim &p : Frame()) {
            if (p.kind == PrimKind::Sprite) {
                out.push_back(p);
            }
        }
        return out;
    }
};

// The level rule over the three level widgets: how many frames draw
// nothing, and where the first drawn frame puts the widget.
TEST_F(MenuWidgetsTest, LevelRuleDrawsEachWidgetFromItsFirstLevel)
{
    // Arrows stepped +1 from 0: levels 0..10 draw nothing.
    for (int frame = 0; frame < 11; frame++) {
        NewFrame();
        DrawBrowseArrows(MenuBrowseArrows(), 1, 0, 0, 0);
        EXPECT_TRUE(Sprites().empty()) << "frame " << frame;
    }
    // Unlowered, the left and right x sum to 446 at each level, so the arrows slide in as mirror
    // images about x 223; lowering moves the left arrow to 72 and both down to row 324.
    struct ArrowCase {
        int32_t level, lowered, leftX, rightX, y;
    } arrowCases[] = {
        {11, 0, -26, 472, 281}, // f = -25
        {21, 0, 159, 287, 281}, // f = 160
        {21, 1, 72, 287, 324},
        {25, 0, 159, 287, 281}, // past 21 the arrows stay put
    };
    for (const ArrowCase &c : arrowCases) {
        NewFrame();
        MenuBrowseArrows()->level = c.level;
        DrawBrowseArrows(MenuBrowseArrows(), 1, c.lowered, 0, 0);
        const std::vector<DecodedPrim> sprites = Sprites();
        ASSERT_EQ(sprites.size(), 2u) << "level " << c.level;
        int32_t leftX = 9999, rightX = 9999;
        // The left arrow is told apart by its texture u of 72; the other sprite is the right one.
        for (const DecodedPrim &s : sprites) {
            EXPECT_EQ(s.y, c.y);
            EXPECT_EQ(s.w, 16);
            EXPECT_EQ(s.h, 32);
            (s.u == 72 ? leftX : rightX) = s.x;
        }
        EXPECT_EQ(leftX, c.leftX) << "level " << c.level;
        EXPECT_EQ(rightX, c.rightX) << "level " << c.level;
    }
    // The draws at level 25 with step 1 left the level at 25.
    EXPECT_EQ(MenuBrowseArrows()->level, 25);

    // Each case gives the drawn value and the level left behind: growing draws the old level,
    // shrinking draws the new one, and the stored level stays within 0 and the maximum. For
    // example, 24 plus 4 with a maximum of 25 draws 24 and stores 25.
    struct StepCase {
        int32_t start, step, maximum, drawn, after;
    } stepCases[] = {
        {512, -8, 512, 504, 504}, // light burst shrinking draws at the new level
        {5, 0, 512, 0, 0},        // step 0 parks
        {0, 1, 25, 0, 1},
        {24, 4, 25, 24, 25},
        {-3, 2, 12, 0, 2}, // a negative level counts as 0
        {3, -8, 12, 0, 0},
    };
    for (const StepCase &c : stepCases) {
        int32_t level = c.start;
        EXPECT_EQ(MenuWidgetStepLevel(&level, c.step, c.maximum), c.drawn) << c.start << " " << c.step;
        EXPECT_EQ(level, c.after) << c.start << " " << c.step;
    }

    NewFrame();
    // Level 0 queues nothing at all, not even the clips.
    MenuWidgetState()->lightBurstLevel = 0;
    DrawMenuLightBurst(MenuWidgetState(), 0);
    EXPECT_TRUE(Frame().empty());

    NewFrame();
    MenuWidgetState()->plateLevel = 12;
    // Level 12 moving in draws the plate as one textured quad.
    MenuWidgetState()->plateDirection = 1;
    DrawTimeAttackPlate(MenuWidgetState());
    const std::vector<DecodedPrim> plate = Frame();
    ASSERT_EQ(plate.size(), 1u);
    EXPECT_EQ(plate[0].kind, PrimKind::Quad);
    EXPECT_EQ(plate[0].x, 76);
    EXPECT_EQ(plate[0].y, 203);
    EXPECT_EQ(plate[0].w, 48);
    EXPECT_EQ(plate[0].h, 25); // rows 203..228
    EXPECT_EQ(plate[0].u, 204);
    EXPECT_EQ(plate[0].v, 56);
}

// The low byte of a primitive's first word holds its red level, read here as the grey.
uint32_t Grey(uint32_t word)
{
    return word & 0xFF;
}
// Signed low half of a vertex word: the x coordinate, so positions left of 0 read negative.
int32_t X(uint32_t word)
{
    return (int16_t)(word & 0xFFFF);
}
// Signed high half of a vertex word: the y coordinate.
int32_t Y(uint32_t word)
{
    return (int16_t)(word >> 16);
}

TEST_F(MenuWidgetsTest, LightBurstLinesBandsShadeAndClips)
{
    // Greys scale with the level: halving it from 512 to 256 halves each one, 22 to 11, 150 to 75
    // and 102 to 51.
    struct Case {
        int32_t level;
        uint32_t band0Grey, band32Grey, line0Start, line0End, shadeBottom;
    } cases[] = {
        {512, 22, 150, 22, 150, 102},
        {256, 11, 75, 11, 75, 51},
    };
    for (const Case &c : cases) {
        NewFrame();
        MenuWidgetState()->lightBurstLevel = c.level;
        DrawMenuLightBurst(MenuWidgetState(), 1);
        std::vector<zvtest::OtPacket> lines, tiles, quads, areas;
        for (const zvtest::OtPacket &p : Packets(0)) {
            // The whole burst is queued at entry 703 of the first table.
            EXPECT_EQ(p.entry, 703);
            // The low two bits of the command code carry flags, so they are masked off: 0x50 is a
            // shaded line, 0x60 a tile, 0x38 a shaded quad, and 0xE3 and 0xE4 set the drawing
            // area's corners.
            if ((p.code & 0xFC) == 0x50) {
                lines.push_back(p);
            } else if ((p.code & 0xFC) == 0x60) {
                tiles.push_back(p);
            } else if ((p.code & 0xFC) == 0x38) {
                quads.push_back(p);
            } else if (p.code == 0xE3 || p.code == 0xE4) {
                areas.push_back(p);
            }
        }
        // One line and one band for each of 33 steps, 0 to 32.
        ASSERT_EQ(lines.size(), 33u);
        ASSERT_EQ(tiles.size(), 33u);
        ASSERT_EQ(quads.size(), 1u);
        // Drawing order runs from the last queued: the bands' last first.
        const zvtest::OtPacket &line0 = lines.back();
        EXPECT_EQ(X(line0.words[1]), 48);
        EXPECT_EQ(Y(line0.words[1]), 170);
        EXPECT_EQ(X(line0.words[3]), 0);
        EXPECT_EQ(Y(line0.words[3]), 480);
        EXPECT_EQ(Grey(line0.words[0]), c.line0Start);
        EXPECT_EQ(Grey(line0.words[2]), c.line0End);
        // Band 0 is queued last and band 32 first; a tile's third word holds its width, so the
        // bands widen from 224 at row 170, starting at x 48, to the full 320 at row 479.
        const zvtest::OtPacket &band0 = tiles.back(), &band32 = tiles.front();
        EXPECT_EQ(Y(band0.words[1]), 170);
        EXPECT_EQ(X(band0.words[1]), 48);
        EXPECT_EQ(X(band0.words[2]), 224);
        EXPECT_EQ(Grey(band0.words[0]), c.band0Grey);
        EXPECT_EQ(Y(band32.words[1]), 479);
        EXPECT_EQ(X(band32.words[1]), 0);
        EXPECT_EQ(X(band32.words[2]), 320);
        EXPECT_EQ(Grey(band32.words[0]), c.band32Grey);
        // Shaded quad: colour, xy, colour, xy...; the bottom corners last.
        EXPECT_EQ(Grey(quads[0].words[0]), 0u);
        // The quad's top is black and its bottom corners take the level's grey.
        EXPECT_EQ(Grey(quads[0].words[6]), c.shadeBottom);
        // The clip from x 72 is drawn first and the full clip last.
        ASSERT_EQ(areas.size(), 2u);
        // The drawing-area x is the low ten bits of the command word.
        EXPECT_EQ(X(areas.front().words[0]) & 0x3FF, 72);
        EXPECT_EQ(X(areas.back().words[0]) & 0x3FF, 0);
    }
}

TEST(MenuViewEasing, OffsetAngleAndSlide)
{
    // Rising and falling differ: 0 toward 250000 moves 2500 then 313, while 250000 toward 0 drops
    // 20834 in one frame; a move that would pass the target stops on it.
    struct OffsetCase {
        int32_t from, target;
        std::vector<int32_t> frames;
    } offsets[] = {
        {0, 250000, {2500, 2813}},
        {250000, 0, {229166}},
        {100, 120, {120}}, // never passes its target
    };
    for (const OffsetCase &c : offsets) {
        g_MenuViewOffset = c.from;
        g_MenuViewOffsetTarget = c.target;
        for (int32_t expected : c.frames) {
            EaseMenuViewOffset();
            EXPECT_EQ(g_MenuViewOffset, expected) << c.from << " -> " << c.target;
        }
    }
    // Every case fits the truncated d / n plus one in d's direction, and 0 for d 0: 24 / 24 gives
    // 1 + 1 = 2 and -25 / 24 gives -1 - 1 = -2, so each nonzero case moves at least 1.
    struct AngleCase {
        int32_t d, n, step;
    } angles[] = {{1, 24, 1}, {24, 24, 2}, {-25, 24, -2}, {0, 24, 0}, {36, 18, 3}, {-1, 16, -1}};
    for (const AngleCase &c : angles) {
        EXPECT_EQ(MenuViewAngleStep(c.d, c.n), c.step) << c.d << " / " << c.n;
    }
    // Every case fits the angle's offset from the nearest multiple of 600000, divided by 1000,
    // with 900000 itself counting toward 1200000: 899999 gives 299 and 900000 gives -300, so the
    // car jumps to the far side at the swap point.
    struct SlideCase {
        int32_t angle, r;
    } slides[] = {{600000, 0}, {899999, 299}, {900000, -300}, {1200000, 0}, {-150000, -150}};
    for (const SlideCase &c : slides) {
        EXPECT_EQ(MenuCarSlide(c.angle), c.r) << c.angle;
    }
}

TEST_F(MenuWidgetsTest, CursorBoxGreenByBlinkAndPulse)
{
    // With blink set, the animation timer decides: 2 gives full green 255 and 1 gives 96. Without
    // blink the pulse decides, giving 191 at phase 0 and 255 once 96 earlier calls bring the phase
    // to 1024.
    struct Case {
        int32_t blink, animTimer, callsBefore; // 96 calls bring the phase to 1024
        uint32_t green;
    } cases[] = {{1, 2, 0, 255}, {1, 1, 0, 96}, {0, 0, 0, 191}, {0, 0, 96, 255}};
    // The animation timer is global, so it is put back after the cases.
    const int32_t savedTimer = g_AnimTimer;
    for (const Case &c : cases) {
        ResetMenuButtonAnimation();
        for (int32_t i = 0; i < c.callsBefore; i++) {
            NewFrame();
            DrawMenuCursorBox(10, 20, 30, 40, 0);
        }
        g_AnimTimer = c.animTimer;
        NewFrame();
        DrawMenuCursorBox(10, 20, 30, 40, c.blink);
        const std::vector<zvtest::OtPacket> packets = Packets(0);
        // The box is 12 packets, all with the same green and no red.
        ASSERT_EQ(packets.size(), 12u);
        for (const zvtest::OtPacket &p : packets) {
            EXPECT_EQ((p.words[0] >> 8) & 0xFF, c.green) << c.blink << " " << c.animTimer;
            EXPECT_EQ(p.words[0] & 0xFF, 0u);
        }
    }
    g_AnimTimer = savedTimer;
}

TEST_F(MenuWidgetsTest, HintCaptionsAndPadType)
{
    // Caption 0 places three sprites and caption 3 four, while 6 and -1 draw none.
    struct Case {
        int32_t caption;
        std::vector<int32_t> xs; // left to right
    } cases[] = {
        {0, {114, 130, 194}},       // b = (288 - 60) / 2
        {3, {90, 106, 166, 218}},
        {6, {}},
        {-1, {}},
    };
    for (const Case &c : cases) {
        NewFrame();
        DrawOptionHintBar(c.caption);
        std::vector<int32_t> xs;
        for (const DecodedPrim &s : Sprites()) {
            EXPECT_EQ(s.y, 384);
            EXPECT_EQ(s.h, 24);
            EXPECT_EQ(s.clut, 0x7F40);
            xs.push_back(s.x);
        }
        // Sorted, because the queued order need not run left to right.
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, c.xs) << "caption " << c.caption;
    }

    // Both pad globals are changed below and restored afterwards.
    const uint8_t savedType = g_PadType, savedShown = g_PadValidation.lastShownType;
    struct PadCase {
        uint8_t lastShown, type;
        int32_t u, stored;
    } pads[] = {
        {0, 0x41, 144, 0x41},
        {0x41, 0x23, 160, 0x23},
        {0x23, 0x12, 160, 0x23}, // unknown: the last shown
        {0x00, 0x12, 144, 0x41}, // nothing known: the digital pad
    };
    for (const PadCase &c : pads) {
        g_PadValidation.lastShownType = c.lastShown;
        g_PadType = c.type;
        NewFrame();
        DrawPadTypeHint();
        bool found = false;
        for (const DecodedPrim &s : Sprites()) {
            // The pad hint is the sprite at x 122; its u picks the pad picture, 144 for the
            // digital pad and 160 for 0x23.
            if (s.x == 122) {
                EXPECT_EQ(s.u, c.u) << (int)c.type;
                found = true;
            }
        }
        EXPECT_TRUE(found);
        // The type shown is stored as the last shown, which the unknown-type cases fall back on.
        EXPECT_EQ(g_PadValidation.lastShownType, c.stored);
    }
    g_PadType = savedType;
    g_PadValidation.lastShownType = savedShown;
}

TEST_F(MenuWidgetsTest, CoursePreviewHoldsThenShowsAndPicksItsModel)
{
    const ModelBank savedBank = g_ModelBanks[kModelBankSlotCarSelect];
    g_ModelBanks[kModelBankSlotCarSelect].count = 0; // nothing to draw, the machine still runs
    CourseSelectState course{};
    course.shownCourse = 1;
    course.pendingCourse = 2;
    // With the angle held at 760000 and a new course pending, 18 frames keep the old course on
    // show and the angle frozen; the 19th shows the pending course and clears the pending mark and
    // settle counter; the 20th eases again.
    g_MenuViewAngle = 760000;
    g_MenuViewAngleTarget = 1000000;
    for (int frame = 1; frame <= 18; frame++) {
        DrawMenuCourseView(&course);
        EXPECT_EQ(course.shownCourse, 1) << "frame " << frame;
        EXPECT_EQ(g_MenuViewAngle, 760000);
    }
    DrawMenuCourseView(&course);
    EXPECT_EQ(course.shownCourse, 2) << "shown in the 19th frame";
    EXPECT_EQ(course.pendingCourse, -1);
    EXPECT_EQ(course.settleCounter, 0);
    DrawMenuCourseView(&course);
    EXPECT_GT(g_MenuViewAngle, 760000) << "eases again";
    g_ModelBanks[kModelBankSlotCarSelect] = savedBank;

    // Every case fits the wanted model capped at the count minus 1, with course 6 wanting 2 and
    // course 9 wanting 0, and -1 when the bank holds none; course 6 with 2 models gives 1.
    struct Case {
        int32_t course, count, model;
    } cases[] = {{9, 5, 0}, {9, 2, 0}, {9, 1, 0}, {9, 0, -1}, {6, 5, 2}, {6, 2, 1}, {6, 1, 0}, {6, 0, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(MenuCourseViewModel(c.course, c.count), c.model) << c.course << " of " << c.count;
    }
}

} // namespace
