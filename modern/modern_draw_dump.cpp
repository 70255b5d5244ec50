// The native renderer's diagnostics texts: the draw dump of the prepared
// world's spans and the depth probe through them. Both read what the last
// preparation left (the owned world, its spans and vertices) and the
// texture index; neither changes it.
#include "modern/modern_diagnostics.h"
#include "modern/modern_native_local.h"
#include "render/native_mesh_template.h"
#include "render/render_view.h"

#include <stdlib.h>

// The world counts as prepared only when both the vertex and span arrays exist. With either one
// missing, both writers refuse, so a world pointer alone is never enough to read spans.
static const RenderWorld *PreparedWorld(void)
{
    return g_NativeGpu.vertices != nullptr && g_NativeGpu.spans != nullptr ? g_NativeGpu.world : nullptr;
}

// A span's vertices: its own, or a local span's placed into scratch, which
// holds at least span->count vertices. Null when a local span cannot be
// placed.
static const RenderNativeVertex *SpanVertices(const RenderNativeDraw *span, RenderNativeVertex *scratch)
{
    if (span->meshTemplate == nullptr) {
        // A span without a mesh template indexes straight into the shared vertex array at
        // span->first, so no copy is made and scratch is left untouched.
        return g_NativeGpu.vertices + span->first;
    }
    // Local spans are expanded into the one shared scratch buffer, so the returned pointer holds
    // only until the next span is placed.
    return RenderExpandNativeLocalDraw(span, scratch, span->count) ? scratch : nullptr;
}

// Scratch for the largest local span of the first spanCount spans; null
// (and 1) when none is local, 0 when it cannot be had.
static int LocalScratch(uint32_t spanCount, RenderNativeVertex **scratch)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < spanCount; i++) {
        const RenderNativeDraw &span = g_NativeGpu.spans[i];
        if (span.meshTemplate != nullptr && span.count > largest) {
            largest = span.count;
        }
    }
    *scratch = nullptr;
    // With no local span, 1 comes back with a null scratch. Callers can still free it, and
    // SpanVertices never reads scratch for non-local spans.
    if (largest == 0) {
        return 1;
    }
    *scratch = (RenderNativeVertex *)malloc((size_t)largest * sizeof(RenderNativeVertex));
    return *scratch != nullptr;
}

static void WriteSpanLine(FILE *file, const RenderNativeDraw &span)
{
    // These defaults are printed when the span's texture key is not in the index, which Find
    // reports with a negative entry.
    float roughness = 1.0f, metallic = 0.0f;
    int32_t shading = 0;
    const TextureCacheKey key = ModernTextureKeyFromSpan(&span);
    const int32_t entry = ModernTextureIndexFind(&g_NativeGpu.textureIndex, &key);
    if (entry >= 0) {
        const RenderMaterial &material = g_NativeGpu.textures[entry].material;
        roughness = material.roughness;
        metallic = material.metallic;
        shading = (int32_t)material.lighting;
    }
    const RenderNativeDrawConstants &c = span.constants;
    // The field order must match the header line written by ModernNativeGpuWriteDrawDump; changing
    // one means changing the other.
    fprintf(file,
            "s %u %u %u %u %u %u %u %u %u %u %u %u %u %u %u %u %u %.9g %.9g %d %.9g %.9g %.9g\n",
            span.first, span.count, span.assetSet, span.assetKey, span.mesh, span.sourceEntity, span.entity,
            (uint32_t)span.material, span.materialFlags, span.instanceFlags, span.pass, span.decal, span.variant,
            span.paint, span.paint1, span.paint2, span.component, roughness, metallic, shading,
            c.environment[0], c.environment[1], c.environment[2]);
}

int ModernNativeGpuWriteDrawDump(FILE *file)
{
    const RenderWorld *world = PreparedWorld();
    if (file == nullptr || world == nullptr) {
        return 0;
    }
    const ModernNativeGpuState &gpu = g_NativeGpu;
    fprintf(file, "world_frame=%llu aspect=%.9g vertices=%u spans=%u mirror_vertices=%u mirror_spans=%u "
                  "complete=%d\n",
            (unsigned long long)world->frame, gpu.aspect, gpu.vertexCount, gpu.spanCount, gpu.mirrorVertexCount,
            gpu.mirrorSpanCount, gpu.completeWorld);
    const RenderCamera &camera = world->camera;
    float q[4];
    ModernCameraOrientation(&camera, q);
    fprintf(file, "camera %.9g %.9g %.9g orientation %.9g %.9g %.9g %.9g fov %.9g near %.9g far %.9g\n",
            camera.transform.position.x, camera.transform.position.y, camera.transform.position.z, q[0], q[1],
            q[2], q[3], camera.fovDegrees, camera.near, camera.far);
    fprintf(file, "sky top %.9g %.9g %.9g horizon %.9g %.9g %.9g bottom %.9g %.9g %.9g\n", camera.skyTop.x,
            camera.skyTop.y, camera.skyTop.z, camera.skyHorizon.x, camera.skyHorizon.y, camera.skyHorizon.z,
            camera.skyBottom.x, camera.skyBottom.y, camera.skyBottom.z);
    fputs("span first count asset_set asset_key mesh source_entity entity material material_flags "
          "instance_flags pass decal variant paint paint1 paint2 component roughness metallic shading "
          "environment_r environment_g environment_b\n",
          file);
    RenderNativeVertex *scratch;
    // A failed allocation returns 0 after the world, camera, sky and header lines have already
    // been written.
    if (!LocalScratch(gpu.spanCount, &scratch)) {
        return 0;
    }
    int ok = 1;
    // A local span that cannot be placed stops the dump with 0, leaving the spans before it
    // already written.
    for (uint32_t i = 0; i < gpu.spanCount && ok; i++) {
        const RenderNativeDraw &span = gpu.spans[i];
        const RenderNativeVertex *vertices = SpanVertices(&span, scratch);
        if (vertices == nullptr) {
            ok = 0;
            break;
        }
        WriteSpanLine(file, span);
        for (uint32_t v = 0; v < span.count; v++) {
            const RenderNativeVertex &p = vertices[v];
            // The index printed is span.first + v even for local spans. The first texture
            // coordinate includes the span's uvOffset, and the span's lighting constant is
            // repeated on every vertex.
            fprintf(file, "v %u %.9g %.9g %.9g %.9g %.9g %u %u %u %u %.9g %.9g %.9g %.9g %.9g\n", span.first + v,
                    p.position.x, p.position.y, p.position.z, p.uv[0] + span.constants.uvOffset, p.uv[1],
                    p.color[0], p.color[1], p.color[2], p.color[3], p.depthBias, p.normal.x, p.normal.y,
                    p.normal.z, span.constants.lighting);
        }
    }
    // Freeing a null scratch, which happens when no span was local, does nothing.
    free(scratch);
    // Any write error on the stream, not just the last one, turns the result into 0 through
    // ferror.
    return ok && !ferror(file);
}

