// Native draw building: the instances of a render world expanded into one
// flat vertex array for the native pipelines and the spans ("draws") that
// cut it into runs of one material, one instance and one set of per-draw
// constants. The GPU side uploads the vertices once and issues one draw per
// span. Built once per prepared frame for the main view, the shadow casters
// and the mirror view; nothing here allocates.
#pragma once

#include "render/render_world.h"

#include <stddef.h>
#include <stdint.h>

struct RuntimeMesh;
struct RenderNativeMeshTemplate;
struct RenderNativeMeshTemplateCache;

// The vertex of the native pipelines, 56 bytes; the shader's input
// locations in brackets.
struct RenderNativeVertex {
    RenderVec3 position; // [0] world (template vertices: mesh-local)
    float uv[2];         // [1]
    uint8_t color[4];    // [2] r, g, b, a over 255
    RenderVec3 normal;   // [3] any length
    // [4] GPU fog: the world position before any decal lift and 1 when fog
    // applies; CPU fog: the camera's fog colour and the fog weight.
    float fog[4];
    float depthBias; // [6] signed, a clip-depth shift in the shader
};
static_assert(sizeof(RenderNativeVertex) == 56, "the native vertex is 56 bytes");
static_assert(offsetof(RenderNativeVertex, uv) == 12 && offsetof(RenderNativeVertex, color) == 20 &&
                  offsetof(RenderNativeVertex, normal) == 24 && offsetof(RenderNativeVertex, fog) == 36 &&
                  offsetof(RenderNativeVertex, depthBias) == 52,
              "the shader's attribute offsets");

// A span's per-draw constants, compared byte for byte when spans merge.
struct RenderNativeDrawConstants {
    float lighting; // 0 unlit, else the lit factor in (0, 1]
    float environment[3];
    float shadowReception;
    float uvOffset; // added to u by the shader: texture animation
};
static_assert(sizeof(RenderNativeDrawConstants) == 24, "the 24-byte constant block");

// One span: vertices first .. first + count - 1, count a multiple of 3.
struct RenderNativeDraw {
    uint32_t first, count;
    uint32_t assetKey;      // the instance's assetId
    uint32_t assetSet;      // its AssetKind
    uint32_t mesh;          // its subId
    uint32_t sourceEntity;  // its id
    uint32_t instanceFlags; // its renderFlags
    int32_t material;       // -1 untextured; a word without bit 29: the word
    uint32_t materialFlags; // word & 0x5C000000, bit 31 with a uvOffset
    uint8_t decal;
    uint8_t variant; // the instance's textureMode
    uint8_t paint, paint1, paint2;
    uint8_t component;  // the car part
    uint8_t reserved;   // a local draw whose vertices were only reserved
    uint32_t entity;    // the id of the player's own car model, else 0
    uint32_t pass;
    RenderNativeDrawConstants constants;
    // A local draw's template and its first template vertex and placement;
    // none, 0 and zero for ordinary spans. Never written raw to a file.
    const RenderNativeMeshTemplate *meshTemplate;
    uint32_t templateFirst;
    RenderTransform localTransform;
    uint8_t hasBounds;
    float bounds[4]; // the instance's world sphere: centre, radius
};

// The mesh to draw for an instance, or none.
typedef const RuntimeMesh *(*RenderNativeMeshLookup)(void *context, const RenderInstance *instance);

enum : int32_t {
    kRenderNativeLocalExpand = 0,  // templates placed into world vertices
    kRenderNativeLocalWritten = 1, // local draws, their vertices written
    kRenderNativeLocalReserved = 2, // local draws, their vertices only reserved
    kRenderNativeAnyPass = -1,
};

// Everything one build reads and fills.
struct RenderNativeBuild {
    RenderNativeMeshTemplateCache **cache; // none: no templates
    const RenderWorld *world;              // seen from world->camera
    int32_t pass;                          // kRenderPass*, or any
    int32_t cpuFog;
    const float *casterSphere; // centre, radius: a caster build; none: main
    float aspect;
    RenderNativeMeshLookup lookup;
    void *lookupContext;
    int32_t templateBuild; // positions and normals stay mesh-local
    int32_t localMode;     // kRenderNativeLocal*
    RenderNativeVertex *vertices;
    uint32_t vertexCapacity;
    RenderNativeDraw *draws;
    uint32_t drawCapacity;
    uint32_t *drawCount;
};

// The vertex count written; *drawCount the spans. Stops early, with what it
// built valid, when either array is full (drawCount = drawCapacity tells).
uint32_t RenderBuildNativeDrawsFiltered(const RenderNativeBuild *build);

// One pass of the world; expandLocal 1 writes the local draws' vertices,
// 0 only reserves them.
uint32_t RenderBuildNativeLocalCompactPassDraws(RenderNativeMeshTemplateCache **cache, const RenderWorld *world,
                                                int32_t pass, int32_t cpuFog, int32_t expandLocal,
                                                RenderNativeMeshLookup lookup, float aspect, void *lookupContext,
                                                RenderNativeVertex *vertices, uint32_t vertexCapacity,
                                                RenderNativeDraw *draws, uint32_t drawCapacity, uint32_t *drawCount);
// The shadow casters the main build leaves out, near casterSphere.
uint32_t RenderBuildNativeLocalCompactShadowCasterDraws(RenderNativeMeshTemplateCache **cache,
                                                        const RenderWorld *world, int32_t pass, int32_t cpuFog,
                                                        int32_t expandLocal, const float casterSphere[4],
                                                        float aspect, RenderNativeMeshLookup lookup,
                                                        void *lookupContext, RenderNativeVertex *vertices,
                                                        uint32_t vertexCapacity, RenderNativeDraw *draws,
                                                        uint32_t drawCapacity, uint32_t *drawCount);
