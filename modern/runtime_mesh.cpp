// The runtime mesh image: its layout, the encoders the importer and the
// tests use, and the view. RuntimeMeshOpen trusts nothing of the image but
// what it checks; every later read checks its own bounds again, so a view
// filled by hand cannot read past its image either.
#include "modern/runtime_mesh.h"

#include "data/le_read.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

const uint8_t kRuntimeMeshMagic[8] = {'Z', 'R', 'M', 'E', 'S', 'H', '1', 0};

namespace {

// The largest sum of squares whose root a float holds: FLT_MAX squared.
constexpr double kBoundsSquareLimit = 1.1579207543382391e77;

// The four little-endian bytes are copied bit for bit, so NaN and infinity come through unchanged
// for the callers to test.
float ReadFloat(const uint8_t *bytes)
{
    const uint32_t bits = LeRead32(bytes);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

void WriteFloat(uint8_t *bytes, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    LeWrite32(bytes, bits);
}

// Position, normal, u and v: the eight floats at these offsets of a vertex.
constexpr uint32_t kVertexFloatOffsets[8] = {0, 4, 8, 12, 16, 20, 28, 32};

int32_t VertexFinite(const uint8_t *bytes)
{
    for (uint32_t offset : kVertexFloatOffsets) {
        if (!isfinite(ReadFloat(bytes + offset))) {
            return 0;
        }
    }
    return 1;
}

// The length test is written as a subtraction after offset <= size so the sum cannot wrap. For
// example, with size 100, offset 96 and length 8, the test 8 <= 4 fails.
int32_t Inside(const RuntimeMesh *mesh, uint64_t offset, uint64_t length)
{
    return mesh->bytes && offset <= mesh->size && length <= mesh->size - offset;
}

int32_t CheckBoundaries(const uint8_t *bytes, uint32_t rangeCount, uint32_t indexCount)
{
    // There are rangeCount + 1 boundaries, which must start at 0, never decrease, advance by whole
    // triangles and end at indexCount. With 2 ranges and 9 indices, 0 3 9 passes and 0 4 9 fails.
    // Equal neighbours allow empty ranges. The caller must already know that the image covers the
    // boundaries.
    if (LeRead32(bytes + kRuntimeMeshHeaderSize) != 0) {
        return 0;
    }
    if (rangeCount == 0) {
        // With no ranges there can be no indices.
        return indexCount == 0;
    }
    uint32_t previous = 0;
    for (uint32_t k = 1; k <= rangeCount; k++) {
        const uint32_t b = LeRead32(bytes + kRuntimeMeshHeaderSize + 4ull * k);
        if (b > indexCount || b < previous || (b - previous) % 3 != 0) {
            return 0;
        }
        previous = b;
    }
    return previous == indexCount;
}

} // namespace

int32_t RuntimeMeshLayout(uint32_t rangeCount, uint32_t vertexCount, uint32_t indexCount,
                          RuntimeMeshImageLayout *out)
{
    if (!out) {
        return 0;
    }
    out->boundaryOffset = kRuntimeMeshHeaderSize;
    // The layout is header, then rangeCount + 1 four-byte boundaries, then vertices, then
    // four-byte indices. It is computed in 64 bits, so even the largest 32-bit counts cannot wrap
    // the offsets.
    out->vertexOffset = kRuntimeMeshHeaderSize + 4ull * ((uint64_t)rangeCount + 1);
    out->indexOffset = out->vertexOffset + (uint64_t)kRuntimeVertexSize * vertexCount;
    out->size = out->indexOffset + 4ull * indexCount;
    return 1;
}

int32_t RuntimeMeshEncodeHeader(uint8_t *buffer, size_t size, uint32_t rangeCount, uint32_t vertexCount,
                                uint32_t indexCount)
{
    RuntimeMeshImageLayout layout;
    RuntimeMeshLayout(rangeCount, vertexCount, indexCount, &layout);
    // Only the header is written, but the buffer must hold the whole image so the caller can fill
    // the rest in place.
    if (!buffer || size < layout.size) {
        return 0;
    }
    memcpy(buffer, kRuntimeMeshMagic, sizeof(kRuntimeMeshMagic));
    LeWrite32(buffer + 8, kRuntimeMeshVersion);
    LeWrite32(buffer + 12, rangeCount);
    LeWrite32(buffer + 16, vertexCount);
    LeWrite32(buffer + 20, indexCount);
    return 1;
}

int32_t RuntimeVertexEncode(uint8_t *out, size_t size, const RuntimeVertex *vertex)
{
    if (!out || !vertex || size < kRuntimeVertexSize) {
        return 0;
    }
    const float floats[8] = {vertex->position[0], vertex->position[1], vertex->position[2], vertex->normal[0],
                             vertex->normal[1],   vertex->normal[2],   vertex->u,           vertex->v};
    // Non-finite floats are refused, so every encoded vertex passes the vertex check
    // RuntimeMeshOpenReason applies. The colour bytes sit at offset 24 and the material at offset
    // 36.
    for (float value : floats) {
        if (!isfinite(value)) {
            return 0;
        }
    }
    for (uint32_t n = 0; n < 8; n++) {
        WriteFloat(out + kVertexFloatOffsets[n], floats[n]);
    }
    memcpy(out + 24, vertex->color, 4);
    LeWrite32(out + 36, vertex->material);
    return 1;
}

int32_t RuntimeMeshRangesFit(uint32_t rangeCount, uint32_t indexCount)
{
    // Up to kRuntimeMeshSpareRanges ranges are accepted whatever the index count. Beyond that,
    // each range needs at least one triangle on average; with 30 indices, at most 10 ranges.
    return rangeCount <= kRuntimeMeshMaxRanges &&
           (rangeCount <= kRuntimeMeshSpareRanges || rangeCount <= indexCount / 3);
}

int32_t RuntimeMeshOpenReason(RuntimeMesh *out, const uint8_t *bytes, size_t size, char *why, size_t whySize)
{
    // A one-byte buffer stands in for a missing one, so every snprintf below has a target.
    // Messages longer than whySize are cut short.
    char ignored[1];
    if (!why || whySize == 0) {
        why = ignored;
        whySize = sizeof(ignored);
    }
    why[0] = '\0';
    if (!out) {
        return 0;
    }
    // The view is zeroed first, so every failure below leaves it empty.
    memset(out, 0, sizeof(*out));
    if (!bytes || size < kRuntimeMeshHeaderSize || memcmp(bytes, kRuntimeMeshMagic, sizeof(kRuntimeMeshMagic)) != 0 ||
        LeRead32(bytes + 8) != kRuntimeMeshVersion) {
        snprintf(why, whySize, "bad header");
        return 0;
    }
    const uint32_t r = LeRead32(bytes + 12), v = LeRead32(bytes + 16), i = LeRead32(bytes + 20);
    // Each range costs its bounds at adoption, five times its boundary's
    // bytes: ranges are refused before they are read.
    if (!RuntimeMeshRangesFit(r, i)) {
        snprintf(why, whySize, "range count %u is more than %u indices can hold", r, i);
        return 0;
    }
    RuntimeMeshImageLayout layout;
    RuntimeMeshLayout(r, v, i, &layout);
    // Size is checked before boundaries, vertices or indices are read, so the loops below stay
    // inside the image.
    if (size < layout.size) {
        snprintf(why, whySize, "%zu bytes where its counts need %llu", size, (unsigned long long)layout.size);
        return 0;
    }
    if (!CheckBoundaries(bytes, r, i)) {
        snprintf(why, whySize, "bad range boundaries");
        return 0;
    }
    for (uint32_t n = 0; n < v; n++) {
        if (!VertexFinite(bytes + layout.vertexOffset + (uint64_t)kRuntimeVertexSize * n)) {
            snprintf(why, whySize, "vertex %u has a non-finite position, normal or texture coordinate", n);
            return 0;
        }
    }
    // Every index is checked against the vertex count, so later vertex reads through an index stay
    // in range. With no vertices, any index fails.
    for (uint32_t n = 0; n < i; n++) {
        const uint32_t index = LeRead32(bytes + layout.indexOffset + 4ull * n);
        if (index >= v) {
            snprintf(why, whySize, "index %u is %u, past the %u vertices", n, index, v);
            return 0;
        }
    }
    *out = RuntimeMesh{bytes,
                       size,
                       r,
                       v,
                       i,
                       layout.boundaryOffset,
                       layout.vertexOffset,
                       layout.indexOffset,
                       nullptr,
                       nullptr,
                       nullptr};
    return 1;
}

int32_t RuntimeMeshOpen(RuntimeMesh *out, const uint8_t *bytes, size_t size)
{
    return RuntimeMeshOpenReason(out, bytes, size, nullptr, 0);
}

int32_t RuntimeMeshRange(const RuntimeMesh *mesh, uint32_t range, uint32_t *first, uint32_t *count)
{
    if (first) {
        *first = 0;
    }
    if (count) {
        *count = 0;
    }
    if (!mesh || !first || !count || range >= mesh->rangeCount) {
        return 0;
    }
    // A range reads its own boundary and the next one. With boundaries 0 3 9, range 1 gives first
    // 3 and count 6. The bounds are checked again because a view filled by hand may not have
    // passed the open.
    const uint64_t at = mesh->boundaryOffset + 4ull * range;
    if (!Inside(mesh, at, 8)) {
        return 0;
    }
    const uint32_t begin = LeRead32(mesh->bytes + at), end = LeRead32(mesh->bytes + at + 4);
    if (end < begin || end > mesh->indexCount) {
        return 0;
    }
    *first = begin;
    *count = end - begin;
    return 1;
}

int32_t RuntimeMeshVertex(const RuntimeMesh *mesh, uint32_t n, RuntimeVertex *out)
{
    if (!out) {
        return 0;
    }
    memset(out, 0, sizeof(*out));
    // A view with a decoded vertex array is read from that array, bounded only by vertexCount.
    if (mesh && mesh->vertices && n < mesh->vertexCount) {
        // Field by field: the callers read single fields right after, which
        // a few wide moves would make wait on store forwarding. Written out,
        // as a loop here becomes two calls of memmove.
        const RuntimeVertex &from = mesh->vertices[n];
        out->position[0] = from.position[0];
        out->position[1] = from.position[1];
        out->position[2] = from.position[2];
        out->normal[0] = from.normal[0];
        out->normal[1] = from.normal[1];
        out->normal[2] = from.normal[2];
        memcpy(out->color, from.color, sizeof(out->color));
        out->u = from.u;
        out->v = from.v;
        out->material = from.material;
        return 1;
    }
    const uint64_t at = mesh ? mesh->vertexOffset + (uint64_t)kRuntimeVertexSize * n : 0;
    if (!mesh || n >= mesh->vertexCount || !Inside(mesh, at, kRuntimeVertexSize)) {
        return 0;
    }
    const uint8_t *bytes = mesh->bytes + at;
    for (uint32_t k = 0; k < 3; k++) {
        out->position[k] = ReadFloat(bytes + 4 * k);
        out->normal[k] = ReadFloat(bytes + 12 + 4 * k);
    }
    memcpy(out->color, bytes + 24, 4);
    out->u = ReadFloat(bytes + 28);
    out->v = ReadFloat(bytes + 32);
    out->material = LeRead32(bytes + 36);
    return 1;
}

int32_t RuntimeMeshIndex(const RuntimeMesh *mesh, uint32_t n, uint32_t *out)
{
    if (!out) {
        return 0;
    }
    *out = 0;
    if (!mesh || n >= mesh->indexCount) {
        return 0;
    }
    const uint64_t at = mesh->indexOffset + 4ull * n;
    // The byte bounds check applies only when reading from the image. The value is checked against
    // vertexCount in both cases.
    if (!mesh->indices && !Inside(mesh, at, 4)) {
        return 0;
    }
    const uint32_t value = mesh->indices ? mesh->indices[n] : LeRead32(mesh->bytes + at);
    if (value >= mesh->vertexCount) {
        return 0;
    }
    *out = value;
    return 1;
}

namespace {

// The result is the axis-aligned box of the range's vertices: its middle becomes the centre and
// its half diagonal the radius. With x in -1..3, y in 0..2 and z at 0, the centre is (1,1,0) and
// the radius is √5 ≈ 2.236. An empty range, a bad index or a bad vertex gives 0.
int32_t ComputeBounds(const RuntimeMesh *mesh, uint32_t range, float centre[3], float *radius)
{
    uint32_t first = 0, count = 0;
    if (!RuntimeMeshRange(mesh, range, &first, &count) || count == 0) {
        return 0;
    }
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (uint32_t n = 0; n < count; n++) {
        uint32_t index = 0;
        RuntimeVertex vertex;
        if (!RuntimeMeshIndex(mesh, first + n, &index) || !RuntimeMeshVertex(mesh, index, &vertex)) {
            return 0;
        }
        for (uint32_t k = 0; k < 3; k++) {
            const float p = vertex.position[k];
            low[k] = n == 0 || p < low[k] ? p : low[k];
            high[k] = n == 0 || p > high[k] ? p : high[k];
        }
    }
    double middle[3], sum = 0.0;
    for (uint32_t k = 0; k < 3; k++) {
        // The sum is taken in double so that low + high cannot overflow, and the midpoint must
        // still fit in a float.
        middle[k] = ((double)low[k] + (double)high[k]) * 0.5;
        if (!isfinite((float)middle[k])) {
            return 0;
        }
        const double half = (double)high[k] - middle[k];
        sum += half * half;
    }
    // This limit keeps the float radius finite.
    if (!isfinite(sum) || sum > kBoundsSquareLimit) {
        return 0;
    }
    for (uint32_t k = 0; k < 3; k++) {
        centre[k] = (float)middle[k];
    }
    *radius = (float)sqrt(sum);
    return 1;
}

} // namespace

int32_t RuntimeMeshBounds(const RuntimeMesh *mesh, uint32_t range, float centre[3], float *radius)
{
    if (!centre || !radius) {
        return 0;
    }
    centre[0] = centre[1] = centre[2] = 0.0f;
    *radius = 0.0f;
    // Cached bounds are used only when prepared and the range is in range. Otherwise they are
    // computed, which fails for a range past the count.
    if (!mesh || !mesh->bounds || range >= mesh->rangeCount) {
        return ComputeBounds(mesh, range, centre, radius);
    }
    const MeshRangeBounds &bounds = mesh->bounds[range];
    if (!bounds.valid) {
        return 0;
    }
    memcpy(centre, bounds.centre, sizeof(bounds.centre));
    *radius = bounds.radius;
    return 1;
}

int32_t RuntimeMeshPrepareBounds(RuntimeMesh *mesh, MeshRangeBounds *array, uint32_t capacity)
{
    // Each range is computed once into the caller's array, which mesh->bounds then points to, so
    // the array must outlive the use of the view. A range whose bounds fail is stored with valid
    // 0, and RuntimeMeshBounds returns 0 for it.
    if (!mesh || !array || capacity < mesh->rangeCount) {
        return 0;
    }
    for (uint32_t range = 0; range < mesh->rangeCount; range++) {
        MeshRangeBounds &bounds = array[range];
        memset(&bounds, 0, sizeof(bounds));
        bounds.valid = (uint32_t)ComputeBounds(mesh, range, bounds.centre, &bounds.radius);
    }
    mesh->bounds = array;
    return 1;
}
