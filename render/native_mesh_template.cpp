// The template cache: a car mesh range run once through the builder on a
// world of that one instance, unplaced, kept as vertices and spans; and
// the placing of those vertices for the builder and the local draws.
#include "render/native_mesh_template.h"

#include "modern/runtime_mesh.h"
#include "render/render_view.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// One built template. The records form a singly linked list through next, with the newest first.
// mesh, bytes, size, range and kind together are the lookup key. Callers hold a pointer to handle,
// so a record must stay where it is until the cache is released.
struct RenderNativeMeshTemplateRecord {
    RenderNativeMeshTemplateRecord *next;
    const RuntimeMesh *mesh; // identity only
    const uint8_t *bytes;    // the image it viewed when built
    size_t size;
    uint32_t range, kind;
    // vertices and spans are two separate calloc'd arrays sized from the range's index count.
    // handle points into both, and FreeTemplate frees them together with the record.
    RenderNativeVertex *vertices;
    RenderNativeDraw *spans;
    RenderNativeMeshTemplate handle;
};

namespace {

// The distance each decal vertex is moved along its placed unit normal in
// RenderTransformTemplateVertices.
constexpr float kTemplateDecalLift = 2.0f;
// Fixed bytes added to every template's charge, on top of its vertex and span arrays.
constexpr uint64_t kTemplateRecordCharge = 72;

// The builder's lookup callback. Whatever instance it is asked about, it returns the one mesh
// passed as context.
const RuntimeMesh *TemplateMeshLookup(void *context, const RenderInstance *)
{
    return (const RuntimeMesh *)context;
}

// Walks the list from the newest record. A hit needs the same mesh pointer, kind and range, and
// the mesh must still view the same bytes at the same size. If the mesh's image was replaced, the
// lookup misses and a new template is built; the old record stays in the list, still charged,
// until release.
RenderNativeMeshTemplateRecord *FindTemplate(const RenderNativeMeshTemplateCache *cache, const RuntimeMesh *mesh,
                                             uint32_t kind, uint32_t range)
{
    for (RenderNativeMeshTemplateRecord *t = cache->first; t; t = t->next) {
        if (t->mesh == mesh && t->kind == kind && t->range == range && t->bytes == mesh->bytes &&
            t->size == mesh->size) {
            return t;
        }
    }
    return nullptr;
}

// free of a null array does nothing, so this also cleans up a record whose array allocation failed
// in Acquire.
void FreeTemplate(RenderNativeMeshTemplateRecord *t)
{
    free(t->vertices);
    free(t->spans);
    free(t);
}

// The builder on a world of the one instance, seen from the origin: flags
// 0 cull nothing and the template build leaves positions mesh-local.
void BuildTemplate(RenderNativeMeshTemplateRecord *t, uint32_t indexCount)
{
    // Zeroed and then given unit scale, so the instance sits at the origin. Only kind and subId
    // (the range) are chosen, which keeps the built positions in mesh space.
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.kind = t->kind;
    instance.subId = t->range;
    instance.current.scale = RenderVec3{1.0f, 1.0f, 1.0f};
    RenderWorld world;
    RenderWorldInit(&world, &instance, 1);
    world.instanceCount = 1;
    memset(&world.camera, 0, sizeof(world.camera));
    world.camera.transform.scale = RenderVec3{1.0f, 1.0f, 1.0f};
    world.camera.fovDegrees = 90.0f;
    world.camera.near = 1.0f;
    world.camera.far = 10000.0f;
    world.hasCamera = 1;
    RenderNativeBuild build;
    memset(&build, 0, sizeof(build));
    build.world = &world;
    build.pass = 0;
    build.aspect = 1.0f;
    build.lookup = TemplateMeshLookup;
    build.lookupContext = (void *)t->mesh;
    build.templateBuild = 1;
    build.localMode = kRenderNativeLocalExpand;
    // The capacities are the worst case the arrays were sized for in Acquire: one vertex per index
    // and one span per triangle. For example, 300 indices give 300 vertices and 100 spans.
    build.vertices = t->vertices;
    build.vertexCapacity = indexCount;
    build.draws = t->spans;
    build.drawCapacity = indexCount / 3;
    // The builder writes the span count into the handle through this pointer and returns the
    // vertex count, so one call fills both counts.
    build.drawCount = &t->handle.spanCount;
    t->handle.vertexCount = RenderBuildNativeDrawsFiltered(&build);
    t->handle.vertices = t->vertices;
    t->handle.spans = t->spans;
}

} // namespace

