// The frame's geometry on the GPU, before anything is drawn. Car parts
// drawn from a mesh template use the template's own geometry, uploaded once
// and kept resident; mirror spans reuse the main view's vertices where the
// preparation found them identical; every other span becomes a range of
// world vertices. With terrain in the frame the ranges go through the world
// geometry pack, which keeps the course's shared vertices in place from
// frame to frame, so that only new vertices and the index array travel;
// otherwise the ranges are uploaded as they are.
#include "modern/modern_native_draw_local.h"

#include <SDL3/SDL_timer.h>

#include <stdio.h>
#include <string.h>

// Byte sizes used for every buffer, staging and offset calculation below; indices are 32-bit, so
// each costs 4 bytes.
enum : uint32_t { kVertexBytes = (uint32_t)sizeof(RenderNativeVertex), kIndexBytes = 4 };

// Records a staging buffer whose upload is still pending; returns 0 and records nothing once
// kNativePendingLimit entries are held.
int ModernNativeAddPending(SDL_GPUTransferBuffer *staging)
{
    ModernNativeGpuState &n = g_NativeGpu;
    if (n.pendingUploadCount >= kNativePendingLimit) {
        return 0;
    }
    n.pendingUploads[n.pendingUploadCount++] = staging;
    return 1;
}

// Returns whatever SDL_CreateGPUBuffer gives, which may be null; callers check before recording
// uploads into it.
static SDL_GPUBuffer *CreateBuffer(SDL_GPUBufferUsageFlags usage, uint32_t bytes)
{
    SDL_GPUBufferCreateInfo info = {};
    info.usage = usage;
    info.size = bytes;
    return SDL_CreateGPUBuffer(g_NativeGpu.device, &info);
}

// Records one copy of bytes from the staging buffer at offset into buffer at byte at; cycle is
// passed straight to SDL, which may then give the buffer fresh memory when it is still in use, so
// only regions written this time can be relied on.
static void UploadRegion(SDL_GPUCopyPass *copy, SDL_GPUTransferBuffer *staging, uint32_t offset,
                         SDL_GPUBuffer *buffer, uint32_t at, uint32_t bytes, bool cycle)
{
    const SDL_GPUTransferBufferLocation source = {staging, offset};
    const SDL_GPUBufferRegion region = {buffer, at, bytes};
    SDL_UploadToGPUBuffer(copy, &source, &region, cycle);
}

// Also accepts a record whose buffers were never made (null fields are skipped), as the failure
// path of CreateResident needs; the record is zeroed afterwards so its handle no longer matches in
// FindResident.
static void ReleaseResident(ModernNativeResidentGeometry &r)
{
    SDL_GPUDevice *device = g_NativeGpu.device;
    if (device != nullptr) {
        if (r.vertices != nullptr) {
            SDL_ReleaseGPUBuffer(device, r.vertices);
        }
        if (r.indices != nullptr) {
            SDL_ReleaseGPUBuffer(device, r.indices);
        }
    }
    r = ModernNativeResidentGeometry{};
}

// Frees every resident template and both packs; zeroing the uploaded generation, kept count and
// worldGeometryUploaded means the next indexed upload starts with no record of what earlier frames
// put on the GPU.
void ModernNativeReleaseGeometry(void)
{
    ModernNativeDrawState &d = g_NativeDraw;
    for (uint32_t i = 0; i < d.residentCount; i++) {
        ReleaseResident(d.resident[i]);
    }
    d.residentCount = 0;
    RenderGeometryPackRelease(&d.templatePack);
    RenderGeometryPackRelease(&d.worldPack);
    d.uploadedGeneration = 0;
    d.uploadedKept = 0;
    g_NativeGpu.worldGeometryUploaded = 0;
}

