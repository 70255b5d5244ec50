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

#include <algorithm>
#include <functional>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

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
        OpenDiscWith(name,
                     zvtest::MenuMusicContainer(zvtest::MenuMusicBank(), zvtest::MenuMusicSong(tempo, 300, 200)));
    }

    // A disc whose entry 7 holds the bytes given; opened.
    void OpenDiscWith(const std::string &name, const std::vector<uint8_t> &entry7)
    {
        DiscBuilderOptions options;
        options.movieCount = 1;
        options.movieSectors[0] = 8;
        options.movieFrames[0] = 8;
        options.outputs = kDiscOutputRawBin;
        zvtest::WithMenuMusicContainer(&options, entry7);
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

// The loaded music as the mixer plays it once from its start, as the bytes
// of a WAV file's data.
std::string PlayedBytes(uint64_t frames)
{
    std::vector<int16_t> out(frames * 2 + 2, 0);
    Tesk_PcmMusicPlay(0);
    Tesk_PcmMusicMix(out.data(), (int)(frames + 1));
    std::string bytes;
    for (uint64_t i = 0; i < frames * 2; i++) {
        bytes.push_back((char)(out[i] & 0xFF));
        bytes.push_back((char)((out[i] >> 8) & 0xFF));
    }
    return bytes;
}

// A file that cannot be written (a path through a regular file: tests run
// as root, who writes through any mode bits): the render plays from memory,
// the same music the file would hold, with one line naming the file and the
// system's reason; nothing is left behind, and the next start renders
// again.
TEST_F(MenuMusicPrepareTest, AFileThatCannotBeWrittenPlaysFromMemory)
{
    std::string said;
    ASSERT_NO_FATAL_FAILURE(OpenDisc("disc", kMenuMusicRate60Tempo));
    const std::string reference = root() + "/reference.wav";
    Store("audio.menu_music", reference.c_str());
    ASSERT_EQ(Prepare(&said), 1);
    const std::string rendered = ReadFile(reference);
    ASSERT_EQ(rendered.size(), 44 + kSongFrames * 4);
    Tesk_PcmMusicUnload();

    const std::string blocker = root() + "/blocker";
    WriteFile(blocker, "a file, not a folder");
    struct Case {
        const char *name;
        std::string setting; // empty: the cache in the settings folder
        std::string fileFolder;
        std::string target;
    };
    const Case cases[] = {
        {"the named file's folder is a file", blocker + "/menu.wav", "", blocker + "/menu.wav"},
        {"the settings folder is a file", "", configHome() + "/zorv-vekan", Cache()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Store("audio.menu_music", c.setting.c_str());
        if (!c.fileFolder.empty()) {
            zvtest::MakeDirectories(configHome());
            WriteFile(c.fileFolder, "a file, not a folder");
        }
        for (int start = 0; start < 2; start++) {
            EXPECT_EQ(Prepare(&said), 1);
            EXPECT_EQ(said, "zorv-port: cannot save menu music PCM " + c.target +
                                ": Not a directory; playing it from memory\n");
            ASSERT_EQ(Tesk_PcmMusicIsLoaded(), 1);
            EXPECT_TRUE(PlayedBytes(kSongFrames) == rendered.substr(44)) << "the music the file would hold";
            Tesk_PcmMusicUnload();
        }
    }
    EXPECT_EQ(ReadFile(blocker), "a file, not a folder");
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
    EXPECT_EQ(said, "zorv-port: cannot generate menu music PCM: archive entry 7 is no menu music: its song's tempo "
                    "of 500000 microseconds a quarter note is neither a 50 Hz piece's 328947 nor a 60 Hz piece's "
                    "394736\n");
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
    EXPECT_EQ(said, "zorv-port: cannot generate menu music PCM: archive entry 7 cannot be read: no disc image is "
                    "open\n");
}

// Bytes written over a file at an offset.
void Patch(const std::string &path, uint64_t offset, const std::vector<uint8_t> &bytes)
{
    std::string file = ReadFile(path);
    ASSERT_LE(offset + bytes.size(), file.size());
    file.replace((size_t)offset, bytes.size(), (const char *)bytes.data(), bytes.size());
    WriteFile(path, file);
}

std::vector<uint8_t> Le32(uint32_t value)
{
    return {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
}

// A damaged archive is the disc's fault: the step names archive entry 7 and
// what kept it from being read, not the cache file it would have written.
TEST_F(MenuMusicPrepareTest, DamagedArchiveNamesTheEntry)
{
    DiscBuilderOptions options;
    options.outputs = kDiscOutputCue;
    options.chds = {{"none", 0}};
    zvtest::WithMenuMusic(&options);
    DiscBuilderManifest disc;
    ASSERT_TRUE(zvtest::BuildDisc(options, root() + "/disc", &disc));
    const uint32_t archive = disc.archive.start;
    const uint64_t index = (uint64_t)archive * kCdSectorBytes + 24; // Mode 2 user data
    const uint32_t entry7 = archive + disc.archiveStarts[7];        // its first sector on the track
    const int unitsPerHunk = 19584 / 2448;                          // chdman's CD hunk
    ASSERT_NE(entry7 / unitsPerHunk, archive / unitsPerHunk) << "the index and entry 7 share a hunk";
    // One byte of the index: entry 37's start grows past 0x1FFFFF (the byte
    // at 70,882 of the default disc's BIN).
    const uint64_t entry37 = index + 37 * 8 + 2;
    const std::string entry37Start = std::to_string(disc.archiveStarts[37] | 0xFF0000u);
    const std::string readFails = "sector " + std::to_string(entry7) + " of the data track cannot be read (";

    struct Case {
        const char *name;
        bool chd;
        std::function<void(const std::string &image)> damage; // before the disc opens
        bool shrinkAfterOpen;
        std::string why;
    } cases[] = {
        {"a byte of the index", false, [&](const std::string &bin) { Patch(bin, entry37, {0xFF}); }, false,
         "the archive's index is refused: entry 37 starts at sector " + entry37Start + " with " +
             std::to_string(disc.archiveSizes[37]) + " bytes, past the archive's reach"},
        {"entry 7 past the archive's end", false,
         [&](const std::string &bin) { Patch(bin, index + 7 * 8 + 4, Le32(disc.archive.size)); }, false,
         "bytes " + std::to_string(disc.archiveStarts[7] * 2048ull) + ".." +
             std::to_string(disc.archiveStarts[7] * 2048ull + disc.archive.size) + " lie outside the archive's " +
             std::to_string(disc.archive.size) + " bytes"},
        {"a read that fails", false, [](const std::string &) {}, true, readFails + "the file ends before it)"},
        {"a CHD hunk that is not in the file", true,
         [&](const std::string &chd) {
             // An uncompressed CHD's map: one big-endian word per hunk, its
             // offset in hunks, from the byte the header's map offset names.
             const std::string bytes = ReadFile(chd);
             uint64_t map = 0;
             for (int i = 40; i < 48; i++) {
                 map = map << 8 | (uint8_t)bytes[i];
             }
             Patch(chd, map + (entry7 / unitsPerHunk) * 4, {0x00, 0xFF, 0xFF, 0xFF});
         },
         false, readFails},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = root() + "/" + c.name;
        zvtest::MakeDirectories(copy);
        std::string image = copy + "/disc.chd";
        std::string damaged = image;
        if (c.chd) {
            WriteFile(image, ReadFile(disc.chdPaths[0]));
        } else {
            image = copy + "/disc.cue";
            damaged = copy + "/disc.bin";
            WriteFile(damaged, ReadFile(disc.binPath));
            WriteFile(image, "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
        }
        c.damage(damaged);
        Store("disc.image", image.c_str());
        {
            zvtest::StderrCapture capture;
            ASSERT_EQ(HostInitDisc(), 1) << capture.take();
        }
        if (c.shrinkAfterOpen) {
            ASSERT_EQ(truncate(damaged.c_str(), (off_t)entry7 * kCdSectorBytes), 0);
        }
        std::string said;
        EXPECT_EQ(Prepare(&said), 0);
        const std::string line = "zorv-port: cannot generate menu music PCM: archive entry 7 cannot be read: " + c.why;
        EXPECT_EQ(said.compare(0, line.size(), line), 0) << said;
        EXPECT_EQ(said.find(Cache()), std::string::npos) << "the cache file is not blamed";
        EXPECT_FALSE(zvtest::PathExists(Cache()));
        EXPECT_EQ(Tesk_PcmMusicIsLoaded(), 0);
    }
}

// An entry 7 that holds no menu music is the disc's fault too: the step
// names the entry and what is wrong with it, not the cache file it would
// have written, and writes none. The places in the messages are read from
// the container's own bytes: its three offsets, the song's first byte.
TEST_F(MenuMusicPrepareTest, AnEntryThatIsNoMenuMusicSaysWhatIsWrong)
{
    const std::vector<uint8_t> good = zvtest::MenuMusicContainer(
        zvtest::MenuMusicBank(), zvtest::MenuMusicSong(kMenuMusicRate60Tempo, 300, 200));
    auto word = [](const std::vector<uint8_t> &bytes, size_t at) {
        return std::to_string(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24);
    };
    const std::string song = word(good, 4);
    std::vector<uint8_t> swapped = good; // the song's offset and the body's exchanged
    std::copy(good.begin() + 8, good.begin() + 12, swapped.begin() + 4);
    std::copy(good.begin() + 4, good.begin() + 8, swapped.begin() + 8);
    std::vector<uint8_t> headless = good;
    headless[(size_t)atoll(song.c_str())] = 'x';
    std::vector<uint8_t> cut = good; // the bank's body 16 bytes short
    cut.resize(cut.size() - 16);
    const struct {
        const char *name;
        std::vector<uint8_t> entry;
        std::string why;
    } cases[] = {
        {"offsets out of order", swapped,
         "is no menu music: its offsets 16, " + word(good, 8) + " and " + song + " do not split its " +
             std::to_string(good.size()) + " bytes into a sound bank's header, a song and the bank's body"},
        {"no song header", headless, "is no menu music: its song at byte " + song + " has no song header"},
        // 49,342 ticks at 735 frames are more than the loader's 33,554,421.
        {"a song too long",
         zvtest::MenuMusicContainer(zvtest::MenuMusicBank(), zvtest::MenuMusicSong(kMenuMusicRate60Tempo, 100000, 0)),
         "cannot be rendered: its song plays longer than the music player takes"},
        {"a bank cut short", cut, "cannot be rendered: its sound bank or its song does not open"},
    };
    int disc = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenDiscWith("disc" + std::to_string(disc++), c.entry));
        std::string said;
        EXPECT_EQ(Prepare(&said), 0);
        EXPECT_EQ(said, "zorv-port: cannot generate menu music PCM: archive entry 7 " + c.why + "\n");
        EXPECT_FALSE(zvtest::PathExists(Cache()));
        EXPECT_FALSE(zvtest::PathExists(Cache() + ".tmp"));
        EXPECT_EQ(Tesk_PcmMusicIsLoaded(), 0);
    }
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
