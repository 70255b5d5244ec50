// Mesh resolution from both sources, the mod's track meshes and authored
// car parts over a builder cache and a builder mod: what each lookup gives,
// the words of the installed parts worked by hand, and every message once.
#include "modern/asset_id.h"
#include "tests/modern/modern_assets_fixture.h"
#include "tools/asset_builder/asset_builder.h"

#include <string.h>

namespace {

using namespace zvtest;

// Asset numbers shared by the cache rows and the mod keys. 98 holds the track's course, terrain
// and track-model-1 rows. 100 and 102 are rivals whose authored parts are built to fail, and 140
// is a rival whose part is never used.
enum : uint32_t { kPlayer = 16, kTrack = 98, kRivalTwoRanges = 100, kRivalMixed = 102, kCustomRival = 140 };

// Each base mesh's range count sets what an override must match. For example, a course override
// with 2 ranges is refused because the course has 3, while a terrain override with 2 ranges fits.
NativeCacheFolder CarsAndTrack()
{
    NativeCacheFolder content;
    content.rows = {
        CacheRow(kPlayer, kAssetKindModel, RangesMesh(8)),
        CacheRow(kTrack, kAssetKindCourse, RangesMesh(3)),
        CacheRow(kTrack, kAssetKindTerrain, RangesMesh(2)),
        CacheRow(kTrack, kAssetKindTrackModel1, RangesMesh(6)),
        CacheRow(kRivalTwoRanges, kAssetKindTrackModel1, RangesMesh(2)),
        CacheRow(kRivalMixed, kAssetKindTrackModel1, RangesMesh(2)),
        CacheRow(kCustomRival, kAssetKindTrackModel1, RangesMesh(2)),
    };
    content.catalog = {{0, {"t/a.rgba"}}};
    return content;
}

// Builds the mod key for one kind of track 98's meshes. The same text must appear inside the
// override messages the tests compare against.
std::string TrackId(uint32_t kind)
{
    char id[kAssetMaterialIdMax];
    AssetTrackMeshId(id, sizeof(id), kTrack, kind);
    return id;
}

// The material words of a range's vertices in index order.
std::vector<uint32_t> RangeWords(const RuntimeMesh *mesh, uint32_t range)
{
    std::vector<uint32_t> words;
    uint32_t first = 0, count = 0;
    // A null mesh, or a range that RuntimeMeshRange refuses, gives an empty vector, so the
    // comparison with Repeat fails instead of reading out of bounds.
    if (mesh == nullptr || !RuntimeMeshRange(mesh, range, &first, &count)) {
        return words;
    }
    // Walks index slots first to first + count - 1 and resolves each through the index buffer to
    // its vertex. A slot whose index or vertex lookup fails is skipped, so the result can be
    // shorter than count.
    for (uint32_t n = first; n < first + count; n++) {
        uint32_t index = 0;
        RuntimeVertex vertex;
        if (RuntimeMeshIndex(mesh, n, &index) && RuntimeMeshVertex(mesh, index, &vertex)) {
            words.push_back(vertex.material);
        }
    }
    return words;
}

// Builds the expected words for a range. Repeat(kTexturedWord | 5, 3) is the three vertices of a
// one-triangle range.
std::vector<uint32_t> Repeat(uint32_t word, size_t count)
{
    return std::vector<uint32_t>(count, word);
}

class AssetsResolveTest : public AssetsTest {
protected:
    // Writes CarsAndTrack into a cache folder and opens it through the fixture. Every test that
    // uses Find or Base on the cache must call this first.
    void OpenCache()
    {
        m_cache = m_dir.sub("cache");
        ASSERT_EQ(NativeCacheWrite(m_cache, CarsAndTrack()), 1);
        int opened = 0;
        Open(m_cache.c_str(), &opened);
        ASSERT_EQ(opened, 1);
    }
    // Runs the lookup inside Quiet and returns everything printed meanwhile. The tests compare
    // that text exactly, so "" means the lookup printed nothing, and each message is checked to
    // appear once.
    std::string Find(uint32_t asset, uint32_t kind, const RuntimeCachedMesh **found)
    {
        const RenderInstance instance = AssetInstance(asset, kind);
        return Quiet([&] { *found = ModernAssetsFind(&instance); });
    }
    // The runtime cache's entry for the base row. An installed override is a different pointer
    // from this one, while a refused or disabled override gives back this same pointer.
    const RuntimeCachedMesh *Base(uint32_t asset, uint32_t kind)
    {
        return RuntimeMeshCachePeek(&g_ModernAssets.cache, (int32_t)asset, (int32_t)kind);
    }
    std::string m_cache;
};

TEST_F(AssetsResolveTest, TheCacheLoadsOnFirstUseAndTheResidentLookupNever)
{
    OpenCache();
    const RenderInstance car = AssetInstance(kPlayer, kAssetKindModel);
    // Before any Find, the resident lookup sees nothing and the cache count is 0, so opening the
    // cache alone loads no mesh.
    EXPECT_EQ(ModernAssetsResidentMeshLookup(&car), nullptr);
    EXPECT_EQ(ModernAssetsCachedMeshCount(), 0u);
    const RuntimeCachedMesh *found = nullptr;
    EXPECT_EQ(Find(kPlayer, kAssetKindModel, &found), "");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mesh.rangeCount, 8u);
    EXPECT_EQ(std::string(found->row.meshPath, found->row.meshPathLength), "meshes/16-model.rmesh");
    // The base meshes give range r three vertices of word kTexturedWord | r. The authored-part
    // test relies on this pattern to show that ranges 1 and 4 stay untouched.
    EXPECT_EQ(RangeWords(&found->mesh, 5), Repeat(kTexturedWord | 5, 3));
    EXPECT_EQ(ModernAssetsCachedMeshCount(), 1u);
    // Once Find has loaded the mesh, the resident lookup and the plain lookup both return the same
    // mesh.
    EXPECT_EQ(ModernAssetsResidentMeshLookup(&car), &found->mesh);
    EXPECT_EQ(ModernAssetsMeshLookup(&car), &found->mesh);
    // Asset 17 has no row, so the lookup gives null and the count stays at 1.
    const RenderInstance missing = AssetInstance(17, kAssetKindModel);
    EXPECT_EQ(ModernAssetsMeshLookup(&missing), nullptr);
    EXPECT_EQ(ModernAssetsFind(nullptr), nullptr);
    EXPECT_EQ(ModernAssetsCachedMeshCount(), 1u);
}

