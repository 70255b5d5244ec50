// Mesh templates: a car mesh range expanded once, in mesh space, into
// vertices and spans that every frame only places. The cache is made on
// first use and freed whole when assets change; it and the template growth
// are the only allocations of the draw building, none per frame once warm.
// Also here: the local draw's expansion on the CPU and the mirror view's
// reuse of the main view's vertices.
#pragma once

#include "render/native_draw.h"

#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
    kRenderTemplateIndexMin = 3,
    kRenderTemplateIndexMax = 149796,
    kRenderTemplateBudget = 33554432, // bytes the cache may charge before release
    kRenderShareNone = 0xFFFFFFFFu,   // the view totals overflow: share nothing
};

// What local draws and the builder refer to.
struct RenderNativeMeshTemplate {
    const RenderNativeVertex *vertices;
    const RenderNativeDraw *spans;
    uint32_t vertexCount;
    uint32_t spanCount;
};

struct RenderNativeMeshTemplateRecord;

// The head, made by the first acquire. charged grows with every template
// built and is only given back by the release.
struct RenderNativeMeshTemplateCache {
    RenderNativeMeshTemplateRecord *first; // newest first
    uint64_t charged;
};

// A template's worst-case bytes for n indices: one span per triangle.
uint64_t RenderNativeMeshTemplateCharge(uint32_t indexCount);

// The template of (mesh, range, kind 0 or 3), built on a miss; none when it
// cannot be had, and the instance is drawn triangle by triangle. A template
// is reused only while the mesh still views the image it was built from.
const RenderNativeMeshTemplate *RenderNativeMeshTemplateAcquire(RenderNativeMeshTemplateCache **cache,
                                                                const RuntimeMesh *mesh, uint32_t kind,
                                                                uint32_t range);
// Frees every template and the head; *cache becomes none.
void RenderNativeMeshTemplateCacheRelease(RenderNativeMeshTemplateCache **cache);

// Places count template vertices by the transform (rows its rotation):
// fog from renderFlags' fog bit, decal vertices lifted along their placed
// normals.
void RenderTransformTemplateVertices(const RenderNativeVertex *source, uint32_t count,
                                     const RenderTransform *transform, const float rows[9], uint32_t renderFlags,
                                     uint8_t decal, RenderNativeVertex *out);

// 1 when the local draw's placed vertices were written to out; 0 for an
// ordinary span, a count beyond capacity or beyond the template.
int32_t RenderExpandNativeLocalDraw(const RenderNativeDraw *draw, RenderNativeVertex *out, uint32_t capacity);

// The mirror view's spans (built into the same array right behind the main
// vertices) take the main view's first vertex where their vertices are
// identical; the rest move down. Returns the vertices left in use; the
// total unchanged when nothing can be shared, kRenderShareNone when it
// overflows.
uint32_t RenderShareNativeViewVertices(RenderNativeVertex *vertices, uint32_t mainVertexCount,
                                       const RenderNativeDraw *mainDraws, uint32_t mainDrawCount,
                                       uint32_t mirrorVertexCount, RenderNativeDraw *mirrorDraws,
                                       uint32_t mirrorDrawCount);
