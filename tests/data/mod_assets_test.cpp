// The mod state as the port sees it: which folder is active, the messages
// of each start-up outcome, raw overrides with their size rules, course
// labels and the generation.
#include "data/host_state_asset.h"
#include "data/mod_assets.h"
#include "port/base/runtime_config.h"
#include "tests/data/mod_fixture.h"
#include "tests/data/png_fixture.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// Fixture that clears the runtime configuration and the mod state around every test, so no test
// inherits an active folder, a stored mods.directory or a printed-once notice from another.
class ModAssetsTest : public zvtest::HermeticTest {
protected:
    // The base setup runs first, then the configuration and mod state are cleared, so each test
    // starts with mods off.
    void SetUp() override
    {
        HermeticTest::SetUp();
        RuntimeConfigReset();
        ModAssetsShutdown();
    }
    // Runs the setup steps in reverse: the mod state is shut down before the configuration it was
    // read from is reset, and the base teardown comes last.
    void TearDown() override
    {
        ModAssetsShutdown();
        RuntimeConfigReset();
        HermeticTest::TearDown();
    }

    // Starts the mod state over the given folder and returns what it printed.
    std::string Start(const std::string &folder, bool withSource = true)
    {
        // Shutting down and resetting first makes the next directory query read the newly stored
        // mods.directory instead of returning the folder resolved before.
        ModAssetsShutdown();
        RuntimeConfigReset();
        Store("mods.directory", folder.c_str());
        // Passing withSource false leaves the disc region and fingerprint unset, which
        // DamagedBuildIsDisabled uses to reach the build check without a source.
        if (withSource) {
            ModAssetsSetSource(zvtest::kFixtureRegion, zvtest::kFixtureFingerprint);
        }
        zvtest::StderrCapture capture;
        // The first ModAssetsDirectory call after a shutdown is the one that prints the start-up
        // notices, so it runs inside the capture; its result is dropped and the tests query it
        // again.
        ModAssetsDirectory();
        return capture.take();
    }
};

TEST_F(ModAssetsTest, OffWhenEmptyOrAbsent)
{
    // An empty mods.directory turns mods off silently, and every accessor below then returns null.
    EXPECT_EQ(Start(""), "");
    EXPECT_EQ(ModAssetsDirectory(), nullptr);
    EXPECT_EQ(ModAssetsManifest(), nullptr);
    EXPECT_EQ(ModAssetsCarProfile(), nullptr);
    // A folder whose override paths would not fit is refused, not cut.
    std::string deep = root();
    // Each step adds nine bytes until the folder is at least 1005 bytes long.
    while (deep.size() < 1005) {
        deep += "/mmmmmmmm";
    }
    EXPECT_EQ(Start(deep), "zorv-port: mods.directory path is too long\n");
    EXPECT_EQ(ModAssetsDirectory(), nullptr);

    // The default folder under the configuration home, holding nothing: off
    // without a word.
    ModAssetsShutdown();
    RuntimeConfigReset();
    zvtest::StderrCapture capture;
    EXPECT_EQ(ModAssetsDirectory(), nullptr);
    // No active build lies under the default folder, so no disc source is asked for;
    // ActiveBuildServesItsOverrides sees 1 once a build is written.
    EXPECT_EQ(ModAssetsNeedsSource(), 0);
    EXPECT_EQ(capture.take(), "");
}