TEST_F(AssetsResolveTest, TheImporterSourceGivesTheImportersMeshes)
{
    // One model of one face and one of two faces. Find later gives one range per model and 3 faces
    // × 6 indices = 18 indices.
    std::vector<AssetModel> models(2);
    models[0].groups = {AssetFaceGroup(0, 1)};
    models[1].groups = {AssetFaceGroup(0, 2)};
    AssetBytes car = AssetBuildCarModelAsset(AssetBuildModelBank(models));
    // The car bank is installed for asset 16 in slot 0, and the slot is selected, before the
    // importer is initialised and "disc" is opened.
    ASSERT_EQ(InstallCarModelAsset(car.data(), car.size(), 0, -1, (int32_t)kPlayer), 1);
    g_CarModelSlot = 0;
    Quiet([] { NativeAssetImporterInit(); });
    int opened = 0;
    Open("disc", &opened);
    ASSERT_EQ(opened, 1);
    const RenderInstance instance = AssetInstance(kPlayer, kAssetKindModel);
    EXPECT_EQ(ModernAssetsResidentMeshLookup(&instance), nullptr);
    EXPECT_EQ(ModernAssetsCachedMeshCount(), 0u);
    const RuntimeCachedMesh *found = nullptr;
    Find(kPlayer, kAssetKindModel, &found);
    ASSERT_NE(found, nullptr);
    // The modern lookup hands back the importer's own entry: the same pointer, not a copy.
    EXPECT_EQ(found, NativeAssetImporterFind(&instance));
    EXPECT_EQ(found->mesh.rangeCount, 2u);
    EXPECT_EQ(found->mesh.indexCount, 18u); // six indices a face
    EXPECT_EQ(ModernAssetsCachedMeshCount(), 1u);
    EXPECT_EQ(ModernAssetsResidentMeshLookup(&instance), &found->mesh);
}