// A template's geometry made resident: packed with indices when that is
// smaller than its vertices as they are. Null when it cannot be made; the
// span is then drawn from world vertices.
static const ModernNativeResidentGeometry *CreateResident(SDL_GPUCommandBuffer *cmd,
                                                          const RenderNativeMeshTemplate *handle)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    // Checking the pending list here, before anything is created, guarantees room for the
    // ModernNativeAddPending call further down.
    if (d.residentCount >= (uint32_t)n.residentGeometryLimit || n.pendingUploadCount >= kNativePendingLimit ||
        !RenderGeometryPackBuild(&d.templatePack, handle->vertices, handle->vertexCount)) {
        return nullptr;
    }
    const RenderGeometryPack &pack = d.templatePack;
    // 64-bit sums so large counts cannot overflow. For example, 300 source vertices that pack into
    // 120 unique vertices with 300 indices cost 120 vertices plus 1200 index bytes instead of 300
    // vertices, so the indexed form wins whenever a vertex is larger than 1200/180 bytes.
    const uint64_t packedBytes = (uint64_t)pack.vertexCount * kVertexBytes + (uint64_t)pack.remapCount * kIndexBytes;
    const bool indexed = packedBytes < (uint64_t)handle->vertexCount * kVertexBytes;
    const uint32_t vertexCount = indexed ? pack.vertexCount : handle->vertexCount;
    const uint32_t vertexBytes = vertexCount * kVertexBytes;
    const uint32_t indexBytes = indexed ? pack.remapCount * kIndexBytes : 0;
    ModernNativeResidentGeometry r = {handle, CreateBuffer(SDL_GPU_BUFFERUSAGE_VERTEX, vertexBytes), nullptr};
    if (indexed) {
        r.indices = CreateBuffer(SDL_GPU_BUFFERUSAGE_INDEX, indexBytes);
    }
    SDL_GPUTransferBufferCreateInfo info = {};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    info.size = vertexBytes + indexBytes;
    SDL_GPUTransferBuffer *staging = SDL_CreateGPUTransferBuffer(n.device, &info);
    // The transfer buffer is new, so there is nothing to cycle when mapping it.
    uint8_t *mapped = staging != nullptr ? (uint8_t *)SDL_MapGPUTransferBuffer(n.device, staging, false) : nullptr;
    SDL_GPUCopyPass *copy = nullptr;
    if (mapped != nullptr) {
        memcpy(mapped, indexed ? pack.pool : handle->vertices, vertexBytes);
        if (indexed) {
            memcpy(mapped + vertexBytes, pack.remap, indexBytes);
        }
        SDL_UnmapGPUTransferBuffer(n.device, staging);
        // A copy pass begins only when every buffer this template needs exists; otherwise copy
        // stays null and the failure path below undoes everything.
        copy = r.vertices != nullptr && (!indexed || r.indices != nullptr) ? SDL_BeginGPUCopyPass(cmd) : nullptr;
    }
    // Failure releases the staging buffer and any buffers already made, and returns null so the
    // caller draws the span from world vertices instead.
    if (copy == nullptr) {
        if (staging != nullptr) {
            SDL_ReleaseGPUTransferBuffer(n.device, staging);
        }
        ReleaseResident(r);
        return nullptr;
    }
    UploadRegion(copy, staging, 0, r.vertices, 0, vertexBytes, false);
    if (indexed) {
        UploadRegion(copy, staging, vertexBytes, r.indices, 0, indexBytes, false);
    }
    SDL_EndGPUCopyPass(copy);
    // The staging buffer goes to the pending list instead of being released here; the limit check
    // at the top leaves room, so the return value can be ignored.
    ModernNativeAddPending(staging);
    d.uploadBytes += vertexBytes + indexBytes;
    if (n.performanceTrace) {
        fprintf(stderr, "native-resident-upload vertices=%u indices=%u source_vertices=%u bytes=%u\n", vertexCount,
                indexed ? pack.remapCount : 0u, handle->vertexCount, vertexBytes + indexBytes);
    }
    // Entries are kept in place and found again by pointer in later frames, so a template uploads
    // only once until ModernNativeReleaseGeometry.
    d.resident[d.residentCount] = r;
    return &d.resident[d.residentCount++];
}

