// Every byte of every minimal asset set to 0x00 and to 0xFF in turn: the
// validator and the installer must give the same verdict, nothing may read
// outside the asset (the suite runs under AddressSanitizer), and a rejected
// asset must leave the registries, the previous installation and the upload
// log exactly as they were.
#include "data/asset_install.h"
#include "data/car_model.h"
#include "data/host_state_asset.h"
#include "game/track/track_texture_swap.h"
#include "render/game_render_world.h"
#include "tests/data/asset_fixture.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using assettest::AssetTest;

// One asset kind for Sweep: its built bytes, its validator, an optional installer, and the hooks
// that set up and restore the previous installation.
struct SweepFamily {
    const char *name;
    // Sweep mutates this copy one byte at a time and puts each byte back before the next mutation.
    AssetBytes asset;
    int (*validate)(const uint8_t *asset, uint64_t size);
    int (*install)(uint8_t *asset, uint64_t size); // null: the validator alone
    void (*previous)(void); // puts the installation a rejection must keep
    void (*restore)(void);  // back to it after an accepted mutant
};

// Previous installations, in memory of their own.
static AssetBytes s_previousBank;
// The Restore functions re-register from these same buffers. That keeps the restored state
// byte-identical to the one the snapshot recorded.
static AssetBytes s_previousCourse;
static AssetBytes s_previousCar;
static AssetBytes s_previousOtherCar;

// Used by families that have no previous installation or nothing to undo after an acceptance.
static void Nothing(void)
{
}

// Registers the bank in slot 1 and selects it. Sweep takes its snapshot after this, so the
// snapshot includes both.
static void PreviousBank(void)
{
    s_previousBank = AssetBuildMinimalModelBank();
    RegisterModelBank(s_previousBank.data(), s_previousBank.size(), 1, kModelOwnerUnknown);
    SelectModelBank(1);
}

// Registers the saved bank into slot 1 again, which an accepted mutant had replaced.
static void RestoreBank(void)
{
    RegisterModelBank(s_previousBank.data(), s_previousBank.size(), 1, kModelOwnerUnknown);
}

static void PreviousCourse(void)
{
    s_previousCourse = AssetBuildMinimalCourseModels();
    RegisterCourseModels(s_previousCourse.data(), s_previousCourse.size(), kModelOwnerUnknown);
}

static void RestoreCourse(void)
{
    RegisterCourseModels(s_previousCourse.data(), s_previousCourse.size(), kModelOwnerUnknown);
}

// The two cars are built with 21 and 22 and installed in slots 0 and 1. Slot 1 is then given asset
// index 4 and selected. InstallCar targets slot 1 only, so slot 0's car must survive every mutant
// unchanged.
static void PreviousCars(void)
{
    s_previousCar = AssetBuildCarModelAsset(AssetBuildMinimalModelBank(), 21);
    s_previousOtherCar = AssetBuildCarModelAsset(AssetBuildMinimalModelBank(), 22);
    InstallCarModelAsset(s_previousOtherCar.data(), s_previousOtherCar.size(), 0, 11, kModelOwnerUnknown);
    InstallCarModelAsset(s_previousCar.data(), s_previousCar.size(), 1, 11, kModelOwnerUnknown);
    g_CarModelSlotAssetIndex[1] = 4;
    SelectCarModelSlot(1);
}

// Only slot 1 is reinstalled, because it is the only slot InstallCar writes.
static void RestoreCars(void)
{
    InstallCarModelAsset(s_previousCar.data(), s_previousCar.size(), 1, 11, kModelOwnerUnknown);
}

// An accepted pack changes only these (and the track asset revision, which
// only counts up); the team logo palette is put back by the installer
// itself.
static void RestoreTexturePack(void)
{
    // These are cleared so that the next mutant installs from the same starting state as the
    // first.
    g_TrackTextureShadow = nullptr;
    g_AssetLoadCursor = nullptr;
    assettest::ZeroTrackTextureSwap();
}

// These wrappers fit each installer to the validate/install signature that SweepFamily expects.
static int InstallEntry(uint8_t *asset, uint64_t size)
{
    return UploadImageEntry(asset, size);
}

static int InstallChain(uint8_t *asset, uint64_t size)
{
    return UploadImageAsset(asset, size);
}

static int InstallPreview(uint8_t *asset, uint64_t size)
{
    return InstallTrackPreviewTexturePack(asset, size);
}

static int InstallBank(uint8_t *asset, uint64_t size)
{
    return RegisterModelBank(asset, size, 1, kModelOwnerUnknown);
}

static int InstallCourse(uint8_t *asset, uint64_t size)
{
    return RegisterCourseModels(asset, size, kModelOwnerUnknown);
}

// Uses the same slot 1 and value 11 as PreviousCars, so an accepted mutant replaces exactly the
// car that RestoreCars puts back.
static int InstallCar(uint8_t *asset, uint64_t size)
{
    return InstallCarModelAsset(asset, size, 1, 11, kModelOwnerUnknown);
}

// A two-image chain: a palette image followed by a second image at x 100.
static AssetBytes PaletteChain(void)
{
    AssetImage first;
    first.palette = true;
    AssetImage second;
    second.x = 100;
    return AssetBuildImageAsset({first, second});
}

static AssetBytes PaletteEntry(void)
{
    AssetImage image;
    image.palette = true;
    return AssetBuildImageEntry(image);
}

