// The triangle route: an instance's range read three indices at a time (a
// terrain cell's six at a time, as quads tested against the camera), each
// vertex fetched once through the vertex cache and placed, then the
// triangle's adjustments (flat normals, decal and sliver lifts, back faces)
// before it joins a span.
#include "render/native_draw_local.h"

#include "modern/material_word.h"

#include <math.h>
#include <string.h>

namespace {

constexpr float kTerrainCell = 2048.0f;
constexpr float kTerrainSnap = 0.5f; // seams of neighbouring cells close
constexpr float kDecalLift = 2.0f;
constexpr float kMinimumNormal = 0.000001f;
// A sliver: a long thin flat terrain face that would flicker in the
// depth buffer against the faces it lies on.
constexpr float kSliverShortest = 16.0f, kSliverLongest = 64.0f, kSliverRatio = 8.0f, kSliverFlat = 0.85f;
constexpr int32_t kCarDecalFirst = 0x5000, kCarDecalLast = 0x5FFF;

enum GroupMode : int32_t { kGroupDrop, kGroupPlain, kGroupQuad };

RenderVec3 Sub(RenderVec3 a, RenderVec3 b)
{
    return RenderVec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

float Length(RenderVec3 v)
{
    return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The nearest multiple through a truncating conversion, not a library
// call. From 2^22 cells on floats lie 1024 or more apart: none is within
// the snap of a multiple without being one.
float Snap(float value)
{
    const float cells = value * (1.0f / kTerrainCell);
    if (!(fabsf(cells) < 4194304.0f)) {
        return value;
    }
    const float nearest = (float)(int32_t)(cells + copysignf(0.5f, cells)) * kTerrainCell;
    return fabsf(value - nearest) <= kTerrainSnap ? nearest : value;
}

int32_t FogApplies(const RenderInstance *instance, uint32_t word, int32_t textured)
{
    return (instance->renderFlags & kRenderFlagFog) ||
           (textured && ((word & kMaterialWordFogAlways) ||
                         ((word & kMaterialWordFogUnlessMode) && !(instance->textureMode & 1))));
}

// A resident mesh's decoded vertex read in place; any other through a copy.
// Read in place, the placement below loads each field once, with no wait
// on a copy's stores.
const RuntimeVertex *SourceVertex(const RuntimeMesh *mesh, uint32_t index, RuntimeVertex *scratch)
{
    if (mesh->vertices) {
        return index < mesh->vertexCount ? &mesh->vertices[index] : nullptr;
    }
    return RuntimeMeshVertex(mesh, index, scratch) ? scratch : nullptr;
}

// The same for an index: a decoded array read in place.
int32_t SourceIndex(const RuntimeMesh *mesh, uint32_t n, uint32_t *out)
{
    if (mesh->indices && n < mesh->indexCount) {
        const uint32_t value = mesh->indices[n];
        *out = value < mesh->vertexCount ? value : 0;
        return value < mesh->vertexCount;
    }
    return RuntimeMeshIndex(mesh, n, out);
}

// The vertex as this instance places it, before anything a triangle does.
int32_t MakeCorner(const NativeBuildState *state, const NativeInstance *instance, uint32_t index,
                   NativeCorner *out)
{
    RuntimeVertex scratch;
    const RuntimeVertex *found = SourceVertex(instance->mesh, index, &scratch);
    if (!found) {
        return 0;
    }
    const RuntimeVertex &source = *found;
    const RenderNativeBuild *build = state->build;
    const RenderInstance *in = instance->instance;
    const uint32_t word = source.material;
    const int32_t untextured = word == kMaterialWordUntextured;
    const uint32_t plain = untextured ? word : word & ~kMaterialWordAnimated;
    const int32_t textured = MaterialWordIsTextured(word);
    RenderNativeVertex &v = out->vertex;
    if (build->templateBuild) {
        v.position = RenderVec3{source.position[0], source.position[1], source.position[2]};
        v.normal = RenderVec3{source.normal[0], source.normal[1], source.normal[2]};
    } else {
        v.position = RenderNativePlace(instance, source.position);
        v.normal = RenderMultiplyRows(instance->rows, RenderVec3{source.normal[0], source.normal[1], source.normal[2]});
    }
    if (instance->terrain) {
        v.position.x = Snap(v.position.x);
        v.position.z = Snap(v.position.z);
    }
    v.uv[0] = source.u;
    v.uv[1] = source.v;
    memcpy(v.color, source.color, sizeof(v.color));
    const int32_t fog = FogApplies(in, plain, textured);
    if (build->cpuFog) {
        const RenderVec3 &colour = state->view.camera.fogColor;
        v.fog[0] = colour.x;
        v.fog[1] = colour.y;
        v.fog[2] = colour.z;
        v.fog[3] = fog ? RenderFogFactorPrepared(&state->view, &v.position) : 0.0f;
    } else {
        v.fog[0] = v.position.x;
        v.fog[1] = v.position.y;
        v.fog[2] = v.position.z;
        v.fog[3] = fog ? 1.0f : 0.0f;
    }
    if (untextured) {
        v.depthBias = instance->terrain ? -1.0f : 0.0f;
    } else {
        v.depthBias = in->depthBias + (instance->terrain ? (float)MaterialWordBias(plain) : 0.0f);
    }
    out->material = MaterialWordIndex(word);
    out->materialFlags = untextured ? 0 : (plain & kMaterialWordFaceFlags) | (word & kMaterialWordAnimated);
    out->decal = (in->renderFlags & kRenderFlagDecal) || (instance->car && !untextured && !textured &&
                                                          out->material >= kCarDecalFirst &&
                                                          out->material <= kCarDecalLast);
    return 1;
}

// The corners of a triangle or a quad, each placed once: under GPU fog
// through the vertex cache and read where they lie there, under CPU fog
// made into scratch. A corner whose cache slot a later corner of the same
// group needs for another vertex moves to scratch first, so every pointer
// stays good for the whole group. 0 when a vertex cannot be read.
int32_t FetchCorners(NativeBuildState *state, const NativeInstance *instance, const uint32_t *indices,
                     uint32_t count, const NativeCorner **out, NativeCorner *scratch)
{
    if (state->build->cpuFog) {
        for (uint32_t k = 0; k < count; k++) {
            if (!MakeCorner(state, instance, indices[k], &scratch[k])) {
                return 0;
            }
            out[k] = &scratch[k];
        }
        return 1;
    }
    for (uint32_t k = 0; k < count; k++) {
        const uint32_t slot = indices[k] % kNativeVertexCacheSize;
        for (uint32_t j = 0; j < k; j++) {
            if (indices[j] % kNativeVertexCacheSize == slot && indices[j] != indices[k] && out[j] != &scratch[j]) {
                scratch[j] = *out[j];
                out[j] = &scratch[j];
            }
        }
        NativeCacheEntry &entry = state->cache[slot];
        if (entry.counter != instance->counter || entry.index != indices[k]) {
            if (!MakeCorner(state, instance, indices[k], &entry.corner)) {
                entry.counter = 0; // what it held is gone
                return 0;
            }
            entry.counter = instance->counter;
            entry.index = indices[k];
        }
        out[k] = &entry.corner;
    }
    return 1;
}

// Projected winding of three view points: > 0 faces the camera.
float ProjectedWinding(const RenderVec3 &a, const RenderVec3 &b, const RenderVec3 &c)
{
    const float ax = a.x / -a.z, ay = a.y / -a.z, bx = b.x / -b.z, by = b.y / -b.z, cx = c.x / -c.z,
                cy = c.y / -c.z;
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Back-face culling: a vertex at or before the near plane counts as front.
int32_t FrontFacing(const NativeBuildState *state, const RenderNativeVertex triangle[3])
{
    if (!state->nearValid) {
        return 1;
    }
    RenderVec3 view[3];
    for (int32_t k = 0; k < 3; k++) {
        RenderWorldToViewPrepared(&state->view, &triangle[k].position, &view[k]);
        if (-view[k].z <= state->view.camera.near) {
            return 1;
        }
    }
    return !(ProjectedWinding(view[0], view[1], view[2]) <= 0.0f);
}

void MoveAlong(RenderNativeVertex *vertex, RenderVec3 unit)
{
    vertex->position.x += kDecalLift * unit.x;
    vertex->position.y += kDecalLift * unit.y;
    vertex->position.z += kDecalLift * unit.z;
}

// Car decal faces ride on their own normals; other decals move off the
// face toward the camera.
void LiftDecal(const NativeBuildState *state, const NativeInstance *instance, int32_t material,
               const NativeTriangleGeometry &face, RenderNativeVertex triangle[3])
{
    if (instance->car && material >= kCarDecalFirst && material <= kCarDecalLast) {
        for (int32_t k = 0; k < 3; k++) {
            const RenderVec3 n = triangle[k].normal;
            const float length = Length(n);
            if (length > 0.0f) {
                MoveAlong(&triangle[k], RenderVec3{n.x / length, n.y / length, n.z / length});
            }
        }
        return;
    }
    if (!(face.length > 0.0f)) {
        return;
    }
    RenderVec3 unit{face.normal.x / face.length, face.normal.y / face.length, face.normal.z / face.length};
    const RenderVec3 &camera = state->view.camera.transform.position;
    const RenderVec3 centroid{(triangle[0].position.x + triangle[1].position.x + triangle[2].position.x) / 3.0f,
                              (triangle[0].position.y + triangle[1].position.y + triangle[2].position.y) / 3.0f,
                              (triangle[0].position.z + triangle[1].position.z + triangle[2].position.z) / 3.0f};
    const RenderVec3 toCamera = Sub(camera, centroid);
    if (unit.x * toCamera.x + unit.y * toCamera.y + unit.z * toCamera.z < 0.0f) {
        unit = RenderVec3{-unit.x, -unit.y, -unit.z};
    }
    for (int32_t k = 0; k < 3; k++) {
        MoveAlong(&triangle[k], unit);
    }
}

// fminf and fmaxf as the library has them (a NaN gives way to the other),
// without the call.
inline float Smaller(float a, float b)
{
    return a < b || b != b ? a : b;
}

inline float Greater(float a, float b)
{
    return a > b || b != b ? a : b;
}

// Squared lengths first: most terrain faces fail there, without a root.
int32_t IsSliver(const RenderNativeVertex triangle[3], NativeTriangleGeometry *face)
{
    const RenderVec3 ab = Sub(triangle[1].position, triangle[0].position);
    const RenderVec3 bc = Sub(triangle[2].position, triangle[1].position);
    const RenderVec3 ca = Sub(triangle[0].position, triangle[2].position);
    const float a = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z, b = bc.x * bc.x + bc.y * bc.y + bc.z * bc.z,
                c = ca.x * ca.x + ca.y * ca.y + ca.z * ca.z;
    const float shortest = Smaller(a, Smaller(b, c)), longest = Greater(a, Greater(b, c));
    if (!(shortest <= kSliverShortest * kSliverShortest && longest >= kSliverLongest * kSliverLongest &&
          longest >= kSliverRatio * kSliverRatio * shortest)) {
        return 0;
    }
    const RenderVec3 points[3] = {triangle[0].position, triangle[1].position, triangle[2].position};
    *face = RenderNativePrepareTriangleGeometry(points);
    return face->length > kMinimumNormal && fabsf(face->normal.y) >= kSliverFlat * face->length;
}

// Texture animation: a triangle wholly animated keeps bit 31 and moves u
// in the shader; a mixed one (or CPU fog) moves its animated vertices' u
// here, in the triangle written. Returns the triangle's bit 31.
uint32_t PlaceAnimation(const NativeBuildState *state, float phase, const NativeCorner *const corners[3],
                        RenderNativeVertex triangle[3])
{
    const int32_t animated = (corners[0]->materialFlags >> 31) + (corners[1]->materialFlags >> 31) +
                             (corners[2]->materialFlags >> 31);
    if (animated == 3 && !state->build->cpuFog) {
        return kMaterialWordAnimated;
    }
    for (int32_t k = 0; k < 3; k++) {
        if (corners[k]->materialFlags & kMaterialWordAnimated) {
            triangle[k].uv[0] += phase;
        }
    }
    return 0;
}

// Steps of one triangle after its vertices are placed, made in place at
// the end of the vertex array; the triangle counts once it joins a span.
void BuildTriangle(NativeBuildState *state, const NativeInstance *instance, const NativeCorner *const corners[3])
{
    const uint32_t unanimated = ~kMaterialWordAnimated;
    const uint32_t flags = corners[0]->materialFlags & unanimated;
    const int32_t material = corners[0]->material;
    uint8_t decal = corners[0]->decal;
    for (int32_t k = 1; k < 3; k++) {
        if (corners[k]->material != material || (corners[k]->materialFlags & unanimated) != flags ||
            corners[k]->decal != decal) {
            return;
        }
    }
    const RenderNativeBuild *build = state->build;
    if (build->vertexCapacity - state->vertexCount < 3) {
        state->full = 1; // no later triangle fits either
        return;
    }
    const RenderInstance *in = instance->instance;
    const float phase = (float)in->animPhase / 256.0f;
    RenderNativeVertex *triangle = &build->vertices[state->vertexCount];
    for (int32_t k = 0; k < 3; k++) {
        triangle[k] = corners[k]->vertex;
    }
    const uint32_t animated = PlaceAnimation(state, phase, corners, triangle);
    const int32_t lift = decal && !build->templateBuild;
    NativeTriangleGeometry face = {};
    if ((in->renderFlags & kRenderFlagFlat) || lift) {
        const RenderVec3 points[3] = {triangle[0].position, triangle[1].position, triangle[2].position};
        face = RenderNativePrepareTriangleGeometry(points);
    }
    if ((in->renderFlags & kRenderFlagFlat) && face.length > kMinimumNormal) {
        const RenderVec3 unit{face.normal.x / face.length, face.normal.y / face.length, face.normal.z / face.length};
        triangle[0].normal = triangle[1].normal = triangle[2].normal = unit;
    }
    if (lift) {
        LiftDecal(state, instance, material, face, triangle);
    } else if (!decal && instance->terrain && material != -1 && IsSliver(triangle, &face)) {
        const float up = face.normal.y < 0.0f ? -face.length : face.length;
        const RenderVec3 unit{face.normal.x / up, face.normal.y / up, face.normal.z / up};
        for (int32_t k = 0; k < 3; k++) {
            MoveAlong(&triangle[k], unit);
        }
        decal = 1;
    }
    if ((in->renderFlags & kRenderFlagCullBack) && (!state->caster || instance->visibleInMain) &&
        FrontFacing(state, triangle) == state->caster) {
        return; // the main build keeps front faces, the caster build the others
    }
    uint8_t variant = in->textureMode;
    if (instance->terrain && !(flags & kMaterialWordKeepsMode)) {
        variant &= (uint8_t)~1u;
    }
    RenderNativeDrawConstants constants = instance->constants;
    constants.uvOffset = animated ? phase : 0.0f;
    RenderNativeAppendTriangle(state, instance, &constants, material, flags | animated, decal, variant);
}

// A terrain group's decision at its first triangle; quads also get their
// four placed corners.
GroupMode TerrainGroup(NativeBuildState *state, const NativeInstance *instance, uint32_t at, uint32_t left,
                       const NativeCorner *quad[4], NativeCorner scratch[4])
{
    const int32_t tested = !state->caster || instance->visibleInMain;
    if (left < 6) {
        return state->caster && instance->visibleInMain ? kGroupDrop : kGroupPlain;
    }
    if (!tested) {
        return kGroupPlain;
    }
    uint32_t index[6];
    int32_t read = 1;
    for (uint32_t k = 0; k < 6 && read; k++) {
        read = SourceIndex(instance->mesh, at + k, &index[k]);
    }
    // Anything but a readable quad: built by the main build, dropped by a
    // caster build that the main view sees.
    const GroupMode other = state->caster ? kGroupDrop : kGroupPlain;
    if (!read || index[2] != index[3] || index[1] != index[4]) {
        return other;
    }
    const uint32_t corners[4] = {index[0], index[1], index[2], index[5]};
    if (!FetchCorners(state, instance, corners, 4, quad, scratch)) {
        return other;
    }
    // Each corner taken to view space once for both triangles' tests.
    int32_t faces = !state->nearValid;
    if (!faces) {
        RenderVec3 view[4];
        for (int32_t k = 0; k < 4; k++) {
            RenderWorldToViewPrepared(&state->view, &quad[k]->vertex.position, &view[k]);
        }
        const RenderVec3 first[3] = {view[0], view[1], view[2]}, second[3] = {view[2], view[1], view[3]};
        faces = RenderNativeTerrainTriangleFacesCamera(state, first) ||
                RenderNativeTerrainTriangleFacesCamera(state, second);
    }
    return faces == state->caster ? kGroupDrop : kGroupQuad;
}

} // namespace

// Clipped at the near plane (crossings at depth = near), then the winding
// of the first fan triangle, and of the second when the clip made four
// points.
int32_t RenderNativeTerrainTriangleFacesCamera(const NativeBuildState *state, const RenderVec3 view[3])
{
    const float near = state->view.camera.near;
    if (-view[0].z >= near && -view[1].z >= near && -view[2].z >= near) {
        return ProjectedWinding(view[0], view[1], view[2]) > 0.0f;
    }
    RenderVec3 clipped[4];
    int32_t count = 0;
    for (int32_t k = 0; k < 3; k++) {
        const RenderVec3 &a = view[k], &b = view[(k + 1) % 3];
        const float da = -a.z, db = -b.z;
        if (da >= near) {
            clipped[count++] = a;
        }
        if ((da >= near) != (db >= near)) {
            const float t = (near - da) / (db - da);
            clipped[count++] = RenderVec3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), -near};
        }
    }
    if (count < 3) {
        return 0;
    }
    return ProjectedWinding(clipped[0], clipped[1], clipped[2]) > 0.0f ||
           (count == 4 && ProjectedWinding(clipped[0], clipped[2], clipped[3]) > 0.0f);
}

NativeTriangleGeometry RenderNativePrepareTriangleGeometry(const RenderVec3 p[3])
{
    const RenderVec3 e1 = Sub(p[1], p[0]), e2 = Sub(p[2], p[0]);
    const RenderVec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    return NativeTriangleGeometry{n, Length(n)};
}

void RenderNativeBuildTriangles(NativeBuildState *state, const NativeInstance *instance, uint32_t first,
                                uint32_t count)
{
    GroupMode mode = kGroupPlain;
    const NativeCorner *quad[4] = {};
    NativeCorner quadScratch[4], scratch[3];
    for (uint32_t at = 0; count - at >= 3 && !state->full; at += 3) {
        const int32_t second = instance->terrain && at % 6 == 3;
        if (instance->terrain && !second) {
            mode = TerrainGroup(state, instance, first + at, count - at, quad, quadScratch);
        }
        if (mode == kGroupDrop) {
            continue;
        }
        const NativeCorner *corners[3];
        if (mode == kGroupQuad) {
            // (corner 0, 1, 2) and (corner 2, 1, 3)
            corners[0] = quad[second ? 2 : 0];
            corners[1] = quad[1];
            corners[2] = quad[second ? 3 : 2];
        } else {
            uint32_t index[3];
            if (!SourceIndex(instance->mesh, first + at, &index[0]) ||
                !SourceIndex(instance->mesh, first + at + 1, &index[1]) ||
                !SourceIndex(instance->mesh, first + at + 2, &index[2]) ||
                !FetchCorners(state, instance, index, 3, corners, scratch)) {
                continue;
            }
        }
        BuildTriangle(state, instance, corners);
    }
}
