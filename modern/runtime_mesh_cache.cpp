// The runtime mesh cache: adoption of a loaded image into an entry (bounds
// once, decoded copies for the per-frame reads) and resolution by key.
#include "modern/runtime_mesh_cache.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Decoded copies of every vertex and index; none when memory or a read
// fails, and the mesh reads its image instead.
void AttachCopies(RuntimeCachedMesh *entry)
{
    // Without vertices or indices nothing is copied, and the mesh keeps reading its image.
    RuntimeMesh &mesh = entry->mesh;
    if (mesh.vertexCount == 0 || mesh.indexCount == 0) {
        return;
    }
    RuntimeVertex *vertices = (RuntimeVertex *)malloc(sizeof(RuntimeVertex) * (size_t)mesh.vertexCount);
    uint32_t *indices = (uint32_t *)malloc(sizeof(uint32_t) * (size_t)mesh.indexCount);
    // Both buffers must exist; if either allocation failed, ok starts at 0 and neither loop runs.
    int32_t ok = vertices && indices;
    for (uint32_t n = 0; ok && n < mesh.vertexCount; n++) {
        ok = RuntimeMeshVertex(&mesh, n, &vertices[n]);
    }
    for (uint32_t n = 0; ok && n < mesh.indexCount; n++) {
        ok = RuntimeMeshIndex(&mesh, n, &indices[n]);
    }
    // On any failure both buffers are freed and nothing is attached, so the entry's pointers stay
    // null and the reads fall back to the image.
    if (!ok) {
        free(vertices);
        free(indices);
        return;
    }
    // The entry owns the buffers, which RuntimeCachedMeshRelease frees; the view points at the
    // same memory, so per-frame reads use the decoded copies.
    entry->vertices = vertices;
    entry->indices = indices;
    mesh.vertices = vertices;
    mesh.indices = indices;
}

// The entry of (asset, kind), with or without an image.
RuntimeCachedMesh *FindEntry(RuntimeMeshCache *cache, int32_t asset, int32_t kind)
{
    // A linear scan over the count entries added so far; it also returns entries whose load failed
    // and that hold no image.
    for (uint32_t n = 0; n < cache->count; n++) {
        RuntimeCachedMesh *entry = &cache->entries[n];
        if (entry->asset == asset && entry->kind == kind) {
            return entry;
        }
    }
    return nullptr;
}

int32_t IndexRow(const RuntimeMeshCache *cache, uint32_t asset, uint32_t kind, RuntimeIndexRow *row)
{
    // Uses the table built at init when it has keys; otherwise it walks the index text on every
    // lookup.
    return cache->table.keys ? RuntimeIndexTableFind(&cache->table, asset, kind, row)
                             : RuntimeIndexFind(cache->index, cache->indexLength, asset, kind, row);
}

} // namespace

int32_t RuntimeCachedMeshAdopt(RuntimeCachedMesh *entry, uint8_t *bytes, size_t size, RuntimeMeshReleaseFn release,
                               void *context)
{
    RuntimeMesh mesh;
    // Refuses an entry that already holds an image, and any image that does not open; after a
    // refusal the caller still owns the bytes.
    if (!entry || entry->image || entry->mesh.bytes || !RuntimeMeshOpen(&mesh, bytes, size)) {
        return 0;
    }
    // The view is stored in the entry first, so PrepareBounds attaches the bounds to the entry's
    // mesh rather than to the local copy.
    entry->mesh = mesh;
    entry->image = bytes;
    entry->imageSize = size;
    entry->release = release;
    entry->context = context;
    if (mesh.rangeCount > 0) {
        // If calloc fails, adoption still succeeds without attached bounds.
        entry->bounds = (MeshRangeBounds *)calloc(mesh.rangeCount, sizeof(MeshRangeBounds));
        if (entry->bounds) {
            RuntimeMeshPrepareBounds(&entry->mesh, entry->bounds, mesh.rangeCount);
        }
    }
    // The copies come after the bounds, so the bounds are computed from the image itself.
    AttachCopies(entry);
    return 1;
}