TEST_F(ModAssetsTest, ActiveBuildServesItsOverrides)
{
    // The fixture writes builds/<build id> under root()/mods with 8 bytes for asset 135, 12 bytes
    // for asset 136 and raw/course_01.txt, plus active.json pointing at it.
    zvtest::ModBuildFixture build;
    build.root = root() + "/mods";
    build.write();
    Store("mods.directory", build.root.c_str());
    // Asked before Start, with only mods.directory stored: a folder holding an active build
    // reports that it needs the disc source.
    EXPECT_EQ(ModAssetsNeedsSource(), 1);
    EXPECT_EQ(Start(build.root), "") << "a build without legacy patches says nothing of them";
    ASSERT_NE(ModAssetsDirectory(), nullptr);
    // The directory resolves to the build folder named by active.json, not to the mods root that
    // was configured.
    EXPECT_EQ(std::string(ModAssetsDirectory()), build.folder());
    EXPECT_EQ(std::string(ModAssetsCarProfile()), build.folder() + "/cars.toml");
    ASSERT_NE(ModAssetsManifest(), nullptr);
    EXPECT_STREQ(ModAssetsManifest()->id, "fixture");
    // Only payload files exist; 199 and -1 lie outside asset_000..asset_198, the range
    // ModFileClassify accepts as raw.
    EXPECT_EQ(ModAssetExists(135), 1);
    EXPECT_EQ(ModAssetExists(136), 1);
    EXPECT_EQ(ModAssetExists(137), 0);
    EXPECT_EQ(ModAssetExists(199), 0);
    EXPECT_EQ(ModAssetExists(-1), 0);

    char name[32];
    char label[16];
    // Course index 0 reads raw/course_01.txt: its first line is the name and its second the label.
    ModAssetCourseLabel(0, name, sizeof(name), label, sizeof(label));
    EXPECT_STREQ(name, "Hill Loop");
    EXPECT_STREQ(label, "HILL");
    // Index 1 has no raw/course_02.txt, so the name falls back to "CUSTOM 2" (index plus one) and
    // the label to "CUSTOM".
    ModAssetCourseLabel(1, name, sizeof(name), label, sizeof(label));
    EXPECT_STREQ(name, "CUSTOM 2");
    EXPECT_STREQ(label, "CUSTOM");
    // Index 32 would name course_33, beyond the course_01..course_32 range, and yields an empty
    // name.
    ModAssetCourseLabel(32, name, sizeof(name), label, sizeof(label));
    EXPECT_STREQ(name, "");

    uint8_t *destination = AssetMemoryArea();
    memset(destination, 0, 16);
    zvtest::StderrCapture capture;
    // The override is 12 bytes and the expected size is 12, so the load copies it whole and
    // returns 12 without a notice.
    EXPECT_EQ(ModAssetLoad(136, destination, 12), 12);
    EXPECT_EQ(std::string((char *)destination, 12), std::string(12, 'b'));
    EXPECT_EQ(ModAssetWasReplaced(136), 1);
    EXPECT_EQ(ModAssetGeometryChanged(136), 1);
    // Clearing the geometry flag leaves the replaced flag untouched.
    ModAssetSetGeometryChanged(136, 0);
    EXPECT_EQ(ModAssetGeometryChanged(136), 0);
    // The 8-byte override is larger than the 4 bytes expected but fits in the asset memory area,
    // so it is used and 8 is returned.
    EXPECT_EQ(ModAssetLoad(135, destination, 4), 8);
    EXPECT_EQ(ModAssetLoad(135, destination, 4), 8);
    EXPECT_EQ(capture.take(), "zorv-port: asset 135 overridden, 4 -> 8 bytes\n") << "said once";
    // With no override the load returns 0, and the caller keeps the original asset.
    EXPECT_EQ(ModAssetLoad(137, destination, 4), 0);
    EXPECT_EQ(ModAssetWasReplaced(137), 0);

    int32_t generation = ModAssetsGeneration();
    ModAssetsShutdown();
    // Each shutdown advances the generation by one.
    EXPECT_EQ(ModAssetsGeneration(), generation + 1);
}

TEST_F(ModAssetsTest, DamagedBuildIsDisabled)
{
    zvtest::ModBuildFixture build;
    build.root = root() + "/mods";
    build.write();
    // Flipping one bit of a payload file makes its sha256 differ from the hash listed in
    // files.json, which disables the whole build.
    zvtest::FlipByte(build.folder() + "/raw/asset_135.bin");
    EXPECT_EQ(Start(build.root),
              "zorv-port: active build payload is missing or damaged; active project disabled\n");
    EXPECT_EQ(ModAssetsDirectory(), nullptr);
    EXPECT_EQ(ModAssetsCarProfile(), nullptr);
    EXPECT_EQ(ModAssetExists(136), 0);

    // Without a source the active.json pointer still parses, and the build is refused with the
    // same message.
    EXPECT_EQ(Start(build.root, false),
              "zorv-port: active build payload is missing or damaged; active project disabled\n")
        << "no source given: the pointer still reads, then the disc does not match";
}

