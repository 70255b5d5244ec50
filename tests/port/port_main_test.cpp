// The program as a black box: started in a child process with a clean
// environment, judged by its exit status, its standard output, what it wrote
// to the console before the log opened and what it wrote to the log.
#include "game/draw/ui_image_builder.h"
#include "tests/data/disc_fixture.h"
#include "tests/data/mod_fixture.h"
#include "tools/asset_builder/asset_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/sox_stat.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using zvtest::ChildResult;
using zvtest::TempDir;

struct MainCase {
    const char *name;
    std::vector<std::string> arguments;
    int status;
    const char *out;                        // exact standard output
    std::vector<std::string> consoleHas;    // lines on the console
    std::vector<std::string> logHas;        // lines in the diagnostic log
    std::vector<std::string> logHasNot;
    bool noHome;                            // run without HOME and XDG variables
    std::string console = "-";              // exact console output, unless "-"
};

const char kTestMode[] = "runtime.test_mode=1";
// The test kit's switch for frames back to back, for runs whose subject is
// not the pacing: a race's frames cost only the processor's time.
const char kUnpaced[] = "TESK_TEST_UNPACED=1";

// Where the built program and the default car catalogs beside it live.
std::string ProgramFolder()
{
    const std::string program = ZV_PROGRAM_PATH;
    return program.substr(0, program.rfind('/'));
}

class PortMainTest : public ::testing::Test {
protected:
    // The child's whole environment: the sanitizer settings, no display
    // (a run that reaches the main loop goes on without a window only as a
    // headless run), and unless noHome a private home with its state folder
    // at stateHome; extra variables come last and replace ours.
    std::vector<std::string> Environment(const std::string &stateHome, bool noHome = false,
                                         const std::vector<std::string> &extra = {})
    {
        zvtest::MakeDirectories(m_dir.sub("work"));
        std::vector<std::string> environment = zvtest::SanitizerVariables();
        environment.push_back("PATH=/usr/bin:/bin");
        environment.push_back("TESK_HEADLESS=1");
        if (!noHome) {
            environment.push_back("HOME=" + m_dir.sub("home"));
            environment.push_back("XDG_CONFIG_HOME=" + m_dir.sub("config"));
            environment.push_back("XDG_STATE_HOME=" + stateHome);
        }
        for (const std::string &variable : extra) {
            const std::string name = variable.substr(0, variable.find('=') + 1);
            std::erase_if(environment, [&](const std::string &v) { return v.rfind(name, 0) == 0; });
            environment.push_back(variable);
        }
        return environment;
    }

    ChildResult Run(const MainCase &c, const std::string &program = ZV_PROGRAM_PATH,
                    const std::vector<std::string> &extraEnvironment = {})
    {
        return zvtest::RunChild(program, c.arguments, Environment(m_dir.sub("state"), c.noHome, extraEnvironment),
                                m_dir.sub("work"));
    }

    // A cue-sheet builder disc whose archive holds the game's assets, every
    // course a drivable oval.
    bool BuildRaceDisc(DiscBuilderManifest *disc, int musicTracks = 0)
    {
        DiscBuilderOptions options;
        options.outputs = kDiscOutputCue;
        options.audioTracks.resize(1);
        if (musicTracks > 0) {
            options.audioTracks = DiscBuilderMusicTracks(musicTracks);
        }
        AssetBuilderFillDiscArchive(&options);
        return zvtest::BuildDisc(options, m_dir.sub("assets"), disc);
    }

    // A raw BIN whose archive holds the game's assets, the menu music among
    // them.
    bool BuildAssetBin(DiscBuilderManifest *disc)
    {
        DiscBuilderOptions options;
        options.outputs = kDiscOutputRawBin;
        AssetBuilderFillDiscArchive(&options);
        return zvtest::BuildDisc(options, m_dir.sub("assets"), disc);
    }

    std::string Log() const { return zvtest::ReadFile(m_dir.sub("state") + "/zorv-vekan/zorv-vekan.log"); }

    // A disc from the disc-builder program into m_dir's folder; its
    // manifest, as the program prints it.
    std::string BuildWithTheProgram(const std::string &folder, std::vector<std::string> options)
    {
        options.insert(options.end(), {"--print-manifest", m_dir.sub(folder)});
        const ChildResult built = zvtest::RunChild(ZV_DISC_BUILDER_PATH, options, {"PATH=/usr/bin:/bin"}, m_dir.path());
        EXPECT_EQ(built.status, 0) << built.err;
        return built.out;
    }

    // A headless run on the suite's X display, with SDL's dummy audio. The
    // software Vulkan driver and D-Bus keep allocations until the process
    // ends; they are kept out of the program's leak report.
    std::vector<std::string> HeadlessOnDisplay(const char *display)
    {
        const std::string suppressions = m_dir.sub("leaks.supp");
        zvtest::WriteFile(suppressions,
                          "leak:libvulkan_lvp.so\nleak:libvulkan.so\nleak:libLLVM\nleak:libdbus-1.so\n");
        return {std::string("DISPLAY=") + display, "TESK_HEADLESS=1", "LSAN_OPTIONS=suppressions=" + suppressions,
                "SDL_AUDIO_DRIVER=dummy"};
    }

    // The same for a run that waits on no key: its frames back to back.
    std::vector<std::string> UnpacedHeadlessOnDisplay(const char *display)
    {
        std::vector<std::string> environment = HeadlessOnDisplay(display);
        environment.push_back("TESK_TEST_UNPACED=1");
        return environment;
    }

    void Check(const MainCase &c, const ChildResult &result)
    {
        EXPECT_EQ(result.status, c.status) << result.err << Log();
        if (c.out != nullptr) {
            EXPECT_EQ(result.out, c.out);
        }
        if (c.console != "-") {
            EXPECT_EQ(result.err, c.console);
        }
        for (const std::string &line : c.consoleHas) {
            EXPECT_NE(result.err.find(line + "\n"), std::string::npos) << "console lacks: " << line << "\n" << result.err;
        }
        std::string log = Log();
        for (const std::string &line : c.logHas) {
            EXPECT_NE(log.find(line + "\n"), std::string::npos) << "log lacks: " << line << "\n" << log;
        }
        for (const std::string &line : c.logHasNot) {
            EXPECT_EQ(log.find(line), std::string::npos) << "log has: " << line << "\n" << log;
        }
    }

    TempDir m_dir;
};

const char kNoDiscGiven[] = "zorv-port: no disc image given; pass --set disc.image=PATH";
const char kRendererLine[] = "zorv-port: renderer=modern scale=4.00 aspect=2 fps=-1 draw_distance=1.00 post=1 "
                             "texture_filter=1 grading=1 ssao=1 shadows=2 car_lights=1";

TEST_F(PortMainTest, StartUpSequence)
{
    const std::string logPath = m_dir.sub("state") + "/zorv-vekan/zorv-vekan.log";
    const std::string logOpened = "zorv-port: diagnostic log=" + logPath;
    const std::string consoleLog = "zorv-port: diagnostics go to " + logPath;
    const std::string seeLog = "zorv-port: see " + logPath + "\n";
    const std::string noState = "no state folder: XDG_STATE_HOME and HOME are not set";
    const MainCase cases[] = {
        {"missing config file", {"--config", "missing.ini"}, 1, "",
         {"zorv-port: cannot open configuration missing.ini"}, {}, {}, false},
        {"--set without =", {"--set", "novalue"}, 1, "", {"zorv-port: --set expects key=value"}, {}, {}, false},
        {"--set last", {"--set", "a=1", "--set"}, 1, "", {"zorv-port: --set requires key=value"}, {}, {}, false},
        // The car file is missing: said, and no track export.
        {"both export tools: only the car export runs",
         {"--set", "tools.car_raw=car.bin", "--set", "tools.track_export=track.bin"}, 1, "", {}, {}, {}, false,
         "zorv-port: raw car export: cannot read car.bin: No such file or directory\n"},
        {"no disc: nothing remembered or beside the program, and no display for the picker", {}, 1, "", {},
         {logOpened, kRendererLine, "zorv-port: cannot initialize disc picker: No available video device",
          kNoDiscGiven},
         {"timing=", "failed to initialize disc image"}, false, consoleLog + "\n" + kNoDiscGiven + "\n" + seeLog},
        {"car catalog tool: the catalog beside the program", {"--set", kTestMode, "--set", "tools.car_catalog=1"}, 0,
         "{\"parts\":[\n]}\n", {}, {"zorv-port: car catalog=" + ProgramFolder() + "/cars.toml"}, {"timing="},
         false, consoleLog + "\n"},
        {"car catalog tool: a catalog that does not load",
         {"--set", kTestMode, "--set", "tools.car_catalog=1", "--set", "cars.profile=missing.toml"}, 1, "", {},
         {"zorv-port: car catalog tool: cannot open car catalog"}, {"timing="}, false,
         consoleLog + "\nzorv-port: car catalog tool: cannot open car catalog\n" + seeLog},
        {"car export tool", {"--set", kTestMode, "--set", "tools.car_export=zx", "--set", "tools.car_output=o"},
         1, "", {}, {"zorv-port: unknown car mesh zx"}, {}, false,
         consoleLog + "\nzorv-port: car export tool: cannot export zx\n" + seeLog},
        {"empty car export still selects the tool", {"--set", kTestMode, "--set", "tools.car_export="}, 1, "", {},
         {}, {"timing="}, false},
        {"empty dump target means a normal start",
         {"--set", kTestMode, "--set", "tools.dump_archive=", "--set", "stop.scene=1", "--set", "stop.timer=0"}, 0,
         "", {}, {"zorv-port: stopping at scene 1 timer 0"}, {}, false},
        {"stop scene, PAL",
         {"--set", kTestMode, "--set", "stop.scene=1", "--set", "stop.timer=0", "--set", "timing.standard=pal"}, 0,
         "", {},
         {kRendererLine, "zorv-port: timing=pal base_hz=50", "zorv-port: stopping at scene 1 timer 0"},
         {"selected from disc region"}, false, consoleLog + "\n"},
        {"stop scene, NTSC",
         {"--set", kTestMode, "--set", "stop.scene=1", "--set", "stop.timer=0", "--set", "timing.standard=ntsc"}, 0,
         "", {}, {"zorv-port: timing=ntsc base_hz=60", "zorv-port: stopping at scene 1 timer 0"}, {}, false},
        {"stop scene, disc region decides",
         {"--set", kTestMode, "--set", "stop.scene=1", "--set", "stop.timer=0"}, 0, "", {},
         {"zorv-port: no test disc at disc/PAL/Zorv Vekan (Europe)/Zorv Vekan (Europe).cue; scenes that need disc "
          "data will stay black",
          "zorv-port: timing standard selected from disc region=unknown", "zorv-port: timing=pal base_hz=50",
          "zorv-port: stopping at scene 1 timer 0"},
         {}, false},
        {"capture path without a renderer",
         {"--set", kTestMode, "--set", "stop.scene=1", "--set", "stop.timer=0", "--set", "capture.path=frame.ppm"},
         0, "", {},
         {"zorv-port: cannot capture frame.ppm; the modern renderer is not running",
          "zorv-port: stopping at scene 1 timer 0"},
         {}, false},
        {"video settings reach the log",
         {"--set", "video.renderer=classic", "--set", "video.internal_scale=2", "--set", "video.fps=30", "--set",
          "video.texture_filter=nearest", "--set", "video.grading=off", "--set", "video.ssao=off", "--set",
          "video.shadows=standard", "--set", "video.car_lights=off"},
         1, "", {},
         {"zorv-port: renderer=classic scale=2.00 aspect=2 fps=30 draw_distance=1.00 post=1 texture_filter=0 "
          "grading=0 ssao=0 shadows=1 car_lights=0"},
         {}, false},
        {"no usable home directory", {"--set", kTestMode}, 1, "", {}, {}, {}, true,
         "zorv-port: could not open diagnostic log: " + noState + "\nzorv-port: failed to initialize user save storage: " +
             noState + "\n"},
    };
    for (const MainCase &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::RemoveTree(m_dir.path() + "/state");
        Check(c, Run(c));
    }
}

