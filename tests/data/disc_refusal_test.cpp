// Images that cannot be played are refused when they are opened, and start-up
// says why under its "cannot open disc image" line: a path that is no file,
// a file that is no CD image, a CUE sheet whose BIN is gone, an image cut
// short inside its data track, a CHD whose metadata claims more frames than
// its hunks hold. A partial last sector is no sector in every form.
#include "data/host_disc.h"
#include "port/base/runtime_config.h"
#include "tests/data/disc_fixture.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

using zvtest::ReadFile;
using zvtest::TempDir;
using zvtest::WriteFile;

class DiscRefusalTest : public zvtest::HermeticTest {
protected:
    void SetUp() override
    {
        HermeticTest::SetUp();
        Tesk_AudioSetOfflineForTests(1);
        RuntimeConfigReset();
        HostCloseDiscImage();
        Tesk_CdResetForTests();
    }
    void TearDown() override
    {
        HostCloseDiscImage();
        Tesk_CdResetForTests();
        RuntimeConfigReset();
        Tesk_AudioSetOfflineForTests(0);
        HermeticTest::TearDown();
    }
};

// One past the last sector the builder put a game file on: what a data track
// cut shorter than this lacks.
uint64_t SectorsNeeded(const DiscBuilderManifest &disc)
{
    auto end = [](const DiscBuilderExtent &extent) { return extent.start + (extent.size + 2047ull) / 2048; };
    return std::max(end(disc.archive), end(disc.movie));
}

std::string Cut(const std::string &bytes, uint64_t sectors)
{
    return bytes.substr(0, (size_t)sectors * kCdSectorBytes);
}

// A sheet of one data track in the BIN beside it.
std::string DataCue(const std::string &bin)
{
    return "FILE \"" + bin + "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
}

// chdman's CHD of a data track alone whose metadata then claims `claimed`
// frames (as many digits as the true count, so the metadata keeps its size).
std::string ChdClaiming(const TempDir &dir, const DiscBuilderManifest &disc, int claimed)
{
    WriteFile(dir.sub("track.bin"), ReadFile(disc.rawBinPath)); // chdman wants names beside the sheet
    WriteFile(dir.sub("track.cue"), DataCue("track.bin"));
    zvtest::ChildResult made = zvtest::RunTool(
        "chdman", {"createcd", "-i", dir.sub("track.cue"), "-o", dir.sub("claims.chd"), "-c", "none", "-f"});
    EXPECT_EQ(made.status, 0) << made.err;
    std::string chd = ReadFile(dir.sub("claims.chd"));
    const std::string truth = "FRAMES:" + std::to_string(disc.dataTrackSectors) + " ";
    const std::string claim = "FRAMES:" + std::to_string(claimed) + " ";
    EXPECT_EQ(truth.size(), claim.size());
    size_t at = chd.find(truth);
    EXPECT_NE(at, std::string::npos) << "chdman's track metadata";
    if (at != std::string::npos) {
        chd.replace(at, claim.size(), claim);
    }
    WriteFile(dir.sub("claims.chd"), chd);
    return dir.sub("claims.chd");
}

TEST_F(DiscRefusalTest, StartUpSaysWhyAnImageIsRefused)
{
    TempDir dir;
    DiscBuilderOptions options;
    options.audioTracks.clear();
    options.outputs = kDiscOutputCue | kDiscOutputRawBin;
    DiscBuilderManifest disc;
    ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("disc"), &disc));
    const uint64_t needed = SectorsNeeded(disc);
    ASSERT_EQ(needed, (uint64_t)disc.dataTrackSectors) << "the movie file ends the track";
    const std::string raw = ReadFile(disc.rawBinPath);

    zvtest::MakeDirectories(dir.sub("folder.cue"));
    std::string noise(64 * kCdSectorBytes, '\0');
    for (size_t i = 0; i < noise.size(); i++) {
        noise[i] = (char)((i * 2654435761u) >> 13);
    }
    WriteFile(dir.sub("noise.bin"), noise);
    WriteFile(dir.sub("noise.chd"), noise);
    WriteFile(dir.sub("gone.cue"), "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    WriteFile(dir.sub("cut.bin"), Cut(raw, 40));
    WriteFile(dir.sub("cut-cue.bin"), Cut(ReadFile(disc.binPath), 100));
    WriteFile(dir.sub("cut.cue"), DataCue("cut-cue.bin"));
    // 534 frames: chdman pads the track to 536 units, 67 hunks of 8.
    const int claimed = disc.dataTrackSectors < 1000 ? 999 : 9999;
    const std::string overclaiming = ChdClaiming(dir, disc, claimed);
    const uint64_t held = (((uint64_t)disc.dataTrackSectors + 3) / 4 * 4 + 7) / 8 * 8;

    struct Case {
        std::string name;
        std::string image;
        std::string cause; // the line after "cannot open disc image"
    } cases[] = {
        {"a missing file", dir.sub("missing.cue"), dir.sub("missing.cue") + ": No such file or directory"},
        {"a folder", dir.sub("folder.cue"), dir.sub("folder.cue") + ": Is a directory"},
        {"random bytes", dir.sub("noise.bin"), "not a CD image (no ISO 9660 volume)"},
        {"random bytes as a CHD", dir.sub("noise.chd"), "not a CHD image ("},
        {"a CUE whose BIN is missing", dir.sub("gone.cue"),
         "the CUE sheet names " + dir.sub("gone.bin") + ", which cannot be opened"},
        {"a raw BIN cut inside its data track", dir.sub("cut.bin"),
         "the image ends at sector 40 but its data track needs " + std::to_string(needed)},
        {"a CUE's BIN cut inside its data track", dir.sub("cut.cue"),
         "the image ends at sector 100 but its data track needs " + std::to_string(needed)},
        {"a CHD claiming more frames than it holds", overclaiming,
         "the image ends at sector " + std::to_string(held) + " but its data track needs " + std::to_string(claimed)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Store("disc.image", c.image.c_str()), 1);
        zvtest::StderrCapture err;
        EXPECT_EQ(HostInitDisc(), 0);
        const std::string text = err.take();
        const std::string heading = "zorv-port: cannot open disc image " + c.image + "\nzorv-port: " + c.cause;
        EXPECT_NE(text.find(heading), std::string::npos) << text;
        EXPECT_EQ(g_ZorvHostDisc.dataFd, -1);
        EXPECT_EQ(g_ZorvHostDisc.chd, 0);
        EXPECT_EQ(Tesk_CdGetTrackSector(1), -1) << "no disc left in the drive";
    }
}

