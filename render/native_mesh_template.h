// Mesh templates: a car mesh range expanded once, in mesh space, into
// vertices and spans that every frame only places. The cache is made on
// first use and freed whole when assets change.
#pragma once

#include "render/native_draw.h"

#include <stdint.h>

// What local draws and the builder refer to.
struct RenderNativeMeshTemplate {
    const RenderNativeVertex *vertices;
    const RenderNativeDraw *spans;
    uint32_t vertexCount;
    uint32_t spanCount;
};

// The template of (mesh, range, kind 0 or 3), built on a miss; none when it
// cannot be had, and the instance is drawn triangle by triangle.
const RenderNativeMeshTemplate *RenderNativeMeshTemplateAcquire(RenderNativeMeshTemplateCache **cache,
                                                                const RuntimeMesh *mesh, uint32_t kind,
                                                                uint32_t range);
