// The live importer over data installed by the real installers: a car's
// model bank, course models and terrain cells built by the asset builder.
// Expected vertices, indices, words and keys are worked by hand from the
// face layouts and the records written here.
#include "data/track_pack.h"
#include "modern/asset_kind.h"
#include "modern/native_importer_local.h"
#include "tests/modern/native_importer_fixture.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/terrain_builder.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

using zvtest::ImporterInstance;

// m_courses keeps the registered course bytes alive while they stay registered.
class NativeImporterTest : public zvtest::ImporterTest {
protected:
    static const RuntimeMesh *Import(uint32_t asset, uint32_t kind) { return zvtest::ImporterMesh(asset, kind); }
    // Asks for keys by slot 0, 1, 2 and onward until the importer refuses one, so the result is
    // every key in slot order. It is empty when there are none.
    std::vector<MaterialKey> Keys(uint32_t asset, uint32_t kind)
    {
        const RenderInstance instance = ImporterInstance(asset, kind);
        std::vector<MaterialKey> keys;
        MaterialKey key;
        while (NativeAssetImporterMaterialKey(&instance, (uint32_t)keys.size(), &key)) {
            keys.push_back(key);
        }
        return keys;
    }
    // Registers with no owner, so with the fixture's track identity of -1 the models import under
    // any asked number.
    void InstallCourses(const std::vector<AssetModel> &models)
    {
        m_courses = AssetBuildCourseModels(models);
        ASSERT_EQ(RegisterCourseModels(m_courses.data(), m_courses.size(), kModelOwnerUnknown), 1);
    }
    AssetBytes m_courses;
};

// Model bank face records as the layouts place their fields.
AssetBytes ModelFace(uint16_t type, const uint16_t corners[4], const uint16_t normals[4], const uint8_t colour[3],
                     const uint8_t uv[8], uint16_t clut, uint16_t page, int8_t bias)
{
    // Offsets per face type 0 to 3. Corners are four 16-bit words from byte 0, and types 2 and 3
    // add normal indices from byte 8. Textured types 1 and 3 interleave u,v pairs with the CLUT
    // and page; for type 1 the uv pairs are at 8, 12, 16 and 18, the CLUT at 10 and the page at
    // 14. Untextured types 0 and 2 keep r, g, b at byte 8 or 16. The bias is three bytes before
    // the end, at 13, 21, 21 or 29.
    static const uint32_t kStride[4] = {16, 24, 24, 32};
    static const uint32_t kUv[4][4] = {{}, {8, 12, 16, 18}, {}, {16, 20, 24, 26}};
    static const uint32_t kClut[4] = {0, 10, 0, 18}, kPage[4] = {0, 14, 0, 22}, kColour[4] = {8, 0, 16, 0};
    AssetBytes bytes(kStride[type]);
    for (uint32_t k = 0; k < 4; k++) {
        AssetPut16(bytes, 2 * k, corners[k]);
        if (type >= 2) {
            AssetPut16(bytes, 8 + 2 * k, normals[k]);
        }
        if (type == 1 || type == 3) {
            bytes[kUv[type][k]] = uv[2 * k];
            bytes[kUv[type][k] + 1] = uv[2 * k + 1];
        }
    }
    if (type == 1 || type == 3) {
        AssetPut16(bytes, kClut[type], clut);
        AssetPut16(bytes, kPage[type], page);
    } else {
        memcpy(&bytes[kColour[type]], colour, 3);
    }
    bytes[kStride[type] - 3] = (uint8_t)bias;
    return bytes;
}

// One vertex as the importer should write it, in render axes; word is its material word.
struct ExpectedVertex {
    float position[3];
    float normal[3];
    uint8_t colour[4];
    float u, v;
    uint32_t word;
};

constexpr float kU0 = 0.001953125f;   // (0 + 0.5) / 256
constexpr float kU255 = 0.998046875f; // (255 + 0.5) / 256
// Bytes 1 to 4 of the uv table by the same rule, for example kU3 = 3.5 / 256.
constexpr float kU1 = 0.005859375f, kU2 = 0.009765625f, kU3 = 0.013671875f, kU4 = 0.017578125f;

