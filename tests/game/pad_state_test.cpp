// The game's pad layer fed packets written straight into the first pad
// buffer, as the SDK's VSync and the port's analog step leave them. The
// expected words, twists and steering values are worked by hand from the
// packet bytes and the calibration tables.
#include "game/menu/pad_state.h"
#include "port/base/runtime_config.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Packet = std::array<uint8_t, kPadPacketSize>;

// Builds a digital-pad packet with status 0, type 0x41 and the inverted button word, high byte
// first, so a pressed bit reads 0. RIGHT 0x2000 gives bytes DF FF, as the trace test's raw field
// shows. The four analog bytes stay 0xFF.
Packet Digital(uint16_t buttons)
{
    return {0x00, 0x41, (uint8_t)(~buttons >> 8), (uint8_t)~buttons, 0xFF, 0xFF, 0xFF, 0xFF};
}

// Same layout with type 0x23. The last four bytes carry the twist (128 at rest in these cases) and
// the three analog readings I, II and L.
Packet Twist(uint16_t buttons, uint8_t twist, uint8_t i, uint8_t ii, uint8_t l)
{
    return {0x00, 0x23, (uint8_t)(~buttons >> 8), (uint8_t)~buttons, twist, i, ii, l};
}

// A status byte of 0xFF is read as no controller. It gives state 1 and a neutral frame (raw 1,
// twist 128), followed by three more neutral frames even when a good packet comes next.
const Packet kNoController = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// Centred twist, no buttons and zero analog readings: a twist frame that synthesises neither LEFT
// nor RIGHT.
const Packet kTwistAtRest = {0x00, 0x23, 0xFF, 0xFF, 128, 0, 0, 0};

// Copied into the g_Torvane globals before each case. The defaults give a steering range of 25 and
// a dead zone of 6, so a digital RIGHT (twist 153) steers 25 - 6 = 19.
struct Settings {
    uint16_t maxTwist = 0;
    uint16_t steerPlay = 1;
    int16_t steerNeutral = 0;
    uint16_t restI = 0, restII = 0, restL = 0;
};

// One packet fed for this many consecutive frames.
struct Step {
    Packet packet;
    int frames;
};

// One frame's expected output; prevHeld -1 is not checked.
struct Check {
    int frame;
    // In these cases raw is 0x4100 on a digital frame, 0x2300 on a twist frame and 1 on a neutral
    // or refused frame. state is 0 when the packet was used, 1 for no controller and its neutral
    // spell, and 2 for a refused packet.
    int raw, held, pressed, repeat, twist, analogI, analogII, analogL, steer, state;
    int prevHeld;
};

struct Case {
    const char *name;
    Settings settings;
    std::vector<Step> steps;
    std::vector<Check> checks;
    std::vector<int> repeatFrames; // every frame with a repeated press; empty: not checked
};

class PadStateTest : public zvtest::HermeticTest {
protected:
    void SetUp() override
    {
        HermeticTest::SetUp();
        RuntimeConfigReset();
        // The buffers are cleared before the reset so that no packet left by an earlier test is
        // read.
        memset(g_PadBuffers, 0, sizeof(g_PadBuffers));
        ResetPadState();
    }
    void TearDown() override
    {
        RuntimeConfigReset();
        HermeticTest::TearDown();
    }
    // Writes the packet where VSync would leave it, then runs one update, which is one frame.
    static void Feed(const Packet &packet)
    {
        memcpy(g_PadBuffers[0], packet.data(), packet.size());
        UpdatePadState();
    }
};