// Tries 0x00 and 0xFF at every offset. For each mutant it compares the validator's verdict with
// the installer's, and on rejection it checks the upload log, the track asset revision and the
// registries against the state before.
static void Sweep(SweepFamily family)
{
    assettest::ResetInstallations();
    // Pixel copying is turned off for the GPU log. Only whether the log is empty is checked here.
    assettest::GpuLogCopyPixels(false);
    family.previous();
    // The snapshot is taken after previous(), so it includes the installation a rejection must
    // keep.
    const assettest::RegistrySnapshot before = assettest::TakeRegistrySnapshot();
    // The log is cleared after the snapshot, so uploads made by previous() do not count as uploads
    // of a rejected asset.
    assettest::GpuLog().clear();
    AssetBytes &asset = family.asset;
    // The unmutated asset must pass validation. Otherwise every mutant would be judged against a
    // broken base.
    ASSERT_TRUE(family.validate(asset.data(), asset.size())) << family.name;
    int64_t accepted = 0, rejected = 0;
    std::string faults;
    int faultCount = 0;
    // Only the first 8 faults are written out, but faultCount counts all of them for the summary.
    auto fault = [&](size_t offset, uint8_t value, const char *what) {
        if (faultCount++ < 8) {
            faults += std::string(what) + " at " + std::to_string(offset) + " = " + std::to_string(value) + "\n";
        }
    };
    for (size_t offset = 0; offset < asset.size(); offset++) {
        const uint8_t original = asset[offset];
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}}) {
            // A byte that already holds the value is not a mutation. For example, a 0x00 byte is
            // tried only as 0xFF.
            if (value == original) {
                continue;
            }
            asset[offset] = value;
            const int valid = family.validate(asset.data(), asset.size());
            if (family.install != nullptr) {
                // The revision is read before installing, so a rejected mutant that still bumped
                // it can be detected.
                const uint64_t revision = TrackAssetIdentityRevision();
                const int installed = family.install(asset.data(), asset.size());
                if (installed != valid) {
                    fault(offset, value, "validator and installer disagree");
                }
                if (installed) {
                    // Restoring after an acceptance makes the next mutant start from the same
                    // installation.
                    family.restore();
                    accepted++;
                } else {
                    if (!assettest::GpuLog().empty()) {
                        fault(offset, value, "rejected asset uploaded");
                    }
                    if (TrackAssetIdentityRevision() != revision) {
                        fault(offset, value, "rejected asset changed the track asset revision");
                    }
                    if (!(assettest::TakeRegistrySnapshot() == before)) {
                        fault(offset, value, "rejected asset changed the registries");
                        // The reset and previous() rebuild the original state, so later mutants
                        // are not blamed for this one's damage.
                        assettest::ResetInstallations();
                        family.previous();
                    }
                    rejected++;
                }
                // The log is cleared after every mutant, accepted or not, so the next rejection's
                // check sees only its own uploads.
                assettest::GpuLog().clear();
            } else {
                // Families without an installer only count the validator's verdicts.
                valid ? accepted++ : rejected++;
            }
            asset[offset] = original;
        }
    }
    EXPECT_EQ(faults, "") << family.name << ": " << faultCount << " faults";
    // Both verdicts must occur, or the sweep proves nothing.
    EXPECT_GT(accepted, 0) << family.name;
    EXPECT_GT(rejected, 0) << family.name;
    // After the whole sweep, the registries must still equal the first snapshot.
    EXPECT_TRUE(assettest::TakeRegistrySnapshot() == before) << family.name;
}

TEST_F(AssetTest, SweepImageEntry)
{
    Sweep({"image entry", PaletteEntry(), IsValidImageEntry, InstallEntry, Nothing, Nothing});
}

TEST_F(AssetTest, SweepImageChain)
{
    Sweep({"image chain", PaletteChain(), IsValidImageAsset, InstallChain, Nothing, Nothing});
}

TEST_F(AssetTest, SweepTrackTexturePack)
{
    // An accepted track texture pack leaves the shadow, the cursor and the swap state set, and
    // RestoreTexturePack clears them.
    Sweep({"track texture pack", AssetBuildTexturePack(), IsValidTexturePack, InstallTrackTextureAssetPack,
           Nothing, RestoreTexturePack});
}

TEST_F(AssetTest, SweepPreviewTexturePack)
{
    Sweep({"preview texture pack", AssetBuildTexturePack(), IsValidTexturePack, InstallPreview, Nothing, Nothing});
}

TEST_F(AssetTest, SweepModelBank)
{
    Sweep({"model bank", AssetBuildMinimalModelBank(), IsValidModelBankAsset, InstallBank, PreviousBank,
           RestoreBank});
}

TEST_F(AssetTest, SweepCourseModels)
{
    Sweep({"course models", AssetBuildMinimalCourseModels(), IsValidCourseModelAsset, InstallCourse,
           PreviousCourse, RestoreCourse});
}

TEST_F(AssetTest, SweepCarModelAsset)
{
    Sweep({"car model asset", AssetBuildCarModelAsset(AssetBuildMinimalModelBank()), IsValidCarModelAsset,
           InstallCar, PreviousCars, RestoreCars});
}

TEST_F(AssetTest, SweepCarRuntimePack)
{
    // Without an installer, only the validator's verdicts are counted.
    Sweep({"car runtime pack", AssetBuildCarRuntimePack(), IsValidCarRuntimePack, nullptr, Nothing, Nothing});
}

} // namespace
