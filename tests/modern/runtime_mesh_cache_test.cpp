// The runtime mesh cache over an index and images from the asset builder's
// native-cache writer, with callbacks that count their calls: what resolves,
// what loads, what is released, and a folder on disk read back whole.
#include "modern/runtime_mesh_cache.h"
#include "tools/asset_builder/native_cache_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <unistd.h>

namespace {

// Drives the runtime mesh cache with load and release callbacks that count their calls in a Files
// context, serving mesh images either from an in-memory map filled by the native-cache writer or,
// when folder is set, from files on disk. The shared index names a model and a course for asset
// 12, a model whose file is absent for asset 14 and a model whose image is one byte short for
// asset 16. Resolve is expected to return 1 with an entry, 0 when the index has no row and 2 on
// failure, with failures remembered so that a second resolve loads nothing. Further tests cover a
// full cache, adopting and releasing a single entry, and a folder written to disk then resolved
// for every kind.
struct Files {
    std::map<std::string, AssetBytes> images;
    std::string folder; // read from disk when set
    int32_t loads = 0;
    int32_t releases = 0;
};

// Counts the call first, so attempts on missing files are counted too, then returns 0 when the
// named image is in neither the folder nor the map.
int32_t Load(void *context, const char *path, size_t length, uint8_t **bytes, size_t *size)
{
    Files *files = (Files *)context;
    files->loads++;
    AssetBytes image;
    const std::string name(path, length);
    if (!files->folder.empty()) {
        FILE *file = fopen((files->folder + "/" + name).c_str(), "rb");
        if (!file) {
            return 0;
        }
        int c;
        while ((c = fgetc(file)) != EOF) {
            image.push_back((uint8_t)c);
        }
        fclose(file);
    } else if (files->images.count(name)) {
        image = files->images[name];
    } else {
        return 0;
    }
    *bytes = (uint8_t *)malloc(image.size() + 1); // an empty file is still a block
    memcpy(*bytes, image.data(), image.size());
    *size = image.size();
    return 1;
}

// Frees with free to match the malloc in Load, after counting the call.
void Release(void *context, uint8_t *bytes)
{
    ((Files *)context)->releases++;
    free(bytes);
}

// Two ranges: one triangle of (0,0,0), (2,0,0), (0,4,0), then none.
NativeCacheMesh Triangle()
{
    NativeCacheMesh mesh;
    const float corners[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}};
    for (const auto &corner : corners) {
        NativeCacheVertex vertex;
        memcpy(vertex.position, corner, sizeof(corner));
        mesh.vertices.push_back(vertex);
    }
    mesh.indices = {0, 1, 2};
    // Range 0 spans indices 0 to 3; range 1 starts and ends at 3 and so is empty.
    mesh.boundaries = {0, 3, 3};
    return mesh;
}

const std::string kIndex = "# zorv-rmesh-index v2\n12 model a.rmesh a.rmat\n12 course b.rmesh b.rmat\n"
                           "14 model missing.rmesh a.rmat\n16 model short.rmesh a.rmat\n";

struct CacheFixture {
    Files files;
    // Four entries of storage, of which the cache is told to use only the given capacity.
    RuntimeCachedMesh entries[4] = {};
    RuntimeMeshCache cache;
    explicit CacheFixture(uint32_t capacity)
    {
        files.images["a.rmesh"] = NativeCacheMeshImage(Triangle());
        files.images["b.rmesh"] = NativeCacheMeshImage(Triangle());
        AssetBytes cut = NativeCacheMeshImage(Triangle());
        // Dropping the last byte lets the load succeed while the mesh format refuses the image.
        cut.pop_back();
        files.images["short.rmesh"] = cut;
        RuntimeMeshCacheInit(&cache, kIndex.data(), kIndex.size(), Load, Release, &files, entries, capacity);
    }
    ~CacheFixture() { RuntimeMeshCacheRelease(&cache); }
};

