// Model banks and course models: the builder's minimal blocks with one field
// changed at a time, verdicts worked out by hand from the layouts; the
// registry and the drawing state they fill.
#include "data/asset_install.h"
#include "data/le_read.h"
#include "game/render/render_state.h"
#include "tests/data/asset_fixture.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

namespace {

using assettest::AssetTest;
using assettest::ExpectVerdicts;
using assettest::FieldCase;

TEST(ModelStride, FaceSizesByType)
{
    // Bank faces of types 0..3 take 16, 24, 24 and 32 bytes, and course faces take 16, 28, 32 and
    // 32. Type 4 and 0xFFFFFFFF give 0.
    const uint32_t bank[] = {16, 24, 24, 32, 0, 0};
    const uint32_t course[] = {16, 28, 32, 32, 0, 0};
    const uint32_t types[] = {0, 1, 2, 3, 4, 0xFFFFFFFF};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(ModelPrimitiveStride(types[i]), bank[i]) << types[i];
        EXPECT_EQ(CourseModelPrimitiveStride(types[i]), course[i]) << types[i];
    }
}

// The minimal bank: count 2 at 0, vertex table 20, normal table 52, models
// at 84 and 108. Vertex and normal tables hold four 8-byte entries each.
// Model 0: group {type 0, count 1} at 84, a 16-byte face at 88 (indices
// 0, 1, 2, 3), ending group at 104. Model 1: group {3, 1} at 108, a 32-byte
// face at 112, ending group at 144; 148 bytes. With the vertex table at 20
// the bank's vertex extent is (148 - 20) / 8 = 16 entries.
TEST_F(AssetTest, ModelBankFieldsAtTheirLimits)
{
    AssetModelBankLayout layout;
    const AssetBytes bank = AssetBuildMinimalModelBank(&layout);
    // The offsets in the cases below rest on this layout, so it is asserted first.
    ASSERT_EQ(bank.size(), 148u);
    ASSERT_EQ(layout.vertexTable, 20u);
    ASSERT_EQ(layout.normalTable, 52u);
    ASSERT_EQ(layout.models[0], 84u);
    ASSERT_EQ(layout.models[1], 108u);
    ASSERT_TRUE(IsValidModelBankAsset(bank.data(), bank.size()));
    // Each case gives a field's offset and byte width, the value written there, and the expected
    // verdict (1 for valid). The header is count, vertex table, normal table and one offset per
    // model, 12 + 4 × count bytes, which is 20 for two models. A table spans from its start to the
    // block's end in 8-byte entries. From 84 that is (148 − 84) / 8 = 8 entries, from 124 only 3,
    // which is too few for index 3, and from 116 exactly 4.
    const FieldCase cases[] = {
        {"count 257", 0, 4, 257, 0},
        {"count 3 leaves the third offset in the vertex table", 0, 4, 3, 0},
        {"count 1", 0, 4, 1, 1},
        {"count 0", 0, 4, 0, 1},
        {"vertex table inside the header", 4, 4, 16, 0},
        {"vertex table unaligned", 4, 4, 22, 0},
        {"vertex table at the end", 4, 4, 148, 0},
        {"vertex table negative", 4, 4, 0xFFFFFFFC, 0},
        {"vertex table of 8 entries from 84", 4, 4, 84, 1},
        {"vertex table too short for index 3", 4, 4, 124, 0},
        {"vertex table of 4 entries from 116", 4, 4, 116, 1},
        {"normal table unaligned", 8, 4, 54, 0},
        {"normal table at the last word: no room for model 1's normal 0", 8, 4, 144, 0},
        {"normal table of 1 entry from 140", 8, 4, 140, 1},
        {"normal table at the end", 8, 4, 148, 0},
        {"model at the end", 12, 4, 148, 0},
        {"model unaligned", 12, 4, 86, 0},
        {"model inside the header", 16, 4, 16, 0},
        {"model at an ending group is empty", 12, 4, 104, 1},
        {"model at vertex 0: an ending group", 12, 4, 20, 1},
        {"model at vertex 3: 100 faces of type 100", 12, 4, 44, 0},
        {"group type 4 with a face", 84, 2, 4, 0},
        {"group type 4 with no faces ends the model", 86, 2, 0, 1},
        {"second group runs past the end", 110, 2, 2, 0},
        {"vertex index 15", 88, 2, 15, 1},
        {"vertex index 16", 88, 2, 16, 0},
        {"fourth vertex index 16", 94, 2, 16, 0},
        {"fifth u16 is not an index", 96, 2, 0xFFFF, 1},
        // Normals from 52 to the end: (148 - 52) / 8 = 12 entries.
        {"lit normal index 11", 120, 2, 11, 1},
        {"lit normal index 12", 120, 2, 12, 0},
        {"fourth lit normal index 12", 126, 2, 12, 0},
        {"ending group with a type but no faces", 104, 2, 9, 1},
        {"model 0 ending group given a face reads on into model 1", 106, 2, 1, 1},
        {"last ending group given a face", 146, 2, 1, 0},
    };
    // Every changed copy must get the same verdict from the validator and from RegisterModelBank
    // into slot 3.
    ExpectVerdicts(bank, cases, IsValidModelBankAsset,
                   [](uint8_t *block, uint64_t size) { return RegisterModelBank(block, size, 3, kModelOwnerUnknown); });
    // 147 bytes cut off the last halfword of the final ending group, and 11 bytes cannot hold the
    // 12-byte fixed header.
    EXPECT_FALSE(IsValidModelBankAsset(bank.data(), 147)) << "last ending group cut short";
    EXPECT_FALSE(IsValidModelBankAsset(bank.data(), 11));
    EXPECT_FALSE(IsValidModelBankAsset(nullptr, 148));
}

