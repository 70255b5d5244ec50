// The whole program on a builder disc with the game's music tracks, left
// alone: the title's idle start runs the attract demo over the track world
// and the demo's race music (the CD track the shuffle bag chose, which the
// log names) reaches the sound output. The program stops inside the demo at its frame 200.
// The picture is not the subject: the demo is drawn in the classic
// presentation, which prepares no native world.
#include "tests/support/child_process.h"
#include "tests/support/sox_stat.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"
#include "tools/disc_builder/disc_builder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(AttractProgram, IdleTitleStartsTheDemoWithItsMusic)
{
    const char *x = getenv("DISPLAY");
    ASSERT_TRUE(x != nullptr && x[0] != '\0') << "needs an X display (scripts/test starts one)";
    zvtest::TempDir dir;
    zvtest::MakeDirectories(dir.sub("work"));
    zvtest::MakeDirectories(dir.sub("disc"));
    const zvtest::ChildResult built = zvtest::RunChild(
        ZV_DISC_BUILDER_PATH, {"--archive-assets", "--music", "16", "--outputs", "cue", dir.sub("disc")},
        {"PATH=/usr/bin:/bin"}, dir.sub("work"));
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string dump = dir.sub("output.pcm");
    std::vector<std::string> environment = zvwin::ProgramEnvironment(dir.path(), x);
    environment.push_back("SDL_AUDIO_DRIVER=dummy");
    environment.push_back("TESK_AUDIO_PCM_DUMP=" + dump);
    // The title's idle wait and the demo unpaced: the music still plays
    // at its own rate on the audio thread.
    environment.push_back("TESK_TEST_UNPACED=1");
    const zvtest::ChildResult result = zvtest::RunChild(
        ZV_PROGRAM_PATH,
        {"--set", "runtime.test_mode=1", "--set", "disc.image=" + dir.sub("disc") + "/cue/Zorv Vekan (Test).cue",
         "--set", "stop.scene=30", "--set", "stop.timer=200", "--set", "video.renderer=classic"},
        environment, dir.sub("work"));
    const std::string log = zvtest::ReadFile(dir.sub("state") + "/zorv-vekan/zorv-vekan.log");
    ASSERT_EQ(result.status, 0) << result.err << log;
    EXPECT_NE(log.find("zorv-port: stopping at scene 30 timer 200"), std::string::npos) << log;
    for (const char *failure :
         {"zorv attract: track assets failed", "zorv title: attract assets failed", "scene-unhandled"}) {
        EXPECT_EQ(log.find(failure), std::string::npos) << failure << "\n" << log;
    }
    const size_t chosen = log.find("zorv attract: demo music bgm=");
    ASSERT_NE(chosen, std::string::npos) << log;
    const size_t trackAt = log.find("cd_track=", chosen);
    ASSERT_NE(trackAt, std::string::npos);
    const int track = atoi(log.c_str() + trackAt + 9);
    const std::vector<int> raceTracks = {3, 4, 5, 6, 7, 8, 9, 10, 11, 17};
    EXPECT_NE(std::find(raceTracks.begin(), raceTracks.end(), track), raceTracks.end()) << "track " << track;

    // The last stretch of sound before the trailing silence is the demo's
    // CD track: a sine of its tone (the tones lie 100 Hz apart).
    const std::string bytes = zvtest::ReadFile(dump);
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    size_t last = samples.size();
    while (last > 0 && samples[last - 1] == 0) {
        last--;
    }
    last &= ~(size_t)1;
    const size_t window = 2 * 44100 / 4;
    ASSERT_GT(last, window) << "a quarter second of sound at least";
    const std::vector<int16_t> sound(samples.begin() + (ptrdiff_t)(last - window), samples.begin() + (ptrdiff_t)last);
    const std::string soundPath = dir.sub("sound.raw");
    ASSERT_TRUE(zvtest::WriteRawStereo(soundPath, sound));
    zvtest::SoxStat stat;
    std::string error;
    ASSERT_TRUE(zvtest::RunSoxStat(zvtest::SoxRawStereoInput(soundPath), 0, 0, &stat, &error)) << error;
    const double hz = DiscBuilderMusicToneHz(track);
    EXPECT_NEAR(stat.frequency, hz, 20.0) << "track " << track;
}

} // namespace