TEST_F(ModAssetsTest, ManifestFailures)
{
    const std::string folder = root() + "/legacy";
    // A raw folder with no raw/asset_000.bin; only the manifest decides each outcome here.
    zvtest::MakeDirectories(folder + "/raw");
    struct Case {
        const char *name;
        std::string manifest;
        std::string said;
    } cases[] = {
        {"error on line 3", "[mod]\nid = \"a\"\nid = \"b\"\n",
         "zorv-port: mod manifest " + folder + "/mod.toml:3: invalid mod manifest; mod disabled\n"},
        {"schema 2", "[mod]\nschema_version = 2\n",
         "zorv-port: mod manifest " + folder +
             "/mod.toml:2: unsupported mod schema_version (supported: 1); mod disabled\n"},
        {"requires another", "[mod]\nid = \"fixture\"\nrequires = [\"other\"]\n",
         "zorv-port: mod fixture: missing required mod (other); mod disabled\n"},
        {"requires itself", "[mod]\nrequires = [\"me\"]\nid = \"me\"\n",
         "zorv-port: mod me: mod dependency cycle (me); mod disabled\n"},
        {"too large", "# " + std::string(2 * 1024 * 1024, 'x'),
         "zorv-port: invalid mod manifest size " + folder + "/mod.toml; mod disabled\n"},
    };
    // Parse errors name the file and line, ordering errors name the mod id, and the 2 MiB manifest
    // is refused by size alone with no line; every failure leaves mods off.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::WriteFile(folder + "/mod.toml", c.manifest);
        EXPECT_EQ(Start(folder), c.said);
        EXPECT_EQ(ModAssetsDirectory(), nullptr);
        EXPECT_EQ(ModAssetsManifest(), nullptr);
    }
}

TEST_F(ModAssetsTest, LegacyPatchesWithoutWholeAssetOverridesAreNamed)
{
    // Legacy texture patches apply only in the layout that has
    // raw/asset_000.bin; a manifest-only mod has nothing to be told.
    enum Said { kNothing, kNotApplied, kOverrides };
    struct Case {
        const char *name;
        std::vector<std::string> files;
        Said said;
    } cases[] = {
        {"manifest only", {"mod.toml"}, kNothing},
        {"manifest and a PNG", {"mod.toml", "textures/course.png"}, kNothing},
        {"legacy index without whole assets", {"mod.toml", "textures/index.txt"}, kNotApplied},
        {"legacy index beside whole assets", {"textures/index.txt", "raw/asset_000.bin"}, kOverrides},
    };
    // The counter gives each case its own folder, so files written for one case never reach the
    // next.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = root() + "/mod" + std::to_string(n++);
        zvtest::MakeDirectories(folder + "/textures");
        zvtest::MakeDirectories(folder + "/raw");
        for (const std::string &file : c.files) {
            // mod.toml gets a valid schema-1 manifest; every other file only holds "boot".
            zvtest::WriteFile(folder + "/" + file, file == "mod.toml" ? "[mod]\nschema_version = 1\n" : "boot");
        }
        const std::string said[] = {
            "",
            "zorv-port: mods.directory " + folder +
                " has textures/index.txt but no raw/asset_000.bin; its legacy texture patches are not applied\n",
            "zorv-port: asset overrides from " + folder + "\n",
        };
        // The enum value indexes the expected message array.
        EXPECT_EQ(Start(folder), said[c.said]);
        // In all four layouts the folder stays active; the notice is informational only.
        EXPECT_NE(ModAssetsDirectory(), nullptr);
    }
}