// A first start whose configuration folder cannot be made (a regular file
// stands where it goes) still loads the default catalog beside the program
// and says which copy failed where, and why.
TEST_F(PortMainTest, AConfigurationFolderThatCannotBeMadeKeepsTheDefaultCatalog)
{
    const std::string blocked = m_dir.sub("config-file");
    zvtest::WriteFile(blocked, "not a folder");
    const std::string folder = blocked + "/zorv-vekan";
    MainCase c = {"blocked", {"--set", kTestMode, "--set", "stop.scene=1", "--set", "stop.timer=0"}, 0, "", {},
                  {"zorv-port: cannot copy " + ProgramFolder() + "/cars.toml into " + folder + ": Not a directory",
                   "zorv-port: cannot copy " + ProgramFolder() + "/cars.ntscj.toml into " + folder +
                       ": Not a directory",
                   "zorv-port: car catalog=" + ProgramFolder() + "/cars.toml",
                   "zorv-port: stopping at scene 1 timer 0"},
                  {"ignoring car catalog"}, false};
    Check(c, Run(c, ZV_PROGRAM_PATH, {"XDG_CONFIG_HOME=" + blocked}));
}

uint32_t Little32(const std::string &bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; i--) {
        value = value << 8 | (uint8_t)bytes.at(at + (size_t)i);
    }
    return value;
}

// One past the last sector the builder put a game file on.
int64_t SectorsNeeded(const DiscBuilderManifest &disc)
{
    auto end = [](const DiscBuilderExtent &extent) { return (int64_t)(extent.start + (extent.size + 2047ull) / 2048); };
    return std::max(end(disc.archive), end(disc.movie));
}

