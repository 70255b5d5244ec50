// The CD music's volume and fades, heard: a full-scale tone (peaks of
// 32,767) pulled through the drive's mix each tick. A mixer level L below
// 127 scales a sample s to (s × L) >> 7; at 127 the drive passes the sound
// through unchanged.
#include "tests/game/cd_music_fixture.h"

namespace {

using zvtest::CdMusicTest;

constexpr int32_t kFullScale = 32767;
constexpr int32_t kFullLevel = 127 << 12; // 20.12

int32_t HeardPeak(int32_t level)
{
    return level == 127 ? kFullScale : (kFullScale * level) >> 7;
}

class CdFadeTest : public CdMusicTest {
protected:
    void PlayTone()
    {
        StartVirtual();
        RequestCdTrack(3);
        StartCdAudio();
        ASSERT_GT(TicksUntilPlaying(), 0);
        Ticks(3);
        ASSERT_EQ(PeakLeft(Pull(zvtest::kCdFramesPerTick)), kFullScale);
    }
    // One tick, then what the tick's worth of sound peaks at.
    int32_t TickPeak()
    {
        TickCdAudio();
        return PeakLeft(Pull(zvtest::kCdFramesPerTick));
    }
};

// Fading out over 60 ticks: after tick k the level is 127 × (60 − k) / 60 in
// 20.12, its whole part the mixer's; silence exactly at tick 60. The next
// completed seek brings the volume back.
TEST_F(CdFadeTest, FadeOutOverSixtyTicksThenASeekRestoresTheVolume)
{
    PlayTone();
    EXPECT_EQ(StartCdVolumeFade(60), 60);
    for (int k = 1; k <= 60; k++) {
        SCOPED_TRACE(k);
        const int32_t level = (int32_t)((int64_t)kFullLevel * (60 - k) / 60) >> 12;
        EXPECT_EQ(TickPeak(), HeardPeak(level));
    }
    EXPECT_EQ(TickPeak(), 0) << "silence stays";
    RequestCdTrack(3);
    StartCdAudio();
    Ticks(3);
    EXPECT_EQ(TickPeak(), 0) << "the seek has not completed";
    ASSERT_GT(TicksUntilPlaying(), 0);
    EXPECT_EQ(TickPeak(), kFullScale);
}

// After a fade-out, a fade-in of −30 regains the volume in 30 ticks, rising
// every tick.
TEST_F(CdFadeTest, FadeInOfThirtyTicksRegainsTheVolume)
{
    PlayTone();
    StartCdVolumeFade(20);
    Ticks(20);
    ASSERT_EQ(TickPeak(), 0);
    EXPECT_EQ(StartCdVolumeFade(-30), -30);
    int32_t previous = 0;
    for (int k = 1; k <= 30; k++) {
        SCOPED_TRACE(k);
        const int32_t peak = TickPeak();
        EXPECT_GT(peak, previous);
        EXPECT_EQ(peak == kFullScale, k == 30);
        previous = peak;
    }
    EXPECT_EQ(TickPeak(), kFullScale);
}

TEST_F(CdFadeTest, VolumeSettingAndLimits)
{
    PlayTone();
    struct Case {
        int32_t setting, level;
    };
    // Volume = setting × 127 / 15; level = 127 × volume / 127.
    const Case cases[] = {{0, 0}, {7, 59}, {15, 127}, {-3, 0}, {16, 127}, {1, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        SetCdVolumeSetting(c.setting);
        EXPECT_EQ(PeakLeft(Pull(zvtest::kCdFramesPerTick)), HeardPeak(c.level)) << "at once, before a tick";
        EXPECT_EQ(TickPeak(), HeardPeak(c.level));
    }
    EXPECT_EQ(StartCdVolumeFade(5000), 4095);
    EXPECT_EQ(StartCdVolumeFade(-5000), -4095);
}

// A movie skipped with START asks for a one-tick fade: silent after the
// next tick.
TEST_F(CdFadeTest, OneTickFadeIsSilentAfterTheNextTick)
{
    PlayTone();
    StartCdVolumeFade(1);
    EXPECT_EQ(TickPeak(), 0);
}

} // namespace
