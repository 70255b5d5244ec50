// What the files of the native draw builder share: the state of one build,
// the instance as its triangles see it and the prepared vertex.
#pragma once

#include "modern/runtime_mesh.h"
#include "render/native_draw.h"
#include "render/render_view.h"

#include <stdint.h>
#include <string.h>

enum : uint32_t {
    kNativeVertexCacheSize = 256, // direct-mapped by the index's low 8 bits
};

// A fetched and placed vertex with what span matching needs of it.
struct NativeCorner {
    RenderNativeVertex vertex;
    int32_t material;
    uint32_t materialFlags; // bit 31: its u still to move with the phase
    uint8_t decal;
};

struct NativeCacheEntry {
    uint32_t counter; // the instance's, 0 never used
    uint32_t index;
    NativeCorner corner;
};

struct NativeInstance {
    const RenderInstance *instance;
    const RuntimeMesh *mesh;
    uint32_t counter; // position in the world plus 1
    float rows[9];    // the placement's rotation
    int32_t terrain;
    int32_t car;
    int32_t visibleInMain;
    uint8_t hasBounds;
    float bounds[4];
    RenderNativeDrawConstants constants;
};

struct NativeBuildState {
    const RenderNativeBuild *build;
    RenderPreparedView view;
    int32_t caster;       // a caster sphere was given
    int32_t nearValid;    // a finite near above 0: faces can be told
    int32_t frustumValid; // a fov in 0..180: the side planes cull
    float h, v, sh, sv;   // the widened frustum's slopes and sphere terms
    uint32_t vertexCount;
    uint32_t drawCount;
    uint32_t spanOwner; // the counter of the instance that opened the last span
    int32_t full;       // an array is full: the build ends
    NativeCacheEntry cache[kNativeVertexCacheSize];
};

// The face normal e1 x e2 (e1 = p1 - p0, e2 = p2 - p0) and its length.
struct NativeTriangleGeometry {
    RenderVec3 normal;
    float length;
};

NativeTriangleGeometry RenderNativePrepareTriangleGeometry(const RenderVec3 p[3]);

// A mesh point placed: R (scale * p) + position.
inline RenderVec3 RenderNativePlace(const NativeInstance *instance, const float p[3])
{
    const RenderTransform &t = instance->instance->current;
    const RenderVec3 turned =
        RenderMultiplyRows(instance->rows, RenderVec3{t.scale.x * p[0], t.scale.y * p[1], t.scale.z * p[2]});
    return RenderVec3{turned.x + t.position.x, turned.y + t.position.y, turned.z + t.position.z};
}

// 1 when the triangle of three view-space points, clipped at the near
// plane, faces the camera. Needs a usable near plane (nearValid).
int32_t RenderNativeTerrainTriangleFacesCamera(const NativeBuildState *state, const RenderVec3 view[3]);
// 1 when a triangle of these properties may join the span.
int32_t RenderNativeSpanMatches(const RenderNativeDraw *span, const RenderInstance *instance,
                                const RenderNativeDrawConstants *constants, int32_t material, uint32_t materialFlags,
                                uint8_t decal, uint8_t variant);
// A new span of the instance at the vertex count, count 0; none, with full
// set, when the span array is full.
RenderNativeDraw *RenderNativeOpenSpan(NativeBuildState *state, const NativeInstance *instance,
                                       const RenderNativeDrawConstants *constants, int32_t material,
                                       uint32_t materialFlags, uint8_t decal, uint8_t variant);
// The append below when the last span is not one this instance opened (or
// differs from the triangle): it joins that span when every field
// matches, else a new one is opened.
void RenderNativeAppendTriangleToNewSpan(NativeBuildState *state, const NativeInstance *instance,
                                         const RenderNativeDrawConstants *constants, int32_t material,
                                         uint32_t materialFlags, uint8_t decal, uint8_t variant);
// Counts the triangle written at the vertex count into the last span or a
// new one; sets full and leaves it out when the span array is full. Inline:
// once per triangle, and nearly always the span this instance opened.
inline void RenderNativeAppendTriangle(NativeBuildState *state, const NativeInstance *instance,
                                       const RenderNativeDrawConstants *constants, int32_t material,
                                       uint32_t materialFlags, uint8_t decal, uint8_t variant)
{
    RenderNativeDraw *span = state->drawCount ? &state->build->draws[state->drawCount - 1] : nullptr;
    // A span this instance opened holds its fields and constants already:
    // the triangle's own, and the animation offset (compared as bits), are
    // all that can differ.
    if (span && !span->meshTemplate && state->spanOwner == instance->counter && span->material == material &&
        span->materialFlags == materialFlags && span->decal == decal && span->variant == variant &&
        memcmp(&span->constants.uvOffset, &constants->uvOffset, sizeof(float)) == 0) {
        state->vertexCount += 3;
        span->count += 3;
        return;
    }
    if (span && !span->meshTemplate && state->spanOwner == instance->counter) {
        // Its own span, another material: a new span.
        if (RenderNativeOpenSpan(state, instance, constants, material, materialFlags, decal, variant)) {
            state->vertexCount += 3;
            state->build->draws[state->drawCount - 1].count += 3;
        }
        return;
    }
    RenderNativeAppendTriangleToNewSpan(state, instance, constants, material, materialFlags, decal, variant);
}
// The triangle route of one instance's range.
void RenderNativeBuildTriangles(NativeBuildState *state, const NativeInstance *instance, uint32_t first,
                                uint32_t count);
// The template route of one instance: the template's spans placed
// (local mode 0), or as local draws written or only reserved (1 and 2).
void RenderNativeBuildFromTemplate(NativeBuildState *state, const NativeInstance *instance,
                                   const RenderNativeMeshTemplate *meshTemplate);