// Once the log has standard error, the terminal of a failed start still
// reads every line of why, then the failure and the log: an image that
// cannot be opened (a missing path, a cut image, for the start and for the
// archive dump), a menu music that cannot be read from the disc or is not
// on it (the disc builder's placeholder bytes), and no
// image at all with no dialog to choose one in (no display; a display
// without zenity or a desktop portal).
TEST_F(PortMainTest, AFailedStartSaysWhyOnTheTerminal)
{
    const char *display = getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "the dialog's case needs the suite's X display";
    const std::string logPath = m_dir.sub("state") + "/zorv-vekan/zorv-vekan.log";
    const std::string opened = "zorv-port: diagnostics go to " + logPath + "\n";
    const std::string seeLog = "zorv-port: see " + logPath + "\n";
    const std::string refused = "zorv-port: failed to initialize disc image\n";
    const DiscBuilderManifest &pal = zvtest::SharedDisc();
    const std::string cut = m_dir.sub("cut.bin");
    zvtest::WriteFile(cut, zvtest::ReadFile(pal.rawBinPath).substr(0, 40 * 2352));
    const std::string missing = m_dir.sub("missing.cue");
    const std::string needs = std::to_string(SectorsNeeded(pal));
    // Archive entry 7 (the menu music) made as long as the whole archive:
    // its size, at byte 4 of its index row in the first sector's Mode 2
    // user data.
    std::string bin = zvtest::ReadFile(pal.binPath);
    const size_t size7 = (size_t)pal.archive.start * 2352 + 24 + 7 * 8 + 4;
    for (int i = 0; i < 4; i++) {
        bin[size7 + i] = (char)(pal.archive.size >> (8 * i));
    }
    zvtest::WriteFile(m_dir.sub("music.bin"), bin);
    zvtest::WriteFile(m_dir.sub("music.cue"), "FILE \"music.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    const uint64_t start7 = pal.archiveStarts[7] * 2048ull;
    const std::string music = "zorv-port: cannot generate menu music PCM: archive entry 7 cannot be read: bytes " +
                              std::to_string(start7) + ".." + std::to_string(start7 + pal.archive.size) +
                              " lie outside the archive's " + std::to_string(pal.archive.size) + " bytes";
    // The disc-builder program's disc of placeholder bytes: entry 7's first
    // three words, read here from the archive, are no container's offsets.
    const std::string manifest =
        BuildWithTheProgram("placeholders", {"--archive-placeholders", "--outputs", "cue,files"});
    const std::string archive =
        zvtest::ReadFile(m_dir.sub("placeholders") + "/" + zvtest::ManifestValue(manifest, "archive_file"));
    const size_t entry7 = (size_t)atoll(zvtest::ManifestValue(manifest, "archive.7.start").c_str()) * 2048;
    const std::string entry7Size = zvtest::ManifestValue(manifest, "archive.7.size");
    ASSERT_GE(atoi(entry7Size.c_str()), 25) << "the entry is no shorter than a container";
    const std::string placeholders = "zorv-port: cannot generate menu music PCM: archive entry 7 is no menu music: "
                                     "its offsets " + std::to_string(Little32(archive, entry7)) + ", " +
                                     std::to_string(Little32(archive, entry7 + 4)) + " and " +
                                     std::to_string(Little32(archive, entry7 + 8)) + " do not split its " +
                                     entry7Size + " bytes into a sound bank's header, a song and the bank's body";
    const std::string placeholderCue = m_dir.sub("placeholders") + "/" + zvtest::ManifestValue(manifest, "cue");
    zvtest::MakeDirectories(m_dir.sub("no-programs"));
    const std::string suppressions = m_dir.sub("leaks.supp");
    zvtest::WriteFile(suppressions, "leak:libX11.so\nleak:libdbus-1.so\n");
    // An X display, no zenity on the path and no session bus to find a
    // portal on.
    const std::vector<std::string> noDialog = {std::string("DISPLAY=") + display,
                                               "PATH=" + m_dir.sub("no-programs"),
                                               "DBUS_SESSION_BUS_ADDRESS=unix:path=" + m_dir.sub("no-bus"),
                                               "LSAN_OPTIONS=suppressions=" + suppressions};
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string terminal; // between the log's first line and its last
        std::string logHas;
    };
    const Case cases[] = {
        {"a missing image", {"--set", "disc.image=" + missing}, {},
         "zorv-port: cannot open disc image " + missing + "\nzorv-port: " + missing +
             ": No such file or directory\n" + refused,
         "zorv-port: cannot open disc image " + missing},
        {"a cut image", {"--set", "disc.image=" + cut}, {},
         "zorv-port: cannot open disc image " + cut + "\nzorv-port: the image ends at sector 40 but its data track "
         "needs " + needs + "\n" + refused,
         "zorv-port: the image ends at sector 40 but its data track needs " + needs},
        {"the archive dump from a missing image",
         {"--set", "tools.dump_archive=" + m_dir.sub("dump.bin"), "--set", "disc.image=" + missing}, {},
         "zorv-port: cannot open disc image " + missing + "\nzorv-port: " + missing +
             ": No such file or directory\n" + refused,
         "zorv-port: cannot open disc image " + missing},
        {"a menu music entry that cannot be read",
         {"--set", "disc.image=" + m_dir.sub("music.cue"), "--set", "stop.scene=1", "--set", "stop.timer=0"}, {},
         music + "\nzorv-port: failed to initialize menu music\n", music},
        {"a disc of placeholder bytes",
         {"--set", "disc.image=" + placeholderCue, "--set", "stop.scene=1", "--set", "stop.timer=0"}, {},
         placeholders + "\nzorv-port: failed to initialize menu music\n", placeholders},
        {"no image and no display for the dialog", {}, {}, std::string(kNoDiscGiven) + "\n",
         "zorv-port: cannot initialize disc picker: No available video device"},
        {"no image and neither zenity nor a portal", {}, noDialog, std::string(kNoDiscGiven) + "\n",
         "zorv-port: disc picker failed: File dialog driver unsupported (supported values for "
         "SDL_HINT_FILE_DIALOG_DRIVER are 'zenity' and 'portal')"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::RemoveTree(m_dir.path() + "/state");
        MainCase run = {c.name, c.arguments, 1, "", {}, {c.logHas}, {}, false, opened + c.terminal + seeLog};
        Check(run, Run(run, ZV_PROGRAM_PATH, c.environment));
    }
    EXPECT_FALSE(zvtest::PathExists(m_dir.sub("dump.bin")));
}

// Builder discs in every image form: the archive dump with its launcher
// report, the timing standard from the disc's region, and images that fail.
TEST_F(PortMainTest, DiscStartUp)
{
    DiscBuilderOptions ntscOptions;
    ntscOptions.bootName = "SLUS_123.45";
    ntscOptions.chds = {{"cdlz", 0}};
    zvtest::WithMenuMusic(&ntscOptions);
    DiscBuilderManifest ntsc;
    ASSERT_TRUE(zvtest::BuildDisc(ntscOptions, m_dir.sub("ntsc"), &ntsc));
    DiscBuilderOptions hostileOptions;
    hostileOptions.isoHostile = kDiscIsoHugeRoot;
    hostileOptions.outputs = kDiscOutputRawBin;
    DiscBuilderManifest hostile;
    ASSERT_TRUE(zvtest::BuildDisc(hostileOptions, m_dir.sub("hostile"), &hostile));
    const DiscBuilderManifest &pal = zvtest::SharedDisc();

    zvtest::ChildResult sum = zvtest::RunTool("sha256sum", {pal.archivePath});
    ASSERT_EQ(sum.status, 0);
    const std::string report = "{\"region\":\"PAL\",\"fingerprint\":\"sha256:" + sum.out.substr(0, 64) + "\"}\n";
    const std::string dump = m_dir.sub("ZORV.BIN");
    const std::string written = "zorv-port: archive written to " + dump;
    auto dumpOf = [&](const std::string &image) {
        return std::vector<std::string>{"--set", "tools.dump_archive=" + dump, "--set", "tools.launcher_report=1",
                                        "--set", "disc.image=" + image};
    };
    auto startOn = [&](const std::string &image) {
        return std::vector<std::string>{"--set", "disc.image=" + image, "--set", "stop.scene=1", "--set",
                                        "stop.timer=0"};
    };
    std::vector<std::string> palTiming = startOn(ntsc.cuePath);
    palTiming.insert(palTiming.end(), {"--set", "timing.standard=pal"});
    std::vector<std::string> choose = {"--set", "disc.choose=1"};

    const MainCase cases[] = {
        {"dump from a CUE sheet", dumpOf(pal.cuePath), 0, report.c_str(), {}, {written}, {}, false},
        {"dump from a multi-BIN CUE sheet", dumpOf(pal.multiCuePath), 0, report.c_str(), {}, {written}, {}, false},
        {"dump from a raw BIN", dumpOf(pal.rawBinPath), 0, report.c_str(), {}, {written}, {}, false},
        {"dump from a CHD", dumpOf(pal.chdPaths[3]), 0, report.c_str(), {}, {written}, {}, false},
        {"dump onto the image", {"--set", "tools.dump_archive=" + pal.binPath, "--set", "disc.image=" + pal.cuePath},
         1, "", {}, {"zorv-port: cannot write " + pal.binPath}, {"archive written"}, false},
        {"dump without a disc", {"--set", "tools.dump_archive=" + dump, "--set", "disc.image=" + m_dir.sub("x.cue")},
         1, "", {}, {"zorv-port: cannot open disc image " + m_dir.sub("x.cue")}, {"cannot write"}, false},
        {"an NTSC-U disc runs at 60 Hz", startOn(ntsc.chdPaths[0]), 0, "", {},
         {"zorv-port: disc SLUS_123.45 region=NTSC-U", "zorv-port: timing standard selected from disc region=NTSC-U",
          "zorv-port: timing=ntsc base_hz=60", "zorv-port: stopping at scene 1 timer 0"},
         {}, false},
        {"a PAL disc runs at 50 Hz", startOn(pal.multiCuePath), 0, "", {},
         {"zorv-port: timing standard selected from disc region=PAL", "zorv-port: timing=pal base_hz=50"}, {}, false},
        {"the setting overrides the region", palTiming, 0, "", {}, {"zorv-port: timing=pal base_hz=50"},
         {"selected from disc region"}, false},
        {"a hostile image", startOn(hostile.rawBinPath), 1, "", {},
         {"zorv-port: cannot open disc image " + hostile.rawBinPath, "zorv-port: failed to initialize disc image"}, {}, false},
        {"disc.choose shows the picker even with a remembered path", choose, 1, "", {},
         {"zorv-port: cannot initialize disc picker: No available video device", kNoDiscGiven}, {}, false},
    };
    zvtest::MakeDirectories(m_dir.sub("config/zorv-vekan"));
    zvtest::WriteFile(m_dir.sub("config/zorv-vekan/disc-cue-path"), pal.cuePath + "\n");
    for (const MainCase &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::RemoveTree(m_dir.path() + "/state");
        remove(dump.c_str());
        Check(c, Run(c));
        if (c.status == 0 && c.out != nullptr && c.out[0] != '\0') {
            EXPECT_TRUE(zvtest::ReadFile(dump) == zvtest::ReadFile(pal.archivePath)) << "the dump is the archive";
        }
    }
    EXPECT_EQ(zvtest::ReadFile(m_dir.sub("config/zorv-vekan/disc-cue-path")), pal.cuePath + "\n")
        << "configured images are never remembered";

    // A launcher report that cannot be written fails the run.
    for (const char *redirect : {">/dev/full", ">&-"}) {
        SCOPED_TRACE(redirect);
        MainCase lost = {"report lost", {"-c", std::string("exec \"$0\" \"$@\" ") + redirect, ZV_PROGRAM_PATH},
                         1, "", {}, {written, "zorv-port: cannot write the launcher report"}, {}, false};
        std::vector<std::string> arguments = dumpOf(pal.cuePath);
        lost.arguments.insert(lost.arguments.end(), arguments.begin(), arguments.end());
        zvtest::RemoveTree(m_dir.path() + "/state");
        Check(lost, Run(lost, "/bin/sh"));
    }
}

// The boot load through the program on a disc whose archive holds the asset
// builder's assets, in every image form, and on the disc the disc-builder
// program makes without options; a disc whose archive index has one bad
// entry is reported once, and the program keeps running to its stop.
TEST_F(PortMainTest, BootLoadOnAnAssetDisc)
{
    DiscBuilderOptions options;
    options.outputs = kDiscOutputCue | kDiscOutputRawBin;
    options.chds = {{"cdzl", 0}};
    options.audioTracks.resize(1);
    AssetBuilderFillDiscArchive(&options);
    DiscBuilderManifest assets;
    ASSERT_TRUE(zvtest::BuildDisc(options, m_dir.sub("assets"), &assets));
    options.archiveBadEntry = 7;
    options.outputs = kDiscOutputCue;
    options.chds.clear();
    DiscBuilderManifest bad;
    ASSERT_TRUE(zvtest::BuildDisc(options, m_dir.sub("bad"), &bad));
    const std::string builders = m_dir.sub("default") + "/" +
                                 zvtest::ManifestValue(BuildWithTheProgram("default", {"--outputs", "cue"}), "cue");
    auto startOn = [&](const std::string &image) {
        // The logo's first fade step, well after the boot load's last step.
        return std::vector<std::string>{"--set", "disc.image=" + image, "--set", "diagnostics.asset_trace=1",
                                        "--set", "stop.scene=1", "--set", "stop.timer=8"};
    };
    const std::string stop = "zorv-port: stopping at scene 1 timer 8";
    const std::string noIndex = "zorv-port: unable to load the disc archive index";
    const std::string badLogo = "zorv-port: invalid boot logo image asset";
    const std::string loaded = "zorv-port: asset load 1 done";
    const std::string failed = "zorv-port: asset load 1 failed";
    const MainCase cases[] = {
        {"CUE", startOn(assets.cuePath), 0, "", {}, {loaded, stop}, {noIndex, badLogo, failed}, false},
        {"raw BIN", startOn(assets.rawBinPath), 0, "", {}, {loaded, stop}, {noIndex, badLogo, failed}, false},
        {"CHD", startOn(assets.chdPaths[0]), 0, "", {}, {loaded, stop}, {noIndex, badLogo, failed}, false},
        {"the disc builder's default", startOn(builders), 0, "", {}, {loaded, stop}, {noIndex, badLogo, failed},
         false},
        {"a bad archive entry", startOn(bad.cuePath), 0, "", {}, {noIndex, stop}, {badLogo, loaded}, false},
    };
    for (const MainCase &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::RemoveTree(m_dir.path() + "/state");
        Check(c, Run(c));
        const std::string log = Log();
        const size_t first = log.find(noIndex);
        if (first != std::string::npos) {
            EXPECT_EQ(log.find(noIndex, first + 1), std::string::npos) << "reported once";
        }
    }
}

// Mods through the program on a builder disc: an active build made for this
// disc is accepted (its hashes checked against sha256sum's), serves its raw
// overrides and its car catalog; one flipped byte disables it with its
// reason, and the catalog falls back to the default one beside the program.
// The draw scripts' image: from a boot executable that carries one, else the
// project's own, each said in one line.
TEST_F(PortMainTest, ScriptImageFromTheBootExecutableOrOurOwn)
{
    DiscBuilderOptions withImage;
    withImage.bootExecutableInsert.resize(kUiScriptImageBytes);
    ASSERT_EQ(UiImageBuildAuthored(withImage.bootExecutableInsert.data()), 1);
    withImage.bootExecutableInsertOffset = 6001;
    withImage.outputs = kDiscOutputCue;
    zvtest::WithMenuMusic(&withImage);
    DiscBuilderManifest carrying;
    ASSERT_TRUE(zvtest::BuildDisc(withImage, m_dir.sub("image"), &carrying));
    const DiscBuilderManifest &plain = zvtest::SharedDisc();
    auto startOn = [](const std::string &image) {
        return std::vector<std::string>{"--set", "disc.image=" + image, "--set", "stop.scene=1", "--set",
                                        "stop.timer=0"};
    };
    const char kOwn[] = "zorv-port: UI script image: the project's own";
    const MainCase cases[] = {
        {"a boot executable with an image", startOn(carrying.cuePath), 0, "", {},
         {"zorv-port: UI script image from the boot executable at offset 6001",
          "zorv-port: stopping at scene 1 timer 0"},
         {kOwn}, false},
        {"a boot executable without one", startOn(plain.cuePath), 0, "", {},
         {std::string(kOwn) + " (the boot executable holds no script image)",
          "zorv-port: stopping at scene 1 timer 0"},
         {"from the boot executable"}, false},
        {"no disc", {"--set", kTestMode, "--set", "stop.scene=1", "--set", "stop.timer=0"}, 0, "", {},
         {std::string(kOwn) + " (no disc volume is open)", "zorv-port: stopping at scene 1 timer 0"},
         {"from the boot executable"}, false},
    };
    for (const MainCase &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::RemoveTree(m_dir.path() + "/state");
        Check(c, Run(c));
    }
}

TEST_F(PortMainTest, ActiveBuildOnABuilderDisc)
{
    const DiscBuilderManifest &pal = zvtest::SharedDisc();
    zvtest::ModBuildFixture build;
    build.root = m_dir.sub("mods");
    build.fingerprint = "sha256:" + zvtest::ToolSha256(pal.archivePath);
    build.payload["raw/asset_000.bin"] = std::string(16, 'z');
    build.write();
    std::vector<std::string> arguments = {"--set", "disc.image=" + pal.cuePath, "--set", "mods.directory=" + build.root,
                                          "--set", "stop.scene=1", "--set", "stop.timer=0"};
    MainCase accepted = {"accepted", arguments, 0, "", {},
                         {"zorv-port: asset overrides from " + build.folder(),
                          "zorv-port: car catalog=" + build.folder() + "/cars.toml",
                          "zorv-port: stopping at scene 1 timer 0"},
                         {"active project disabled", "ignoring car catalog"}, false};
    Check(accepted, Run(accepted));

    zvtest::FlipByte(build.folder() + "/raw/asset_000.bin", 7);
    zvtest::RemoveTree(m_dir.path() + "/state");
    MainCase damaged = {"damaged", arguments, 0, "", {},
                        {"zorv-port: active build payload is missing or damaged; active project disabled",
                         "zorv-port: car catalog=" + ProgramFolder() + "/cars.toml",
                         "zorv-port: stopping at scene 1 timer 0"},
                        {"asset overrides from"}, false};
    Check(damaged, Run(damaged));

    // A profile named in the settings wins over the build's.
    zvtest::WriteFile(m_dir.sub("mine.toml"), "[[cars]]\nid = \"m\"\nmodel = 2\ngrade = 0\n");
    zvtest::RemoveTree(m_dir.path() + "/state");
    std::vector<std::string> withProfile = arguments;
    withProfile.insert(withProfile.end(), {"--set", "cars.profile=" + m_dir.sub("mine.toml")});
    MainCase profile = {"profile", withProfile, 0, "", {}, {"zorv-port: car catalog=" + m_dir.sub("mine.toml")}, {},
                        false};
    Check(profile, Run(profile));
}

// An image beside the program is found (a CUE sheet before the BIN it names)
// and remembered for the next start.
TEST_F(PortMainTest, DiscBesideTheProgramIsFoundAndRemembered)
{
    const DiscBuilderManifest &pal = zvtest::SharedDisc();
    std::string app = m_dir.sub("app");
    zvtest::MakeDirectories(app);
    std::string program = app + "/zorv-vekan";
    zvtest::WriteFile(program, zvtest::ReadFile(ZV_PROGRAM_PATH));
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    zvtest::WriteFile(app + "/a.bin", zvtest::ReadFile(pal.binPath));
    zvtest::WriteFile(app + "/b.cue", "FILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");

    MainCase c = {"beside", {"--set", "stop.scene=1", "--set", "stop.timer=0"}, 0, "", {},
                  {"zorv-port: disc SCES_123.45 region=PAL", "zorv-port: stopping at scene 1 timer 0"}, {}, false};
    Check(c, Run(c, program));
    EXPECT_EQ(zvtest::ReadFile(m_dir.sub("config/zorv-vekan/disc-cue-path")), app + "/b.cue\n");
}

// The menu music from a builder disc filled with the asset builder's assets,
// whose music-select entry is a 60 Hz piece ending on MIDI tick 481: at
// 480 × 1,000,000 / (394,736 × 60) MIDI ticks a tick, tick 24 reaches it
// (tick 23 has reached 466), so 24 ticks of 735 frames. The first start
// renders it into the cache, the next one loads the cache, and a deleted
// cache is rendered again to the same bytes.
TEST_F(PortMainTest, MenuMusicRenderedOnceThenReused)
{
    DiscBuilderManifest disc;
    ASSERT_TRUE(BuildAssetBin(&disc));
    const std::string cache = m_dir.sub("config") + "/zorv-vekan/menu_music.v9.PAL.wav";
    const std::string generated = "zorv-port: generated menu music PCM: " + cache;
    const std::vector<std::string> arguments = {"--set", "disc.image=" + disc.rawBinPath, "--set", "stop.scene=1",
                                                "--set", "stop.timer=1"};
    // The boot load on this disc takes a few frames; the run ends at the stop
    // with status 0 whatever the timer then is.
    const MainCase first = {"first start", arguments, 0, "", {}, {generated}, {}, false};
    Check(first, Run(first));
    EXPECT_NE(Log().find("zorv-port: stopping at scene 1 timer "), std::string::npos);
    const std::string rendered = zvtest::ReadFile(cache);
    EXPECT_EQ(rendered.size(), 44u + 24u * 735u * 4u);
    zvtest::ChildResult soxi = zvtest::RunTool("soxi", {"-s", cache});
    EXPECT_EQ(soxi.out, "17640\n") << "24 ticks of 735 frames";
    struct stat before;
    ASSERT_EQ(stat(cache.c_str(), &before), 0);

    zvtest::RemoveTree(m_dir.path() + "/state");
    const MainCase second = {"second start", arguments, 0, "", {}, {}, {"menu music"}, false};
    Check(second, Run(second));
    struct stat after;
    ASSERT_EQ(stat(cache.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

    zvtest::RemoveTree(m_dir.path() + "/state");
    ASSERT_EQ(unlink(cache.c_str()), 0);
    Check(first, Run(first));
    EXPECT_TRUE(zvtest::ReadFile(cache) == rendered) << "rendered again to the same bytes";
}

// A settings folder mounted read-only (root writes through any mode bits,
// so the folder is mounted read-only in a mount namespace of its own): each
// start renders the menu music into memory, says once which file could not
// be written and why, and plays on; no file is left, so the next start
// renders again.
TEST_F(PortMainTest, MenuMusicWithAReadOnlySettingsFolder)
{
    DiscBuilderManifest disc;
    ASSERT_TRUE(BuildAssetBin(&disc));
    const std::string folder = m_dir.sub("config") + "/zorv-vekan";
    zvtest::MakeDirectories(folder);
    const std::string cache = folder + "/menu_music.v9.PAL.wav";
    const std::string unsaved =
        "zorv-port: cannot save menu music PCM " + cache + ": Read-only file system; playing it from memory";
    const std::vector<std::string> arguments = {
        "-m", "/bin/sh", "-c", "mount --bind -o ro \"$1\" \"$1\" && shift && exec \"$@\"", "sh", folder,
        ZV_PROGRAM_PATH, "--set", "disc.image=" + disc.rawBinPath, "--set", "stop.scene=1", "--set", "stop.timer=1"};
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        zvtest::RemoveTree(m_dir.path() + "/state");
        const MainCase run = {"read-only settings folder", arguments, 0, "", {}, {unsaved}, {"generated menu music"},
                              false};
        Check(run, zvtest::RunChild("/usr/bin/unshare", run.arguments, Environment(m_dir.sub("state")),
                                    m_dir.sub("work")));
        const std::string log = Log();
        EXPECT_NE(log.find("zorv-port: stopping at scene 1 timer "), std::string::npos);
        EXPECT_EQ(log.find("menu music"), log.find(unsaved) + unsaved.find("menu music")) << "one line about it";
        EXPECT_EQ(log.find("menu music", log.find(unsaved) + unsaved.size()), std::string::npos) << log;
        EXPECT_FALSE(zvtest::PathExists(cache));
    }
}

// The boot logo runs its phases under the suite's display without a window,
// starts the intro movie and goes on to the title: without a disc the movie
// cannot be extracted and ends on its second frame; on a builder disc it
// plays first.
TEST_F(PortMainTest, BootLogoPassesTheIntroMovieToTheTitle)
{
    const char *display = getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "the headless runs need the suite's X display";
    const std::vector<std::string> headless = UnpacedHeadlessOnDisplay(display);
    const DiscBuilderManifest &pal = zvtest::SharedDisc();
    const std::vector<std::string> noDisc = {"--set", kTestMode};
    const std::vector<std::string> builderDisc = {"--set", "disc.image=" + pal.cuePath};
    // A disc with every asset the builder makes: the boot load opens the
    // effects bank in sound slot 0 on the way to the title.
    DiscBuilderOptions assetOptions;
    assetOptions.outputs = kDiscOutputCue;
    assetOptions.chds.clear();
    AssetBuilderFillDiscArchive(&assetOptions);
    DiscBuilderManifest assets;
    ASSERT_TRUE(zvtest::BuildDisc(assetOptions, m_dir.sub("assets"), &assets));
    const std::vector<std::string> assetDisc = {"--set", "disc.image=" + assets.cuePath, "--set",
                                                "diagnostics.asset_trace=1"};
    const char kNoMovie[] = "zorv-port: could not extract FMV 0 from ZORV.STR";
    struct Case {
        const char *name;
        std::vector<std::string> disc;
        const char *stopScene;
        std::vector<std::string> logHas;
        std::vector<std::string> logHasNot;
        const char *stopPrefix; // with the timer the movie left
    };
    const Case cases[] = {
        // The logo stores the movie scene on the 21st frame of its last phase.
        {"no disc, the movie scene", noDisc, "5", {"zorv-port: stopping at scene 5 timer 21"}, {kNoMovie}, nullptr},
        {"no disc, the title", noDisc, "3", {kNoMovie, "zorv-port: stopping at scene 3 timer 1"}, {}, nullptr},
        {"builder disc, the movie scene", builderDisc, "5", {"zorv-port: stopping at scene 5 timer 21"}, {kNoMovie},
         nullptr},
        {"builder disc, the title", builderDisc, "3", {}, {kNoMovie}, "zorv-port: stopping at scene 3 timer "},
        {"asset disc, the title", assetDisc, "3", {"zorv-port: asset load 1 done"},
         {"zorv-port: asset load 1 failed", "SsVabOpenHead Error", "SsVabTransBody Error"},
         "zorv-port: stopping at scene 3 timer "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::RemoveTree(m_dir.path() + "/state");
        std::vector<std::string> arguments = c.disc;
        arguments.insert(arguments.end(),
                         {"--set", std::string("stop.scene=") + c.stopScene, "--set", "stop.timer=0"});
        const MainCase run = {c.name, arguments, 0, "", {}, c.logHas, c.logHasNot, false};
        Check(run, Run(run, ZV_PROGRAM_PATH, headless));
        const std::string log = Log();
        EXPECT_EQ(log.find("scene-unhandled id=1 "), std::string::npos) << "the boot logo has its handler";
        if (c.stopPrefix != nullptr) {
            const size_t at = log.find(c.stopPrefix);
            ASSERT_NE(at, std::string::npos) << log;
            const std::string timer = log.substr(at + strlen(c.stopPrefix), log.find('\n', at) - at - strlen(c.stopPrefix));
            EXPECT_FALSE(timer.empty());
            EXPECT_EQ(timer.find_first_not_of("0123456789"), std::string::npos) << timer;
            EXPECT_GT(atoi(timer.c_str()), 1) << "movie frames were decoded";
        }
    }
}

// The whole start on a builder disc, headless, with the audio dump: the
// intro movie plays, its soundtrack (the builder's 1,000 Hz tone) reaches
// the sound output through the CD input the start switched on, and the run
// stops at the title with status 0.
TEST_F(PortMainTest, IntroMovieSoundReachesTheOutput)
{
    const char *display = getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "the headless runs need the suite's X display";
    const std::string suppressions = m_dir.sub("leaks.supp");
    zvtest::WriteFile(suppressions, "leak:libvulkan_lvp.so\nleak:libvulkan.so\nleak:libLLVM\nleak:libdbus-1.so\n");
    const std::string dump = m_dir.sub("output.pcm");
    const std::vector<std::string> environment = {std::string("DISPLAY=") + display, "TESK_HEADLESS=1",
                                                  "LSAN_OPTIONS=suppressions=" + suppressions,
                                                  "SDL_AUDIO_DRIVER=dummy", "TESK_AUDIO_PCM_DUMP=" + dump};
    const DiscBuilderManifest &pal = zvtest::SharedDisc();
    const MainCase run = {"intro movie with sound",
                          {"--set", "disc.image=" + pal.cuePath, "--set", "stop.scene=3", "--set", "stop.timer=0"},
                          0, "", {}, {}, {"could not extract FMV"}, false};
    Check(run, Run(run, ZV_PROGRAM_PATH, environment));
    EXPECT_NE(Log().find("zorv-port: stopping at scene 3 timer "), std::string::npos) << Log();
    // The stretch that is not silent: the movie's soundtrack.
    const std::string bytes = zvtest::ReadFile(dump);
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0) {
        first++;
    }
    size_t last = samples.size();
    while (last > first && samples[last - 1] == 0) {
        last--;
    }
    first &= ~(size_t)1;
    last = (last + 1) & ~(size_t)1;
    ASSERT_GT(last - first, 2u * 4410) << "a tenth of a second of sound at least";
    const std::vector<int16_t> sound(samples.begin() + (ptrdiff_t)first, samples.begin() + (ptrdiff_t)last);
    const std::string soundPath = m_dir.sub("sound.raw");
    ASSERT_TRUE(zvtest::WriteRawStereo(soundPath, sound));
    zvtest::SoxStat stat;
    std::string error;
    // Below 2 kHz: the ADPCM's noise would count as crossings.
    ASSERT_TRUE(zvtest::RunSoxStat(zvtest::SoxRawStereoInput(soundPath), 0, 0, &stat, &error, {"lowpass", "2000"}))
        << error;
    EXPECT_NEAR(stat.frequency, (double)kDiscBuilderMovieToneHz, (double)kDiscBuilderMovieToneHz / 30.0);
    EXPECT_GT(stat.maximum, 0.05);
}

// A "bu00" folder with a save beside the program keeps the saves there, even
// without a home directory.
TEST_F(PortMainTest, PortableSavesLiveBesideTheProgram)
{
    std::string app = m_dir.sub("app");
    zvtest::MakeDirectories(app + "/bu00");
    zvtest::WriteFile(app + "/bu00/save", "x");
    std::string program = app + "/zorv-vekan";
    zvtest::WriteFile(program, zvtest::ReadFile(ZV_PROGRAM_PATH));
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);

    MainCase c = {"portable",
                  {"--set", kTestMode, "--set", "stop.scene=1", "--set", "stop.timer=0", "--set",
                   "diagnostics.log=" + m_dir.sub("portable.log")},
                  0, "", {}, {}, {}, true};
    ChildResult result = Run(c, program);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(zvtest::PathExists(app + "/bu10")) << "the second card folder is made beside the program";
    std::string log = zvtest::ReadFile(m_dir.sub("portable.log"));
    EXPECT_NE(log.find("zorv-port: stopping at scene 1 timer 0\n"), std::string::npos) << log;
}

// Without any display the video start fails, after its retries when a
// display is named: the run ends with status 1 and says why on the console
// and in the log, instead of drawing into nothing for ever. The run is
// bounded so that a program that keeps going fails the check.
TEST_F(PortMainTest, AFailedVideoStartEndsTheRun)
{
    const std::string logPath = m_dir.sub("state") + "/zorv-vekan/zorv-vekan.log";
    const std::string failure = "zorv-port: cannot start video: No available video device";
    struct Case {
        const char *name;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"no display at all", {"TESK_HEADLESS=0"}},
        {"a named display that is not there", {"TESK_HEADLESS=0", "DISPLAY=:9173"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::RemoveTree(m_dir.path() + "/state");
        MainCase run = {c.name,
                        {"-s", "KILL", "120", ZV_PROGRAM_PATH, "--set", kTestMode, "--set", "stop.scene=3", "--set",
                         "stop.timer=0"},
                        1, "", {}, {failure}, {"stopping at scene"}, false,
                        "zorv-port: diagnostics go to " + logPath + "\n" + failure + "\nzorv-port: see " + logPath +
                            "\n"};
        Check(run, Run(run, "/usr/bin/timeout", c.environment));
        EXPECT_LT(Log().size(), 64u * 1024u) << "the log holds the start, not a stream of dropped draws";
    }
}

// State folders that cannot be written, as a user meets them: a read-only
// mount (root writes through any mode bits, so the folder is mounted
// read-only in a mount namespace of its own), and a path through a file.
// The console names the folder and the system's reason, and is told of a
// log only when there is one. A card folder that is read-only or cannot be
// made is named and the game plays on.
TEST_F(PortMainTest, StateFoldersThatCannotBeWritten)
{
    const std::string state = m_dir.sub("state");
    const std::string logPath = state + "/zorv-vekan/zorv-vekan.log";
    const std::string readOnly = m_dir.sub("readonly");
    const std::string file = m_dir.sub("file");
    zvtest::WriteFile(file, "x");
    const std::vector<std::string> stop = {"--set", kTestMode, "--set", "stop.scene=1", "--set", "stop.timer=0"};
    struct Case {
        const char *name;
        std::string stateHome;
        std::string mountReadOnly; // empty: no mount
        std::vector<std::string> folders;
        MainCase expect;
    };
    const std::string roFolder = readOnly + "/zorv-vekan";
    const std::string fileFolder = file + "/zorv-vekan";
    const Case cases[] = {
        {"a read-only state folder", readOnly, readOnly, {readOnly},
         {"", {}, 1, "", {}, {}, {}, false,
          "zorv-port: could not open diagnostic log: " + roFolder + ": Read-only file system\n"
          "zorv-port: failed to initialize user save storage: " + roFolder + ": Read-only file system\n"}},
        {"a state folder under a file", file, "", {},
         {"", {}, 1, "", {}, {}, {}, false,
          "zorv-port: could not open diagnostic log: " + fileFolder + ": Not a directory\n"
          "zorv-port: failed to initialize user save storage: " + fileFolder + ": Not a directory\n"}},
        {"a read-only card folder", state, state + "/zorv-vekan/bu00",
         {state + "/zorv-vekan/bu00", state + "/zorv-vekan/bu10"},
         {"", {}, 0, "", {},
          {"zorv-port: saves cannot be written to " + state + "/zorv-vekan/bu00: Read-only file system",
           "zorv-port: stopping at scene 1 timer 0"},
          {}, false, "zorv-port: diagnostics go to " + logPath + "\n"}},
        // The log cannot be opened there either, so everything stays on the
        // terminal.
        {"a read-only save folder where bu10 is not made yet", state, state + "/zorv-vekan",
         {state + "/zorv-vekan/bu00"},
         {"", {}, 0, "",
          {"zorv-port: could not open diagnostic log: " + logPath + ": Read-only file system",
           "zorv-port: saves cannot be written to " + state + "/zorv-vekan/bu00: Read-only file system",
           "zorv-port: saves cannot be written to " + state + "/zorv-vekan/bu10: Read-only file system",
           "zorv-port: stopping at scene 1 timer 0"},
          {}, {}, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::RemoveTree(state);
        for (const std::string &folder : c.folders) {
            zvtest::MakeDirectories(folder);
        }
        std::vector<std::string> arguments = stop;
        std::string program = ZV_PROGRAM_PATH;
        if (!c.mountReadOnly.empty()) {
            arguments.insert(arguments.begin(), {"-m", "/bin/sh", "-c",
                                                 "mount --bind -o ro \"$1\" \"$1\" && shift && exec \"$@\"", "sh",
                                                 c.mountReadOnly, ZV_PROGRAM_PATH});
            program = "/usr/bin/unshare";
        }
        MainCase run = c.expect;
        run.name = c.name;
        run.arguments = arguments;
        ChildResult result = zvtest::RunChild(program, run.arguments, Environment(c.stateHome), m_dir.sub("work"));
        Check(run, result);
    }
}

// The car catalog tool describes the catalog a start would use: with no
// catalog beside the program nor in the settings folder there is none, and
// the tool fails with its reason.
TEST_F(PortMainTest, CarCatalogToolNeedsACatalog)
{
    std::string app = m_dir.sub("bare");
    zvtest::MakeDirectories(app);
    std::string program = app + "/zorv-vekan";
    zvtest::WriteFile(program, zvtest::ReadFile(ZV_PROGRAM_PATH));
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string logPath = m_dir.sub("state") + "/zorv-vekan/zorv-vekan.log";
    MainCase c = {"no catalog", {"--set", kTestMode, "--set", "tools.car_catalog=1"}, 1, "", {},
                  {"zorv-port: car catalog tool: cannot copy profile"}, {"\"parts\""}, false,
                  "zorv-port: diagnostics go to " + logPath + "\nzorv-port: car catalog tool: cannot copy profile\n"
                  "zorv-port: see " + logPath + "\n"};
    Check(c, Run(c, program));
}

} // namespace

// A scenario file boots a builder disc straight into the race: the game's
// own loads from the held boot logo to the race entry, which sets the race
// up ("game0 ok") and hands over to the race frame, where the stop ends the
// run. With the autopilot on, its frame limit ends the run before a lap is
// done, menu frames counted.
TEST_F(PortMainTest, ScenarioDirectBootEntersTheRace)
{
    DiscBuilderManifest disc;
    ASSERT_TRUE(BuildRaceDisc(&disc));
    const std::string race = m_dir.sub("scenarios") + "/race.ini";
    const std::string driven = m_dir.sub("scenarios") + "/driven.ini";
    zvtest::MakeDirectories(m_dir.sub("scenarios"));
    zvtest::WriteFile(race, "[boot]\ndirect = 1\n[race]\ncourse = 2\nclass = 1\n");
    zvtest::WriteFile(driven, "[boot]\ndirect = 1\n[race]\ncourse = 2\nclass = 1\n"
                              "[autopilot]\nenabled = 1\nmax_frames = 300\n");
    const std::vector<std::string> entered = {
        "zorv-port: scenario mode=grand-prix series=grand-prix class=1 course=2 car=3 grid=default "
        "after_finish=menu",
        "zorv-port: scenario boot=direct skip=on",
        "zorv-port: scenario launch selection applied mode=1 series=0 class=1 course=2 car=3",
        "zorv-port: scenario direct boot entered the race",
    };
    std::vector<std::string> stopped = entered;
    stopped.push_back("zorv-port: stopping at scene 12 timer 0");
    std::vector<std::string> limited = entered;
    limited.push_back("zorv-port: DEBUG route autopilot speed=4000 laps=3 max_frames=300 (not a physics test)");
    limited.push_back("zorv-port: autopilot result=failed frame limit laps=0");
    const MainCase cases[] = {
        {"stop at the race entry",
         {"--set", "disc.image=" + disc.cuePath, "--scenario", race, "--set", "stop.scene=12", "--set",
          "stop.timer=0"},
         0, "game0 ok\n", {}, stopped, {"asset load failed", "relocation failed"}, false},
        {"the autopilot's frame limit", {"--set", "disc.image=" + disc.cuePath, "--scenario", driven}, 0, "game0 ok\n", {},
         limited, {"asset load failed", "autopilot result=complete"}, false},
    };
    for (const MainCase &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::RemoveTree(m_dir.path() + "/state");
        Check(c, Run(c, ZV_PROGRAM_PATH, {kUnpaced}));
    }
}

// The first line at or after from that starts with prefix, without its
// line break; empty when there is none.
std::string LineStartingWith(const std::string &text, size_t from, const std::string &prefix)
{
    const size_t at = text.find("\n" + prefix, from);
    if (at == std::string::npos) {
        return "";
    }
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The README's example of a run that stops as the race is entered, run as
// it is written there: the scenario file its printf line writes and the
// arguments of its scripts/run line, with a disc of the game's assets for
// DISC.cue. The run ends on the race scene's first frame, before anything
// of the race is played (no lap, no lost-race screen). The frames run back
// to back, and the timeout only ends a run that does not stop there (the
// race played out and retried, for minutes); the stop comes in seconds.
TEST_F(PortMainTest, TheReadmesStopExampleStopsAsTheRaceIsEntered)
{
    const std::string readme = zvtest::ReadFile(ZV_README_PATH);
    const size_t example = readme.find("a run that stops as the race is");
    ASSERT_NE(example, std::string::npos) << "the README has no such example";
    const std::string writes = LineStartingWith(readme, example, "    printf '");
    const std::string command = LineStartingWith(readme, example, "    scripts/run ");
    ASSERT_NE(writes, "");
    ASSERT_NE(command, "");
    ASSERT_EQ(command.find_first_of("'\"\\$"), std::string::npos) << "words split at spaces: " << command;

    // printf 'FORMAT' > FILE, the format's only escape \n.
    const size_t formatEnd = writes.find("' > ");
    ASSERT_NE(formatEnd, std::string::npos) << writes;
    std::string scenario = writes.substr(strlen("    printf '"), formatEnd - strlen("    printf '"));
    for (size_t at = scenario.find('\\'); at != std::string::npos; at = scenario.find('\\', at + 1)) {
        ASSERT_EQ(scenario.compare(at, 2, "\\n"), 0) << writes;
        scenario.replace(at, 2, "\n");
    }
    zvtest::MakeDirectories(m_dir.sub("work"));
    zvtest::WriteFile(m_dir.sub("work") + "/" + writes.substr(formatEnd + strlen("' > ")), scenario);

    DiscBuilderManifest disc;
    ASSERT_TRUE(BuildRaceDisc(&disc));
    MainCase run = {"the README's example", {"-s", "KILL", "600", ZV_PROGRAM_PATH}, 0, "game0 ok\n", {},
                    {"zorv-port: scenario direct boot entered the race", "zorv-port: stopping at scene 12 timer 0"},
                    {"zorv race: lap", "lost at the line", "scenario confirm scene=14"}, false};
    size_t word = strlen("    scripts/run ");
    while (word < command.size()) {
        const size_t end = std::min(command.find(' ', word), command.size());
        const std::string argument = command.substr(word, end - word);
        run.arguments.push_back(argument == "disc.image=DISC.cue" ? "disc.image=" + disc.cuePath : argument);
        word = end + 1;
    }
    ASSERT_NE(std::find(run.arguments.begin(), run.arguments.end(), "disc.image=" + disc.cuePath),
              run.arguments.end())
        << command;
    Check(run, Run(run, "/usr/bin/timeout", {kUnpaced}));
}

// Every logic frame of a race is published into the render world while
// the renderer may be reading the last two: with the publication check on,
// a time-attack race and a grand prix (rivals, the mirror) each run 300
// race frames and report matching worlds every 128th frame, never a
// mismatch (which would abort the run).
TEST_F(PortMainTest, ScenarioRacePublishesUntouchedWorlds)
{
    DiscBuilderManifest disc;
    ASSERT_TRUE(BuildRaceDisc(&disc));
    zvtest::MakeDirectories(m_dir.sub("scenarios"));
    const struct {
        const char *name, *scenario;
    } races[] = {{"time attack", "[boot]\ndirect = 1\n[race]\nmode = time-attack\ncourse = 1\n"},
                 {"grand prix", "[boot]\ndirect = 1\n[race]\ncourse = 2\nclass = 1\n"}};
    for (const auto &r : races) {
        SCOPED_TRACE(r.name);
        zvtest::RemoveTree(m_dir.path() + "/state");
        const std::string scenario = m_dir.sub("scenarios") + "/race.ini";
        zvtest::WriteFile(scenario, r.scenario);
        const MainCase run = {r.name,
                              {"--set", "disc.image=" + disc.cuePath, "--scenario", scenario, "--set",
                               "stop.scene=12", "--set", "stop.timer=300"},
                              0, "game0 ok\n", {}, {"zorv-port: scenario direct boot entered the race"},
                              {"world-publication verify=MISMATCH", "asset load failed"}, false};
        Check(run, Run(run, ZV_PROGRAM_PATH, {"ZORV_VERIFY_WORLD_PUBLICATION=1", kUnpaced}));
        const std::string log = Log();
        const std::string key = "world-publication verify=match frame=";
        int32_t matches = 0;
        for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
            const long long frame = atoll(log.c_str() + at + key.size());
            EXPECT_EQ(frame % 128, 0) << frame;
            EXPECT_GT(frame, 0);
            matches++;
        }
        EXPECT_GE(matches, 2) << log;
    }
}

// The race's music reaches the sound output: on a disc whose music tracks
// are tones 100 Hz apart, a race entered by the direct boot plays, from the
// go, the CD track the shuffle bag chose (the boot logs it). sox measures
// the dump through an 80 Hz band around each music track's tone (the idling
// engine, near 220 Hz, lies outside them all): the chosen track's band
// carries the sound, every other track's band next to nothing.
TEST_F(PortMainTest, ScenarioRaceMusicReachesTheOutput)
{
    const char *display = getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "the headless runs need the suite's X display";
    DiscBuilderManifest disc;
    ASSERT_TRUE(BuildRaceDisc(&disc, 16));
    zvtest::MakeDirectories(m_dir.sub("scenarios"));
    const std::string race = m_dir.sub("scenarios") + "/race.ini";
    zvtest::WriteFile(race, "[boot]\ndirect = 1\n[race]\nmode = time-attack\ncourse = 1\n");
    const std::string suppressions = m_dir.sub("leaks.supp");
    zvtest::WriteFile(suppressions, "leak:libvulkan_lvp.so\nleak:libvulkan.so\nleak:libLLVM\nleak:libdbus-1.so\n");
    const std::string dump = m_dir.sub("race.pcm");
    const std::vector<std::string> environment = {std::string("DISPLAY=") + display,
                                                  "LSAN_OPTIONS=suppressions=" + suppressions,
                                                  "SDL_AUDIO_DRIVER=dummy", "TESK_AUDIO_PCM_DUMP=" + dump};
    const MainCase run = {"race with music",
                          {"--set", "disc.image=" + disc.cuePath, "--scenario", race, "--set", "stop.scene=12",
                           "--set", "stop.timer=300"},
                          0, "game0 ok\n", {}, {}, {"asset load failed"}, false};
    Check(run, Run(run, ZV_PROGRAM_PATH, environment));
    const std::string log = Log();
    const std::string key = "zorv-port: direct boot music bgm=";
    const size_t at = log.find(key);
    ASSERT_NE(at, std::string::npos) << log;
    const size_t cdAt = log.find("cd_track=", at);
    ASSERT_NE(cdAt, std::string::npos) << log;
    const int chosen = atoi(log.c_str() + cdAt + strlen("cd_track="));
    const std::vector<int> musicTracks = {3, 4, 5, 6, 7, 8, 9, 10, 11, 17};
    ASSERT_NE(std::find(musicTracks.begin(), musicTracks.end(), chosen), musicTracks.end()) << chosen;

    const std::string soundPath = m_dir.sub("race.raw");
    ASSERT_EQ(rename(dump.c_str(), soundPath.c_str()), 0);
    double chosenRms = 0, otherRms = 0;
    for (int track : musicTracks) {
        const int hz = DiscBuilderMusicToneHz(track);
        zvtest::SoxStat stat;
        std::string error;
        ASSERT_TRUE(zvtest::RunSoxStat(zvtest::SoxRawStereoInput(soundPath), 0, 0, &stat, &error,
                                       {"sinc", "-t", "20", std::to_string(hz - 40) + "-" + std::to_string(hz + 40)}))
            << error;
        if (track == chosen) {
            chosenRms = stat.rms;
        } else {
            otherRms = std::max(otherRms, stat.rms);
        }
    }
    EXPECT_GT(chosenRms, 0.01) << "the chosen track's tone is in the output";
    EXPECT_GT(chosenRms, 10 * otherRms) << "and no other track's";
}

// Whole races run headless on a builder disc. Time attack on course 1 with
// the autopilot fast: three laps, the finish, and the autopilot's count of
// one race ends the program. A grand prix whose player is driven slower than
// every rival (the autopilot's 1,000 units per 25 frames at the disc's 50
// Hz are 40 a frame, a lap of 20,800 in 520 frames; a rival covers 0.075 of
// its speed a frame, some 45 at the 600 the slowest hold) finishes last,
// loses at the line in place 12 and, with retries left, fades to the
// lost-race screen (scene 14). There the scenario's confirm after its wait
// presses START (with CROSS and CIRCLE, which the screen does not read): TRY
// AGAIN is taken, the screen fades out and hands over to the race entry
// (scene 11) with its fade level at 256, where the stop ends the run. At
// 2,000 the player would finish among the first three: the rivals' catch-up
// holds their leaders back. The player starts twelfth, at point 6 of course
// 1, (3000, 2048) on the oval, which the disc moves by (12,288, 17,408) into
// the terrain grid; the third lap is counted there. Its section is 75: 1,500
// units (5.9 sections of 256) before the pole's point 3, which starts
// section 0 of a lap of 20,800 (81.25 sections).
TEST_F(PortMainTest, ScenarioRunsAWholeRace)
{
    DiscBuilderManifest disc;
    ASSERT_TRUE(BuildRaceDisc(&disc));
    zvtest::MakeDirectories(m_dir.sub("scenarios"));
    const std::string timeAttack = m_dir.sub("scenarios") + "/time-attack.ini";
    const std::string grandPrix = m_dir.sub("scenarios") + "/grand-prix.ini";
    zvtest::WriteFile(timeAttack, "[boot]\ndirect = 1\n[race]\nmode = time-attack\ncourse = 1\n"
                                  "[autopilot]\nenabled = 1\nspeed = 20000\nraces = 1\n");
    // The race and the screen take some 2,000 frames; a run that stays on
    // the screen ends at the frame limit.
    zvtest::WriteFile(grandPrix, "[boot]\ndirect = 1\n[race]\ncourse = 1\nclass = 0\n"
                                 "[autopilot]\nenabled = 1\nspeed = 1000\nraces = 1\nmax_frames = 3000\n");
    const std::string thirdLap =
        "zorv-port: autopilot lap=3 target=3 point=6 pos=15288,19456 section=75 distance_units=62400";
    const MainCase cases[] = {
        {"time attack to the finish",
         {"--set", "disc.image=" + disc.cuePath, "--scenario", timeAttack},
         0, "game0 ok\n", {}, {thirdLap, "zorv-port: autopilot race finished=1 target=1",
                               "zorv-port: autopilot result=complete races=1"},
         {"asset load failed"}, false},
        {"a grand prix lost at the line",
         {"--set", "disc.image=" + disc.cuePath, "--scenario", grandPrix, "--set", "stop.scene=11", "--set",
          "stop.timer=0"},
         0, "game0 ok\n", {}, {thirdLap},
         {"asset load failed", "autopilot result=complete", "scene 15", "scene-unhandled"}, false},
    };
    for (const MainCase &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::RemoveTree(m_dir.path() + "/state");
        Check(c, Run(c, ZV_PROGRAM_PATH, {kUnpaced}));
    }
    // In this order: lost, START on the lost-race screen, and out of it.
    const std::string log = Log();
    size_t at = 0;
    for (const char *step : {"zorv race: lap 3 took ", "; lost at the line in place 12\n",
                             "zorv-port: scenario confirm scene=14 ", "zorv-port: stopping at scene 11 timer 256\n"}) {
        at = log.find(step, at);
        ASSERT_NE(at, std::string::npos) << "after what came before, the log lacks: " << step << "\n" << log;
    }
}

// A finished race replays and moves on: the autopilot's lap target set out
// of reach and no race target, so the run goes on past the replay (scene
// 17). Time attack ends the replay in record entry (scene 20), where the
// stop ends the run; a grand prix won by a fast autopilot ends it in the
// prize screen (scene 19).
TEST_F(PortMainTest, ScenarioRaceReplaysAndMovesOn)
{
    DiscBuilderManifest disc;
    ASSERT_TRUE(BuildRaceDisc(&disc));
    // A fast autopilot whose lap target lies out of reach, on course 1.
    const auto scenario = [&](const std::string &name, const std::string &race) {
        const std::string path = m_dir.sub("scenarios") + "/" + name;
        zvtest::MakeDirectories(m_dir.sub("scenarios"));
        zvtest::WriteFile(path, "[boot]\ndirect = 1\n[race]\ncourse = 1\n" + race +
                                    "[autopilot]\nenabled = 1\nspeed = 20000\nlaps = 100\n");
        return path;
    };
    const std::string timeAttack = scenario("time-attack.ini", "mode = time-attack\n");
    const std::string grandPrix = scenario("grand-prix.ini", "class = 0\n");
    const char finished[] = "zorv-port: autopilot race finished=1 target=0";
    const MainCase cases[] = {
        {"time attack to record entry",
         {"--set", "disc.image=" + disc.cuePath, "--scenario", timeAttack, "--set", "stop.scene=20", "--set",
          "stop.timer=0"},
         0, "game0 ok\n", {}, {finished}, {"asset load failed", "scene-unhandled id=17", "autopilot result="}, false},
        {"a grand prix won, to the prize screen",
         {"--set", "disc.image=" + disc.cuePath, "--scenario", grandPrix, "--set", "stop.scene=19", "--set",
          "stop.timer=0"},
         0, "game0 ok\n", {}, {finished},
         {"asset load failed", "scene-unhandled id=17", "autopilot result="}, false},
    };
    const char *const stops[] = {"zorv-port: stopping at scene 20 timer ", "zorv-port: stopping at scene 19 timer 0"};
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].name);
        zvtest::RemoveTree(m_dir.path() + "/state");
        Check(cases[i], Run(cases[i], ZV_PROGRAM_PATH, {kUnpaced}));
        EXPECT_NE(Log().find(stops[i]), std::string::npos) << Log();
    }
}