// Linear search by template pointer; null means the template has no resident copy yet.
static const ModernNativeResidentGeometry *FindResident(const RenderNativeMeshTemplate *handle)
{
    ModernNativeDrawState &d = g_NativeDraw;
    for (uint32_t i = 0; i < d.residentCount; i++) {
        if (d.resident[i].handle == handle) {
            return &d.resident[i];
        }
    }
    return nullptr;
}

// The main span with the same vertices as a mirror span, found by its first
// vertex among the main spans (in vertex order); -1 when there is none.
static int32_t SharedMainSpan(const RenderNativeDraw &span)
{
    const ModernNativeGpuState &n = g_NativeGpu;
    // Lower-bound binary search, which relies on the main spans being sorted by first. For
    // example, with firsts 0, 40, 40, 90 and span.first 40, low ends at 1, and spans 1 and 2 are
    // then checked for an equal count.
    uint32_t low = 0, high = n.spanCount;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (n.spans[middle].first < span.first) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    for (uint32_t i = low; i < n.spanCount && n.spans[i].first == span.first; i++) {
        if (n.spans[i].count == span.count) {
            return (int32_t)i;
        }
    }
    return -1;
}

// What the walk over the spans found.
struct UploadWalk {
    // Indexed by the mirror flag passed to BindSpan, 0 or 1.
    uint32_t rangeVertices[2]; // main, mirror
    // Vertices placed in ranges so far; this is also the world-buffer position of the next range.
    uint32_t total;
    uint32_t residentDraws;
    uint32_t localFallbacks;
    // Set when any range is terrain; only then is the indexed path tried.
    int32_t anyTerrain;
};

// One span's binding: resident template geometry, a main span's vertices
// (mirror), or a new world range; 0 abandons the frame.
static int BindSpan(SDL_GPUCommandBuffer *cmd, RenderNativeDraw &span, ModernNativeGeometryBinding &binding,
                    int32_t mirror, UploadWalk &walk)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    // Cleared first so the resident flag and buffers from a previous frame never carry over to a
    // binding that takes another path.
    binding = ModernNativeGeometryBinding{};
    const RenderNativeMeshTemplate *handle = span.meshTemplate;
    if (n.residentGeometryEnabled && handle != nullptr && handle->vertexCount > 0) {
        const ModernNativeResidentGeometry *r = FindResident(handle);
        if (r == nullptr) {
            r = CreateResident(cmd, handle);
        }
        if (r != nullptr) {
            binding = ModernNativeGeometryBinding{r->vertices, span.templateFirst, 1, r->indices};
            walk.residentDraws++;
            return 1;
        }
    }
    if (mirror) {
        const int32_t shared = SharedMainSpan(span);
        // Only a main span drawn from world vertices can be shared. This depends on
        // ModernNativeUploadGeometry binding all main spans before any mirror span, so
        // mainGeometry is already filled in for this frame.
        if (shared >= 0 && !d.mainGeometry[shared].resident) {
            binding.first = d.mainGeometry[shared].first;
            return 1;
        }
    }
    // Running out of vertex or range capacity abandons the whole frame rather than dropping this
    // one span.
    if ((uint64_t)span.first + span.count > kNativeVertexCapacity || d.rangeCount >= kNativeWorldRangeCapacity) {
        return 0;
    }
    RenderNativeVertex *vertices = n.vertices + span.first;
    if (span.reserved && handle != nullptr) {
        // The template's geometry could not be kept resident: place its
        // vertices where the preparation reserved room for them.
        if (!RenderExpandNativeLocalDraw(&span, vertices, kNativeVertexCapacity - span.first)) {
            return 0;
        }
        walk.localFallbacks++;
    }
    // The span's place in the concatenated ranges. For example, ranges of 100 and then 50 vertices
    // put the second span at 100. A span with no vertices still gets a position but adds no range.
    binding.first = walk.total;
    if (span.count != 0) {
        const uint8_t terrain = span.assetSet == kAssetKindTerrain;
        d.ranges[d.rangeCount++] = RenderGeometryPackRange{vertices, span.count, nullptr, terrain};
        walk.anyTerrain |= terrain;
        walk.total += span.count;
        walk.rangeVertices[mirror] += span.count;
    }
    return 1;
}

