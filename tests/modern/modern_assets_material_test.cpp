// The material transaction over a builder cache: each row a request and
// what comes back (result, texels, paths, message); paint worked by hand;
// failed materials answered from memory without reading or logging again.
#include "data/car_model.h"
#include "modern/asset_id.h"
#include "modern/car_paint_texture.h"
#include "modern/rgba_image.h"
#include "modern/render_material.h"
#include "render/game_render_world.h"
#include "tests/data/png_fixture.h"
#include "tests/modern/modern_assets_fixture.h"

#include <string.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace zvtest;

enum : uint32_t { kCar = 16, kSide = 256 };

const uint8_t kBase[4] = {1, 2, 3, 200};
const uint8_t kAlt[4] = {9, 9, 9, 255};
const uint8_t kClear[4] = {0, 0, 0, 0};

std::string Texture(const uint8_t texel[4], size_t extra = 0)
{
    std::string bytes;
    for (uint32_t n = 0; n < kSide * kSide; n++) {
        bytes.append((const char *)texel, 4);
    }
    return bytes + std::string(extra, '\x7f');
}

// Paint codes: texel 10 of row 0 takes paint 0 in shade 0, texel 11 paint 1
// in shade 0, texel 12 (code 15) nothing.
std::string Mask(size_t size = kSide * kSide)
{
    std::string mask(size, '\0');
    mask[10] = 1;
    mask[11] = 8;
    mask[12] = 15;
    return mask;
}

std::vector<NativeCatalogLine> Catalog()
{
    return {
        {0, {"t/ok.rgba"}},
        {1, {"t/long.rgba"}},
        {2, {"t/ok.rgba"}, "t/paint.mask"},
        {3, {"t/ok.rgba", "t/alt.rgba"}},
        {4, {"t/ok.rgba"}},
        {5, {"t/ok.rgba"}},
        {6, {"t/ok.rgba"}, "t/missing.mask"},
        {7, {"t/ok.rgba"}, "t/short.mask"},
        {8, {"t/ok.rgba"}},
    };
}

class AssetsMaterialTest : public AssetsTest {
protected:
    void SetUp() override
    {
        AssetsTest::SetUp();
        m_cache = m_dir.sub("cache");
        NativeCacheFolder content;
        content.rows = {CacheRow(kCar, kAssetKindModel, RangesMesh(2))};
        content.catalog = Catalog();
        ASSERT_EQ(NativeCacheWrite(m_cache, content), 1);
        MakeDirectories(m_cache + "/t");
        WriteFile(m_cache + "/t/ok.rgba", Texture(kBase));
        WriteFile(m_cache + "/t/alt.rgba", Texture(kAlt));
        WriteFile(m_cache + "/t/long.rgba", Texture(kBase, 1));
        WriteFile(m_cache + "/t/paint.mask", Mask());
        WriteFile(m_cache + "/t/short.mask", Mask(kSide * kSide - 1));
        ASSERT_NO_FATAL_FAILURE(Reopen());
    }
    void TearDown() override
    {
        ModernAssetsPrepareHooksForTests(nullptr, nullptr);
        ModernAssetsModImageAllocatorForTests(nullptr);
        ModernAssetsCatalogReaderForTests(nullptr);
        ModernAssetsFreeMaterialImage(&m_image);
        AssetsTest::TearDown();
    }
    // Rewrites the cache folder (when content is given) and opens it afresh.
    void Reopen(const NativeCacheFolder *content = nullptr)
    {
        if (content != nullptr) {
            ASSERT_EQ(NativeCacheWrite(m_cache, *content), 1);
        }
        Quiet([] { ModernAssetsShutdown(); });
        int opened = 0;
        Open(m_cache.c_str(), &opened);
        ASSERT_EQ(opened, 1);
    }
    // Loads into m_material, m_image and m_paths; the messages said.
    std::string Load(const RenderInstance &instance, uint32_t material, uint8_t variant, int *result)
    {
        ModernAssetsFreeMaterialImage(&m_image);
        return Quiet([&] { *result = ModernAssetsLoadMaterial(&instance, material, variant, &m_material, &m_image, m_paths); });
    }
    const uint8_t *Texel(uint32_t x, uint32_t y) const { return m_image.pixels + 4 * ((size_t)y * kSide + x); }
    std::string m_cache;
    RenderMaterial m_material;
    RgbaImage m_image = {};
    char m_paths[kModernMaterialPathBytes];
};