TEST_F(PadStateTest, PacketSequencesGiveTheButtonsTwistAndSteering)
{
    Settings defaults;
    Settings wide;
    wide.maxTwist = 3; // range 113
    wide.steerPlay = 3; // dead zone 14
    Settings outOfRange;
    outOfRange.maxTwist = 4;
    outOfRange.steerPlay = 9;
    Settings negative; // -1 read as unsigned
    negative.maxTwist = 0xFFFF;
    negative.steerPlay = 0xFFFF;
    Settings offCentre;
    // The neutral twist of 128 then reads as 20 off centre, giving steer 20 - 6 = 14 even on
    // neutral frames.
    offCentre.steerNeutral = -20;
    Settings rests;
    rests.restI = 20;
    rests.restII = 30;
    rests.restL = 0;

    // CROSS held from frame 0 repeats on the press frame, then after 31 frames, then every 7. A
    // SELECT 34 frames after a refused one is refused again and restarts the window; one 35 frames
    // after is read. Twist 94 and 162 already give full steer (magnitude 28 or more, less 6,
    // capped at 25) without setting the LEFT or RIGHT bit.
    const Case cases[] = {
        {"holding CROSS repeats on frames 0, 31, 38, 45",
         defaults,
         {{Digital(kPadCross), 46}},
         {{0, 0x4100, 0x40, 0x40, 0x40, 128, 106, 0, 0, 0, 0, 0}, {1, 0x4100, 0x40, 0, 0, 128, 106, 0, 0, 0, 0, 0x40}},
         {0, 31, 38, 45}},
        {"a frame without a controller, three neutral frames, then the pad",
         offCentre,
         {{kNoController, 1}, {Digital(kPadRight), 4}},
         {{0, 1, 0, 0, 0, 128, 0, 0, 0, 14, 1, -1},
          {1, 1, 0, 0, 0, 128, 0, 0, 0, 14, 1, -1},
          {3, 1, 0, 0, 0, 128, 0, 0, 0, 14, 1, -1},
          // twist 153: d = 25 + 20, less the dead zone 6, at most 25
          {4, 0x4100, 0x2000, 0x2000, 0x2000, 153, 0, 0, 0, 25, 0, 0}},
         {}},
        {"SELECT on a twist controller restarts the test window; accepted after it",
         defaults,
         {{Twist(kPadSelect, 128, 0, 0, 0), 1},
          {kTwistAtRest, 33},
          {Twist(kPadSelect, 128, 0, 0, 0), 1},
          {kTwistAtRest, 34},
          {Twist(kPadSelect, 128, 0, 0, 0), 1}},
         {{0, 1, 0, 0, 0, 128, 0, 0, 0, 0, 2, -1},
          {4, 0x2300, 0, 0, 0, 128, 0, 0, 0, 0, 0, -1},
          {33, 0x2300, 0, 0, 0, 128, 0, 0, 0, 0, 0, -1},
          {34, 1, 0, 0, 0, 128, 0, 0, 0, 0, 2, -1},
          {68, 0x2300, 0, 0, 0, 128, 0, 0, 0, 0, 0, -1},
          {69, 0x2300, 0x100, 0x100, 0x100, 128, 0, 0, 0, 0, 0, 0}},
         {}},
        {"twist controller: UP and DOWN together is implausible",
         defaults,
         {{Twist(kPadUp | kPadDown, 128, 0, 0, 0), 1}},
         {{0, 1, 0, 0, 0, 128, 0, 0, 0, 0, 2, -1}},
         {}},
        {"digital steering at the defaults: 25 less 6",
         defaults,
         {{Digital(kPadRight), 1}, {Digital(kPadLeft), 1}, {Digital(kPadLeft | kPadRight), 1}, {Digital(0), 1}},
         {{0, 0x4100, 0x2000, 0x2000, 0x2000, 153, 0, 0, 0, 19, 0, 0},
          {1, 0x4100, 0x8000, 0x8000, 0x8000, 103, 0, 0, 0, -19, 0, 0x2000},
          {2, 0x4100, 0xA000, 0x2000, 0x2000, 128, 0, 0, 0, 0, 0, 0x8000},
          {3, 0x4100, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0xA000}},
         {}},
        {"digital pad's analog buttons at full travel",
         defaults,
         {{Digital(kPadCross | kPadSquare | kPadL1), 1}},
         {{0, 0x4100, 0xC4, 0xC4, 0xC4, 128, 106, 106, 106, 0, 0, 0}},
         {}},
        {"twist 163 adds RIGHT, 93 LEFT, 94..162 neither",
         defaults,
         {{Twist(0, 163, 0, 0, 0), 1},
          {Twist(0, 162, 0, 0, 0), 1},
          {Twist(0, 94, 0, 0, 0), 1},
          {Twist(0, 93, 0, 0, 0), 1},
          {Twist(0, 133, 0, 0, 0), 1},
          {Twist(0, 123, 0, 0, 0), 1}},
         {{0, 0x2300, 0x2000, 0x2000, 0x2000, 163, 0, 0, 0, 25, 0, 0},
          {1, 0x2300, 0, 0, 0, 162, 0, 0, 0, 25, 0, 0x2000},
          {2, 0x2300, 0, 0, 0, 94, 0, 0, 0, -25, 0, 0},
          {3, 0x2300, 0x8000, 0x8000, 0x8000, 93, 0, 0, 0, -25, 0, 0},
          {4, 0x2300, 0, 0, 0, 133, 0, 0, 0, 0, 0, 0x8000},  // 5 inside the dead zone
          {5, 0x2300, 0, 0, 0, 123, 0, 0, 0, 0, 0, 0}},
         {}},
        {"widest range and dead zone",
         wide,
         {{Twist(0, 255, 0, 0, 0), 1}, {Twist(0, 0, 0, 0, 0), 1}, {Twist(0, 150, 0, 0, 0), 1},
          {Twist(0, 140, 0, 0, 0), 1}},
         {{0, 0x2300, 0x2000, 0x2000, 0x2000, 255, 0, 0, 0, 113, 0, 0},
          {1, 0x2300, 0x8000, 0x8000, 0x8000, 0, 0, 0, 0, -113, 0, 0x2000},
          {2, 0x2300, 0, 0, 0, 150, 0, 0, 0, 8, 0, 0x8000},
          {3, 0x2300, 0, 0, 0, 140, 0, 0, 0, 0, 0, 0}},
         {}},
        {"analog values less their rest values, clamped to 0..106; 54 presses, 53 does not",
         rests,
         {{Twist(0, 128, 20 + 53, 30 + 54, 107), 1}, {Twist(0, 128, 10, 30 + 107, 53), 1}},
         {{0, 0x2300, 0x84, 0x84, 0x84, 128, 53, 54, 106, 0, 0, 0},
          {1, 0x2300, 0x80, 0, 0, 128, 0, 106, 53, 0, 0, 0x84}},
         {}},
        {"settings of 4 or more use the first entries",
         outOfRange,
         {{Digital(kPadRight), 1}},
         {{0, 0x4100, 0x2000, 0x2000, 0x2000, 153, 0, 0, 0, 25, 0, 0}},
         {}},
        {"settings of 0xFFFF read unsigned use the first entries",
         negative,
         {{Digital(kPadLeft), 1}},
         {{0, 0x4100, 0x8000, 0x8000, 0x8000, 103, 0, 0, 0, -25, 0, 0}},
         {}},
        {"type 0x73 is not usable; the next digital frame reads at once",
         defaults,
         {{{0x00, 0x73, 0xBF, 0xFF, 0x80, 0x80, 0x80, 0x80}, 1}, {Digital(kPadCross), 1}},
         {{0, 1, 0, 0, 0, 128, 0, 0, 0, 0, 2, -1}, {1, 0x4100, 0x40, 0x40, 0x40, 128, 106, 0, 0, 0, 0, 0}},
         {}},
        {"a button held through a neutral spell is pressed again",
         defaults,
         {{Digital(kPadCross), 2}, {kNoController, 1}, {Digital(kPadCross), 4}},
         {{1, 0x4100, 0x40, 0, 0, 128, 106, 0, 0, 0, 0, 0x40},
          {2, 1, 0, 0, 0, 128, 0, 0, 0, 0, 1, 0x40},
          {5, 1, 0, 0, 0, 128, 0, 0, 0, 0, 1, 0x40},
          {6, 0x4100, 0x40, 0x40, 0x40, 128, 106, 0, 0, 0, 0, 0}},
         {}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset so that held buttons and any neutral spell or test window
        // from the previous case don't carry into it.
        ResetPadState();
        g_TorvaneMaxTwist = c.settings.maxTwist;
        g_TorvaneSteerPlay = c.settings.steerPlay;
        g_TorvaneSteerNeutral = c.settings.steerNeutral;
        g_TorvaneNeutralI = c.settings.restI;
        g_TorvaneNeutralII = c.settings.restII;
        g_TorvaneNeutralL = c.settings.restL;
        std::vector<PadState> frames;
        std::vector<int32_t> states;
        std::vector<int> repeats;
        for (const Step &step : c.steps) {
            for (int i = 0; i < step.frames; i++) {
                Feed(step.packet);
                int frame = (int)frames.size();
                frames.push_back(g_PadState);
                states.push_back(g_PadValidation.state);
                // Any nonzero repeat word counts, so the first press frame is recorded too, as
                // frame 0 is in the CROSS case.
                if (g_PadState.pressedRepeat != 0) {
                    repeats.push_back(frame);
                }
                // The mirrors always carry this frame's state.
                ASSERT_EQ(g_PadHeld, g_PadState.held) << "frame " << frame;
                ASSERT_EQ(g_PadPressed, g_PadState.pressed) << "frame " << frame;
                ASSERT_EQ(g_PadPressedRepeat, g_PadState.pressedRepeat) << "frame " << frame;
                ASSERT_EQ(g_TorvaneAnalogI, g_PadState.analogI) << "frame " << frame;
                ASSERT_EQ(g_TorvaneAnalogII, g_PadState.analogII) << "frame " << frame;
                ASSERT_EQ(g_TorvaneAnalogL, g_PadState.analogL) << "frame " << frame;
                ASSERT_EQ(g_TorvaneSteer, g_PadState.steer) << "frame " << frame;
                // g_PadType follows the packet's second byte even on refused or no-controller
                // frames, such as 0x73 or 0xFF.
                ASSERT_EQ(g_PadType, step.packet[1]) << "frame " << frame;
            }
        }
        for (const Check &k : c.checks) {
            // A check beyond the fed frames fails the case instead of indexing past the vector.
            ASSERT_LT(k.frame, (int)frames.size());
            const PadState &p = frames[(size_t)k.frame];
            SCOPED_TRACE("frame " + std::to_string(k.frame));
            EXPECT_EQ(p.raw, k.raw);
            EXPECT_EQ(p.held, k.held);
            EXPECT_EQ(p.pressed, k.pressed);
            EXPECT_EQ(p.pressedRepeat, k.repeat);
            EXPECT_EQ(p.twist, k.twist);
            EXPECT_EQ(p.analogI, k.analogI);
            EXPECT_EQ(p.analogII, k.analogII);
            EXPECT_EQ(p.analogL, k.analogL);
            EXPECT_EQ(p.steer, k.steer);
            EXPECT_EQ(states[(size_t)k.frame], k.state);
            if (k.prevHeld >= 0) {
                EXPECT_EQ(p.previousHeld, k.prevHeld);
            }
        }
        if (!c.repeatFrames.empty()) {
            EXPECT_EQ(repeats, c.repeatFrames);
        }
    }
}

TEST_F(PadStateTest, UnchangedPacketReadTwiceIsNoNewPress)
{
    // As after the settings overlay closes: the port updates twice on the
    // packet that closed it.
    memcpy(g_PadBuffers[0], Digital(kPadStart).data(), kPadPacketSize);
    // The buffer is not rewritten between the two updates, so the second sees START as already
    // held: held stays 0x0800-style START, pressed drops to 0.
    UpdatePadState();
    EXPECT_EQ(g_PadPressed, kPadStart);
    UpdatePadState();
    EXPECT_EQ(g_PadPressed, 0);
    EXPECT_EQ(g_PadHeld, kPadStart);
}

TEST_F(PadStateTest, MappingPresetsAreClampedIntoTheTables)
{
    struct Case {
        int32_t pad, torvane;
        std::array<uint16_t, 8> digital, twist;
    };
    // pad -1 and torvane 9 lie outside the preset tables yet must still load a whole table. Every
    // preset shown keeps LEFT 0x8000 and RIGHT 0x2000 in its first two slots.
    const Case cases[] = {
        {-1, 9,
         {0x8000, 0x2000, 0x0040, 0x0080, 0x000A, 0x0005, 0x0010, 0x0020},
         {0x8000, 0x2000, 0x0010, 0x0020, 0x0008, 0x0004, 0x0080, 0x0040}},
        {5, 3,
         {0x8000, 0x2000, 0x0020, 0x0040, 0x0008, 0x0002, 0x0010, 0x0080},
         {0x8000, 0x2000, 0x0080, 0x0004, 0x4000, 0x1000, 0x0010, 0x0020}},
        {7, 0,
         {0x8000, 0x2000, 0x0040, 0x0020, 0x0008, 0x0002, 0x0010, 0x0080},
         {0x8000, 0x2000, 0x0040, 0x0080, 0x4000, 0x1000, 0x0010, 0x0020}},
    };
    for (const Case &c : cases) {
        // Filling with 0xEE makes any slot the load leaves unwritten show up as 0xEEEE.
        memset(&g_PadButtonMapping, 0xEE, sizeof(g_PadButtonMapping));
        LoadPadButtonMapping(c.pad, c.torvane);
        std::array<uint16_t, 8> digital, twist;
        memcpy(digital.data(), g_PadButtonMapping.digital, sizeof(digital));
        memcpy(twist.data(), g_PadButtonMapping.torvane, sizeof(twist));
        EXPECT_EQ(digital, c.digital) << c.pad;
        EXPECT_EQ(twist, c.twist) << c.torvane;
    }
}

// Flushing first keeps earlier buffered output out of the capture; flushing afterwards makes sure
// the update's output reaches it before it is read back.
std::string CapturedUpdate(void)
{
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    UpdatePadState();
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(PadStateTest, TraceLineOnStandardOutputWhileButtonsAreHeld)
{
    // The switch takes effect through the reset that follows, which is why ResetPadState comes
    // after the Store.
    ASSERT_EQ(Store("diagnostics.input.debug", "1"), 1);
    ResetPadState();
    memcpy(g_PadBuffers[0], Digital(kPadRight).data(), kPadPacketSize);
    EXPECT_EQ(CapturedUpdate(), "pad input: raw=00,41,df,ff type=41 held=2000 pressed=2000\n");
    EXPECT_EQ(CapturedUpdate(), "pad input: raw=00,41,df,ff type=41 held=2000 pressed=0000\n");
    // A twist controller's synthesised buttons are traced; the raw bytes
    // are the packet's.
    memcpy(g_PadBuffers[0], Twist(0, 200, 0, 0, 0).data(), kPadPacketSize);
    // Twist 200 is past 163, so RIGHT is synthesised. RIGHT was already held from the digital
    // frames, hence pressed 0000.
    EXPECT_EQ(CapturedUpdate(), "pad input: raw=00,23,ff,ff type=23 held=2000 pressed=0000\n");
    memcpy(g_PadBuffers[0], Digital(0).data(), kPadPacketSize);
    EXPECT_EQ(CapturedUpdate(), "") << "nothing held";
    memcpy(g_PadBuffers[0], kNoController.data(), kPadPacketSize);
    EXPECT_EQ(CapturedUpdate(), "") << "neutral output";

    // The switch is read once: turning it off later changes nothing until
    // the pad layer starts again.
    RuntimeConfigReset();
    memcpy(g_PadBuffers[0], Digital(kPadCross).data(), kPadPacketSize);
    for (int i = 0; i < 3; i++) {
        UpdatePadState(); // past the neutral frames
    }
    EXPECT_EQ(CapturedUpdate(), "pad input: raw=00,41,ff,bf type=41 held=0040 pressed=0040\n");
    // The reset reads the switch again, now off, so even the held CROSS prints nothing.
    ResetPadState();
    EXPECT_EQ(CapturedUpdate(), "");
}

} // namespace