static ModernProbePoint ProbePoint(const RenderCamera *camera, const RenderNativeVertex &vertex)
{
    RenderVec3 view;
    // Points move into the camera's view space before clipping, so the near-plane clip and the
    // depth test work on view coordinates; the vertex's depth bias travels with each point.
    RenderWorldToView(camera, &vertex.position, &view);
    return ModernProbePoint{view.x, view.y, view.z, vertex.depthBias};
}

// Every triangle of one span under the pixel: one line a hit.
static void ProbeSpan(FILE *file, const ModernProbeView *view, const RenderCamera *camera, uint32_t spanIndex,
                      const RenderNativeDraw &span, const RenderNativeVertex *vertices, int32_t x, int32_t y,
                      int32_t *hits)
{
    // Vertices are read as a triangle list, and leftover vertices past a multiple of three are
    // skipped. For example, a count of 8 probes the triangles starting at 0 and 3 only.
    for (uint32_t t = 0; t + 2 < span.count; t += 3) {
        const ModernProbePoint triangle[3] = {ProbePoint(camera, vertices[t]), ProbePoint(camera, vertices[t + 1]),
                                              ProbePoint(camera, vertices[t + 2])};
        ModernProbePoint clipped[4];
        const int32_t points = ModernDepthProbeClipNear(triangle, camera->near, clipped);
        // The clipped polygon is fanned from its first point: 3 points give one piece, 4 give
        // pieces (0,1,2) and (0,2,3), and fewer than 3 give none.
        for (int32_t j = 2; j < points; j++) {
            const ModernProbePoint piece[3] = {clipped[0], clipped[j - 1], clipped[j]};
            float depth;
            if (!ModernDepthProbeTriangle(view, piece, x, y, &depth)) {
                continue;
            }
            // View-space z is negated for view_depth. The bias shown is the triangle's first
            // vertex's, and hit numbers keep counting across all spans.
            fprintf(file,
                    "hit=%d span=%u triangle=%u piece=%u depth=%.9g view_depth=%.9g,%.9g,%.9g asset_set=%u "
                    "asset_key=%u mesh=%u source_entity=%u entity=%u material=%u flags=%u decal=%u bias=%.9g\n",
                    *hits, spanIndex, t / 3, (uint32_t)(j - 2), depth, -piece[0].z, -piece[1].z, -piece[2].z,
                    span.assetSet, span.assetKey, span.mesh, span.sourceEntity, span.entity,
                    (uint32_t)span.material, span.materialFlags, span.decal, vertices[t].depthBias);
            (*hits)++;
        }
    }
}

int ModernNativeGpuWriteProbe(FILE *file, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const RenderWorld *world = PreparedWorld();
    // The pixel must lie inside the target: 0 <= x < width and 0 <= y < height. A world without a
    // camera is refused too.
    if (file == nullptr || world == nullptr || !world->hasCamera || width <= 0 || height <= 0 || x < 0 ||
        y < 0 || x >= width || y >= height) {
        return 0;
    }
    const RenderCamera *camera = &world->camera;
    ModernProbeView view = {};
    view.width = width;
    view.height = height;
    // The aspect comes from the target's width and height, so the probe projects as a target of
    // that size would. If either helper fails, the probe stops before any output.
    if (!RenderPerspectiveScales(camera, &view.scaleX, &view.scaleY, (float)width / (float)height) ||
        !RenderPerspectiveDepthTerms(camera, &view.depthA, &view.depthB)) {
        return 0;
    }
    fprintf(file, "probe %d %d target %d %d\n", x, y, width, height);
    // The main view's spans only: the casters that follow them are drawn
    // into the shadow atlas, never into the target the probe explains.
    const uint32_t spanCount = g_NativeGpu.visibleSpanCount;
    RenderNativeVertex *scratch;
    if (!LocalScratch(spanCount, &scratch)) {
        return 0;
    }
    int32_t hits = 0;
    int ok = 1;
    for (uint32_t i = 0; i < spanCount; i++) {
        const RenderNativeDraw &span = g_NativeGpu.spans[i];
        const RenderNativeVertex *vertices = SpanVertices(&span, scratch);
        if (vertices == nullptr) {
            ok = 0;
            break;
        }
        ProbeSpan(file, &view, camera, i, span, vertices, x, y, &hits);
    }
    free(scratch);
    // After a span that cannot be placed, the hit lines already written stay, but no hits= total
    // follows and 0 is returned.
    if (!ok) {
        return 0;
    }
    fprintf(file, "hits=%d\n", hits);
    return !ferror(file);
}