TEST_F(ModAssetsTest, RawOverrideSizes)
{
    const std::string folder = root() + "/legacy";
    zvtest::MakeDirectories(folder + "/raw");
    // A legacy folder without mod.toml, marked by raw/asset_000.bin, which prints the overrides
    // notice.
    zvtest::WriteFile(folder + "/raw/asset_000.bin", "boot");
    zvtest::WriteFile(folder + "/raw/asset_005.bin", "sixsix");
    zvtest::WriteFile(folder + "/raw/asset_006.bin", "");
    zvtest::WriteFile(folder + "/raw/asset_007.bin", std::string(16, 'q'));
    EXPECT_EQ(Start(folder), "zorv-port: asset overrides from " + folder + "\n");
    EXPECT_EQ(ModAssetsManifest(), nullptr) << "no mod.toml";
    EXPECT_NE(ModAssetsDirectory(), nullptr);

    // Six bytes is not a multiple of 4, so the override counts as absent.
    EXPECT_EQ(ModAssetExists(5), 0) << "not a multiple of 4";
    EXPECT_EQ(ModAssetExists(6), 0) << "empty counts as absent";
    EXPECT_EQ(ModAssetExists(7), 1);

    uint8_t *destination = AssetMemoryArea();
    auto said = [](auto call) {
        zvtest::StderrCapture capture;
        call();
        return capture.take();
    };
    // Even though ModAssetExists says no, loading asset 5 reports its size: from the start of the
    // asset memory area 67108864 bytes are available, yet 6 is still refused for not being a
    // multiple of 4.
    EXPECT_EQ(said([&] { EXPECT_EQ(ModAssetLoad(5, destination, 8), 0); }), "zorv-port: override for asset 5 has invalid size 6 with 67108864 available; using "
                              "the original\n");
    // An empty override is skipped without a message.
    EXPECT_EQ(said([&] { EXPECT_EQ(ModAssetLoad(6, destination, 8), 0); }), "");
    // Twelve bytes of room at the end of the load buffer: sixteen do not fit.
    uint8_t *nearEnd = g_LoadBuffer + kLoadBufferBytes - 12;
    EXPECT_EQ(said([&] { EXPECT_EQ(ModAssetLoad(7, nearEnd, 8), 0); }),
              "zorv-port: override for asset 7 has invalid size 16 with 12 available; using the original\n");
    // A stack buffer lies outside both asset regions, so 0 bytes count as available.
    uint8_t outside[32];
    EXPECT_EQ(said([&] { EXPECT_EQ(ModAssetLoad(7, outside, 8), 0); }),
              "zorv-port: override for asset 7 has invalid size 16 with 0 available; using the original\n")
        << "no room outside the asset regions";
    // Sixteen bytes before the end with 16 expected: the override fits exactly, matches the
    // expected size, and is loaded silently.
    EXPECT_EQ(said([&] { EXPECT_EQ(ModAssetLoad(7, g_LoadBuffer + kLoadBufferBytes - 16, 16), 16); }), "")
        << "the size matches the disc's";
    EXPECT_EQ(std::string((char *)g_LoadBuffer + kLoadBufferBytes - 16, 16), std::string(16, 'q'));
}

// Texture patches run for assets 0..134 of a legacy folder, with one notice
// per asset.
TEST_F(ModAssetsTest, TexturePatchesOfALegacyFolder)
{
    const std::string folder = root() + "/legacy";
    zvtest::MakeDirectories(folder + "/raw");
    zvtest::MakeDirectories(folder + "/textures");
    zvtest::WriteFile(folder + "/raw/asset_000.bin", "boot");
    // The second line names asset 135, outside 0..134, and is reported as an invalid index line.
    zvtest::WriteFile(folder + "/textures/index.txt", "3 t.json\n135 t.json\n");
    // The descriptor places a 1x1 16-bit texture at offset 0 of asset 3, covering 2 bytes.
    zvtest::WriteFile(folder + "/textures/t.json",
                      "{\"asset\":3,\"pixels_offset\":0,\"pixel_bytes\":2,\"depth\":16,\"width\":1,\"height\":1}");
    zvtest::PngFixture png;
    png.width = 1;
    png.height = 1;
    // One white, fully opaque RGBA pixel.
    png.pixels = {255, 255, 255, 255};
    zvtest::WriteFile(folder + "/textures/t.png", zvtest::EncodePng(png));
    Start(folder);
    // Bytes 2 and 3 lie past pixel_bytes and must come through unchanged.
    uint8_t asset[4] = {0, 0, 0x11, 0x22};
    zvtest::StderrCapture first;
    ModPatchTextures(3, asset, sizeof(asset));
    EXPECT_EQ(first.take(), "zorv-port: invalid legacy texture index line\nzorv-port: asset 3 patched from 1 texture images\n");
    // The white pixel is written as the little-endian halfword 0x7FFF.
    EXPECT_EQ(asset[0], 0xFF);
    EXPECT_EQ(asset[1], 0x7F);
    EXPECT_EQ(asset[2], 0x11);
    asset[0] = asset[1] = 0;
    zvtest::StderrCapture again;
    ModPatchTextures(3, asset, sizeof(asset));
    // The index complaint is printed again on this call; only the per-asset "patched" notice is
    // held to once.
    EXPECT_EQ(again.take(), "zorv-port: invalid legacy texture index line\n") << "the notice comes once";
    EXPECT_EQ(asset[1], 0x7F) << "but the patch applies on every load";
    uint8_t other[4] = {};
    // Asset 135 is outside the patch range, so its buffer is left at zero.
    ModPatchTextures(135, other, sizeof(other));
    EXPECT_EQ(other[0], 0);
}

} // namespace
