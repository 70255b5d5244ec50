/*
 * Tests root counters that advance with the number of mixed audio samples passed to Tesk_RcntAdd,
 * not with wall time. SetRCnt chooses a counter and its target, and InterruptCallback(6, ...) then
 * binds a callback to the counter chosen last. Counts are checked for whole and chunked sample
 * runs, in NTSC and PAL, along with the clearing of partial periods on reset and the
 * previous-value results of the callback and video-mode setters.
 */
#include "tesk/src/tesk/libetc.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RootCounterTest : public zvtest::SdkTest {};

static int64_t s_ticks;
static void Tick(void) { s_ticks++; }
static void OtherTick(void) {}

// SetRCnt must come first: InterruptCallback binds to the counter chosen last, and with none
// chosen it binds nothing.
static void Arm(uint32_t counter, uint16_t target, TeskCallback callback)
{
    SetRCnt(0xF2000000u | counter, target, 0x1000);
    InterruptCallback(6, callback);
}

TEST_F(RootCounterTest, CountersFireInStepWithTheMixedAudio)
{
    struct Case {
        const char *name;
        uint32_t counter;
        uint16_t target;
        int64_t videoMode;
        std::vector<int32_t> chunks;
        int64_t expected;
    };
    // 735 samples is 44100 / 60, one NTSC frame. The sound counter gives 4,233,600 / target ticks
    // a second: target 17640 gives 240 ticks, and target 1 gives 96 ticks per sample, so 96000 for
    // 1000 samples. Zero and negative chunks add nothing.
    const Case cases[] = {
        {"frame counter, one second", kRootCounterFrame, 1, kVideoModeNtsc, {44100}, 60},
        {"frame counter, one frame at a time", kRootCounterFrame, 1, kVideoModeNtsc, std::vector<int32_t>(60, 735), 60},
        {"frame counter, uneven chunks", kRootCounterFrame, 1, kVideoModeNtsc, {1, 999, 20000, 3100, 20000}, 60},
        {"frame counter in PAL", kRootCounterFrame, 1, kVideoModePal, {44100}, 50},
        {"sound counter at 240 Hz", kRootCounterSound, 17640, kVideoModeNtsc, {22050, 22050}, 240},
        // 1000 × 4,233,600 does not fit in 32 bits.
        {"sound counter at its fastest", kRootCounterSound, 1, kVideoModeNtsc, {1000}, 96000},
        {"sound counter stopped by target 0", kRootCounterSound, 0, kVideoModeNtsc, {44100}, 0},
        {"no samples", kRootCounterFrame, 1, kVideoModeNtsc, {0, -44100}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset so no partial period is carried over from the one before.
        Tesk_RcntResetForTests();
        SetVideoMode(c.videoMode);
        Arm(c.counter, c.target, Tick);
        s_ticks = 0;
        for (int32_t samples : c.chunks) {
            Tesk_RcntAdd(samples);
        }
        EXPECT_EQ(s_ticks, c.expected);
    }
}

TEST_F(RootCounterTest, ResetClearsTheAccumulatedPart)
{
    Arm(kRootCounterFrame, 1, Tick);
    s_ticks = 0;
    Tesk_RcntAdd(700); // 700 × 60 falls just short of a period
    // After the reset, 700 samples again give 42000, still short of a period; only the third 700
    // brings the total to 84000 ≥ 44100 and one tick.
    EXPECT_EQ(ResetRCnt(0xF2000003u), 1);
    Tesk_RcntAdd(700);
    EXPECT_EQ(s_ticks, 0);
    Tesk_RcntAdd(700);
    EXPECT_EQ(s_ticks, 1);
}

TEST_F(RootCounterTest, InterruptCallbackBindsToTheCounterLastChosen)
{
    EXPECT_EQ(InterruptCallback(6, Tick), nullptr) << "no counter chosen yet";
    SetRCnt(0xF2000002u, 100, 0);
    // Ids outside the valid range, 256 and -1, return null.
    EXPECT_EQ(InterruptCallback(256, Tick), nullptr);
    EXPECT_EQ(InterruptCallback(-1, Tick), nullptr);
    EXPECT_EQ(InterruptCallback(6, Tick), nullptr);
    EXPECT_EQ(InterruptCallback(6, OtherTick), nullptr) << "binding forgets the chosen counter";
    SetRCnt(0xF2000002u, 100, 0);
    // A null callback only queries the counter: it returns the bound callback and leaves the
    // binding as it is.
    EXPECT_EQ(InterruptCallback(6, nullptr), Tick);
    EXPECT_EQ(InterruptCallback(6, nullptr), Tick) << "asking leaves the counter chosen and bound";
    EXPECT_EQ(InterruptCallback(6, OtherTick), Tick);
    SetRCnt(0xF2000003u, 1, 0);
    EXPECT_EQ(InterruptCallback(6, nullptr), nullptr) << "each counter has its own callback";
    SetRCnt(0xF2000001u, 1, 0);
    EXPECT_EQ(SetRCnt(0xF2000001u, 1, 0), 1);
    EXPECT_EQ(InterruptCallback(6, Tick), nullptr) << "other counters only get remembered";
}

TEST_F(RootCounterTest, VideoModeStartsNtscAndReturnsThePreviousWord)
{
    EXPECT_EQ(GetVideoMode(), kVideoModeNtsc);
    // SetVideoMode returns the mode it replaces.
    EXPECT_EQ(SetVideoMode(kVideoModePal), kVideoModeNtsc);
    EXPECT_EQ(GetVideoMode(), kVideoModePal);
    EXPECT_EQ(SetVideoMode(kVideoModeNtsc), kVideoModePal);
}

} // namespace
