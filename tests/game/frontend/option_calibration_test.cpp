// The twist controller's calibration pages fed by controller packets
// through the pad layer, as a frame of the game reads them: page 7 keeps
// the calibration and clears it, page 8 takes the raw rest values, pages 9
// and 10 step the steer play and maximum twist, and a controller that goes
// away puts the old calibration back. Expected values are worked by hand
// from the pad layer's and the pages' integer rules.
#include "game/menu/menu_runtime.h"
#include "game/menu/option_local.h"
#include "game/menu/pad_state.h"
#include "game/scene/scene_state.h"
#include "tests/game/frontend/option_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Packet {
    uint8_t type = kPadTypeTorvane;
    uint16_t buttons = 0; // game button word, 1 = pressed
    uint8_t twist = 128, analogI = 0, analogII = 0, analogL = 0;
};

class OptionCalibrationTest : public zvtest::OptionTest {
protected:
    void SetUp() override
    {
        OptionTest::SetUp();
        Reset();
    }
    static void Reset(void)
    {
        ResetOptionState();
        g_PadValidation.framesLeft = 0; // past the new controller's test frames
        // A calibration in force before the pages open.
        g_TorvaneSteerNeutral = 5;
        g_TorvaneNeutralI = 10;
        g_TorvaneNeutralII = 11;
        g_TorvaneNeutralL = 12;
        g_TorvaneSteerPlay = 2;
        g_TorvaneMaxTwist = 1;
    }
    // One logic frame: the packet into the first pad buffer, the pad
    // update, then the current page.
    static void Frame(const Packet &p)
    {
        uint8_t *b = g_PadBuffers[0];
        b[0] = 0;
        b[1] = p.type;
        b[2] = (uint8_t)~(p.buttons >> 8);
        b[3] = (uint8_t)~(p.buttons & 0xFF);
        b[4] = p.twist, b[5] = p.analogI, b[6] = p.analogII, b[7] = p.analogL;
        UpdatePadState();
        UseContext(1);
        g_NativeGameModeHandlers[g_GameMode]();
    }
    static void ExpectCalibration(int16_t neutral, uint16_t i, uint16_t ii, uint16_t l, uint16_t play,
                                  uint16_t twist)
    {
        EXPECT_EQ(g_TorvaneSteerNeutral, neutral);
        EXPECT_EQ(g_TorvaneNeutralI, i);
        EXPECT_EQ(g_TorvaneNeutralII, ii);
        EXPECT_EQ(g_TorvaneNeutralL, l);
        EXPECT_EQ(g_TorvaneSteerPlay, play);
        EXPECT_EQ(g_TorvaneMaxTwist, twist);
    }
};

// START on the rest page takes twist - 128 (kept within what a save holds)
// and the raw analog values the cleared calibration lets through.
TEST_F(OptionCalibrationTest, RestPageCapturesRawValues)
{
    struct Case {
        uint8_t twist;
        int16_t centre;
    } cases[] = {{0, -127}, {200, 72}, {128, 0}, {255, 127}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.twist);
        Reset();
        g_GameMode = kOptionPageCalibrationBegin;
        Frame(Packet{});
        EXPECT_EQ(g_GameMode, kOptionPageNeutral);
        ExpectCalibration(0, 0, 0, 0, 2, 1);
        Packet rest;
        rest.twist = c.twist, rest.analogI = 30, rest.analogII = 50, rest.analogL = 7;
        Frame(rest); // held without START: nothing taken
        EXPECT_EQ(g_GameMode, kOptionPageNeutral);
        Frame(Packet{kPadTypeTorvane, 0, c.twist, 30, 50, 7});
        Frame(Packet{kPadTypeTorvane, kPadStart, c.twist, 30, 50, 7});
        EXPECT_EQ(g_GameMode, kOptionPageSteerPlay);
        ExpectCalibration(c.centre, 30, 50, 7, 2, 1);
        EXPECT_EQ(zvtest::PlayedCues(), std::vector<int32_t>{2});
    }
}

