// Start-up's menu music step in temporary folders: a builder disc whose
// archive entry 7 holds a container built in code, the cache file with its
// reuse, a damaged cache, the setting naming a file, a mod's override and
// the failures, each judged by its messages and the files left behind.
#include "data/host_disc.h"
#include "data/menu_music.h"
#include "data/mod_assets.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/audio.h"
#include "tests/data/disc_fixture.h"
#include "tests/data/menu_music_fixture.h"
#include "tests/data/mod_fixture.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

namespace {

using zvtest::ReadFile;
using zvtest::WriteFile;

// 60 Hz; its end falls on MIDI tick 1 + 300 + 200 = 501, which tick i has
// reached when floor(i × 48,000,000 / 23,684,160) ≥ 501: i = 248
// (247 reach 500). 248 ticks of 735 frames.
const uint64_t kSongFrames = 248 * 735;

class MenuMusicPrepareTest : public zvtest::HermeticTest {
protected:
    void SetUp() override
    {
        HermeticTest::SetUp();
        Tesk_AudioSetOfflineForTests(1);
        HostCloseDiscImage();
        RuntimeConfigReset();
        ModAssetsShutdown();
        Store("mods.directory", "");
    }
    void TearDown() override
    {
        Tesk_PcmMusicUnload();
        HostCloseDiscImage();
        ModAssetsShutdown();
        RuntimeConfigReset();
        Tesk_AudioSetOfflineForTests(0);
        HermeticTest::TearDown();
    }

    // A disc whose entry 7 is a container of the given song; opened.
    void OpenDisc(const char *name, uint32_t tempo)
    {
        DiscBuilderOptions options;
        options.movieCount = 1;
        options.movieSectors[0] = 8;
        options.movieFrames[0] = 8;
        options.outputs = kDiscOutputRawBin;
        zvtest::WithMenuMusicContainer(
            &options, zvtest::MenuMusicContainer(zvtest::MenuMusicBank(), zvtest::MenuMusicSong(tempo, 300, 200)));
        DiscBuilderManifest manifest;
        ASSERT_TRUE(zvtest::BuildDisc(options, root() + "/" + name, &manifest));
        ASSERT_EQ(manifest.region, "PAL");
        Store("disc.image", manifest.rawBinPath.c_str());
        zvtest::StderrCapture capture;
        ASSERT_EQ(HostInitDisc(), 1) << capture.take();
        ASSERT_STREQ(HostDiscRegion(), "PAL");
    }

    // Runs the step; its result and the port's lines it printed.
    int Prepare(std::string *said)
    {
        zvtest::StderrCapture capture;
        int result = MenuMusicPrepare();
        std::string all = capture.take();
        said->clear();
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find('\n', at);
            end = end == std::string::npos ? all.size() : end + 1;
            if (all.compare(at, 11, "zorv-port: ") == 0) {
                *said += all.substr(at, end - at);
            }
            at = end;
        }
        return result;
    }

    std::string Cache() const { return configHome() + "/zorv-vekan/menu_music.v9.PAL.wav"; }
};

