// Start-up with builder discs: identification and what it publishes, and
// choosing the image from the settings, the remembered path or test mode.
#include "data/disc_stream_table.h"
#include "data/host_disc.h"
#include "port/base/runtime_config.h"
#include "tesk/src/tesk/libcd.h"
#include "tests/data/disc_fixture.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zvtest::TempDir;

// Config, disc image, identity and CD state are reset both before and after each test, so no test
// inherits a disc or a region.
class DiscStartTest : public zvtest::HermeticTest {
protected:
    void SetUp() override
    {
        HermeticTest::SetUp();
        RuntimeConfigReset();
        HostCloseDiscImage();
        HostDiscIdentityReset();
        Tesk_CdResetForTests();
    }
    void TearDown() override
    {
        HostCloseDiscImage();
        HostDiscIdentityReset();
        Tesk_CdResetForTests();
        RuntimeConfigReset();
        HermeticTest::TearDown();
    }
};

// adjust edits the default builder options. bootName and region are what the start-up log must
// report.
struct IdentifyCase {
    const char *name;
    void (*adjust)(DiscBuilderOptions *options);
    const char *bootName; // "" when the disc names none
    const char *region;
    const char *notIdentified; // the reason, or null when identified
};

// Each case builds a raw BIN, opens it and adopts the stream table, checking the log line, the
// region and which FMV table ends up in use.
TEST_F(DiscStartTest, IdentifiesBuilderDiscs)
{
    const IdentifyCase cases[] = {
        {"standard", [](DiscBuilderOptions *) {}, "SCES_123.45", "PAL", nullptr},
        {"lower-case BOOT line", [](DiscBuilderOptions *o) {
             o->systemCnf = kDiscSystemCnfLowerCase;
             o->bootName = "SCUS_123.45";
         }, "scus_123.45", "NTSC-U", nullptr},
        {"tabs and LF", [](DiscBuilderOptions *o) { o->systemCnf = kDiscSystemCnfTabs; }, "SCES_123.45", "PAL",
         nullptr},
        {"no device", [](DiscBuilderOptions *o) { o->systemCnf = kDiscSystemCnfNoDevice; }, "SCES_123.45", "PAL",
         nullptr},
        {"decoy BOOT lines", [](DiscBuilderOptions *o) {
             o->systemCnf = kDiscSystemCnfDecoyLines;
             o->bootName = "SLPS_000.01";
         }, "SLPS_000.01", "NTSC-J", nullptr},
        {"no BOOT line: the root names it", [](DiscBuilderOptions *o) { o->systemCnf = kDiscSystemCnfNoBoot; },
         "SCES_123.45", "PAL", nullptr},
        {"no SYSTEM.CNF", [](DiscBuilderOptions *o) { o->systemCnf = kDiscSystemCnfMissing; }, "SCES_123.45",
         "PAL", nullptr},
        {"a BOOT name of 16 characters", [](DiscBuilderOptions *o) {
             o->systemCnf = kDiscSystemCnfCustom;
             // The 16-character BOOT text must still report the disc's SLUS_123.45 file.
             o->systemCnfText = "BOOT = cdrom:\\SLUS_123.45XXXXX;1\r\n";
             o->bootName = "SLUS_123.45";
         }, "SLUS_123.45", "NTSC-U", nullptr},
        {"unknown prefix", [](DiscBuilderOptions *o) { o->bootName = "ABCD_123.45"; }, "ABCD_123.45", "unknown",
         nullptr},
        {"audio sectors that look like video", [](DiscBuilderOptions *o) { o->movieAudioDecoy = true; },
         "SCES_123.45", "PAL", nullptr},
        {"no boot executable", [](DiscBuilderOptions *o) { o->bootExecutable = false; }, "SCES_123.45", "PAL",
         "the boot executable named in SYSTEM.CNF is missing"},
        {"only decoy tables", [](DiscBuilderOptions *o) { o->streamTableOffset = -1; }, "SCES_123.45", "PAL",
         "the boot executable holds no matching stream table"},
        {"ten movies", [](DiscBuilderOptions *o) { o->movieCount = 10; }, "SCES_123.45", "PAL",
         "ZORV.STR does not hold eleven movies"},
        {"twelve movies", [](DiscBuilderOptions *o) { o->movieCount = 12; }, "SCES_123.45", "PAL",
         "ZORV.STR does not hold eleven movies"},
        {"Mode 1", [](DiscBuilderOptions *o) { o->dataMode = 1; }, "SCES_123.45", "PAL",
         "the disc has no Mode 2 track to read movies from"},
        {"no boot name anywhere", [](DiscBuilderOptions *o) {
             // GAME.EXE gives no boot name, so the log says "unidentified" and the region is
             // unknown.
             o->systemCnf = kDiscSystemCnfNoBoot;
             o->bootName = "GAME.EXE";
         }, "", "unknown", "the disc names no boot executable"},
    };
    for (const IdentifyCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        DiscBuilderOptions options;
        options.outputs = kDiscOutputRawBin;
        options.audioTracks.clear();
        c.adjust(&options);
        DiscBuilderManifest disc;
        ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("disc"), &disc));
        // Reset inside the loop so one case's identity cannot carry into the next.
        HostDiscIdentityReset();
        ASSERT_EQ(HostOpenDiscImage(disc.rawBinPath.c_str()), 1);
        zvtest::StderrCapture err;
        HostAdoptDiscStreamTable();
        std::string text = err.take();

        EXPECT_STREQ(HostDiscRegion(), c.region);
        std::string named = c.bootName[0] != '\0' ? c.bootName : "unidentified";
        EXPECT_NE(text.find("zorv-port: disc " + named + " region=" + c.region + "\n"), std::string::npos) << text;
        if (c.notIdentified != nullptr) {
            EXPECT_NE(text.find(std::string("zorv-port: keeping the built-in PAL FMV table: ") + c.notIdentified),
                      std::string::npos)
                << text;
            // When a disc is not identified, spot values show that the retail PAL table is still
            // in place.
            EXPECT_EQ(g_StreamCdEntries[10].start, g_RetailPalStreamTable.start[10]);
            EXPECT_EQ(HostStreamSectorSpan(0), g_RetailPalStreamTable.sectors[0]);
            continue;
        }
        EXPECT_NE(text.find(std::string("zorv-port: FMV table from ") + c.bootName + ":"), std::string::npos) << text;
        // An identified disc supplies all eleven movie entries; span 11 lies past them and reads
        // 0.
        for (int i = 0; i < 11; i++) {
            EXPECT_EQ(g_StreamCdEntries[i].start, disc.movieStarts[i]) << i;
            EXPECT_EQ(g_StreamCdEntries[i].frames, disc.movieFrames[i]) << i;
            EXPECT_EQ(HostStreamSectorSpan(i), disc.movieSectors[i]) << i;
        }
        EXPECT_EQ(HostStreamSectorSpan(11), 0u);
    }
}