namespace {

// One "scene-frame" line of the scene trace.
struct SceneFrameLine {
    unsigned frame = 0;
    int scene = 0, timer = 0, draws = 0, terrain = 0, cells = 0, packets = 0, faces = 0, skipped = 0;
    int overflow[5] = {};
};

std::vector<SceneFrameLine> SceneFrameLines(const std::string &trace, int *packetLines)
{
    std::vector<SceneFrameLine> lines;
    *packetLines = 0;
    size_t at = 0;
    while (at < trace.size()) {
        const size_t end = trace.find('\n', at);
        const std::string line = trace.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? trace.size() : end + 1;
        SceneFrameLine l;
        unsigned long long hash = 0;
        if (sscanf(line.c_str(),
                   "scene-frame frame=%u scene=%d timer=%d draws=%d terrain=%d cells=%d packets=%d faces=%d "
                   "skipped3d=%d overflow=%d,%d,%d,%d,%d hash=%llx",
                   &l.frame, &l.scene, &l.timer, &l.draws, &l.terrain, &l.cells, &l.packets, &l.faces, &l.skipped,
                   &l.overflow[0], &l.overflow[1], &l.overflow[2], &l.overflow[3], &l.overflow[4], &hash) == 15) {
            lines.push_back(l);
        } else if (line.rfind("scene-packet frame=" + std::to_string(lines.empty() ? 0 : lines.back().frame) + " ",
                              0) == 0) {
            (*packetLines)++;
        } else {
            ADD_FAILURE() << "not a scene trace line: " << line;
        }
    }
    return lines;
}

} // namespace