// A digital pad on any calibration page, or back, restores what page 7
// kept and returns to the root menu.
TEST_F(OptionCalibrationTest, LeavingRestoresTheKeptCalibration)
{
    struct Case {
        const char *name;
        int32_t page;
        Packet packet;
        std::vector<int32_t> cues;
    } cases[] = {
        {"digital on the rest page", kOptionPageNeutral, Packet{kPadTypeDigital}, {}},
        {"digital on steer play", kOptionPageSteerPlay, Packet{kPadTypeDigital}, {}},
        {"digital on maximum twist", kOptionPageMaxTwist, Packet{kPadTypeDigital}, {}},
        {"back on the rest page", kOptionPageNeutral, Packet{kPadTypeTorvane, kPadTriangle}, {3}},
        {"back on steer play", kOptionPageSteerPlay, Packet{kPadTypeTorvane, kPadTriangle}, {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_GameMode = kOptionPageCalibrationBegin;
        Frame(Packet{});
        g_TorvaneSteerPlay = 0;
        g_TorvaneMaxTwist = 3;
        g_TorvaneSteerNeutral = -40;
        g_GameMode = c.page;
        zvtest::PlayedCues().clear();
        Frame(c.packet);
        EXPECT_EQ(g_GameMode, kOptionPageRoot);
        ExpectCalibration(5, 10, 11, 12, 2, 1);
        EXPECT_EQ(zvtest::PlayedCues(), c.cues);
    }
}

TEST_F(OptionCalibrationTest, SteerPlayAndMaxTwistStayWithinTheirRange)
{
    struct Case {
        const char *name;
        int32_t page;
        uint16_t value, buttons;
        uint16_t after;
        int32_t pageAfter;
        std::vector<int32_t> cues;
    } cases[] = {
        {"play LEFT at 0", kOptionPageSteerPlay, 0, kPadLeft, 0, kOptionPageSteerPlay, {}},
        {"play RIGHT at 3", kOptionPageSteerPlay, 3, kPadRight, 3, kOptionPageSteerPlay, {}},
        {"play RIGHT at 2", kOptionPageSteerPlay, 2, kPadRight, 3, kOptionPageSteerPlay, {8}},
        {"play out of range", kOptionPageSteerPlay, 9, 0, 0, kOptionPageSteerPlay, {}},
        {"play confirm", kOptionPageSteerPlay, 1, kPadCross, 1, kOptionPageMaxTwist, {2}},
        {"twist LEFT at 0", kOptionPageMaxTwist, 0, kPadLeft, 0, kOptionPageMaxTwist, {}},
        {"twist RIGHT at 3", kOptionPageMaxTwist, 3, kPadRight, 3, kOptionPageMaxTwist, {}},
        {"twist LEFT at 3", kOptionPageMaxTwist, 3, kPadLeft, 2, kOptionPageMaxTwist, {8}},
        {"twist out of range", kOptionPageMaxTwist, 4, 0, 0, kOptionPageMaxTwist, {}},
        {"twist confirm keeps", kOptionPageMaxTwist, 2, kPadStart, 2, kOptionPageRoot, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        uint16_t *setting = c.page == kOptionPageSteerPlay ? &g_TorvaneSteerPlay : &g_TorvaneMaxTwist;
        *setting = c.value;
        g_GameMode = c.page;
        Frame(Packet{kPadTypeTorvane, c.buttons});
        EXPECT_EQ(*setting, c.after);
        EXPECT_EQ(g_GameMode, c.pageAfter);
        EXPECT_EQ(zvtest::PlayedCues(), c.cues);
    }
}

// The steer-play page moves the arrows' pulse on; the maximum-twist page
// keeps the phase the steer-play page reached.
TEST_F(OptionCalibrationTest, OnlyTheSteerPlayPageAdvancesThePulse)
{
    MenuControllerSetup()->pulsePhase = 0;
    g_GameMode = kOptionPageSteerPlay;
    Frame(Packet{});
    Frame(Packet{});
    EXPECT_EQ(MenuControllerSetup()->pulsePhase, 192);
    EXPECT_EQ(MenuControllerSetup()->modelTilt, -896);
    g_GameMode = kOptionPageMaxTwist;
    Frame(Packet{});
    EXPECT_EQ(MenuControllerSetup()->pulsePhase, 192);
}

} // namespace
