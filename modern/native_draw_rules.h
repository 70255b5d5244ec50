// The native draw sets' rules on the CPU: what class and pipeline a span
// is drawn with, which neighbouring spans share one draw call, and the
// uniform blocks the shaders read (camera, local placement, material with
// its lamp patches, scene light, sky colours, lamp glows). Plain functions
// of their inputs, so the GPU side only binds and draws what they decide.
#pragma once

#include "modern/native_shaders.h"
#include "render/car_lights.h"
#include "render/native_draw.h"
#include "render/render_view.h"

#include <stdint.h>

struct ModernNativeTexture;
struct RenderMaterial;
struct SDL_GPUBuffer;

// The order the classes are drawn in within one set.
enum ModernNativeDrawClass : int32_t {
    kNativeClassNone = -1, // not drawn
    kNativeClassScenery = 0,
    kNativeClassDecal = 1,
    kNativeClassCar = 2,
    kNativeClassBlended = 3,
    kNativeClassCount = 4,
};

// How one span of a set is drawn. pipeline is a ModernNativePipeline, or
// -1 when the span is not drawn.
struct ModernNativeDrawMaterial {
    const ModernNativeTexture *entry; // null for untextured spans
    int32_t pipeline;
    int32_t drawClass;
    uint32_t coat; // 0, 1 or 2
};

// Where a span's vertices lie on the GPU: first is the first vertex, or the
// first index with an index buffer; resident spans draw a template's own
// geometry.
struct ModernNativeGeometryBinding {
    SDL_GPUBuffer *vertexBuffer;
    uint32_t first;
    uint32_t resident;
    SDL_GPUBuffer *indexBuffer; // null: drawn without indices
};

// Car spans: the player's own model (kind 0) and the track's cars (kind 3).
int ModernNativeSpanIsCar(const RenderNativeDraw *span);
// The car whose lamp patches a span's material carries: the source entity of
// a car body span (part 0), kNativeNoLampSource for every other span.
constexpr uint64_t kNativeNoLampSource = ~0ull;
uint64_t ModernNativeLampSource(const RenderNativeDraw *span);
// A span is textured unless its material is -1: a material word without
// bit 29 is an index as well.
int ModernNativeSpanIsTextured(const RenderNativeDraw *span);
// 1 for scenery; on cars 2 for the body and for car materials 0x4000..0x4FFF,
// else 0.
uint32_t ModernNativeCoat(const RenderNativeDraw *span);
// The class, pipeline and coat of a span whose cached texture is entry
// (null when it is not cached).
ModernNativeDrawMaterial ModernNativeClassify(const RenderNativeDraw *span, const ModernNativeTexture *entry);

// 1 when the local uniforms of a and b are the same: placement, fog bit,
// material bits 26-27, variant bit 0 and the decal flag.
int ModernNativeSameLocal(const RenderNativeDraw *a, const RenderNativeDraw *b);
// Whether a span is drawn with its template's resident geometry and so
// placed by the local uniform.
int ModernNativeBindingIsLocal(const RenderNativeDraw *span, const ModernNativeGeometryBinding *binding);

// Whether next joins the draw call begun by first that so far covers
// accumulated vertices (the main sets' rule).
int ModernNativeJoinsDraw(const RenderNativeDraw *first, const ModernNativeDrawMaterial *firstMaterial,
                          const ModernNativeGeometryBinding *firstBinding, uint32_t accumulated,
                          const RenderNativeDraw *next, const ModernNativeDrawMaterial *nextMaterial,
                          const ModernNativeGeometryBinding *nextBinding);
// The same for the shadow pass: same texture (or both untextured), same
// u offset, same buffers and residency, contiguous, same local placement.
int ModernNativeJoinsShadowDraw(const RenderNativeDraw *first, const ModernNativeTexture *firstEntry,
                                const ModernNativeGeometryBinding *firstBinding, uint32_t accumulated,
                                const RenderNativeDraw *next, const ModernNativeTexture *nextEntry,
                                const ModernNativeGeometryBinding *nextBinding);

// Rotates v by the inverse of the transform's rotation (world to view):
// the normalised conjugate of a quaternion, or the Euler angles undone
// (-z, then -y, then -x).
void ModernNativeRotate(RenderVec3 *out, const RenderVec3 *v, const RenderTransform *transform);
// The camera block at an aspect; cpuFog marks vertices that carry their
// fog. 0 when the projection cannot be formed.
int ModernNativeBuildCamera(const RenderCamera *camera, NativeCamera *out, float aspect, int32_t cpuFog);
// The local placement of a resident local draw.
void ModernNativeBuildLocal(const RenderNativeDraw *span, NativeLocal *out);
// The instance block of a span: environment tint and its constants.
void ModernNativeBuildInstance(const RenderNativeDraw *span, NativeInstance *out);

// The material block of a cached material at a coat value, lamp patches
// empty.
void ModernMaterialUniformBuild(const RenderMaterial *material, uint32_t coat, NativeMaterial *out);
// Adds the lamp patches of a car body span's instance in the world.
void ModernMaterialUniformCar(const RenderWorld *world, const RenderNativeDraw *span, NativeMaterial *out);
// The lamp patches of the instance's lamps on one material: repeats and
// empty rectangles skipped, at most eight.
void ModernMaterialUniformLamps(const RenderInstance *instance, uint32_t material, NativeMaterial *out);
// The same from a lamp table and the car's lamp levels.
void ModernMaterialLampPatches(const CarLamp *table, int32_t count, const CarLightState *lights, uint32_t material,
                               NativeMaterial *out);

// The scene light of a set: the world's sun, the camera's sky, the shadow
// cascades when there is a map (tile: one cascade's side in texels), and
// the spot lights whose sphere the camera may see.
void ModernNativeBuildSceneLight(const RenderWorld *world, const RenderCamera *camera, float aspect,
                                 const RenderShadowCascades *cascades, int32_t tile, NativeSceneLight *out);
// The sky colours and cloud grid of a camera for a target of that aspect
// and height in pixels.
void ModernNativeBuildSkyColors(const RenderCamera *camera, float aspect, int32_t targetHeight,
                                NativeSkyColors *out);
// A spot light's glow as the camera block projects it; 0 when it has none
// (too near, seen from behind, behind the near plane, or dark).
int ModernNativeBuildGlow(const RenderCamera *camera, const NativeCamera *block, const RenderSpotLight *spot,
                          NativeGlow *glow, NativeGlowColor *color);

// Which pool vertices of the world pack a frame must upload: all of them
// (cycling the buffer) unless the GPU copy is of the same generation, when
// only those past the kept count it last uploaded.
struct ModernNativeWorldUpload {
    uint32_t start, count;
    int32_t cycle;
};
ModernNativeWorldUpload ModernNativeWorldUploadRange(int32_t uploaded, uint64_t uploadedGeneration,
                                                     uint32_t uploadedKept, uint64_t generation,
                                                     uint32_t vertexCount);
