#include "tesk/src/tesk/libetc.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

static std::atomic<int64_t> s_ticks{0};
static void Tick(void) { s_ticks.fetch_add(1); }

// The audio thread advances the counters while the game thread re-arms them:
// every setting must reach the audio thread whole, and the callbacks run
// without the counters' lock (a callback that re-arms does not deadlock).
static void ReArmFromCallback(void)
{
    s_ticks.fetch_add(1);
    ResetRCnt(0xF2000002u);
}

TEST(RootCounterThreads, GameThreadArmsWhileTheAudioThreadCounts)
{
    zvtest::ResetSdkState();
    s_ticks = 0;
    SetRCnt(0xF2000003u, 1, 0);
    InterruptCallback(6, Tick);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load()) {
            Tesk_RcntAdd(735);
        }
    });
    for (int i = 0; i < 2000; i++) {
        SetRCnt(0xF2000002u, (uint16_t)(1000 + i), 0x1000);
        InterruptCallback(6, (i & 1) ? Tick : ReArmFromCallback);
        ResetRCnt(0xF2000003u);
        SetVideoMode(i & 1);
        SetRCnt(0xF2000003u, 1, 0);
    }
    while (s_ticks.load() == 0) {
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_GT(s_ticks.load(), 0);
    zvtest::ResetSdkState();
}

} // namespace