// Only bindings that are not resident are pointed at the world buffers, and this covers mirror
// bindings that reuse a main span's vertices. A null index buffer means the spans are drawn
// without indices.
static void SetWorldBuffers(SDL_GPUBuffer *vertexBuffer, SDL_GPUBuffer *indexBuffer)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    for (uint32_t i = 0; i < n.spanCount; i++) {
        if (!d.mainGeometry[i].resident) {
            d.mainGeometry[i].vertexBuffer = vertexBuffer;
            d.mainGeometry[i].indexBuffer = indexBuffer;
        }
    }
    for (uint32_t i = 0; i < n.mirrorSpanCount; i++) {
        if (!d.mirrorGeometry[i].resident) {
            d.mirrorGeometry[i].vertexBuffer = vertexBuffer;
            d.mirrorGeometry[i].indexBuffer = indexBuffer;
        }
    }
}

// The indexed path: 1 uploaded, 0 when the pack refused the ranges (the
// plain path takes over), -1 when the upload failed.
static int UploadIndexed(SDL_GPUCommandBuffer *cmd, uint32_t *bytes)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    RenderGeometryPack &pack = d.worldPack;
    // The pack refusing the ranges, for example beyond worldVertexLimit, is not an error:
    // returning 0 hands the frame to the plain path.
    if (!RenderGeometryPackAppendRanges(&pack, d.ranges, d.rangeCount, (uint32_t)n.worldVertexLimit)) {
        return 0;
    }
    if (!ModernNativeReserveVertices(pack.vertexCount * kVertexBytes)) {
        return -1;
    }
    const ModernNativeWorldUpload upload = ModernNativeWorldUploadRange(
        n.worldGeometryUploaded, d.uploadedGeneration, d.uploadedKept, pack.generation, pack.vertexCount);
    const uint32_t vertexBytes = upload.count * kVertexBytes, indexBytes = pack.remapCount * kIndexBytes;
    // Cleared before anything can fail, so a failed upload leaves no claim that kept vertices are
    // on the GPU.
    n.worldGeometryUploaded = 0;
    uint8_t *mapped = (uint8_t *)ModernNativeMapVertexUpload(vertexBytes + indexBytes);
    if (mapped == nullptr) {
        return -1;
    }
    // One transfer buffer holds the vertices to send, starting at pack vertex upload.start,
    // followed by the whole index array.
    memcpy(mapped, pack.pool + upload.start, vertexBytes);
    memcpy(mapped + vertexBytes, pack.remap, indexBytes);
    SDL_UnmapGPUTransferBuffer(n.device, n.vertexTransfer);
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    if (copy == nullptr) {
        return -1;
    }
    if (vertexBytes != 0) {
        // Without cycling the kept vertices stay where earlier frames put them.
        UploadRegion(copy, n.vertexTransfer, 0, n.vertexBuffer, upload.start * kVertexBytes, vertexBytes,
                     upload.cycle != 0);
    }
    // The index array is rewritten in full every frame, so cycling loses nothing.
    UploadRegion(copy, n.vertexTransfer, vertexBytes, n.worldIndexBuffer, 0, indexBytes, true);
    SDL_EndGPUCopyPass(copy);
    // Recording the generation and kept count lets the next frame's ModernNativeWorldUploadRange
    // work out which vertices already sit in the buffer.
    n.worldGeometryUploaded = 1;
    d.uploadedGeneration = pack.generation;
    d.uploadedKept = pack.keptCount;
    *bytes = vertexBytes + indexBytes;
    SetWorldBuffers(n.vertexBuffer, n.worldIndexBuffer);
    if (n.performanceTrace) {
        fprintf(stderr,
                "native-world-upload frame=%llu vertices=%u indices=%u resident=%u new_vertices=%u reset=%d "
                "bytes=%u\n",
                (unsigned long long)n.world->frame, pack.vertexCount, pack.remapCount, pack.keptCount, upload.count,
                upload.cycle, *bytes);
    }
    return 1;
}