// Computed in 64 bits. Example: 300 indices charge 300 x sizeof(RenderNativeVertex) + 100 x 168 +
// 72 bytes. The division truncates, so 4 indices count as one triangle.
uint64_t RenderNativeMeshTemplateCharge(uint32_t indexCount)
{
    return (uint64_t)indexCount * sizeof(RenderNativeVertex) + (uint64_t)(indexCount / 3) * 168u +
           kTemplateRecordCharge;
}

const RenderNativeMeshTemplate *RenderNativeMeshTemplateAcquire(RenderNativeMeshTemplateCache **cache,
                                                                const RuntimeMesh *mesh, uint32_t kind,
                                                                uint32_t range)
{
    // Only kAssetKindModel and kAssetKindTrackModel1 get templates. Null is returned for any other
    // kind or a null cache or mesh, and the caller then draws the instance triangle by triangle.
    if (!cache || !mesh || (kind != kAssetKindModel && kind != kAssetKindTrackModel1)) {
        return nullptr;
    }
    // The cache is searched before the range is read, so a hit returns without calling
    // RuntimeMeshRange.
    if (*cache) {
        RenderNativeMeshTemplateRecord *found = FindTemplate(*cache, mesh, kind, range);
        if (found) {
            return &found->handle;
        }
    }
    uint32_t first = 0, count = 0;
    // A failed range lookup, or a count outside kRenderTemplateIndexMin..kRenderTemplateIndexMax,
    // gives no template. Nothing has been allocated at this point.
    if (!RuntimeMeshRange(mesh, range, &first, &count) || count < kRenderTemplateIndexMin ||
        count > kRenderTemplateIndexMax) {
        return nullptr;
    }
    const uint64_t charge = RenderNativeMeshTemplateCharge(count);
    // charged only falls on release. Once a new template would push the total past
    // kRenderTemplateBudget, every later miss returns null until the cache is released.
    if (*cache && (*cache)->charged + charge > kRenderTemplateBudget) {
        return nullptr;
    }
    if (!*cache) {
        *cache = (RenderNativeMeshTemplateCache *)calloc(1, sizeof(RenderNativeMeshTemplateCache));
        if (!*cache) {
            return nullptr;
        }
    }
    RenderNativeMeshTemplateRecord *t =
        (RenderNativeMeshTemplateRecord *)calloc(1, sizeof(RenderNativeMeshTemplateRecord));
    if (!t) {
        return nullptr;
    }
    t->vertices = (RenderNativeVertex *)calloc(count, sizeof(RenderNativeVertex));
    // count is at least 3 here, so the span array always has at least one slot, matching
    // drawCapacity in BuildTemplate.
    t->spans = (RenderNativeDraw *)calloc(count / 3, sizeof(RenderNativeDraw));
    if (!t->vertices || !t->spans) {
        FreeTemplate(t);
        return nullptr;
    }
    t->mesh = mesh;
    t->bytes = mesh->bytes;
    t->size = mesh->size;
    t->range = range;
    t->kind = kind;
    // The record is built before it is linked, so the list never holds an unbuilt record. Whatever
    // counts the build produces are cached and charged.
    BuildTemplate(t, count);
    // Pushing at the head is what keeps the list newest first.
    t->next = (*cache)->first;
    (*cache)->first = t;
    (*cache)->charged += charge;
    return &t->handle;
}