TEST_F(AssetsMaterialTest, CacheTransaction)
{
    // Red of paint 2, shade 0: light red 20 widened 20 * 8 | 20 / 4 = 165.
    const uint8_t kPaint2Red = 165;
    struct Row {
        const char *name;
        uint32_t material;
        uint8_t variant, hasPaint, paint0, paint1;
        int result;
        const char *texture, *secondary; // paths handed back
        uint32_t x, y;                   // a texel and its bytes (null: not checked)
        const uint8_t *texel;
        const char *message;
    } rows[] = {
        {"raw texture", 0, 0, 0, 0, 0, 1, "t/ok.rgba", "", 5, 5, kBase, ""},
        {"texture one byte long", 1, 0, 0, 0, 0, 0, "", "", 0, 0, nullptr, ""},
        {"variant picks the second path", 3, 1, 0, 0, 0, 1, "t/alt.rgba", "", 0, 0, kAlt, ""},
        {"variant without a path", 0, 1, 0, 0, 0, 0, "", "", 0, 0, nullptr, ""},
        {"unpainted instance ignores the mask", 2, 0, 0, 2, 2, 1, "t/ok.rgba", "t/paint.mask", 11, 0, kBase, ""},
        {"code 15 leaves the texel", 2, 0, 1, 2, 2, 1, "t/ok.rgba", "t/paint.mask", 12, 0, kBase, ""},
        {"outside the mask", 2, 0, 1, 2, 2, 1, "t/ok.rgba", "t/paint.mask", 13, 0, kBase, ""},
        {"missing mask", 6, 0, 1, 2, 2, 0, "", "", 0, 0, nullptr,
         "zorv-port: native car paint mask unavailable for t/ok.rgba\n"},
        {"mask one byte short", 7, 0, 1, 2, 2, 0, "", "", 0, 0, nullptr,
         "zorv-port: native car paint mask unavailable for t/ok.rgba\n"},
        {"decal surface masks outside its block", 0x5003, 0, 0, 0, 0, 1, "t/ok.rgba", "", 0, 0, kClear, ""},
        {"decal surface keeps its block", 0x5003, 0, 0, 0, 0, 1, "t/ok.rgba", "", 100, 80, kBase, ""},
        {"surface beyond 5 refused", 0x6000, 0, 0, 0, 0, 0, "", "", 0, 0, nullptr, ""},
        {"absent number", 9, 0, 0, 0, 0, 0, "", "", 0, 0, nullptr, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RenderInstance instance = AssetInstance(kCar, kAssetKindModel);
        instance.hasPaint = row.hasPaint;
        instance.paint0 = row.paint0;
        instance.paint1 = row.paint1;
        int result = -1;
        const std::string said = Load(instance, row.material, row.variant, &result);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(said, row.message);
        if (result != 1) {
            EXPECT_EQ(m_image.pixels, nullptr);
            continue;
        }
        ASSERT_NE(m_image.pixels, nullptr);
        EXPECT_EQ(m_image.size, 0x40000u);
        EXPECT_EQ(m_image.width, kSide);
        EXPECT_EQ(m_image.height, kSide);
        EXPECT_STREQ(m_paths, row.texture);
        EXPECT_STREQ(m_paths + 1024, row.secondary);
        EXPECT_EQ(m_material.texture.text, m_paths);
        EXPECT_EQ(m_material.texture.length, strlen(row.texture));
        EXPECT_EQ(m_material.secondaryTexture.text, row.secondary[0] ? m_paths + 1024 : nullptr);
        if (row.texel != nullptr) {
            EXPECT_EQ(memcmp(Texel(row.x, row.y), row.texel, 4), 0) << "texel " << row.x << ", " << row.y;
        }
    }

    // Painted: paint 2 on both codes; a paint of 18 or more paints as 0.
    RenderInstance painted = AssetInstance(kCar, kAssetKindModel);
    painted.hasPaint = 1;
    painted.paint0 = 2;
    painted.paint1 = 2;
    int result = 0;
    EXPECT_EQ(Load(painted, 2, 0, &result), "");
    ASSERT_EQ(result, 1);
    EXPECT_EQ(Texel(10, 0)[0], kPaint2Red);
    EXPECT_EQ(Texel(11, 0)[0], kPaint2Red);
    EXPECT_EQ(Texel(10, 0)[3], 200) << "alpha is kept";
    painted.paint0 = 18;
    Load(painted, 2, 0, &result);
    ASSERT_EQ(result, 1);
    uint8_t zero[4] = {1, 2, 3, 200};
    const uint8_t code = 1;
    ASSERT_EQ(CarPaintApply(zero, &code, 1, 0, 0), 1);
    EXPECT_EQ(memcmp(Texel(10, 0), zero, 4), 0) << "paint 18 draws as paint 0";
    EXPECT_EQ(Texel(11, 0)[0], kPaint2Red);
}

TEST_F(AssetsMaterialTest, TraceLinesForMaterialAndPaint)
{
    Store("diagnostics.modern_asset_trace", "1");
    RenderInstance instance = AssetInstance(kCar, kAssetKindModel);
    instance.hasPaint = 1;
    instance.paint0 = 20; // drawn as 0
    instance.paint1 = 5;
    int result = 0;
    EXPECT_EQ(Load(instance, 0x1002, 0, &result),
              "zorv-port: native material asset=16 set=0 material=2 variant=0 path=t/ok.rgba\n"
              "zorv-port: native car paint asset=16 material=2 colors=0,5 mask=t/paint.mask\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Load(instance, 0x1002, 0, &result), "") << "a prepared material is copied silently";
    EXPECT_EQ(result, 1);
}

TEST_F(AssetsMaterialTest, SurfaceTypeOnlyOnCarKinds)
{
    // Course meshes keep the number whole: 0x5003 is no catalog number.
    NativeCacheFolder content;
    content.rows = {CacheRow(98, kAssetKindCourse, RangesMesh(1)), CacheRow(98, kAssetKindTerrain, RangesMesh(1))};
    content.catalog = {{3, {"t/ok.rgba"}}, {0x5003, {"t/alt.rgba"}}};
    ASSERT_NO_FATAL_FAILURE(Reopen(&content));
    int result = 0;
    Load(AssetInstance(98, kAssetKindCourse), 0x5003, 0, &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(memcmp(Texel(0, 0), kAlt, 4), 0);
    EXPECT_EQ(m_material.roughness, 0.5f) << "the catalog's, no decal preset";
}

TEST_F(AssetsMaterialTest, MeshWithoutCatalogHasNoMaterial)
{
    // The row's catalog "-" means none, though a file of that name holds a
    // catalog with material 0.
    NativeCacheFolder content;
    NativeCacheRow none = CacheRow(98, kAssetKindCourse, RangesMesh(1));
    none.materialPath = "-";
    content.rows = {none};
    content.catalog = Catalog();
    ASSERT_NO_FATAL_FAILURE(Reopen(&content));
    int result = 1;
    EXPECT_EQ(Load(AssetInstance(98, kAssetKindCourse), 0, 0, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_image.pixels, nullptr);
}

TEST_F(AssetsMaterialTest, FailuresAreRememberedUntilSomethingChanges)
{
    RenderInstance instance = AssetInstance(kCar, kAssetKindModel);
    instance.hasPaint = 1;
    int result = 1;
    std::string said;
    for (int n = 0; n < 100; n++) {
        said += Load(instance, 6, 0, &result);
        ASSERT_EQ(result, 0);
    }
    EXPECT_EQ(said, "zorv-port: native car paint mask unavailable for t/ok.rgba\n") << "logged once";

    // The mask appears: the failure is not read again until a car image upload.
    WriteFile(m_cache + "/t/missing.mask", Mask());
    EXPECT_EQ(Load(instance, 6, 0, &result), "");
    EXPECT_EQ(result, 0) << "answered from memory, no reads";
    instance.paint0 = 1;
    Load(instance, 6, 0, &result);
    EXPECT_EQ(result, 1) << "another paint pair is another key";
    instance.paint0 = 0;
    g_CarImageUploads++;
    Load(instance, 6, 0, &result);
    EXPECT_EQ(result, 1);

    // A new track revision tries again, and logs again what still fails.
    const std::string shortMask = "zorv-port: native car paint mask unavailable for t/ok.rgba\n";
    said.clear();
    for (int n = 0; n < 100; n++) {
        said += Load(instance, 7, 0, &result);
        ASSERT_EQ(result, 0);
    }
    EXPECT_EQ(said, shortMask) << "logged once";
    TrackAssetIdentityInvalidate();
    EXPECT_EQ(Load(instance, 7, 0, &result), shortMask) << "read and logged again";
    EXPECT_EQ(result, 0);
    WriteFile(m_cache + "/t/short.mask", Mask());
    EXPECT_EQ(Load(instance, 7, 0, &result), "");
    EXPECT_EQ(result, 0) << "remembered under the new revision";
    TrackAssetIdentityInvalidate();
    EXPECT_EQ(Load(instance, 7, 0, &result), "");
    EXPECT_EQ(result, 1);

    // A reopened source tries again as well.
    Load(instance, 1, 0, &result);
    ASSERT_EQ(result, 0);
    WriteFile(m_cache + "/t/long.rgba", Texture(kBase));
    Load(instance, 1, 0, &result);
    EXPECT_EQ(result, 0);
    Quiet([] { ModernAssetsShutdown(); });
    Open(m_cache.c_str());
    Load(instance, 1, 0, &result);
    EXPECT_EQ(result, 1);

    // A material asked for while no source is open fails; the source opened
    // (a new generation, the track and the car images as they were) gives it.
    Quiet([] { ModernAssetsShutdown(); });
    Load(instance, 0, 0, &result);
    ASSERT_EQ(result, 0);
    Open(m_cache.c_str());
    Load(instance, 0, 0, &result);
    EXPECT_EQ(result, 1);
}

// The catalog reads through the seam, counted per path.
std::map<std::string, int> s_catalogReads;

int32_t CountedCatalogRead(void *context, const char *path, size_t length, uint8_t **bytes, size_t *size)
{
    s_catalogReads[std::string(path, length)]++;
    return ModernAssetReadFile(context, path, length, bytes, size);
}

// A catalog that does not open is read once, not once for every material
// that fails through it, until the source is opened again.
TEST_F(AssetsMaterialTest, ACatalogThatFailsIsReadOnce)
{
    const std::string catalog = CacheRow(kCar, kAssetKindModel, RangesMesh(2)).materialPath;
    const std::string good = ReadFile(m_cache + "/" + catalog);
    struct Case {
        const char *name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"not a catalog", [&] { WriteFile(m_cache + "/" + catalog, "# zorv-rmat v9\nnonsense\n"); }},
        {"missing", [&] { ASSERT_EQ(unlink((m_cache + "/" + catalog).c_str()), 0); }},
    };
    ModernAssetsCatalogReaderForTests(CountedCatalogRead);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        ASSERT_NO_FATAL_FAILURE(Reopen());
        s_catalogReads.clear();
        const RenderInstance instance = AssetInstance(kCar, kAssetKindModel);
        int result = 1;
        for (uint32_t material = 0; material < 9; material++) {
            for (uint8_t variant = 0; variant < 2; variant++) {
                Load(instance, material, variant, &result);
                EXPECT_EQ(result, 0);
            }
        }
        EXPECT_EQ(s_catalogReads[catalog], 1) << "eighteen failing keys, one read";

        // Until the source changes: the catalog mended and the folder
        // opened again, it is read again and serves.
        WriteFile(m_cache + "/" + catalog, good);
        Load(instance, 8, 0, &result);
        EXPECT_EQ(result, 0) << "the failed catalog is remembered";
        ASSERT_NO_FATAL_FAILURE(Reopen());
        Load(instance, 0, 0, &result);
        EXPECT_EQ(result, 1);
        Load(instance, 4, 0, &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(s_catalogReads[catalog], 2);
    }
    ModernAssetsCatalogReaderForTests(nullptr);
}

TEST_F(AssetsMaterialTest, PreparedPerPaintPairAndTrackRevision)
{
    RenderInstance first = AssetInstance(kCar, kAssetKindModel), second = first;
    first.hasPaint = second.hasPaint = 1;
    first.paint0 = 2;
    second.paint0 = 3;
    int result = 0;
    Load(first, 2, 0, &result);
    ASSERT_EQ(result, 1);
    Load(second, 2, 0, &result);
    ASSERT_EQ(result, 1);
    const PreparedMaterials &table = g_ModernAssets.prepared;
    EXPECT_EQ(table.count, 2u) << "one material, two paint pairs";
    EXPECT_EQ(ModernPreparedMaterialsContains(&table, &first, 2, 0), 1);

    // A prepared material is copied, not read again.
    const std::string removed = m_cache + "/t/ok.rgba";
    ASSERT_EQ(remove(removed.c_str()), 0);
    Load(first, 2, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Texel(10, 0)[0], 165) << "paint 2, shade 0";

    // A new track revision empties the table before the next lookup.
    TrackAssetIdentityInvalidate();
    Load(first, 2, 0, &result);
    EXPECT_EQ(result, 0) << "the texture is gone";
    EXPECT_EQ(table.count, 0u);
}

std::string Png(uint32_t width, uint32_t height, uint8_t fill)
{
    zvtest::PngFixture png;
    png.width = width;
    png.height = height;
    png.pixels.assign((size_t)width * height * 4, fill);
    return zvtest::EncodePng(png);
}

void *RefuseAllocation(size_t)
{
    return nullptr;
}

std::string Id(uint32_t material, int variant = -1)
{
    char id[kAssetMaterialIdMax];
    if (variant < 0) {
        AssetMaterialId(id, sizeof(id), kCar, kAssetKindModel, material);
    } else {
        AssetMaterialVariantId(id, sizeof(id), kCar, kAssetKindModel, material, (uint32_t)variant);
    }
    return id;
}

TEST_F(AssetsMaterialTest, ModOverridesAndProperties)
{
    const std::string mod = m_dir.sub("mod");
    MakeDirectories(mod + "/textures");
    WriteFile(mod + "/textures/plain.png", Png(2, 3, 0x11));
    WriteFile(mod + "/textures/variant.png", Png(4, 1, 0x22));
    WriteFile(mod + "/textures/bad.png", "not a png");
    WriteFile(mod + "/textures/empty.png", "");
    const std::string text = "unlit blend 0.25 0.5 1 1 1 1 0 0 0";
    WriteFile(mod + "/mod.toml", "[mod]\nschema_version = 1\n[textures]\n"
                                 "\"" + Id(0) + "\" = \"textures/plain.png\"\n"
                                 "\"" + Id(3) + "\" = \"textures/plain.png\"\n"
                                 "\"" + Id(3, 1) + "\" = \"textures/variant.png\"\n"
                                 "\"" + Id(2) + "\" = \"textures/bad.png\"\n"
                                 "\"" + Id(4) + "\" = \"textures/missing.png\"\n"
                                 "\"" + Id(5) + "\" = \"textures/plain.png\"\n"
                                 "\"" + Id(8, 0) + "\" = \"textures/empty.png\"\n"
                                 "[materials]\n\"" + Id(7) + "\" = \"" + text + "\"\n");
    UseMods(mod);
    ASSERT_NO_FATAL_FAILURE(Reopen());

    // Every image is one colour: its first and last texels are checked. A
    // failed override leaves the cache texture (kBase). Surface type 1 on a
    // texture that is not 256 x 256 fills it whole with (18, 25, 32), alpha
    // kept. An override's image comes back from its chain's level 0: 0x11
    // at alpha 0x11 premultiplies to (17 x 17 + 127) / 255 = 1, and the
    // least colour giving 1 back is (255 - 127) / 17 = 7.5, so 8; 0x22 at
    // 0x22 gives 5 and then (1275 - 127) / 34 = 33.8, so 34 again. Each
    // file's line is said once, by the first key that takes it.
    struct Row {
        const char *name;
        uint32_t material;
        uint8_t variant;
        bool failAllocation;
        uint32_t width, height;
        std::array<uint8_t, 4> texel;
        std::string message;
    } rows[] = {
        {"plain id", 0, 0, false, 2, 3, {8, 8, 8, 0x11},
         "zorv-port: native texture override " + Id(0) + " <- textures/plain.png (2x3)\n"},
        {"variant id wins", 3, 1, false, 4, 1, {0x22, 0x22, 0x22, 0x22},
         "zorv-port: native texture override " + Id(3, 1) + " <- textures/variant.png (4x1)\n"},
        {"plain id under another variant", 3, 0, false, 2, 3, {8, 8, 8, 0x11}, ""},
        {"bad PNG leaves the cache texture", 2, 0, false, 256, 256, {1, 2, 3, 200},
         "zorv-port: cannot load texture override " + mod + "/textures/bad.png: Invalid or truncated PNG header\n"},
        {"empty file", 8, 0, false, 256, 256, {1, 2, 3, 200},
         "zorv-port: cannot load texture override " + mod + "/textures/empty.png: Invalid or truncated PNG header\n"},
        {"missing file leaves the cache texture", 4, 0, false, 256, 256, {1, 2, 3, 200},
         "zorv-port: cannot load texture override " + mod + "/textures/missing.png: the file cannot be read\n"},
        {"failed allocation leaves the cache texture", 5, 0, true, 256, 256, {1, 2, 3, 200},
         "zorv-port: invalid texture override " + mod + "/textures/plain.png\n"},
        {"surface type split off the id", 0x1000, 0, false, 2, 3, {18, 25, 32, 0x11}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RenderInstance instance = AssetInstance(kCar, kAssetKindModel);
        instance.hasPaint = 1; // an override is not painted: material 2's mask is not read
        ModernAssetsModImageAllocatorForTests(row.failAllocation ? RefuseAllocation : nullptr);
        int result = 0;
        EXPECT_EQ(Load(instance, row.material, row.variant, &result), row.message);
        ModernAssetsModImageAllocatorForTests(nullptr);
        ASSERT_EQ(result, 1);
        EXPECT_EQ(m_image.width, row.width);
        EXPECT_EQ(m_image.height, row.height);
        ASSERT_EQ(m_image.size, (uint64_t)row.width * row.height * 4);
        EXPECT_EQ(memcmp(m_image.pixels, row.texel.data(), 4), 0);
        EXPECT_EQ(memcmp(m_image.pixels + m_image.size - 4, row.texel.data(), 4), 0);
    }

    // The property text over the catalog's.
    int result = 0;
    EXPECT_EQ(Load(AssetInstance(kCar, kAssetKindModel), 7, 0, &result), "");
    ASSERT_EQ(result, 1);
    EXPECT_EQ(m_material.lighting, kMaterialLightingUnlit);
    EXPECT_EQ(m_material.alphaMode, kMaterialAlphaBlend);
    EXPECT_EQ(m_material.roughness, 0.25f);
    EXPECT_STREQ(m_paths, "t/ok.rgba") << "paths stay the catalog's";
}

// What world preparation asked for, in order.
struct PrepareLog {
    struct Load {
        uint32_t asset, kind, material, variant;
        bool operator==(const Load &) const = default;
    };
    std::vector<Load> loads;
    uint64_t now = 0, step = 0; // the clock moves by step at every read
};
PrepareLog s_prepare;

int CountingLoad(const RenderInstance *instance, uint32_t material, uint8_t variant, RenderMaterial *outMaterial,
                 RgbaImage *outImage, char paths[kModernMaterialPathBytes])
{
    s_prepare.loads.push_back({instance->assetId, instance->kind, material, variant});
    return ModernAssetsLoadMaterial(instance, material, variant, outMaterial, outImage, paths);
}

uint64_t SteppingClock()
{
    s_prepare.now += s_prepare.step;
    return s_prepare.now;
}

TEST_F(AssetsMaterialTest, PrepareWorld)
{
    // Car ranges use materials 2 and 3; the rival cars' first range is empty
    // (skipped: the instances after it are still prepared), their second
    // uses material 0; the terrain's words: three textured without bit 28,
    // one with it, an untextured word, a textured word without a material.
    const uint32_t T = kTexturedWord, kKeeps = 0x10000000u;
    NativeCacheMesh rivals = RangesMesh(1, T);
    rivals.boundaries = {0, 0, 3};
    NativeCacheFolder content;
    content.rows = {
        CacheRow(kCar, kAssetKindModel, RangesMesh(2, T | 2)),
        CacheRow(98, kAssetKindTrackModel1, rivals),
        CacheRow(98, kAssetKindCourse, RangesMesh(1)),
        CacheRow(98, kAssetKindTerrain, PartMesh({T | 3, T | 3, T | 3, T | kKeeps | 3, 0xFFFFFFFFu, T | 0xFFFF})),
    };
    content.catalog = Catalog();
    ASSERT_NO_FATAL_FAILURE(Reopen(&content));

    RenderInstance instances[7] = {
        AssetInstance(98, kAssetKindCourse),         AssetInstance(98, kAssetKindTerrain),
        AssetInstance(98, kAssetKindCourse),         AssetInstance(98, kAssetKindTrackModel1, 0),
        AssetInstance(kCar, kAssetKindModel, 0),     AssetInstance(kCar, kAssetKindModel, 1),
        AssetInstance(98, kAssetKindTrackModel1, 1),
    };
    instances[1].textureMode = 1;
    instances[2].pass = kRenderPassMirror;
    instances[2].textureMode = 7; // would ask for (0, 7) were it prepared
    RenderWorld world;
    RenderWorldInit(&world, instances, 7);
    world.instanceCount = 7;

    s_prepare = {};
    ModernAssetsPrepareHooksForTests(CountingLoad, SteppingClock);
    const std::vector<PrepareLog::Load> expected = {
        {kCar, kAssetKindModel, 2, 0}, {kCar, kAssetKindModel, 3, 0}, {98, kAssetKindTrackModel1, 0, 0}, // cars first
        {98, kAssetKindCourse, 0, 0},  {98, kAssetKindTerrain, 3, 0}, // bit 0 cleared without bit 28
        {98, kAssetKindTerrain, 3, 1},
    };
    std::string said = Quiet([&] { ModernAssetsPrepareWorld(&world); });
    EXPECT_EQ(said, "");
    EXPECT_EQ(s_prepare.loads, expected);
    EXPECT_EQ(g_ModernAssets.prepared.count, 6u);

    s_prepare.loads.clear();
    ModernAssetsPrepareWorld(&world);
    EXPECT_TRUE(s_prepare.loads.empty()) << "a second call prepares nothing new";

    // 3 ms a material: a call ends after its second; the next goes on.
    TrackAssetIdentityInvalidate();
    s_prepare = {};
    s_prepare.step = 3000000;
    ModernAssetsPrepareWorld(&world);
    EXPECT_EQ(s_prepare.loads, std::vector<PrepareLog::Load>(expected.begin(), expected.begin() + 2));
    ModernAssetsPrepareWorld(&world);
    EXPECT_EQ(s_prepare.loads, std::vector<PrepareLog::Load>(expected.begin(), expected.begin() + 4));
    ModernAssetsPrepareWorld(&world);
    EXPECT_EQ(s_prepare.loads, expected);
    EXPECT_EQ(g_ModernAssets.prepared.count, 6u) << "the revision change emptied the table first";
}

TEST_F(AssetsMaterialTest, PrepareWorldStopsAtTheBudget)
{
    // 130 terrain cells, cell r with material r, each a 256 x 256 texture:
    // 128 of them are 32 MiB, so the count and the bytes bound alike.
    const uint32_t kCells = 130;
    NativeCacheFolder content;
    content.rows = {CacheRow(98, kAssetKindTerrain, RangesMesh(kCells))};
    for (uint32_t m = 0; m < kCells; m++) {
        content.catalog.push_back({m, {"t/ok.rgba"}});
    }
    ASSERT_NO_FATAL_FAILURE(Reopen(&content));
    std::vector<RenderInstance> instances;
    for (uint32_t r = 0; r < kCells; r++) {
        instances.push_back(AssetInstance(98, kAssetKindTerrain, r));
    }
    RenderWorld world;
    RenderWorldInit(&world, instances.data(), kCells);
    world.instanceCount = kCells;
    s_prepare = {}; // the clock stands still: only the budget ends a call
    ModernAssetsPrepareHooksForTests(CountingLoad, SteppingClock);

    ModernAssetsPrepareWorld(&world);
    const PreparedMaterials &table = g_ModernAssets.prepared;
    ASSERT_EQ(s_prepare.loads.size(), 129u) << "the 129th sets the flag, the 130th is not asked for";
    EXPECT_EQ(s_prepare.loads.back().material, 128u);
    EXPECT_EQ(table.count, 128u);
    EXPECT_EQ(table.bytes, 0x2000000u);
    EXPECT_EQ(ModernPreparedMaterialsBudgetReached(&table), 1);
    const RenderInstance last = instances[128];
    EXPECT_EQ(ModernPreparedMaterialsContains(&table, &last, 128, 0), 0) << "returned, not stored";

    s_prepare.loads.clear();
    ModernAssetsPrepareWorld(&world);
    EXPECT_TRUE(s_prepare.loads.empty()) << "the flag holds until the next clearing";
    int result = 0;
    Load(instances[129], 129, 0, &result);
    EXPECT_EQ(result, 1) << "drawing still loads on demand";
    EXPECT_EQ(memcmp(Texel(255, 255), kBase, 4), 0);
    EXPECT_EQ(table.count, 128u);

    TrackAssetIdentityInvalidate();
    s_prepare.loads.clear();
    ModernAssetsPrepareWorld(&world);
    EXPECT_EQ(s_prepare.loads.size(), 129u) << "a new track clears the flag";
}

// A source of 1 x 1 images that keeps each in the prepared table, as a
// loaded material is kept.
int StoringLoad(const RenderInstance *instance, uint32_t material, uint8_t variant, RenderMaterial *outMaterial,
                RgbaImage *outImage, char *)
{
    s_prepare.loads.push_back({instance->assetId, instance->kind, material, variant});
    RenderMaterialDefault(outMaterial);
    outImage->pixels = (uint8_t *)calloc(1, 4);
    outImage->size = 4;
    outImage->width = outImage->height = 1;
    return ModernPreparedMaterialsStore(&g_ModernAssets.prepared, instance, material, variant, outMaterial, outImage);
}

// The car's range holds 129 materials: the 129th fills the table's budget.
// Preparing ahead stops there, but every later instance's mesh is still
// resolved, so the world the renderer prepares can be complete.
TEST_F(AssetsMaterialTest, PrepareWorldResolvesEveryMeshOnceTheBudgetIsReached)
{
    std::vector<uint32_t> words;
    for (uint32_t m = 0; m <= kPreparedMaterialsMax; m++) {
        words.insert(words.end(), 3, kTexturedWord | m);
    }
    NativeCacheFolder content;
    content.rows = {CacheRow(kCar, kAssetKindModel, PartMesh(words)), CacheRow(98, kAssetKindCourse, RangesMesh(1)),
                    CacheRow(98, kAssetKindTerrain, RangesMesh(1))};
    content.catalog = Catalog();
    ASSERT_NO_FATAL_FAILURE(Reopen(&content));
    RenderInstance instances[3] = {AssetInstance(98, kAssetKindCourse), AssetInstance(98, kAssetKindTerrain),
                                   AssetInstance(kCar, kAssetKindModel)};
    RenderWorld world;
    RenderWorldInit(&world, instances, 3);
    world.instanceCount = 3;

    s_prepare = {};
    ModernAssetsPrepareHooksForTests(StoringLoad, SteppingClock);
    ModernAssetsPrepareWorld(&world);
    EXPECT_EQ(s_prepare.loads.size(), (size_t)kPreparedMaterialsMax + 1) << "the car's, cars first";
    EXPECT_EQ(ModernPreparedMaterialsBudgetReached(&g_ModernAssets.prepared), 1);
    for (const RenderInstance &instance : instances) {
        EXPECT_NE(ModernAssetsResidentMeshLookup(&instance), nullptr) << "kind " << instance.kind;
    }
    s_prepare.loads.clear();
    ModernAssetsPrepareWorld(&world);
    EXPECT_TRUE(s_prepare.loads.empty()) << "nothing more is prepared ahead once the budget is reached";
}

} // namespace
