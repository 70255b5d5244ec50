// Which loaded data the importer takes for an asked asset number, over the
// real installers: track packs installed under their numbers, a car in the
// car slot that shares the track's first model bank, the car-select and
// option-screen containers registered as their asset steps register them,
// and the memory of failed imports.
#include "data/asset_containers.h"
#include "data/track_pack.h"
#include "modern/asset_kind.h"
#include "tests/modern/native_importer_fixture.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class NativeImporterIdentityTest : public zvtest::ImporterTest {
protected:
    static bool Imports(uint32_t asset, uint32_t kind) { return zvtest::ImporterMesh(asset, kind) != nullptr; }
    // A pack of the builder's blocks, kept alive while installed.
    void InstallPack(std::vector<uint8_t> &bytes, int32_t asset, std::vector<uint8_t> courses = {})
    {
        std::vector<uint8_t> blocks[kTrackBuiltBlocks] = {
            TrackBuildRenderTable(), TrackBuildEnvPalette(), TrackBuildEnvScript(),   TrackBuildModelBank(1),
            TrackBuildRoad(),        TrackBuildCourseModels(), TrackBuildModelBank(2), TrackBuildTerrain(),
            TrackBuildPlacements(),  TrackBuildEvents(),      TrackBuildCameras(),
        };
        if (!courses.empty()) {
            blocks[5] = courses;
        }
        bytes = TrackPackAssemble(blocks, 0).bytes;
        ASSERT_EQ(InstallTrackRuntimeAssetPack(bytes.data(), bytes.size(), asset, 0), 1);
    }
    std::vector<uint8_t> m_pack90, m_pack92, m_courses, m_container, m_car;
};

TEST_F(NativeImporterIdentityTest, UnknownOwnersImportUnderEveryAskedNumber)
{
    m_courses = AssetBuildMinimalCourseModels();
    ASSERT_EQ(RegisterCourseModels(m_courses.data(), m_courses.size(), kModelOwnerUnknown), 1);
    EXPECT_TRUE(Imports(90, kAssetKindCourse));
    EXPECT_TRUE(Imports(91, kAssetKindCourse));
    EXPECT_EQ(NativeAssetImporterMeshCount(), 2u);
}

// Course models of unknown owner are the installed track's: under another
// number they would be kept as that track's for the whole session.
TEST_F(NativeImporterIdentityTest, UnknownCourseModelsImportOnlyUnderTheInstalledTrack)
{
    m_courses = AssetBuildMinimalCourseModels();
    ASSERT_EQ(RegisterCourseModels(m_courses.data(), m_courses.size(), kModelOwnerUnknown), 1);
    TrackAssetIdentitySet(90);
    EXPECT_FALSE(Imports(92, kAssetKindCourse));
    EXPECT_EQ(NativeAssetImporterPeek(92, kAssetKindCourse), nullptr);
    EXPECT_TRUE(Imports(90, kAssetKindCourse));
    EXPECT_EQ(NativeAssetImporterMeshCount(), 1u);
}

TEST_F(NativeImporterIdentityTest, ATrackImportsOnlyUnderItsOwnNumber)
{
    InstallPack(m_pack90, 90);
    for (uint32_t kind : {kAssetKindCourse, kAssetKindTerrain, kAssetKindTrackModel1, kAssetKindTrackModel2}) {
        EXPECT_FALSE(Imports(92, kind)) << kind;
    }
    EXPECT_EQ(NativeAssetImporterMeshCount(), 0u);
    EXPECT_EQ(NativeAssetImporterPeek(92, kAssetKindCourse), nullptr);
    InstallPack(m_pack92, 92);
    for (uint32_t kind : {kAssetKindCourse, kAssetKindTerrain, kAssetKindTrackModel1, kAssetKindTrackModel2}) {
        EXPECT_TRUE(Imports(92, kind)) << kind;
        EXPECT_FALSE(Imports(90, kind)) << kind;
    }
    EXPECT_EQ(NativeAssetImporterMeshCount(), 4u);
}