// There are four models with one face of each type, and a fifth model with no faces. Each face
// gives four vertices and six indices, so 16 and 24 in all. The empty model gets a range of no
// indices.
TEST_F(NativeImporterTest, ModelBankGivesFourVerticesSixIndicesAndARangePerModel)
{
    const std::vector<AssetVertex> vertices = {{10, 20, 30}, {-40, 50, -60}, {70, -80, 90}, {100, 110, -120}};
    const std::vector<AssetVertex> normals = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}, {-4096, 2048, 1024}};
    const uint8_t uv[8] = {0, 255, 255, 0, 1, 2, 3, 4};
    const uint8_t flat[3] = {11, 12, 13}, lit[3] = {21, 22, 23};
    const uint16_t c0[4] = {0, 1, 2, 3}, c1[4] = {3, 2, 1, 0}, c2[4] = {1, 3, 0, 2}, c3[4] = {2, 0, 3, 1};
    const uint16_t n2[4] = {3, 2, 1, 0}, n3[4] = {0, 0, 1, 1}, none[4] = {};
    std::vector<AssetModel> models(5); // the last one empty
    models[0].groups = {AssetFaceGroup(0, {ModelFace(0, c0, none, flat, uv, 0, 0, 0)})};
    models[1].groups = {AssetFaceGroup(1, {ModelFace(1, c1, none, flat, uv, 0x7FC1, 0x85, 0)})};
    models[2].groups = {AssetFaceGroup(2, {ModelFace(2, c2, n2, lit, uv, 0, 0, -2)})};
    models[3].groups = {AssetFaceGroup(3, {ModelFace(3, c3, n3, flat, uv, 0x7FC2, 0x85, 5)})};
    AssetBytes car = AssetBuildCarModelAsset(AssetBuildModelBank(models, vertices, nullptr, normals));
    ASSERT_EQ(InstallCarModelAsset(car.data(), car.size(), 0, -1, 16), 1);
    g_CarModelSlot = 0;

    const RuntimeMesh *mesh = Import(16, kAssetKindModel);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->rangeCount, 5u);
    ASSERT_EQ(mesh->vertexCount, 16u);
    ASSERT_EQ(mesh->indexCount, 24u);
    // Range r starts where range r - 1 ends; the empty fifth range starts and ends at 24.
    const uint32_t bounds[6] = {0, 6, 12, 18, 24, 24};
    for (uint32_t r = 0; r < 5; r++) {
        uint32_t first = 0, count = 0;
        ASSERT_TRUE(RuntimeMeshRange(mesh, r, &first, &count));
        EXPECT_EQ(first, bounds[r]) << r;
        EXPECT_EQ(count, bounds[r + 1] - bounds[r]) << r;
    }
    for (uint32_t n = 0; n < 24; n++) {
        // Face n / 6 owns vertices b to b + 3, and its indices are the triangles 0, 2, 1 and 1, 2,
        // 3. For example, index 9 is face 1's fourth: b = 4 plus corner 1, giving 5.
        const uint32_t b = n / 6 * 4, corner[6] = {0, 2, 1, 1, 2, 3};
        uint32_t index = 0;
        ASSERT_TRUE(RuntimeMeshIndex(mesh, n, &index));
        EXPECT_EQ(index, b + corner[n % 6]) << n;
    }
    // y and z are negated into render axes, so game vertex (10, 20, 30) becomes (10, -20, -30) and
    // normal 3 becomes (-4096, -2048, -1024), unnormalised. Faces without normals get (0, 1, 0).
    // Textured faces are white, and the others take the face colour with alpha 255.
    const ExpectedVertex expected[16] = {
        // type 0: vertices 0 1 2 3, flat colour, untextured
        {{10, -20, -30}, {0, 1, 0}, {11, 12, 13, 255}, 0, 0, 0xFFFFFFFFu},
        {{-40, -50, 60}, {0, 1, 0}, {11, 12, 13, 255}, 0, 0, 0xFFFFFFFFu},
        {{70, 80, -90}, {0, 1, 0}, {11, 12, 13, 255}, 0, 0, 0xFFFFFFFFu},
        {{100, -110, 120}, {0, 1, 0}, {11, 12, 13, 255}, 0, 0, 0xFFFFFFFFu},
        // type 1: vertices 3 2 1 0, white, key 0
        {{100, -110, 120}, {0, 1, 0}, {255, 255, 255, 255}, kU0, kU255, 0},
        {{70, 80, -90}, {0, 1, 0}, {255, 255, 255, 255}, kU255, kU0, 0},
        {{-40, -50, 60}, {0, 1, 0}, {255, 255, 255, 255}, kU1, kU2, 0},
        {{10, -20, -30}, {0, 1, 0}, {255, 255, 255, 255}, kU3, kU4, 0},
        // type 2: vertices 1 3 0 2, normals 3 2 1 0, bias -2 untextured
        {{-40, -50, 60}, {-4096, -2048, -1024}, {21, 22, 23, 255}, 0, 0, 0x20FEFFFFu},
        {{100, -110, 120}, {0, 0, -4096}, {21, 22, 23, 255}, 0, 0, 0x20FEFFFFu},
        {{10, -20, -30}, {0, -4096, 0}, {21, 22, 23, 255}, 0, 0, 0x20FEFFFFu},
        {{70, 80, -90}, {4096, 0, 0}, {21, 22, 23, 255}, 0, 0, 0x20FEFFFFu},
        // type 3: vertices 2 0 3 1, normals 0 0 1 1, white, key 1, bias 5
        {{70, 80, -90}, {4096, 0, 0}, {255, 255, 255, 255}, kU0, kU255, 0x20050001u},
        {{10, -20, -30}, {4096, 0, 0}, {255, 255, 255, 255}, kU255, kU0, 0x20050001u},
        {{100, -110, 120}, {0, -4096, 0}, {255, 255, 255, 255}, kU1, kU2, 0x20050001u},
        {{-40, -50, 60}, {0, -4096, 0}, {255, 255, 255, 255}, kU3, kU4, 0x20050001u},
    };
    for (uint32_t n = 0; n < 16; n++) {
        RuntimeVertex got;
        ASSERT_TRUE(RuntimeMeshVertex(mesh, n, &got));
        const ExpectedVertex &want = expected[n];
        for (int a = 0; a < 3; a++) {
            EXPECT_EQ(got.position[a], want.position[a]) << n;
            EXPECT_EQ(got.normal[a], want.normal[a]) << n;
        }
        EXPECT_EQ(memcmp(got.color, want.colour, 4), 0) << n;
        EXPECT_EQ(got.u, want.u) << n;
        EXPECT_EQ(got.v, want.v) << n;
        // An untextured face without bias gets 0xFFFFFFFF. Otherwise the low half is the key index
        // (0xFFFF when untextured), bits 16-23 hold the bias byte (-2 gives 0xFE), and the top
        // byte is 0x20 when the bias is not zero.
        EXPECT_EQ(got.material, want.word) << n;
    }
    // Two keys, one per textured face, in face order: model 1's CLUT 0x7FC1, then model 3's
    // 0x7FC2.
    const std::vector<MaterialKey> keys = Keys(16, kAssetKindModel);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].page, 0x85);
    EXPECT_EQ(keys[0].clut, 0x7FC1);
    EXPECT_EQ(keys[1].clut, 0x7FC2);
    EXPECT_EQ(NativeAssetImporterMeshCount(), 1u);
    // Peek finds the entry that Import made, with both keys counted.
    EXPECT_EQ(NativeAssetImporterPeek(16, kAssetKindModel)->keyCount, 2u);
}

