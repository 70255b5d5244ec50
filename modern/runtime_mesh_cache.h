// Resident runtime meshes keyed by asset number and kind, loaded on first
// use through the mesh index and the owner's file callbacks. The cache is a
// linear array the owner supplies; entries are only added until the whole
// cache is released. A mesh whose load or adoption failed keeps an entry
// without an image, so that resolving it again answers at once instead of
// reading the file every frame; the cache folder does not change under a
// running session.
#pragma once

#include "modern/runtime_index.h"
#include "modern/runtime_mesh.h"

#include <stddef.h>
#include <stdint.h>

// Reads a relative mesh path; non-zero with the bytes and their size.
typedef int32_t (*RuntimeMeshLoadFn)(void *context, const char *path, size_t length, uint8_t **bytes, size_t *size);
typedef void (*RuntimeMeshReleaseFn)(void *context, uint8_t *bytes);

struct RuntimeCachedMesh {
    int32_t asset;
    int32_t kind;
    RuntimeMesh mesh;
    uint8_t *image;          // owned, handed to release
    size_t imageSize;
    RuntimeIndexRow row;     // spans into the mesh index
    MeshRangeBounds *bounds; // owned, rangeCount entries
    RuntimeVertex *vertices; // owned decoded copies, or none
    uint32_t *indices;
    RuntimeMeshReleaseFn release;
    void *context;
};

struct RuntimeMeshCache {
    const char *index;       // the mesh index text, not owned
    size_t indexLength;
    RuntimeMeshLoadFn load;
    RuntimeMeshReleaseFn release;
    void *context;
    RuntimeCachedMesh *entries; // the owner's
    uint32_t capacity;
    uint32_t count;
    RuntimeIndexTable table; // the index's rows, read once at init; owned
};

enum : uint32_t { kRuntimeMeshCacheEntries = 4096 }; // the modern renderer's cache

// 1 when the entry took the image (bounds prepared; decoded copies when
// memory allows); 0 when it holds one already or the image does not open.
int32_t RuntimeCachedMeshAdopt(RuntimeCachedMesh *entry, uint8_t *bytes, size_t size, RuntimeMeshReleaseFn release,
                               void *context);
// Hands the image to the release callback, frees the rest, zeroes the entry.
void RuntimeCachedMeshRelease(RuntimeCachedMesh *entry);

// Reads the index's rows into the cache's table (without memory for it,
// lookups walk the text instead); RuntimeMeshCacheRelease frees it.
void RuntimeMeshCacheInit(RuntimeMeshCache *cache, const char *index, size_t indexLength, RuntimeMeshLoadFn load,
                          RuntimeMeshReleaseFn release, void *context, RuntimeCachedMesh *entries,
                          uint32_t capacity);
// The resident entry, without loading.
RuntimeCachedMesh *RuntimeMeshCachePeek(RuntimeMeshCache *cache, int32_t asset, int32_t kind);
// 1 resident or loaded (entry set); 0 the index has no row for it; 2 no
// cache, a full cache, or a load or adoption that failed now or before.
int32_t RuntimeMeshCacheResolve(RuntimeMeshCache *cache, int32_t asset, int32_t kind, RuntimeCachedMesh **entry);
RuntimeCachedMesh *RuntimeMeshCacheFind(RuntimeMeshCache *cache, int32_t asset, int32_t kind);
void RuntimeMeshCacheRelease(RuntimeMeshCache *cache);