// The scene trace of a headless start to the title: one line per logic
// frame, frames consecutive, no 3D draws, nothing overflowing, and the boot
// logo's frames with packets (all but its few blank frames between
// phases); verbose, one packet line per packet.
TEST_F(PortMainTest, SceneTraceRecordsEveryFrameToTheTitle)
{
    const char *display = getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "the headless runs need the suite's X display";
    const std::vector<std::string> headless = UnpacedHeadlessOnDisplay(display);
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "plain");
        zvtest::RemoveTree(m_dir.path() + "/state");
        const std::string trace = m_dir.sub(verbose ? "verbose.txt" : "trace.txt");
        MainCase run = {"title",
                        {"--set", kTestMode, "--set", "diagnostics.scene_trace=" + trace, "--set",
                         std::string("diagnostics.scene_trace_verbose=") + (verbose ? "1" : "0"), "--set",
                         "stop.scene=3", "--set", "stop.timer=0"},
                        0, "", {}, {"zorv-port: stopping at scene 3 timer 1"}, {}, false};
        Check(run, Run(run, ZV_PROGRAM_PATH, headless));
        int packetLines = 0;
        const std::vector<SceneFrameLine> lines = SceneFrameLines(zvtest::ReadFile(trace), &packetLines);
        ASSERT_GT(lines.size(), 10u);
        int logoFrames = 0, logoFramesDrawn = 0, packets = 0;
        for (size_t i = 0; i < lines.size(); i++) {
            const SceneFrameLine &l = lines[i];
            SCOPED_TRACE(l.frame);
            if (i > 0) {
                EXPECT_EQ(l.frame, lines[i - 1].frame + 1);
            }
            if (l.scene == 1) {
                logoFrames++;
                logoFramesDrawn += l.packets > 0 ? 1 : 0;
            }
            EXPECT_EQ(l.draws, 0);
            EXPECT_EQ(l.faces, 0);
            for (int counter : l.overflow) {
                EXPECT_EQ(counter, 0);
            }
            packets += l.packets;
        }
        EXPECT_GT(logoFrames, 0);
        EXPECT_GT(lines[0].packets, 0);
        EXPECT_GT(logoFramesDrawn * 10, logoFrames * 9) << logoFramesDrawn << " of " << logoFrames;
        EXPECT_EQ(packetLines, verbose ? packets : 0);
    }
}