TEST_F(AssetsResolveTest, TrackOverridesAreTriedOnceAndKeepTheBaseRow)
{
    const std::string mod = m_dir.sub("mod");
    WriteMod(mod, "", {{TrackId(kAssetKindCourse), RangesMesh(2)}, {TrackId(kAssetKindTerrain), RangesMesh(2, 0)}});
    UseMods(mod);
    OpenCache();

    const RuntimeCachedMesh *course = nullptr;
    EXPECT_EQ(Find(kTrack, kAssetKindCourse, &course),
              "zorv-port: invalid track mesh override " + TrackId(kAssetKindCourse) + ": " + mod +
                  "/meshes/part0.rmesh: 2 ranges where the mesh it replaces has 3\n");
    // A refused override leaves the base mesh in use.
    EXPECT_EQ(course, Base(kTrack, kAssetKindCourse));
    // A part that would now fit is not read again, nor reported.
    const AssetBytes fits = NativeCacheMeshImage(RangesMesh(3, 0));
    WriteFile(mod + "/meshes/part0.rmesh", std::string(fits.begin(), fits.end()));
    EXPECT_EQ(Find(kTrack, kAssetKindCourse, &course), "");
    EXPECT_EQ(course, Base(kTrack, kAssetKindCourse));

    const RuntimeCachedMesh *terrain = nullptr;
    // The terrain override fits, so it is installed silently as a new entry. That entry keeps the
    // base's asset, kind and row, including the materialPath.
    EXPECT_EQ(Find(kTrack, kAssetKindTerrain, &terrain), "");
    ASSERT_NE(terrain, nullptr);
    const RuntimeCachedMesh *base = Base(kTrack, kAssetKindTerrain);
    ASSERT_NE(terrain, base);
    EXPECT_EQ(RangeWords(&terrain->mesh, 1), Repeat(1, 3)); // the mod's words, not the base's
    EXPECT_EQ(terrain->asset, (int32_t)kTrack);
    EXPECT_EQ(terrain->kind, (int32_t)kAssetKindTerrain);
    EXPECT_EQ(terrain->row.materialPath, base->row.materialPath);
    // A second lookup returns the installed entry and prints nothing.
    EXPECT_EQ(Find(kTrack, kAssetKindTerrain, &course), "");
    EXPECT_EQ(course, terrain);
    const RenderInstance instance = AssetInstance(kTrack, kAssetKindTerrain);
    EXPECT_EQ(ModernAssetsResidentMeshLookup(&instance), &terrain->mesh);
}

// Odd numbers next to a track (only a hostile index or pack names them)
// are no track: their course and terrain keep their own base meshes, never
// the neighbour's installed override.
TEST_F(AssetsResolveTest, AnOddNeighbourNeverBorrowsTheTracksOverride)
{
    const std::string mod = m_dir.sub("mod");
    WriteMod(mod, "", {{TrackId(kAssetKindCourse), RangesMesh(3, 0)}, {TrackId(kAssetKindTerrain), RangesMesh(2, 0)}});
    UseMods(mod);
    // Rows for 97 and 99 with the same range counts as 98's course and terrain, so the 98
    // overrides would fit them if they were wrongly applied.
    NativeCacheFolder content = CarsAndTrack();
    for (uint32_t asset : {kTrack - 1, kTrack + 1}) {
        for (uint32_t kind : {kAssetKindCourse, kAssetKindTerrain}) {
            content.rows.push_back(CacheRow(asset, kind, RangesMesh(kind == kAssetKindCourse ? 3 : 2)));
        }
    }
    m_cache = m_dir.sub("cache");
    ASSERT_EQ(NativeCacheWrite(m_cache, content), 1);
    int opened = 0;
    Open(m_cache.c_str(), &opened);
    ASSERT_EQ(opened, 1);

    const RuntimeCachedMesh *installed[2] = {};
    const uint32_t kinds[2] = {kAssetKindCourse, kAssetKindTerrain};
    // Both overrides of 98 are installed first, so they are live while the neighbours resolve.
    for (int k = 0; k < 2; k++) {
        EXPECT_EQ(Find(kTrack, kinds[k], &installed[k]), "");
        ASSERT_NE(installed[k], nullptr);
        ASSERT_NE(installed[k], Base(kTrack, kinds[k])) << "the mod's mesh is installed";
    }
    // 97 terrain would sit on 98 course's slot, 99 course on 98 terrain's.
    for (uint32_t asset : {kTrack - 1, kTrack + 1}) {
        for (uint32_t kind : kinds) {
            SCOPED_TRACE(std::to_string(asset) + " kind " + std::to_string(kind));
            const RuntimeCachedMesh *found = nullptr;
            EXPECT_EQ(Find(asset, kind, &found), "");
            EXPECT_EQ(found, Base(asset, kind));
            const RenderInstance instance = AssetInstance(asset, kind);
            // The resident lookup agrees with Find that each neighbour keeps its own base mesh.
            EXPECT_EQ(ModernAssetsResidentMeshLookup(&instance), &Base(asset, kind)->mesh);
        }
    }
    // The neighbours' lookups have not displaced the installed overrides of 98.
    for (int k = 0; k < 2; k++) {
        const RenderInstance instance = AssetInstance(kTrack, kinds[k]);
        EXPECT_EQ(ModernAssetsResidentMeshLookup(&instance), &installed[k]->mesh);
    }
}