// Saves next before each free, then frees the head and nulls the caller's pointer. The next
// acquire starts a new cache with charged at 0. Every handle handed out earlier must no longer be
// used.
void RenderNativeMeshTemplateCacheRelease(RenderNativeMeshTemplateCache **cache)
{
    if (!cache || !*cache) {
        return;
    }
    RenderNativeMeshTemplateRecord *t = (*cache)->first;
    while (t) {
        RenderNativeMeshTemplateRecord *next = t->next;
        FreeTemplate(t);
        t = next;
    }
    free(*cache);
    *cache = nullptr;
}

void RenderTransformTemplateVertices(const RenderNativeVertex *source, uint32_t count,
                                     const RenderTransform *transform, const float rows[9], uint32_t renderFlags,
                                     uint8_t decal, RenderNativeVertex *out)
{
    // fog[3] holds this 1 or 0, and fog[0..2] hold the placed position.
    const float fog = (renderFlags & kRenderFlagFog) ? 1.0f : 0.0f;
    const RenderVec3 &s = transform->scale, &at = transform->position;
    // Field by field from the source: a whole-vertex copy changed in place
    // stalls on store forwarding.
    for (uint32_t k = 0; k < count; k++) {
        const RenderNativeVertex &in = source[k];
        RenderNativeVertex &v = out[k];
        // Order: scale per axis in mesh space, then rotate by rows, then translate. Normals are
        // only rotated. Example: scale (2,1,1), vertex (1,0,0), identity rows and position
        // (10,0,0) give (12,0,0).
        const RenderVec3 turned =
            RenderMultiplyRows(rows, RenderVec3{s.x * in.position.x, s.y * in.position.y, s.z * in.position.z});
        const RenderVec3 p{turned.x + at.x, turned.y + at.y, turned.z + at.z};
        const RenderVec3 n = RenderMultiplyRows(rows, in.normal);
        v.position = p;
        v.uv[0] = in.uv[0];
        v.uv[1] = in.uv[1];
        memcpy(v.color, in.color, sizeof(v.color));
        v.normal = n;
        v.fog[0] = p.x;
        v.fog[1] = p.y;
        v.fog[2] = p.z;
        v.fog[3] = fog;
        v.depthBias = in.depthBias;
        // Only decal vertices whose rotated normal has nonzero length are lifted. Example: normal
        // (0,3,0) becomes unit (0,1,0), so y rises by 2.
        const float length = decal ? sqrtf(n.x * n.x + n.y * n.y + n.z * n.z) : 0.0f;
        if (length > 0.0f) {
            // The unit normal first, as the triangle route lifts.
            const RenderVec3 unit{n.x / length, n.y / length, n.z / length};
            v.position.x += kTemplateDecalLift * unit.x;
            v.position.y += kTemplateDecalLift * unit.y;
            v.position.z += kTemplateDecalLift * unit.z;
        }
    }
}

int32_t RenderExpandNativeLocalDraw(const RenderNativeDraw *draw, RenderNativeVertex *out, uint32_t capacity)
{
    // Returns 0 and leaves out untouched for a null pointer, a count above capacity, or a window
    // past vertexCount. The sum is done in 64 bits, so a large templateFirst cannot wrap past the
    // check.
    if (!draw || !out || !draw->meshTemplate || !draw->meshTemplate->vertices || draw->count > capacity ||
        (uint64_t)draw->templateFirst + draw->count > draw->meshTemplate->vertexCount) {
        return 0;
    }
    float rows[9];
    // The rows come from the draw's own local transform, so rotation, scale and position all come
    // from one placement.
    RenderTransformRows(&draw->localTransform, rows);
    RenderTransformTemplateVertices(draw->meshTemplate->vertices + draw->templateFirst, draw->count,
                                    &draw->localTransform, rows, draw->instanceFlags, draw->decal, out);
    return 1;
}
