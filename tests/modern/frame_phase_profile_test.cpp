// The frame-phase trace: one line per closed phase with the logic frame's
// number, nothing for the first call, and a null name closing the phase.
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "port/base/runtime_config.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>

namespace {

class FramePhaseTest : public ::testing::Test {
protected:
    // The trace switch lives in the runtime config and the open phase in module state, so both are
    // reset around each test, and the frame counter global is saved because the tests overwrite
    // it.
    void SetUp() override
    {
        RuntimeConfigReset();
        PortProfileFramePhaseResetForTests();
        m_savedFrame = g_FrameCounter;
    }
    void TearDown() override
    {
        g_FrameCounter = m_savedFrame;
        PortProfileFramePhaseResetForTests();
        RuntimeConfigReset();
    }
    int32_t m_savedFrame = 0;
};

struct PhaseLine {
    unsigned frame = 0;
    // The 32 bytes hold ReadLine's %31s and its zero; ms starts at -1 so an unread value is not
    // taken for zero.
    char phase[32] = {};
    unsigned long long start = 0, end = 0;
    double ms = -1.0;
};

// What the calls wrote on standard error.
template <typename F> std::string Said(F calls)
{
    zvtest::StderrCapture log;
    calls();
    return log.take();
}

// One line, checked whole: its format, and its milliseconds from its times.
::testing::AssertionResult ReadLine(const std::string &line, PhaseLine *out)
{
    int used = 0;
    // sscanf counts five conversions, not %n; used must reach the line's end, so trailing text
    // fails the line.
    if (sscanf(line.c_str(), "frame-phase frame=%u phase=%31s start_ns=%llu end_ns=%llu ms=%lf%n", &out->frame,
               out->phase, &out->start, &out->end, &out->ms, &used) != 5 ||
        (size_t)used != line.size()) {
        return ::testing::AssertionFailure() << "not a phase line: " << line;
    }
    char ms[32];
    // The printed ms must equal the nanosecond difference at three decimals: start 1000000 and end
    // 3500000 give ms=2.500.
    snprintf(ms, sizeof ms, "ms=%.3f", (double)(out->end - out->start) / 1e6);
    // end < start is refused as well because the unsigned difference would wrap.
    if (out->end < out->start || line.find(ms) == std::string::npos) {
        return ::testing::AssertionFailure() << "times do not add up: " << line;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(FramePhaseTest, EachCallClosesTheRunningPhase)
{
    Store("diagnostics.performance_trace", "1");
    g_FrameCounter = 41;
    // With no phase open, this call only opens service and prints nothing.
    const std::string first = Said([] { PortProfileFramePhase("service"); });
    const std::string closed = Said([] {
        PortProfileFramePhase("scene");
        // Opening scene closes service at frame 41; the counter moves to 42 before the null name
        // closes scene.
        g_FrameCounter = 42;
        PortProfileFramePhase(nullptr);
    });
    const std::string afterNull = Said([] { PortProfileFramePhase("service"); });
    EXPECT_EQ(first, "") << "nothing was running";
    EXPECT_EQ(afterNull, "") << "the null name left nothing running";

    const size_t split = closed.find('\n');
    ASSERT_NE(split, std::string::npos);
    ASSERT_EQ(closed.back(), '\n');
    PhaseLine service, scene;
    ASSERT_TRUE(ReadLine(closed.substr(0, split), &service));
    // The length leaves out the final newline checked above.
    ASSERT_TRUE(ReadLine(closed.substr(split + 1, closed.size() - split - 2), &scene));
    EXPECT_EQ(service.frame, 41u);
    EXPECT_STREQ(service.phase, "service");
    EXPECT_EQ(scene.frame, 42u) << "the frame counter when the phase closes";
    EXPECT_STREQ(scene.phase, "scene");
    EXPECT_EQ(scene.start, service.end) << "one phase opens as the other closes";
}

TEST_F(FramePhaseTest, SilentWithoutTheTrace)
{
    // SetUp reset the config, so the trace is off and no call prints.
    EXPECT_EQ(Said([] {
                  PortProfileFramePhase("service");
                  PortProfileFramePhase("scene");
                  PortProfileFramePhase(nullptr);
              }),
              "");
}

} // namespace