TEST_F(AssetsResolveTest, AuthoredPartsReplaceTheirRangesOnce)
{
    // Words carrying kCarBindingBit go through the bank bindings. Word 64 s + n becomes n + 4096
    // s, so part 0's 64 × 2 + 5 = 133 comes out as 5 + 8192 in range 0.
    const uint32_t bank = kTexturedWord | kCarBindingBit;
    const std::string mod = m_dir.sub("mod");
    WriteMod(mod, "cars.v1",
             {
                 {"car.player.16.part.0", PartMesh(Repeat(bank | (64 * 2 + 5), 3))}, // part0
                 {"car.player.16.part.3", PartMesh(Repeat(kTexturedWord | 0x1234, 6))}, // part1
                 {"car.player.16.part.5", PartMesh(Repeat(bank | 2, 3))},              // part2
                 {"car.rival.98.part.0", PartMesh(Repeat(kTexturedWord | 7, 3))},      // part3
                 {"car.rival.98.part.1", PartMesh(Repeat(kTexturedWord | 7, 3))},      // part4
                 {"car.rival.98.part.5", PartMesh(Repeat(kTexturedWord | 7, 3))},      // part5
                 {"car.rival.100.part.1", PartMesh(Repeat(kTexturedWord, 6), 2)},      // part6
                 {"car.rival.102.part.0", PartMesh({bank, bank, kTexturedWord})},       // part7
                 {"car.rival.140.part.0", PartMesh(Repeat(kTexturedWord, 3))},         // part8
             });
    UseMods(mod);
    m_cache = m_dir.sub("cache");
    ASSERT_EQ(NativeCacheWrite(m_cache, CarsAndTrack()), 1);
    // Opening prints the mod's name and the cache folder, and nothing else.
    EXPECT_EQ(Open(m_cache.c_str()),
              "zorv-port: semantic asset mod cars.v1 from " + mod + "\n"
              "zorv-port: native asset cache " + m_cache + "\n");

    // Player: parts 0 and 5 through the bank (64 s + n becomes n + 4096 s),
    // part 3 as built, and range 7 without an entry of its own takes part 3.
    const std::string part = "zorv-port: car mesh override car.player.16.part.";
    const std::string installed = "zorv-port: authored Original player ";
    const RuntimeCachedMesh *player = nullptr;
    // Parts are installed in range order. Part 3's message appears twice because range 7, which
    // has no part of its own, takes part 3 as well. Here only part 0 is reported as a body.
    EXPECT_EQ(Find(kPlayer, kAssetKindModel, &player),
              part + "0 <- " + mod + "/meshes/part0.rmesh (1 triangles, bank bindings)\n" + installed +
                  "body installed asset=16 (1 triangles)\n" + part + "3 <- " + mod +
                  "/meshes/part1.rmesh (2 triangles, built-in bindings)\n" + installed +
                  "wheel installed asset=16 (2 triangles)\n" + part + "5 <- " + mod +
                  "/meshes/part2.rmesh (1 triangles, bank bindings)\n" + installed +
                  "wheel installed asset=16 (1 triangles)\n" + part + "3 <- " + mod +
                  "/meshes/part1.rmesh (2 triangles, built-in bindings)\n" + installed +
                  "wheel installed asset=16 (2 triangles)\n");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player, Base(kPlayer, kAssetKindModel));
    EXPECT_EQ(player->mesh.rangeCount, 8u);
    EXPECT_EQ(RangeWords(&player->mesh, 0), Repeat(kTexturedWord | (5 + 8192), 3));
    // Ranges 1 and 4 have no part, so they keep the base words.
    EXPECT_EQ(RangeWords(&player->mesh, 1), Repeat(kTexturedWord | 1, 3));
    EXPECT_EQ(RangeWords(&player->mesh, 3), Repeat(kTexturedWord | 0x1234, 6));
    EXPECT_EQ(RangeWords(&player->mesh, 4), Repeat(kTexturedWord | 4, 3));
    EXPECT_EQ(RangeWords(&player->mesh, 5), Repeat(kTexturedWord | 2, 3));
    EXPECT_EQ(RangeWords(&player->mesh, 7), Repeat(kTexturedWord | 0x1234, 6));
    // The base's 24 vertices (8 ranges × 3) stay. Each installed part adds its own: 3 for part 0,
    // 6 for part 3, 3 for part 5, and 6 more for range 7's copy of part 3.
    EXPECT_EQ(player->mesh.vertexCount, 24u + 3 + 6 + 3 + 6);
    // The authored mesh keeps the base row's mesh path.
    EXPECT_EQ(player->row.meshPath, Base(kPlayer, kAssetKindModel)->row.meshPath);
    const RuntimeCachedMesh *again = nullptr;
    // A second lookup prints nothing and returns the same authored entry.
    EXPECT_EQ(Find(kPlayer, kAssetKindModel, &again), "");
    EXPECT_EQ(again, player);
    const RenderInstance playerInstance = AssetInstance(kPlayer, kAssetKindModel);
    EXPECT_EQ(ModernAssetsResidentMeshLookup(&playerInstance), &player->mesh);

    // Rival: every fifth part is a body.
    const std::string rival = "zorv-port: authored Original rival ";
    const RuntimeCachedMesh *cars = nullptr;
    // Rival parts are keyed by the track-model-1 asset. Here parts 0 and 5 are reported as bodies
    // and part 1 as a wheel.
    EXPECT_EQ(Find(kTrack, kAssetKindTrackModel1, &cars),
              "zorv-port: car mesh override car.rival.98.part.0 <- " + mod +
                  "/meshes/part3.rmesh (1 triangles, built-in bindings)\n" + rival +
                  "body installed asset=98 (1 triangles)\n"
                  "zorv-port: car mesh override car.rival.98.part.1 <- " + mod +
                  "/meshes/part4.rmesh (1 triangles, built-in bindings)\n" + rival +
                  "wheel installed asset=98 (1 triangles)\n"
                  "zorv-port: car mesh override car.rival.98.part.5 <- " + mod +
                  "/meshes/part5.rmesh (1 triangles, built-in bindings)\n" + rival +
                  "body installed asset=98 (1 triangles)\n");
    ASSERT_NE(cars, nullptr);
    EXPECT_EQ(RangeWords(&cars->mesh, 5), Repeat(kTexturedWord | 7, 3));
    // Range 4 has no part and keeps its base words.
    EXPECT_EQ(RangeWords(&cars->mesh, 4), Repeat(kTexturedWord | 4, 3));

    // Failures: null, reported once, not read again.
    struct Failure {
        uint32_t asset;
        std::string message;
    } failures[] = {
        {kRivalTwoRanges,
         "zorv-port: invalid car mesh override car.rival.100.part.1: " + mod + "/meshes/part6.rmesh: 2 ranges where a part has one\n"},
        {kRivalMixed, "zorv-port: mixed car material bindings car.rival.102.part.0\n"},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.asset);
        const RuntimeCachedMesh *found = Base(0, 0);
        // A part with 2 ranges, or one that mixes bank and built-in words, makes the whole lookup
        // null instead of falling back to the base mesh.
        EXPECT_EQ(Find(f.asset, kAssetKindTrackModel1, &found), f.message);
        EXPECT_EQ(found, nullptr);
        // The second attempt prints nothing and stays null, so the failure is remembered.
        EXPECT_EQ(Find(f.asset, kAssetKindTrackModel1, &found), "");
        EXPECT_EQ(found, nullptr);
    }
    // With the mod's meshes gone, the lookup for 102 is still silent, so it does not read the part
    // again.
    RemoveTree(mod + "/meshes");
    const RuntimeCachedMesh *found = nullptr;
    EXPECT_EQ(Find(kRivalMixed, kAssetKindTrackModel1, &found), "");

    // Custom-course rivals have no parts: the base mesh.
    EXPECT_EQ(Find(kCustomRival, kAssetKindTrackModel1, &found), "");
    EXPECT_EQ(found, Base(kCustomRival, kAssetKindTrackModel1));
}