TEST_F(AssetTest, ModelBankOf256ModelsFillsEveryPointer)
{
    // 256 models, the full pointer table, all register. Writing a count of 257 makes the same
    // block invalid.
    std::vector<AssetModel> models(256);
    for (AssetModel &model : models) {
        model.groups = {{1, 1}};
    }
    AssetModelBankLayout layout;
    AssetBytes bank = AssetBuildModelBank(models, 4, &layout);
    ASSERT_TRUE(RegisterModelBank(bank.data(), bank.size(), 15, kModelOwnerUnknown));
    EXPECT_EQ(g_ModelBanks[15].count, 256);
    // Each model pointer is the bank's start plus that model's offset in the layout.
    EXPECT_EQ(g_ModelBanks[15].models[255], bank.data() + layout.models[255]);
    LeWrite32(bank.data(), 257);
    EXPECT_FALSE(IsValidModelBankAsset(bank.data(), bank.size()));
}

TEST_F(AssetTest, RegisterAndSelectModelBank)
{
    AssetModelBankLayout layout;
    const AssetBytes bank = AssetBuildMinimalModelBank(&layout);
    // Slots run from 0 to 15, so slot 16 and slot -1 are refused.
    EXPECT_FALSE(RegisterModelBank(bank.data(), bank.size(), 16, kModelOwnerUnknown));
    EXPECT_FALSE(RegisterModelBank(bank.data(), bank.size(), -1, kModelOwnerUnknown));
    ASSERT_TRUE(RegisterModelBank(bank.data(), bank.size(), 2, kModelOwnerUnknown));
    const ModelBank &slot = g_ModelBanks[2];
    EXPECT_EQ(slot.count, 2);
    EXPECT_EQ(slot.vertices, bank.data() + 20);
    EXPECT_EQ(slot.normals, bank.data() + 52);
    EXPECT_EQ(slot.models[0], bank.data() + 84);
    EXPECT_EQ(slot.models[1], bank.data() + 108);
    // The pointers past the bank's count of 2 read as null.
    EXPECT_EQ(slot.models[2], nullptr);

    // Selecting a slot points the render state at its model, vertex and normal tables and copies
    // its count.
    SelectModelBank(2);
    EXPECT_EQ(g_RenderState.modelTable, slot.models);
    EXPECT_EQ(g_RenderState.sharedVertices, slot.vertices);
    EXPECT_EQ(g_RenderState.sharedNormals, slot.normals);
    EXPECT_EQ(g_ModelBankCount, 2);

    const RenderState before = g_RenderState;
    // An out-of-range slot leaves both the render state and the count untouched.
    SelectModelBank(16);
    EXPECT_EQ(memcmp(&before, &g_RenderState, sizeof(before)), 0);
    EXPECT_EQ(g_ModelBankCount, 2);

    // A rejected bank leaves the slot as it was.
    AssetBytes broken = bank;
    LeWrite32(broken.data(), 257);
    EXPECT_FALSE(RegisterModelBank(broken.data(), broken.size(), 2, kModelOwnerUnknown));
    EXPECT_EQ(g_ModelBanks[2].models[0], bank.data() + 84);
}