// Textured rows pass key 2 and untextured rows pass -1, giving 0002 or FFFF in the low half. The
// top byte varies with kind, type and flags as tabled; terrain type 4 with flags 2 and bias -1
// gives 0x68FF0002.
TEST(NativeImporterWords, MaterialWordsByKindTypeBiasAndFlags)
{
    struct Row {
        uint32_t kind;
        uint8_t type, textured;
        int8_t bias;
        uint8_t flags;
        uint32_t word;
    };
    const Row rows[] = {
        {kAssetKindTerrain, 1, 1, 0, 0, 0x34000002u},  {kAssetKindTerrain, 4, 1, -1, 2, 0x68FF0002u},
        {kAssetKindTerrain, 5, 1, 0, 0, 0x00000002u},  {kAssetKindTerrain, 3, 1, 0, 2, 0x60000002u},
        {kAssetKindTerrain, 2, 1, 0, 0, 0x28000002u},  {kAssetKindCourse, 3, 1, 0, 0, 0x80000002u},
        {kAssetKindCourse, 3, 1, 4, 0, 0xA0040002u},   {kAssetKindCourse, 0, 0, 0, 0, 0xFFFFFFFFu},
        {kAssetKindCourse, 0, 0, 3, 0, 0x2003FFFFu},
    };
    for (const Row &row : rows) {
        ImportFace face;
        memset(&face, 0, sizeof(face));
        face.type = row.type;
        face.textured = row.textured;
        // Stored as a byte, so -1 becomes 0xFF in bits 16-23.
        face.bias = (uint8_t)row.bias;
        face.flags = row.flags;
        EXPECT_EQ(ImporterMaterialWord(row.kind, &face, row.textured ? 2 : -1), row.word)
            << "kind " << row.kind << " type " << (int)row.type << " bias " << (int)row.bias;
    }
}