// The plain path: the ranges one after another.
static int UploadPlain(SDL_GPUCommandBuffer *cmd, uint32_t total, uint32_t *bytes)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    n.worldGeometryUploaded = 0;
    *bytes = 0;
    // With no world vertices nothing is uploaded, and every non-resident binding gets null
    // buffers.
    if (total == 0) {
        SetWorldBuffers(nullptr, nullptr);
        return 1;
    }
    const uint32_t size = total * kVertexBytes;
    // Here a failure returns 0, which the caller treats as abandoning the frame; no other path is
    // left to try.
    if (!ModernNativeReserveVertices(size)) {
        return 0;
    }
    uint8_t *mapped = (uint8_t *)ModernNativeMapVertexUpload(size);
    if (mapped == nullptr) {
        return 0;
    }
    // Ranges are copied in the same order BindSpan appended them, so each binding's first matches
    // its vertices' position in the buffer.
    for (uint32_t i = 0; i < d.rangeCount; i++) {
        memcpy(mapped, d.ranges[i].vertices, (size_t)d.ranges[i].count * kVertexBytes);
        mapped += (size_t)d.ranges[i].count * kVertexBytes;
    }
    SDL_UnmapGPUTransferBuffer(n.device, n.vertexTransfer);
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    if (copy == nullptr) {
        return 0;
    }
    // The whole buffer is rewritten from offset 0, so it can be cycled.
    UploadRegion(copy, n.vertexTransfer, 0, n.vertexBuffer, 0, size, true);
    SDL_EndGPUCopyPass(copy);
    *bytes = size;
    SetWorldBuffers(n.vertexBuffer, nullptr);
    return 1;
}

// Binds every main span and then every mirror span, collecting world ranges on the way, then
// uploads those ranges through the pack or as they are. It returns 0 whenever a span cannot be
// bound or an upload fails.
int ModernNativeUploadGeometry(SDL_GPUCommandBuffer *cmd)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    const uint64_t start = SDL_GetTicksNS();
    // Ranges and byte counts are per frame; resident uploads made during binding add to
    // uploadBytes before the world bytes are added.
    d.rangeCount = 0;
    d.uploadBytes = 0;
    UploadWalk walk = {};
    for (uint32_t i = 0; i < n.spanCount; i++) {
        if (!BindSpan(cmd, n.spans[i], d.mainGeometry[i], 0, walk)) {
            return 0;
        }
    }
    for (uint32_t i = 0; i < n.mirrorSpanCount; i++) {
        if (!BindSpan(cmd, n.mirrorSpans[i], d.mirrorGeometry[i], 1, walk)) {
            return 0;
        }
    }
    uint32_t bytes = 0;
    int indexed = 0;
    // The index buffer holds one index per range vertex; more take the
    // plain path.
    if (walk.anyTerrain && n.worldIndexBuffer != nullptr && walk.total <= kNativeWorldIndexCapacity) {
        indexed = UploadIndexed(cmd, &bytes);
        // A negative result is a failed upload and abandons the frame; 0 only means the pack
        // refused, and the plain path below then uploads the same ranges.
        if (indexed < 0) {
            return 0;
        }
    }
    if (!indexed && !UploadPlain(cmd, walk.total, &bytes)) {
        return 0;
    }
    d.uploadBytes += bytes;
    if (n.performanceTrace) {
        fprintf(stderr,
                "native-vertex-upload frame=%llu main=%u mirror=%u bytes=%u cpu_ms=%.3f resident_draws=%u "
                "local_fallbacks=%u\n",
                (unsigned long long)n.world->frame, walk.rangeVertices[0], walk.rangeVertices[1], d.uploadBytes,
                (double)(SDL_GetTicksNS() - start) / 1e6, walk.residentDraws, walk.localFallbacks);
    }
    return 1;
}
