/*
 * Exercises the port timing module: whether a measured frame period at a given rate needs
 * restoring, how a disc region string maps to NTSC or PAL, and how TimingInit picks the standard
 * from the stored "timing.standard" setting or, failing that, from the disc region. It also checks
 * the exact stderr lines each choice logs. Each init case resets the port state first, so a
 * setting from an earlier case cannot leak in.
 */
#include "port/timing_control.h"
#include "tests/port/port_test_state.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

using zvtest::StderrCapture;

class TimingTest : public zvtest::PortTest {};

TEST_F(TimingTest, NeedsRestoreAllowsOneMicrosecond)
{
    struct Case {
        int32_t hz;
        double frame;
        int expected;
    };
    // At 60 Hz the ideal frame is 1e6/60 = 16666.667 us. 16667.6 is 0.93 over and is kept, while
    // 16667.7 is 1.03 over and needs a restore. 16665.7 is 0.97 under and is kept, while 16665.6
    // is 1.07 under and needs one. At 50 Hz, 20001.5 and 19998.9 are both more than 1 us from
    // 20000. A zero, negative, NaN or infinite frame, or a rate of zero or below, never asks for a
    // restore.
    const Case cases[] = {
        {60, 16666.6667, 0},          {60, 16667.6, 0},   {60, 16667.7, 1},  {60, 16665.7, 0},  {60, 16665.6, 1},
        {60, 16683.35001668335, 1},   {50, 20000.0, 0},   {50, 20001.5, 1},  {50, 19998.9, 1},
        {60, 0.0, 0},                 {60, -5.0, 0},      {0, 16666.0, 0},   {-60, 16666.0, 0},
        {60, NAN, 0},                 {60, INFINITY, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, " << c.frame << " us");
        EXPECT_EQ(TimingNeedsRestore(c.hz, c.frame), c.expected);
    }
}

TEST_F(TimingTest, RegionsChooseTheRate)
{
    struct Case {
        const char *region;
        int ntsc;
    };
    // The match is exact and case sensitive: lowercase "ntsc-u", an unknown name, an empty string
    // and null all give PAL (0).
    const Case cases[] = {
        {"PAL", 0}, {"NTSC-U", 1}, {"NTSC-J", 1}, {"unknown", 0}, {"ntsc-u", 0}, {"", 0}, {nullptr, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TimingStandardForRegion(c.region), c.ntsc) << (c.region != nullptr ? c.region : "(null)");
    }
}

TEST_F(TimingTest, SettingOrDiscRegionChoosesTheStandard)
{
    struct Case {
        const char *setting;
        int32_t hz;
        const char *log;
    };
    // Only the lowercase settings are taken. "PAL" in upper case is treated like an absent
    // setting: the module logs the fallback to the disc region, which is "unknown" after the
    // reset, and so it picks PAL at 50 Hz.
    const Case cases[] = {
        {"pal", 50, "zorv-port: timing=pal base_hz=50\n"},
        {"ntsc", 60, "zorv-port: timing=ntsc base_hz=60\n"},
        {"PAL", 50,
         "zorv-port: timing standard selected from disc region=unknown\nzorv-port: timing=pal base_hz=50\n"},
        {nullptr, 50,
         "zorv-port: timing standard selected from disc region=unknown\nzorv-port: timing=pal base_hz=50\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting != nullptr ? c.setting : "(absent)");
        zvtest::ResetPortState();
        if (c.setting != nullptr) {
            ASSERT_EQ(Store("timing.standard", c.setting), 1);
        }
        StderrCapture capture;
        TimingInit();
        EXPECT_EQ(capture.take(), c.log);
        EXPECT_EQ(TimingBaseHz(), c.hz);
    }
    StderrCapture capture;
    // TimingSetStandard(1) selects NTSC at 60 Hz, and any other value (7 here) gives PAL at 50 Hz;
    // each call logs one line.
    TimingSetStandard(1);
    EXPECT_EQ(TimingBaseHz(), 60);
    TimingSetStandard(7);
    EXPECT_EQ(TimingBaseHz(), 50);
    EXPECT_EQ(capture.take(), "zorv-port: timing=ntsc base_hz=60\nzorv-port: timing=pal base_hz=50\n");
}

} // namespace