TEST_F(NativeImporterIdentityTest, FrontEndModelsAndACarInSlot1AreNoTracksOrCars)
{
    InstallPack(m_pack90, 90);
    // The car-select container's course previews over the track's course
    // models, the track identity unchanged.
    m_container = AssetBuildCarSelectContainer();
    CarSelectContainer select;
    ASSERT_EQ(CarSelectContainerOpen(m_container.data(), m_container.size(), &select), 1);
    ASSERT_EQ(RegisterCourseModels(select.courseModels.bytes, select.courseModels.size, kModelOwnerFrontEnd), 1);
    EXPECT_FALSE(Imports(90, kAssetKindCourse));
    EXPECT_TRUE(Imports(90, kAssetKindTerrain));
    // A car loaded into car slot 1 takes model bank 1 from the track.
    m_car = AssetBuildCarModelAsset(AssetBuildMinimalModelBank());
    ASSERT_EQ(InstallCarModelAsset(m_car.data(), m_car.size(), 1, -1, 16), 1);
    EXPECT_FALSE(Imports(90, kAssetKindTrackModel1));
    g_CarModelSlot = 1;
    EXPECT_TRUE(Imports(16, kAssetKindModel));
    // The option screen's controller models in bank 0 are no car.
    std::vector<uint8_t> option = AssetBuildOptionScreenContainer();
    OptionScreenContainer screen;
    ASSERT_EQ(OptionScreenContainerOpen(option.data(), option.size(), &screen), 1);
    ASSERT_EQ(RegisterModelBank(screen.modelBank.bytes, screen.modelBank.size, kModelBankSlotOptionScreen,
                                kModelOwnerFrontEnd),
              1);
    g_CarModelSlot = 0;
    EXPECT_FALSE(Imports(10, kAssetKindModel));
    EXPECT_EQ(NativeAssetImporterMeshCount(), 2u);
}

TEST_F(NativeImporterIdentityTest, AFailedImportWaitsForTheTrackToChange)
{
    // Two course models without faces: nothing to import.
    std::vector<AssetModel> empty(2);
    InstallPack(m_pack90, 90, AssetBuildCourseModels(empty));
    const uint32_t passes = NativeAssetImporterScanPassesForTests();
    EXPECT_FALSE(Imports(90, kAssetKindCourse));
    EXPECT_FALSE(Imports(90, kAssetKindCourse));
    EXPECT_EQ(NativeAssetImporterScanPassesForTests(), passes + 1);
    TrackAssetIdentityInvalidate(); // a texture pack over the track
    EXPECT_FALSE(Imports(90, kAssetKindCourse));
    EXPECT_EQ(NativeAssetImporterScanPassesForTests(), passes + 2);
    EXPECT_TRUE(Imports(90, kAssetKindTerrain));
    EXPECT_EQ(NativeAssetImporterScanPassesForTests(), passes + 3);
}

TEST_F(NativeImporterIdentityTest, AFailedCarWaitsForTheCarSlotToChange)
{
    std::vector<AssetModel> empty(2); // models without faces
    std::vector<uint8_t> hollow = AssetBuildCarModelAsset(AssetBuildModelBank(empty, 4));
    ASSERT_EQ(InstallCarModelAsset(hollow.data(), hollow.size(), 0, -1, 16), 1);
    const uint32_t passes = NativeAssetImporterScanPassesForTests();
    EXPECT_FALSE(Imports(16, kAssetKindModel));
    EXPECT_FALSE(Imports(16, kAssetKindModel));
    EXPECT_EQ(NativeAssetImporterScanPassesForTests(), passes + 1);
    m_car = AssetBuildCarModelAsset(AssetBuildMinimalModelBank());
    ASSERT_EQ(InstallCarModelAsset(m_car.data(), m_car.size(), 1, -1, 16), 1);
    g_CarModelSlot = 1;
    EXPECT_TRUE(Imports(16, kAssetKindModel));
    EXPECT_EQ(NativeAssetImporterScanPassesForTests(), passes + 2);
}

TEST_F(NativeImporterIdentityTest, The257thEntryIsRefused)
{
    m_courses = AssetBuildMinimalCourseModels();
    ASSERT_EQ(RegisterCourseModels(m_courses.data(), m_courses.size(), kModelOwnerUnknown), 1);
    for (uint32_t asset = 0; asset < kImporterEntryMax; asset++) {
        ASSERT_TRUE(Imports(asset, kAssetKindCourse)) << asset;
    }
    EXPECT_FALSE(Imports(kImporterEntryMax, kAssetKindCourse));
    EXPECT_TRUE(Imports(0, kAssetKindCourse)); // an entry is still found
    EXPECT_EQ(NativeAssetImporterMeshCount(), kImporterEntryMax);
}

} // namespace