TEST_F(MenuMusicPrepareTest, RendersOnceThenReusesTheCache)
{
    std::string said;
    ASSERT_NO_FATAL_FAILURE(OpenDisc("disc", kMenuMusicRate60Tempo));
    ASSERT_FALSE(zvtest::PathExists(configHome() + "/zorv-vekan"));
    EXPECT_EQ(Prepare(&said), 1);
    EXPECT_EQ(said, "zorv-port: generated menu music PCM: " + Cache() + "\n");
    EXPECT_EQ(Tesk_PcmMusicIsLoaded(), 1);
    uint64_t frames = 0;
    ASSERT_EQ(WavInfo(Cache().c_str(), &frames), 1);
    EXPECT_EQ(frames, kSongFrames);
    const std::string rendered = ReadFile(Cache());

    // The cache is used as it is, even a different (loadable) file; an empty
    // setting counts as unset.
    Tesk_PcmMusicUnload();
    Store("audio.menu_music", "");
    int16_t four[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(unlink(Cache().c_str()), 0);
    ASSERT_EQ(WavWrite(Cache().c_str(), four, sizeof(four)), 1);
    EXPECT_EQ(Prepare(&said), 1);
    EXPECT_EQ(said, "");
    EXPECT_EQ(Tesk_PcmMusicIsLoaded(), 1);
    EXPECT_EQ(WavInfo(Cache().c_str(), &frames), 1);
    EXPECT_EQ(frames, 4u);

    // A damaged cache is rendered over, to the same bytes.
    zvtest::FlipByte(Cache(), 0);
    EXPECT_EQ(Prepare(&said), 1);
    EXPECT_EQ(said, "zorv-port: generated menu music PCM: " + Cache() + "\n");
    EXPECT_EQ(ReadFile(Cache()), rendered);
    EXPECT_FALSE(zvtest::PathExists(Cache() + ".tmp"));

    // The setting names another file; one that does not load is rendered over.
    const std::string named = root() + "/named.wav";
    WriteFile(named, "not a wave file");
    Store("audio.menu_music", named.c_str());
    EXPECT_EQ(Prepare(&said), 1);
    EXPECT_EQ(said, "zorv-port: generated menu music PCM: " + named + "\n");
    EXPECT_EQ(ReadFile(named), rendered);
}

TEST_F(MenuMusicPrepareTest, FailuresKeepTheUsersFile)
{
    std::string said;
    // A tempo that gives no tick rate: nothing is rendered and start-up fails.
    ASSERT_NO_FATAL_FAILURE(OpenDisc("disc", 500000));
    const std::string named = root() + "/named.wav";
    WriteFile(named, "the user's own file");
    Store("audio.menu_music", named.c_str());
    EXPECT_EQ(Prepare(&said), 0);
    EXPECT_EQ(said, "zorv-port: cannot generate menu music PCM: " + named + "\n");
    EXPECT_EQ(ReadFile(named), "the user's own file");
    EXPECT_FALSE(zvtest::PathExists(named + ".tmp"));
    EXPECT_EQ(Tesk_PcmMusicIsLoaded(), 0);

    // ...unless the file named is loadable music.
    int16_t four[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(unlink(named.c_str()), 0);
    ASSERT_EQ(WavWrite(named.c_str(), four, sizeof(four)), 1);
    EXPECT_EQ(Prepare(&said), 1);
    EXPECT_EQ(said, "");

    // Test mode without a disc: no archive to render from, one line, and the
    // game starts without menu music.
    RuntimeConfigReset();
    Store("mods.directory", "");
    Store("runtime.test_mode", "1");
    {
        zvtest::StderrCapture capture;
        ASSERT_EQ(HostInitDisc(), 1) << "no test disc in the working folder";
    }
    Tesk_PcmMusicUnload();
    EXPECT_EQ(Prepare(&said), 1);
    EXPECT_EQ(said, "zorv-port: no disc to render the menu music from; starting without it\n");
    EXPECT_EQ(Tesk_PcmMusicIsLoaded(), 0);
    EXPECT_FALSE(zvtest::PathExists(configHome() + "/zorv-vekan/menu_music.v9.unknown.wav"));
    // Without test mode the missing archive is a failure.
    RuntimeConfigReset();
    Store("mods.directory", "");
    EXPECT_EQ(Prepare(&said), 0);
    EXPECT_EQ(said, "zorv-port: cannot generate menu music PCM: " + configHome() +
                        "/zorv-vekan/menu_music.v9.unknown.wav\n");
}

TEST_F(MenuMusicPrepareTest, ModOverride)
{
    std::string said;
    ASSERT_NO_FATAL_FAILURE(OpenDisc("disc", kMenuMusicRate60Tempo));
    const std::string mods = root() + "/mods";
    zvtest::MakeDirectories(mods + "/audio");
    WriteFile(mods + "/mod.toml", "[mod]\nid = \"music\"\n[audio]\n\"music.course-select\" = \"audio/menu.wav\"\n");
    const struct {
        const char *rate;
        bool loads;
    } cases[] = {{"22050", false}, {"44100", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        zvtest::ChildResult sox = zvtest::RunTool("sox", {"-n", "-r", c.rate, "-c", "2", "-b", "16", "-e",
                                                          "signed-integer", mods + "/audio/menu.wav", "synth", "0.05",
                                                          "sine", "440"});
        ASSERT_EQ(sox.status, 0) << sox.err;
        RuntimeConfigReset();
        ModAssetsShutdown();
        Store("mods.directory", mods.c_str());
        Tesk_PcmMusicUnload();
        EXPECT_EQ(Prepare(&said), 1);
        if (c.loads) {
            EXPECT_NE(said.find("zorv-port: loaded music.course-select override: " + mods + "/audio/menu.wav\n"),
                      std::string::npos)
                << said;
            EXPECT_EQ(said.find("generated"), std::string::npos) << said;
            EXPECT_FALSE(zvtest::PathExists(Cache()));
        } else {
            EXPECT_NE(said.find("zorv-port: invalid music.course-select override; using original PCM\n"),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find("zorv-port: generated menu music PCM: " + Cache() + "\n"), std::string::npos)
                << said;
            unlink(Cache().c_str());
        }
        EXPECT_EQ(Tesk_PcmMusicIsLoaded(), 1);
    }
}

} // namespace
