// After the game's whole start the CD music reaches the sound processor's
// output: the start switches the CD input on and nothing after it turns it
// off again.
#include "game/scene/main_loop.h"
#include "tesk/src/tesk/tesk_spu.h"
#include "tests/game/cd_music_fixture.h"

namespace {

using zvtest::CdMusicTest;

TEST_F(CdMusicTest, MusicReachesTheOutputAfterTheWholeStart)
{
    const DiscBuilderManifest &disc = zvtest::MusicDisc();
    ASSERT_EQ(Tesk_CdSetDiskPath(disc.cuePath.c_str()), 0);
    testing::internal::CaptureStderr();
    MainLoopStart();
    testing::internal::GetCapturedStderr();
    Tesk_AudioPause();
    RequestCdTrack(4);
    StartCdAudio();
    ASSERT_GT(TicksUntilPlaying(), 0);
    // The sound processor's output, as the audio device renders it.
    std::vector<int16_t> output((size_t)zvtest::kCdFramesPerSector * 40 * 2);
    Tesk_SpuPullSamples(output.data(), zvtest::kCdFramesPerSector * 40);
    EXPECT_GT(PeakLeft(output), kDiscToneAmplitude / 4);
    EXPECT_NEAR(Frequency(output), DiscBuilderMusicToneHz(4), DiscBuilderMusicToneHz(4) * 0.02);
}

} // namespace