// The minimal course models: count 2 at 0, rows at 4 and 16 (vertex table,
// vertex count, face list), header 28. Model 0: 4 vertices at 28, faces at
// 60: group {0, 1} with one 16-byte face at 64 (indices 0, 1, 2, 3), group
// {1, 2} at 80 with two 28-byte faces at 84 and 112, ending group at 140.
// Model 1: 4 vertices at 144, faces at 176: group {2, 1} with a 32-byte face
// at 180, group {3, 1} at 212 with its face at 216, ending group at 248;
// 252 bytes.
TEST_F(AssetTest, CourseModelFieldsAtTheirLimits)
{
    AssetCourseModelLayout layout;
    const AssetBytes block = AssetBuildMinimalCourseModels(&layout);
    ASSERT_EQ(block.size(), 252u);
    ASSERT_EQ(layout.vertexTables[1], 144u);
    ASSERT_EQ(layout.faceLists[1], 176u);
    ASSERT_TRUE(IsValidCourseModelAsset(block.data(), block.size()));
    // The course header is a count followed by three words per model (vertex table, vertex count,
    // face list), 4 + 12 × 2 = 28 bytes here. A count of 22 needs 4 + 264 bytes of rows, more than
    // the 252 that exist.
    const FieldCase cases[] = {
        {"count 257", 0, 4, 257, 0},
        {"count 0", 0, 4, 0, 1},
        {"count 22 has no room for its rows", 0, 4, 22, 0},
        {"vertex table inside the header", 4, 4, 24, 0},
        {"vertex table unaligned", 4, 4, 30, 0},
        {"vertex table at the end", 4, 4, 252, 0},
        {"vertex count negative", 8, 4, 0xFFFFFFFF, 0},
        {"vertex count 3 below index 3", 8, 4, 3, 0},
        {"vertex count 5", 8, 4, 5, 1},
        {"vertex count 28 fills the block", 8, 4, 28, 1},
        {"vertex count 29 runs past the block", 8, 4, 29, 0},
        {"face list unaligned", 12, 4, 62, 0},
        {"face list at its ending group", 24, 4, 248, 1},
        {"face list at the end", 24, 4, 252, 0},
        {"face list inside the header", 24, 4, 4, 0},
        {"fourth index equals the count on a triangle", 70, 2, 4, 0},
        {"third index 3", 68, 2, 3, 1},
        {"group type 4 with a face", 60, 2, 4, 0},
        {"group type 4 with no faces", 62, 2, 0, 1},
        {"a third face reads model 1's vertex 3 as a group", 82, 2, 3, 0},
        {"last group of 2 faces runs past the end", 214, 2, 2, 0},
        {"ending group given a face", 250, 2, 1, 0},
    };
    // Vertices take 8 bytes each: 28 of them from offset 28 end exactly at 252, and 29 go one
    // entry past. Every case must agree between the validator and RegisterCourseModels.
    ExpectVerdicts(block, cases, IsValidCourseModelAsset,
                   [](uint8_t *block, uint64_t size) { return RegisterCourseModels(block, size, kModelOwnerUnknown); });
    // 251 bytes cut the final ending group, and 3 bytes cannot hold the count. A count of 0 alone
    // is a valid, empty block.
    EXPECT_FALSE(IsValidCourseModelAsset(block.data(), 251));
    EXPECT_FALSE(IsValidCourseModelAsset(block.data(), 3));
    const uint8_t empty[4] = {};
    EXPECT_TRUE(IsValidCourseModelAsset(empty, 4));
}

TEST_F(AssetTest, RegisterCourseModelsFillsTheTable)
{
    const AssetBytes block = AssetBuildMinimalCourseModels();
    ASSERT_TRUE(RegisterCourseModels(block.data(), block.size(), kModelOwnerUnknown));
    EXPECT_EQ(g_CourseModelCount, 2);
    EXPECT_EQ(CourseModelAssetCount(block.data(), block.size()), 2);
    EXPECT_EQ(g_RenderState.courseModels, g_NativeCourseModels);
    // Each table entry resolves to the block's start plus the header's offsets: vertices at 28 and
    // 144, faces at 60 and 176.
    EXPECT_EQ(g_NativeCourseModels[0].vertices, block.data() + 28);
    EXPECT_EQ(g_NativeCourseModels[0].vertexCount, 4u);
    EXPECT_EQ(g_NativeCourseModels[0].faces, block.data() + 60);
    EXPECT_EQ(g_NativeCourseModels[1].vertices, block.data() + 144);
    EXPECT_EQ(g_NativeCourseModels[1].faces, block.data() + 176);

    AssetBytes broken = block;
    // Giving model 0 a vertex count of 3, below its face index 3, makes the block invalid. It then
    // counts 0 models, and the table keeps the earlier registration.
    LeWrite32(broken.data() + 8, 3);
    EXPECT_FALSE(RegisterCourseModels(broken.data(), broken.size(), kModelOwnerUnknown));
    EXPECT_EQ(CourseModelAssetCount(broken.data(), broken.size()), 0);
    EXPECT_EQ(g_NativeCourseModels[1].faces, block.data() + 176);
    EXPECT_EQ(g_CourseModelCount, 2);
}

} // namespace
