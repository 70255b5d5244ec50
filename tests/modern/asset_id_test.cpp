// Asset ids worked by hand from the numbering: retail tracks 88 + 2 course +
// 8 class, custom tracks 136 + 2 (n - 1), the player's cars 10 + 2 car.
#include "modern/asset_id.h"

#include "data/mod_manifest.h"
#include "game/data/game_data.h"
#include "modern/asset_kind.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

namespace {

TEST(AssetId, TrackMeshIds)
{
    const std::string second = g_CourseLabels[1], fourth = g_CourseLabels[3], first = g_CourseLabels[0];
    // The cases work the header's numbering through: 140 is custom (140 - 136) / 2 + 1 = 3 and 198
    // is custom 32, while 200 would be custom 33 and gets none, and the odd 137 falls between two
    // tracks; 98 is 88 + 2 * 1 + 8 * 1, the second label with class 1 printed as 2, and 134 is 88
    // + 2 * 3 + 8 * 5, the fourth label printed with 6.
    const struct {
        uint32_t asset, kind;
        std::string id; // empty: none
    } cases[] = {
        {137, kAssetKindCourse, ""},
        {140, kAssetKindCourse, "track.custom3.course"},
        {136, kAssetKindTerrain, "track.custom1.terrain"},
        {198, kAssetKindCourse, "track.custom32.course"},
        {200, kAssetKindCourse, ""},
        {98, kAssetKindCourse, "track." + second + "2.course"},
        {134, kAssetKindTerrain, "track." + fourth + "6.terrain"},
        {88, kAssetKindCourse, "track." + first + "1.course"},
        {86, kAssetKindCourse, ""},
        {98, kAssetKindModel, ""},
        {98, kAssetKindTrackModel1, ""},
    };
    for (const auto &c : cases) {
        char buffer[64];
        // The 'x' fill lets the next check see that a refused id still leaves an empty,
        // zero-terminated string rather than stale bytes.
        memset(buffer, 'x', sizeof(buffer));
        // The result is 1 when an id was written and 0 otherwise; model kinds give no track mesh
        // id even for a valid track asset.
        EXPECT_EQ(AssetTrackMeshId(buffer, sizeof(buffer), c.asset, c.kind), c.id.empty() ? 0 : 1) << c.asset;
        EXPECT_EQ(std::string(buffer), c.id) << c.asset;
    }
}

TEST(AssetId, MaterialAndVariantIds)
{
    const std::string label1 = g_CourseLabels[1];
    // Car ids follow 10 + 2 * car: 12 is car 1 and 72 car 31, while 74 (car 32) and the odd 11 and
    // 13 give none; variants go only to 255, and kind 5 has no material id.
    const struct {
        uint32_t asset, kind, material;
        int32_t variant; // -1: the material id
        std::string id;
    } cases[] = {
        {11, kAssetKindModel, 5, -1, ""},
        {12, kAssetKindModel, 5, -1, "car.1.material.5"},
        {72, kAssetKindModel, 0, -1, "car.31.material.0"},
        {74, kAssetKindModel, 0, -1, ""},
        {140, kAssetKindTrackModel1, 3, -1, "track.custom3.model-bank-1.material.3"},
        {98, kAssetKindTrackModel2, 70000, -1, "track." + label1 + "2.model-bank-2.material.70000"},
        {98, 5, 0, -1, ""},
        {12, kAssetKindModel, 5, 255, "car.1.material.5.variant.255"},
        {98, kAssetKindTerrain, 2, 0, "track." + label1 + "2.terrain.material.2.variant.0"},
        {12, kAssetKindModel, 5, 256, ""},
        {13, kAssetKindModel, 5, 1, ""},
    };
    for (const auto &c : cases) {
        char buffer[128];
        memset(buffer, 'x', sizeof(buffer));
        const int32_t made = c.variant < 0 ? AssetMaterialId(buffer, sizeof(buffer), c.asset, c.kind, c.material)
                                           : AssetMaterialVariantId(buffer, sizeof(buffer), c.asset, c.kind,
                                                                    c.material, (uint32_t)c.variant);
        EXPECT_EQ(made, c.id.empty() ? 0 : 1) << c.id;
        EXPECT_EQ(std::string(buffer), c.id) << c.asset;
    }
}

TEST(AssetId, ABufferOneByteShortIsLeftEmpty)
{
    const char id[] = "car.1.material.5"; // 17 bytes with its zero
    char buffer[sizeof(id)];
    // One byte short of text plus zero, the call returns 0 and writes only the leading zero.
    EXPECT_EQ(AssetMaterialId(buffer, sizeof(id) - 1, 12, kAssetKindModel, 5), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(AssetMaterialId(buffer, sizeof(id), 12, kAssetKindModel, 5), 1);
    EXPECT_STREQ(buffer, id);
    // A zero-length buffer is refused as well.
    EXPECT_EQ(AssetTrackMeshId(buffer, 0, 140, kAssetKindCourse), 0);
}

// Labels may hold only a to z because the class number follows the label directly, as in
// track.<label>2, so a digit in a label would run into it.
TEST(AssetId, CourseLabelsAreModIdentifiersWithoutDigits)
{
    for (const char *label : g_CourseLabels) {
        const size_t length = strlen(label);
        EXPECT_GT(length, 0u);
        EXPECT_LE(length, (size_t)kCourseLabelMaxLength);
        for (size_t n = 0; n < length; n++) {
            EXPECT_TRUE(label[n] >= 'a' && label[n] <= 'z' && ModIdentifierChar(label[n])) << label;
        }
    }
}

} // namespace