// Faces 0 and 1 fold into one key that is translucent and keeps the window. Face 2's word has
// command 0xE1 and face 3's has zero masks, so neither gives a window. Face 4 has no window word.
TEST_F(NativeImporterTest, TranslucencyMergesAndWindowsFollowTheWord)
{
    // Masks 28 and 24 with offsets 7 and 9 give widths 32 and 64 and offsets 32 and 64, per the
    // window-word cases.
    const uint32_t window = 0xE2000000u | 28 | 24 << 5 | 7 << 10 | 9 << 15;
    struct Row {
        uint16_t type;
        uint16_t clut;
        uint32_t window;
    };
    // Faces 0 and 1 differ only in translucency; the rest are one key each.
    const Row rows[] = {{2, 0x10, window}, {3, 0x10, window}, {2, 0x11, 0xE1000000u | 28 | 24 << 5},
                        {2, 0x12, 0xE2000000u}, {1, 0x13, 0}};
    AssetModel model;
    for (const Row &row : rows) {
        AssetCourseFace face;
        face.clut = row.clut;
        face.page = 0x8;
        face.window = row.window;
        model.groups.push_back(AssetFaceGroup(row.type, {AssetCourseFaceRecord(row.type, face)}));
    }
    InstallCourses({model});
    ASSERT_NE(Import(90, kAssetKindCourse), nullptr);
    const std::vector<MaterialKey> keys = Keys(90, kAssetKindCourse);
    // Keys come in first-seen order: CLUTs 0x10, 0x11, 0x12, 0x13.
    ASSERT_EQ(keys.size(), 4u);
    // Page, CLUT, window widths and offsets, present, translucent.
    const MaterialKey merged = {0x8, 0x10, 32, 64, 32, 64, 1, 1, 0, 0};
    EXPECT_EQ(memcmp(&keys[0], &merged, sizeof(merged)), 0);
    for (uint32_t n = 1; n < 4; n++) {
        EXPECT_EQ(keys[n].windowPresent, 0) << n;
        EXPECT_EQ(keys[n].translucent, 0) << n;
    }
    const RenderInstance instance = ImporterInstance(90, kAssetKindCourse);
    // The merged key is translucent and gets no slot; CLUT 0x12 is third in order, so its slot is
    // 2.
    EXPECT_EQ(NativeAssetImporterMaterialSlot(&instance, 0x8, 0x10), -1); // translucent
    EXPECT_EQ(NativeAssetImporterMaterialSlot(&instance, 0x8, 0x12), 2);
}

TEST_F(NativeImporterTest, TerrainKeysSampleTheNextClutAndMarkTheVariant)
{
    // One terrain model with a face of each type 0 to 5, each with its own CLUT 0x100 + 0x10 *
    // type.
    std::vector<AssetTerrainModel> models(1);
    for (uint16_t type = 0; type < 6; type++) {
        AssetTerrainFace face;
        face.clut = (uint16_t)(0x100 + 0x10 * type);
        face.page = 0x9;
        face.r = type == 0 ? 0 : 40; // type 0: all zero, drawn grey
        face.g = type == 0 ? 0 : 50;
        face.b = type == 0 ? 0 : 60;
        models[0].push_back(AssetTerrainGroup{type, {face}});
    }
    const std::vector<AssetVertex> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    AssetBytes terrain = AssetBuildTerrain(models, vertices);
    ASSERT_EQ(InstallTerrainCellData(terrain.data(), terrain.size()), 1);
    const RuntimeMesh *mesh = Import(90, kAssetKindTerrain);
    ASSERT_NE(mesh, nullptr);
    const std::vector<MaterialKey> keys = Keys(90, kAssetKindTerrain);
    ASSERT_EQ(keys.size(), 6u);
    // Types 3 and 5 take the CLUT one above their own (0x130 becomes 0x131), and types 0 and 1 are
    // marked as the variant.
    const uint16_t cluts[6] = {0x100, 0x110, 0x120, 0x131, 0x140, 0x151};
    const uint8_t variants[6] = {1, 1, 0, 0, 0, 0};
    for (uint32_t n = 0; n < 6; n++) {
        EXPECT_EQ(keys[n].clut, cluts[n]) << n;
        EXPECT_EQ(keys[n].clutVariant, variants[n]) << n;
    }
    RuntimeVertex grey, coloured;
    // Vertex 0 is the type 0 face's first and vertex 4 the type 1 face's first, at four vertices
    // per face. The all-zero colour comes out as grey 128.
    ASSERT_TRUE(RuntimeMeshVertex(mesh, 0, &grey));
    ASSERT_TRUE(RuntimeMeshVertex(mesh, 4, &coloured));
    const uint8_t wantGrey[4] = {128, 128, 128, 255}, wantColoured[4] = {40, 50, 60, 255};
    EXPECT_EQ(memcmp(grey.color, wantGrey, 4), 0);
    EXPECT_EQ(memcmp(coloured.color, wantColoured, 4), 0);
}