TEST(RuntimeMeshCache, ResolvesLoadsOnceAndRemembersFailures)
{
    CacheFixture f(3);
    RuntimeCachedMesh *entry = nullptr;
    // Peek only looks: nothing is resident yet, and it does not load.
    EXPECT_EQ(RuntimeMeshCachePeek(&f.cache, 12, kAssetKindModel), nullptr);
    ASSERT_EQ(RuntimeMeshCacheResolve(&f.cache, 12, kAssetKindModel, &entry), 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(f.files.loads, 1);
    EXPECT_EQ(std::string(entry->row.meshPath, entry->row.meshPathLength), "a.rmesh");
    // Centre of the box (1, 2, 0), radius sqrt(1 + 4) = 2.2360680.
    float centre[3], radius = 0;
    // The box runs from 0 to 2 in x, 0 to 4 in y and 0 in z, giving half extents of 1, 2 and 0.
    ASSERT_EQ(RuntimeMeshBounds(&entry->mesh, 0, centre, &radius), 1);
    EXPECT_EQ(centre[0], 1.0f);
    EXPECT_EQ(centre[1], 2.0f);
    EXPECT_FLOAT_EQ(radius, 2.2360680f);
    // The empty second range has no bounds.
    EXPECT_EQ(RuntimeMeshBounds(&entry->mesh, 1, centre, &radius), 0);
    ASSERT_NE(entry->mesh.vertices, nullptr);
    EXPECT_EQ(entry->mesh.vertices[2].position[1], 4.0f);
    ASSERT_NE(entry->mesh.indices, nullptr);
    EXPECT_EQ(entry->mesh.indices[1], 1u);

    RuntimeCachedMesh *again = nullptr;
    // A resident entry comes back as the same pointer with no further load.
    EXPECT_EQ(RuntimeMeshCacheResolve(&f.cache, 12, kAssetKindModel, &again), 1);
    EXPECT_EQ(again, entry);
    EXPECT_EQ(f.files.loads, 1);
    EXPECT_EQ(RuntimeMeshCachePeek(&f.cache, 12, kAssetKindModel), entry);

    // The index has no terrain row for asset 12, so the result is 0 with a null entry and nothing
    // loaded.
    EXPECT_EQ(RuntimeMeshCacheResolve(&f.cache, 12, kAssetKindTerrain, &again), 0);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(f.files.loads, 1);

    // The file for asset 14 is absent: the first resolve loads and fails, and the second fails
    // without loading again.
    EXPECT_EQ(RuntimeMeshCacheResolve(&f.cache, 14, kAssetKindModel, &again), 2);
    EXPECT_EQ(RuntimeMeshCacheResolve(&f.cache, 14, kAssetKindModel, &again), 2);
    EXPECT_EQ(f.files.loads, 2);
    EXPECT_EQ(RuntimeMeshCachePeek(&f.cache, 14, kAssetKindModel), nullptr);

    // Loaded but refused by the format: its bytes go back once.
    EXPECT_EQ(RuntimeMeshCacheResolve(&f.cache, 16, kAssetKindModel, &again), 2);
    EXPECT_EQ(f.files.releases, 1);
    EXPECT_EQ(RuntimeMeshCacheResolve(&f.cache, 16, kAssetKindModel, &again), 2);
    // The second resolve of asset 16 loads nothing, keeping the count at 3.
    EXPECT_EQ(f.files.loads, 3);
    EXPECT_EQ(f.files.releases, 1);

    RuntimeMeshCacheRelease(&f.cache);
    // Only asset 12's model is resident, so releasing the cache hands back one more block.
    EXPECT_EQ(f.files.releases, 2);
    EXPECT_EQ(f.cache.count, 0u);
    // A null cache or a null out pointer fails with 2.
    EXPECT_EQ(RuntimeMeshCacheResolve(nullptr, 12, 0, &again), 2);
    EXPECT_EQ(RuntimeMeshCacheResolve(&f.cache, 12, 0, nullptr), 2);
}

TEST(RuntimeMeshCache, AFullCacheStillAnswersItsResidents)
{
    CacheFixture f(1);
    RuntimeCachedMesh *entry = nullptr;
    ASSERT_EQ(RuntimeMeshCacheResolve(&f.cache, 12, kAssetKindModel, &entry), 1);
    // With one slot already taken, a new key fails with 2 and a null entry, while Find still
    // answers the resident model from the first entry.
    EXPECT_EQ(RuntimeMeshCacheResolve(&f.cache, 12, kAssetKindCourse, &entry), 2);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(RuntimeMeshCacheFind(&f.cache, 12, kAssetKindModel), &f.entries[0]);
    EXPECT_EQ(f.files.loads, 1);
    RuntimeMeshCache none;
    // A null entries array with a capacity of 8 leaves the cache with capacity 0, so every resolve
    // fails.
    RuntimeMeshCacheInit(&none, kIndex.data(), kIndex.size(), Load, Release, &f.files, nullptr, 8);
    EXPECT_EQ(none.capacity, 0u);
    EXPECT_EQ(RuntimeMeshCacheResolve(&none, 12, kAssetKindModel, &entry), 2);
}

TEST(RuntimeCachedMesh, AdoptsOnceAndReleasesThroughTheCallback)
{
    Files files;
    const AssetBytes image = NativeCacheMeshImage(Triangle());
    uint8_t *bytes = (uint8_t *)malloc(image.size());
    memcpy(bytes, image.data(), image.size());
    RuntimeCachedMesh entry = {};
    ASSERT_EQ(RuntimeCachedMeshAdopt(&entry, bytes, image.size(), Release, &files), 1);
    // An entry that already holds an image refuses a second adopt.
    EXPECT_EQ(RuntimeCachedMeshAdopt(&entry, bytes, image.size(), Release, &files), 0);
    ASSERT_NE(entry.bounds, nullptr);
    EXPECT_EQ(entry.bounds[0].valid, 1u);
    EXPECT_EQ(entry.bounds[1].valid, 0u);
    RuntimeCachedMesh refused = {};
    // A one-byte-short image is refused and not taken: the entry keeps a null image and the
    // release callback is not called for it, as the count of 1 below shows.
    EXPECT_EQ(RuntimeCachedMeshAdopt(&refused, bytes, image.size() - 1, Release, &files), 0);
    EXPECT_EQ(refused.image, nullptr);
    RuntimeCachedMeshRelease(&entry);
    EXPECT_EQ(files.releases, 1);
    EXPECT_EQ(entry.image, nullptr);
    // Release clears both the image and the mesh's byte pointer.
    EXPECT_EQ(entry.mesh.bytes, nullptr);
}

TEST(RuntimeMeshCache, AWrittenFolderValidatesAndResolvesEveryMesh)
{
    char folder[] = "/tmp/zv_native_cache_XXXXXX";
    // mkdtemp replaces the X's with a unique name and creates the folder.
    ASSERT_NE(mkdtemp(folder), nullptr);
    NativeCacheFolder content;
    content.catalog = {{0, {"t/a.rgba"}}};
    for (uint32_t kind = 0; kind < kAssetKindCount; kind++) {
        NativeCacheRow row;
        // The model row goes to asset 12 and every other kind to asset 98, so each row has a
        // distinct key.
        row.asset = kind == kAssetKindModel ? 12 : 98;
        row.kind = AssetKindIndexName(kind);
        row.meshPath = "meshes/" + row.kind + ".rmesh";
        row.materialPath = "materials/" + row.kind + ".rmat";
        row.mesh = Triangle();
        content.rows.push_back(row);
    }
    content.environment.push_back({98, 4, 2, "env/98.rgba"});
    ASSERT_EQ(NativeCacheWrite(folder, content), 1);

    Files files;
    files.folder = folder;
    const std::string index = NativeCacheIndexText(content);
    uint32_t line = 99;
    ASSERT_EQ(RuntimeIndexValidate(index.data(), index.size(), &line), 1);
    RuntimeCachedMesh entries[kAssetKindCount] = {};
    RuntimeMeshCache cache;
    // The capacity equals the number of kinds, one entry for each row resolved below.
    RuntimeMeshCacheInit(&cache, index.data(), index.size(), Load, Release, &files, entries, kAssetKindCount);
    for (const NativeCacheRow &row : content.rows) {
        uint32_t kind = 0;
        // Turns the row's kind name back into its number by scanning the names from kind 0.
        while (row.kind != AssetKindIndexName(kind)) {
            kind++;
        }
        RuntimeCachedMesh *entry = nullptr;
        EXPECT_EQ(RuntimeMeshCacheResolve(&cache, (int32_t)row.asset, (int32_t)kind, &entry), 1) << row.kind;
    }
    // Each kind's mesh is loaded exactly once, and each is handed back at release.
    EXPECT_EQ(files.loads, (int32_t)kAssetKindCount);
    RuntimeMeshCacheRelease(&cache);
    EXPECT_EQ(files.releases, (int32_t)kAssetKindCount);
    // Removes the written folder and everything in it.
    const std::string command = std::string("rm -rf '") + folder + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

} // namespace
