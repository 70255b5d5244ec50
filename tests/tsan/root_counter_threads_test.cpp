#include "tesk/src/tesk/libetc.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Counter 2 at target 1008 runs at 4,233,600 / 1008 = 4,200 periods a second;
// counter 3 at the NTSC frame rate, 60.
static const uint32_t kSoundCounter = 0xF2000002u;
static const uint32_t kFrameCounter = 0xF2000003u;
static const uint16_t kSoundTarget = 1008;

static std::atomic<int64_t> s_soundTicks{0};
static std::atomic<int64_t> s_frameTicks{0};
static void SoundTick(void) { s_soundTicks.fetch_add(1); }
static void FrameTick(void) { s_frameTicks.fetch_add(1); }

// A callback that re-arms its own counter: the callbacks run without the
// counters' lock, or this would deadlock.
static void FrameTickAndReArm(void)
{
    s_frameTicks.fetch_add(1);
    ResetRCnt(kFrameCounter);
}

static void ArmBothCounters(void)
{
    zvtest::ResetSdkState();
    s_soundTicks = 0;
    s_frameTicks = 0;
    SetRCnt(kSoundCounter, kSoundTarget, 0x1000);
    InterruptCallback(6, SoundTick);
    SetRCnt(kFrameCounter, 1, 0);
    InterruptCallback(6, FrameTick);
}

// Two threads add samples at once. Counted exactly once each, with the
// remainder of every add carried to the next, 2 × 20,000 × 512 = 20,480,000
// samples give 20,480,000 × 4,200 / 44,100 = 1,950,476.19 sound periods and
// 20,480,000 × 60 / 44,100 = 27,863.9 frames, whatever the interleaving. An
// add that is lost or counted twice changes these counts.
TEST(RootCounterThreads, SamplesAddedFromTwoThreadsAreEachCountedOnce)
{
    const int kAddsPerThread = 20000;
    const int32_t kSamplesPerAdd = 512;
    ArmBothCounters();
    std::atomic<int> ready{0};
    auto addSamples = [&] {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        for (int i = 0; i < kAddsPerThread; i++) {
            Tesk_RcntAdd(kSamplesPerAdd);
        }
    };
    std::thread audio(addSamples);
    addSamples();
    audio.join();
    EXPECT_EQ(s_soundTicks.load(), 1950476);
    EXPECT_EQ(s_frameTicks.load(), 27863);
    zvtest::ResetSdkState();
}

// The audio thread advances the counters while the game thread re-arms the
// frame counter and rebinds its callback; the sound counter is left alone.
// Every add of 735 samples is exactly one frame (735 × 60 = 44,100) and 70
// sound periods (735 × 4,200 / 44,100), so no re-arm can change the counts:
// 4,000 adds give 4,000 frames and 280,000 sound periods.
TEST(RootCounterThreads, GameThreadArmsWhileTheAudioThreadCounts)
{
    const int kAdds = 4000;
    ArmBothCounters();
    std::atomic<bool> done{false};
    std::atomic<bool> started{false};
    std::thread audio([&] {
        while (!started.load()) {
        }
        for (int i = 0; i < kAdds; i++) {
            Tesk_RcntAdd(735);
        }
        done = true;
    });
    int rearms = 0;
    while (!done.load()) {
        SetRCnt(kFrameCounter, 1, 0);
        InterruptCallback(6, (rearms & 1) ? FrameTick : FrameTickAndReArm);
        ResetRCnt(kFrameCounter);
        rearms++;
        started = true;
    }
    audio.join();
    EXPECT_EQ(s_frameTicks.load(), kAdds);
    EXPECT_EQ(s_soundTicks.load(), kAdds * 70);
    EXPECT_GT(rearms, 1);
    zvtest::ResetSdkState();
}

} // namespace