// A race entered by the scenario's direct boot, presented by the renderer
// in a headless run: the classic presentation writes its frame (the target
// at scale 1, 16:9: 426 x 240) through capture.path, a picture of the race
// that is not one colour; the modern presentation makes its target without
// a set-up failure. The scale is given, so the target's size does not depend
// on the device's starting quality, and the quality step-down is off. The
// run stops at race frame 100, its frames drawn back to back.
TEST_F(PortMainTest, ScenarioRaceIsPresentedByTheRenderer)
{
    const char *display = getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "the headless runs need the suite's X display";
    std::vector<std::string> headless = HeadlessOnDisplay(display);
    headless.push_back(kUnpaced);
    DiscBuilderManifest disc;
    ASSERT_TRUE(BuildRaceDisc(&disc));
    zvtest::MakeDirectories(m_dir.sub("scenarios"));
    const std::string scenario = m_dir.sub("scenarios") + "/race.ini";
    zvtest::WriteFile(scenario, "[boot]\ndirect = 1\n[race]\ncourse = 2\nclass = 1\n");
    const char kHeader[] = "P6\n426 240\n255\n";
    for (const char *renderer : {"classic", "modern"}) {
        SCOPED_TRACE(renderer);
        zvtest::RemoveTree(m_dir.path() + "/state");
        const std::string image = m_dir.sub("work") + "/" + renderer + ".ppm";
        const MainCase run = {renderer,
                              {"--set", "disc.image=" + disc.cuePath, "--scenario", scenario, "--set",
                               std::string("video.renderer=") + renderer, "--set", "video.fps=logic", "--set",
                               "video.internal_scale=1", "--set", "video.auto_quality=off", "--set", "stop.scene=12",
                               "--set", "stop.timer=100", "--set", std::string("capture.path=") + renderer + ".ppm"},
                              0, "game0 ok\n", {},
                              {std::string("zorv-port: ") + renderer + " renderer target 426x240",
                               std::string("zorv-port: frame written to ") + renderer + ".ppm (PPM)"},
                              {"resource setup failed", "asset load failed"}, false};
        Check(run, Run(run, ZV_PROGRAM_PATH, headless));
        const std::string picture = zvtest::ReadFile(image);
        ASSERT_EQ(picture.size(), strlen(kHeader) + 426u * 240u * 3u);
        EXPECT_EQ(picture.compare(0, strlen(kHeader), kHeader), 0);
        if (strcmp(renderer, "classic") == 0) {
            const std::string pixels = picture.substr(strlen(kHeader));
            size_t differing = 0;
            for (size_t i = 3; i < pixels.size(); i += 3) {
                differing += pixels.compare(i, 3, pixels, 0, 3) != 0 ? 1 : 0;
            }
            EXPECT_GT(differing, 426u * 240u / 10) << "the race's picture is nearly one colour";
        }
    }
}