TEST_F(AssetsResolveTest, AuthoredCarsOffDrawTheBaseMesh)
{
    const std::string mod = m_dir.sub("mod");
    WriteMod(mod, "", {{"car.player.16.part.0", PartMesh(Repeat(kTexturedWord, 3))}});
    UseMods(mod);
    // The setting is stored before Open. The mod is still announced on opening, but its car parts
    // are not applied.
    Store("modern.authored_cars", "0");
    m_cache = m_dir.sub("cache");
    ASSERT_EQ(NativeCacheWrite(m_cache, CarsAndTrack()), 1);
    EXPECT_NE(Open(m_cache.c_str()).find("zorv-port: semantic asset mod (unnamed) from " + mod + "\n"),
              std::string::npos);
    const RuntimeCachedMesh *found = nullptr;
    EXPECT_EQ(Find(kPlayer, kAssetKindModel, &found), "");
    EXPECT_EQ(found, Base(kPlayer, kAssetKindModel));
}

TEST_F(AssetsResolveTest, PartsBindThroughTheImportersKeys)
{
    // Two materials held: part material 64 + 1 binds, 64 + 2 has no key.
    std::vector<AssetModel> models(1);
    // Two 24-byte faces, identical except for the 16-bit value at byte 14.
    AssetBytes a(24), b(24);
    const uint16_t pages[2] = {0x85, 0x86};
    AssetBytes *faces[2] = {&a, &b};
    for (int k = 0; k < 2; k++) {
        AssetPut16(*faces[k], 10, 0x7FC1);
        AssetPut16(*faces[k], 14, pages[k]);
    }
    models[0].groups = {AssetFaceGroup(1, {a, b})};
    AssetBytes car = AssetBuildCarModelAsset(AssetBuildModelBank(models));
    ASSERT_EQ(InstallCarModelAsset(car.data(), car.size(), 0, -1, (int32_t)kPlayer), 1);
    g_CarModelSlot = 0;
    const std::string mod = m_dir.sub("mod");
    const uint32_t bank = kTexturedWord | kCarBindingBit;
    WriteMod(mod, "", {{"car.player.16.part.0", PartMesh(Repeat(bank | 65, 3))}});
    UseMods(mod);
    Quiet([] { NativeAssetImporterInit(); });
    int opened = 0;
    Open("disc", &opened);
    ASSERT_EQ(opened, 1);
    const RuntimeCachedMesh *found = nullptr;
    EXPECT_NE(Find(kPlayer, kAssetKindModel, &found).find("(1 triangles, bank bindings)"), std::string::npos);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(RangeWords(&found->mesh, 0).back(), kTexturedWord | (1 + 4096));

    // Shutdown, a rewritten mod, a new importer init and a reopen. These let the next lookup see
    // word 64 + 2, which has no key.
    Quiet([] { ModernAssetsShutdown(); });
    WriteMod(mod, "", {{"car.player.16.part.0", PartMesh(Repeat(bank | 66, 3))}});
    Quiet([] { NativeAssetImporterInit(); });
    Open("disc", &opened);
    const std::string said = Find(kPlayer, kAssetKindModel, &found);
    // The first printed line is the part's override message. The rest is the replace failure, and
    // the lookup gives null.
    EXPECT_EQ(said.substr(said.find('\n') + 1),
              "zorv-port: authored Original asset 16 submesh 0: replace failed (base meshes=1)\n");
    EXPECT_EQ(found, nullptr);
}

} // namespace