void RuntimeCachedMeshRelease(RuntimeCachedMesh *entry)
{
    if (!entry) {
        return;
    }
    if (entry->image && entry->release) {
        entry->release(entry->context, entry->image);
    }
    free(entry->bounds);
    free(entry->vertices);
    free(entry->indices);
    // Zeroing the entry clears image and mesh.bytes, which lets Adopt accept the entry again.
    memset(entry, 0, sizeof(*entry));
}

void RuntimeMeshCacheInit(RuntimeMeshCache *cache, const char *index, size_t indexLength, RuntimeMeshLoadFn load,
                          RuntimeMeshReleaseFn release, void *context, RuntimeCachedMesh *entries,
                          uint32_t capacity)
{
    if (!cache) {
        return;
    }
    *cache = RuntimeMeshCache{index, indexLength, load, release, context, entries, entries ? capacity : 0, 0, {}};
    if (entries) {
        RuntimeIndexTableBuild(&cache->table, index, indexLength);
    }
}

RuntimeCachedMesh *RuntimeMeshCachePeek(RuntimeMeshCache *cache, int32_t asset, int32_t kind)
{
    if (!cache || !cache->entries || cache->count > cache->capacity) {
        return nullptr;
    }
    RuntimeCachedMesh *entry = FindEntry(cache, asset, kind);
    return entry && entry->image ? entry : nullptr;
}

int32_t RuntimeMeshCacheResolve(RuntimeMeshCache *cache, int32_t asset, int32_t kind, RuntimeCachedMesh **entry)
{
    if (!entry) {
        return 2;
    }
    *entry = nullptr;
    // A count above capacity is treated as no cache, so no entry is indexed out of range.
    if (!cache || !cache->entries || cache->count > cache->capacity) {
        return 2;
    }
    RuntimeCachedMesh *known = FindEntry(cache, asset, kind);
    if (known) {
        *entry = known->image ? known : nullptr;
        // A failed entry answers 2 at once, without reading the file again.
        return known->image ? 1 : 2;
    }
    RuntimeIndexRow row;
    // A negative key cannot be in the index; it answers 0 and adds no entry, and this check comes
    // before the full-cache check.
    if (asset < 0 || kind < 0 || !IndexRow(cache, (uint32_t)asset, (uint32_t)kind, &row)) {
        return 0;
    }
    // A full cache or a missing loader answers 2 but records nothing, so a later call tries again.
    if (cache->count == cache->capacity || !cache->load) {
        return 2;
    }
    RuntimeCachedMesh *fresh = &cache->entries[cache->count];
    // The slot is zeroed because Adopt refuses an entry that still holds an image.
    memset(fresh, 0, sizeof(*fresh));
    uint8_t *bytes = nullptr;
    size_t size = 0;
    const int32_t loaded = cache->load(cache->context, row.meshPath, row.meshPathLength, &bytes, &size);
    const int32_t adopted = loaded && RuntimeCachedMeshAdopt(fresh, bytes, size, cache->release, cache->context);
    // When adoption refuses loaded bytes the entry does not own them, so they are released here.
    if (loaded && !adopted && cache->release) {
        cache->release(cache->context, bytes);
    }
    // A failure stays as an entry without an image.
    fresh->asset = asset;
    fresh->kind = kind;
    fresh->row = row;
    // The count grows even on failure, so the failed key stays recorded as an entry without an
    // image.
    cache->count++;
    if (!adopted) {
        return 2;
    }
    *entry = fresh;
    return 1;
}

RuntimeCachedMesh *RuntimeMeshCacheFind(RuntimeMeshCache *cache, int32_t asset, int32_t kind)
{
    RuntimeCachedMesh *entry = nullptr;
    // Both 0 and 2 give null.
    return RuntimeMeshCacheResolve(cache, asset, kind, &entry) == 1 ? entry : nullptr;
}

void RuntimeMeshCacheRelease(RuntimeMeshCache *cache)
{
    if (!cache) {
        return;
    }
    RuntimeIndexTableRelease(&cache->table);
    if (!cache->entries) {
        return;
    }
    // The capacity bound keeps a count larger than the array from indexing past it.
    for (uint32_t n = 0; n < cache->count && n < cache->capacity; n++) {
        RuntimeCachedMeshRelease(&cache->entries[n]);
    }
    cache->count = 0;
}