// The same BIN with a partial sector added, or with its last sector made
// partial, opened alone and through a sheet: one answer for both forms.
TEST_F(DiscRefusalTest, PartialLastSectorIsNoSectorInEitherForm)
{
    TempDir dir;
    DiscBuilderOptions options;
    options.audioTracks.clear();
    options.outputs = kDiscOutputRawBin;
    DiscBuilderManifest disc;
    ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("disc"), &disc));
    const std::string raw = ReadFile(disc.rawBinPath);
    ASSERT_EQ(SectorsNeeded(disc), (uint64_t)disc.dataTrackSectors);
    struct Case {
        const char *name;
        std::string bytes;
        int opens;
        std::string cause;
    } cases[] = {
        {"1,000 bytes after the last sector", raw + std::string(1000, 'p'), 1, ""},
        {"the last sector 1,000 bytes short", raw.substr(0, raw.size() - 1000), 0,
         "the image ends at sector " + std::to_string(disc.dataTrackSectors - 1) + " but its data track needs " +
             std::to_string(disc.dataTrackSectors)},
    };
    for (const Case &c : cases) {
        WriteFile(dir.sub("partial.bin"), c.bytes);
        WriteFile(dir.sub("partial.cue"), DataCue("partial.bin"));
        for (const char *form : {"partial.bin", "partial.cue"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + form);
            EXPECT_EQ(HostOpenDiscImage(dir.sub(form).c_str()), c.opens);
            EXPECT_EQ(std::string(HostDiscOpenCause()), c.cause);
            if (c.opens) {
                uint8_t sector[kCdSectorBytes];
                EXPECT_EQ(HostReadRawSector(nullptr, disc.dataTrackSectors - 1, sector), 1);
                EXPECT_EQ(HostReadRawSector(nullptr, disc.dataTrackSectors, sector), 0) << "the partial sector";
            }
        }
    }
}

// A CUE sheet's BIN cut inside its audio tracks, the data track whole: the
// image opens and plays, with one warning naming the tracks whose data end
// before the sheet says (the next track of the file, or the file's end for
// the last one, lies past the cut). A cut inside the last track cannot be
// seen: nothing gives that track's length but the file.
TEST_F(DiscRefusalTest, AudioTracksCutShortAreNamedOnce)
{
    TempDir dir;
    DiscBuilderOptions options;
    options.outputs = kDiscOutputCue;
    options.audioTracks = DiscBuilderMusicTracks(3);
    DiscBuilderManifest disc;
    ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("disc"), &disc));
    ASSERT_EQ(disc.tracks.size(), 4u);
    const std::string bin = ReadFile(disc.binPath);
    const int64_t whole = (int64_t)(bin.size() / kCdSectorBytes);
    const int64_t track2 = disc.tracks[1].cueStart, track3 = disc.tracks[2].cueStart,
                  track4 = disc.tracks[3].cueStart;
    const std::string tail = " of " + disc.cuePath + " end";
    const std::string after = " before the CUE sheet says; the music stops where the data end\n";
    struct Case {
        const char *name;
        int64_t sectors;
        std::string warning;
    } cases[] = {
        {"whole", whole, ""},
        {"inside the last track", track4 + 10, ""},
        {"at the last track's INDEX 01", track4, "zorv-port: audio track 4" + tail + "s" + after},
        {"inside track 3", track3 + 10, "zorv-port: audio tracks 3, 4" + tail + after},
        {"at the first audio track's INDEX 01", track2, "zorv-port: audio tracks 2, 3, 4" + tail + after},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.sectors, whole);
        WriteFile(disc.binPath, Cut(bin, (uint64_t)c.sectors));
        ASSERT_EQ(Store("disc.image", disc.cuePath.c_str()), 1);
        zvtest::StderrCapture err;
        EXPECT_EQ(HostInitDisc(), 1);
        const std::string text = err.take();
        const size_t at = text.find("audio track");
        if (c.warning.empty()) {
            EXPECT_EQ(at, std::string::npos) << text;
        } else {
            EXPECT_NE(text.find(c.warning), std::string::npos) << text;
            EXPECT_EQ(text.find("audio track", at + 1), std::string::npos) << "one warning\n" << text;
        }
        EXPECT_EQ(Tesk_CdGetTrackSector(4), disc.tracks[3].cueStart) << "the sheet's tracks are in the drive";
        HostCloseDiscImage();
    }
}

} // namespace