TEST_F(NativeImporterTest, The2049thKeyFailsTheImport)
{
    // Each face has a distinct CLUT, so there is one key per face: 2048 keys import and 2049 do
    // not. Each round asks a fresh number, 2148 then 2149, so the second cannot be served by the
    // first's entry. The failed import adds no mesh.
    for (uint32_t distinct : {2048u, 2049u}) {
        AssetModel model;
        std::vector<AssetBytes> faces;
        for (uint32_t n = 0; n < distinct; n++) {
            AssetCourseFace face;
            face.clut = (uint16_t)n;
            faces.push_back(AssetCourseFaceRecord(1, face));
        }
        model.groups = {AssetFaceGroup(1, faces)};
        InstallCourses({model});
        const RuntimeMesh *mesh = Import(100 + distinct, kAssetKindCourse);
        EXPECT_EQ(mesh != nullptr, distinct == 2048) << distinct;
    }
    EXPECT_EQ(NativeAssetImporterMeshCount(), 1u);
}

TEST(NativeImporterWindows, WindowWordCases)
{
    struct Row {
        uint32_t word;
        uint8_t present;
        uint16_t widthU, widthV, offsetU, offsetV;
    };
    const Row rows[] = {
        {0xE1000000u | 28 | 24 << 5 | 7 << 10 | 9 << 15, 0, 0, 0, 0, 0},
        {0xE2000000u | 7 << 10 | 9 << 15, 0, 0, 0, 0, 0},
        {0xE2000000u | 28 | 24 << 5 | 7 << 10 | 9 << 15, 1, 32, 64, 32, 64},
        {0xE2000000u | 31, 1, 8, 256, 0, 0},
    };
    for (const Row &row : rows) {
        MaterialKey key;
        // Zeroed first so that any field the call does not write compares as 0.
        memset(&key, 0, sizeof(key));
        ImporterWindowKey(row.word, &key);
        EXPECT_EQ(key.windowPresent, row.present) << std::hex << row.word;
        EXPECT_EQ(key.windowWidthU, row.widthU) << std::hex << row.word;
        EXPECT_EQ(key.windowWidthV, row.widthV) << std::hex << row.word;
        EXPECT_EQ(key.windowOffsetU, row.offsetU) << std::hex << row.word;
        EXPECT_EQ(key.windowOffsetV, row.offsetV) << std::hex << row.word;
    }
}

TEST_F(NativeImporterTest, NotReadyNullAndUnknownKindsGiveNothing)
{
    InstallCourses({AssetModel{{AssetFaceGroup(1, 1)}, 4, {}}});
    // A null instance and the kind kAssetKindCount both give no mesh.
    EXPECT_EQ(NativeAssetImporterFind(nullptr), nullptr);
    EXPECT_EQ(Import(90, kAssetKindCount), nullptr);
    // After shutdown the importer is not ready and imports nothing. The registered course models
    // stay, so after Init the same number imports again.
    NativeAssetImporterShutdown();
    EXPECT_EQ(NativeAssetImporterReady(), 0);
    EXPECT_EQ(Import(90, kAssetKindCourse), nullptr);
    NativeAssetImporterInit();
    EXPECT_NE(Import(90, kAssetKindCourse), nullptr);
    // Nothing asked for terrain, so Peek finds no terrain entry.
    EXPECT_EQ(NativeAssetImporterPeek(90, kAssetKindTerrain), nullptr);
}

} // namespace