// The scene trace of a race entered by the scenario's direct boot: after
// the race's entering frame (2D only), every race frame records terrain and
// its faces, and the intro camera's frames, which show the car, its model
// draws (the in-car view from timer 80 shows none).
TEST_F(PortMainTest, SceneTraceRecordsTheRacesDraws)
{
    DiscBuilderManifest disc;
    ASSERT_TRUE(BuildRaceDisc(&disc));
    zvtest::MakeDirectories(m_dir.sub("scenarios"));
    const std::string scenario = m_dir.sub("scenarios") + "/race.ini";
    zvtest::WriteFile(scenario, "[boot]\ndirect = 1\n[race]\nmode = time-attack\ncourse = 1\n");
    const std::string trace = m_dir.sub("trace.txt");
    const MainCase run = {"race",
                          {"--set", "disc.image=" + disc.cuePath, "--scenario", scenario, "--set",
                           "diagnostics.scene_trace=" + trace, "--set", "stop.scene=12", "--set", "stop.timer=120"},
                          0, "game0 ok\n", {}, {"zorv-port: scenario direct boot entered the race"},
                          {"asset load failed"}, false};
    Check(run, Run(run));
    int packetLines = 0;
    const std::vector<SceneFrameLine> lines = SceneFrameLines(zvtest::ReadFile(trace), &packetLines);
    int raceFrames = 0, framesWithDraws = 0;
    for (const SceneFrameLine &l : lines) {
        if (l.scene != 12 || l.timer == 0) {
            continue;
        }
        SCOPED_TRACE(l.timer);
        framesWithDraws += l.draws > 0 ? 1 : 0;
        EXPECT_GT(l.terrain, 0);
        EXPECT_GT(l.cells, 0);
        EXPECT_GT(l.faces, 0);
        EXPECT_GT(l.packets, 0);
        for (int counter : l.overflow) {
            EXPECT_EQ(counter, 0);
        }
        raceFrames++;
    }
    EXPECT_EQ(raceFrames, 120);
    EXPECT_GE(framesWithDraws, 60);
}