// A configured disc.image always wins, whether or not it opens. The remembered path is used only
// when nothing is configured, and configured images are never written back to it.
TEST_F(DiscStartTest, ChoosingTheImage)
{
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    const std::string saved = configHome() + "/zorv-vekan/disc-cue-path";
    zvtest::MakeDirectories(configHome() + "/zorv-vekan");

    // The remembered path opens when nothing is configured.
    zvtest::WriteFile(saved, disc.multiCuePath + "\n");
    {
        zvtest::StderrCapture err;
        EXPECT_EQ(HostInitDisc(), 1);
        EXPECT_NE(err.take().find("zorv-port: disc SCES_123.45 region=PAL\n"), std::string::npos);
        EXPECT_EQ(std::string(g_ZorvHostDisc.image), disc.multiCuePath);
    }

    // A configured image that does not open fails, remembered path or not,
    // and nothing is remembered from it.
    ASSERT_EQ(Store("disc.image", (root() + "/missing.cue").c_str()), 1);
    {
        zvtest::StderrCapture err;
        EXPECT_EQ(HostInitDisc(), 0);
        EXPECT_NE(err.take().find("zorv-port: cannot open disc image"), std::string::npos);
        EXPECT_STREQ(HostDiscRegion(), "unknown");
    }
    // The failed configured image left the remembered file as it was.
    EXPECT_EQ(zvtest::ReadFile(saved), disc.multiCuePath + "\n");

    // A configured image opens as it is, and is not remembered either.
    ASSERT_EQ(Store("disc.image", disc.chdPaths[2].c_str()), 1);
    EXPECT_EQ(HostInitDisc(), 1);
    EXPECT_EQ(g_ZorvHostDisc.chd, 1);
    // Opening the configured CHD did not overwrite the remembered path.
    EXPECT_EQ(zvtest::ReadFile(saved), disc.multiCuePath + "\n");
}

// In test mode, a missing default test disc only warns that scenes needing disc data stay black,
// and start-up still succeeds. A configured image is still opened and identified.
TEST_F(DiscStartTest, TestModeNeverFails)
{
    ASSERT_EQ(Store("runtime.test_mode", "1"), 1);
    {
        zvtest::StderrCapture err;
        EXPECT_EQ(HostInitDisc(), 1);
        EXPECT_NE(err.take().find("zorv-port: no test disc at disc/PAL/Zorv Vekan (Europe)/Zorv Vekan (Europe).cue; "
                                  "scenes that need disc data will stay black\n"),
                  std::string::npos);
    }
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    ASSERT_EQ(Store("disc.image", disc.rawBinPath.c_str()), 1);
    EXPECT_EQ(HostInitDisc(), 1);
    EXPECT_STREQ(HostDiscRegion(), "PAL");
}

} // namespace
