// The native world's shader programs as the renderer binds them: the
// uniform blocks' records (std140, every member four floats) and the
// creation of each stage from its embedded SPIR-V or Metal source.
#pragma once

#include <SDL3/SDL_gpu.h>

#include <stdint.h>

// Vertex slot 0 of vs_native and vs_native_sky.
struct NativeCamera {
    float position[4];
    float viewRow0[4]; // rows of the world-to-view rotation
    float viewRow1[4];
    float viewRow2[4];
    float projection[4]; // x scale, y scale, depth scale, depth offset
    float fogColor[4];   // w > 0: the vertices carry CPU fog
    float fogRange[4];   // near, far, 1 / near, 1 / near - 1 / far; 0 without fog
};
static_assert(sizeof(NativeCamera) == 112, "seven float4");

// Vertex slot 1 of vs_native.
struct NativeInstance {
    float environmentLight[4]; // rgb tint
    float properties[4];       // x lighting, y shadow reception, z u offset
};
static_assert(sizeof(NativeInstance) == 32, "two float4");

enum {
    kNativePlaceWorld = 0, // vertices already in world space
    kNativePlaceEuler = 1,
    kNativePlaceMatrix = 2,
};

// Vertex slot 2 of vs_native and vs_shadow.
struct NativeLocal {
    float positionMode[4]; // xyz translation, w placement mode
    float scaleFog[4];     // xyz scale, w fog flag written to the vertex fog
    float rotation0[4];    // Euler: cosines of x, y, z; matrix: row 0; w decal lift
    float rotation1[4];    // Euler: sines; matrix: row 1
    float rotation2[4];    // matrix: row 2
};
static_assert(sizeof(NativeLocal) == 80, "five float4");

enum { kNativeSpotLights = 72, kNativeCascades = 4, kNativeLampPatches = 8 };

struct NativeSpotLight {
    float positionRange[4];  // position, range
    float directionOuter[4]; // unit direction, cosine of the outer cone
    float colorInner[4];     // colour, cosine of the inner cone
};

// Fragment slot 0 of fs_native and fs_native_color.
struct NativeSceneLight {
    float direction[4]; // towards the sun
    float ambient[4];
    float diffuse[4];
    float skyTop[4];
    float skyHorizon[4];
    float skyBottom[4];
    float shadowParams[4]; // x cascade count, y one atlas texel in texture coordinates
    float shadowTexel[4];  // world size of a texel, one per cascade
    float shadowRows[kNativeCascades * 3][4];
    float spotCount[4];
    NativeSpotLight spots[kNativeSpotLights];
};
static_assert(sizeof(NativeSceneLight) == 3792, "20 float4 and 72 spots");

struct NativeLampPatch {
    float bounds[4];   // umin, vmin, umax, vmax
    float emission[4]; // rgb; w 1 for a circular lens, 0 for a rectangle
};

// Fragment slot 1 of fs_native.
struct NativeMaterial {
    float baseColor[4];
    float emissiveAndShading[4]; // emissive rgb; w 1 lit, 0 unlit, -1 the instance's lighting
    float surface[4];            // roughness, metallic, alpha mode, coat strength
    NativeLampPatch lamps[kNativeLampPatches];
};
static_assert(sizeof(NativeMaterial) == 304, "three float4 and 8 lamp patches");

// Fragment slot 0 of fs_native_sky.
struct NativeSkyColors {
    float top[4];
    float middle[4];
    float horizon[4];
    float bottom[4];     // w scales the panorama's opacity
    float gridOrigin[4]; // row-grid anchor xy, tile column, 240 x aspect
    float gridBasis[4];  // column step xy, row step xy
    float gridParams[4]; // single-row anchor xy, 1 for a single row, target height
};
static_assert(sizeof(NativeSkyColors) == 112, "seven float4");

// Vertex slot 0 of vs_shadow: one cascade, orthographic.
struct NativeShadowCamera {
    float position[4];
    float viewRow0[4];
    float viewRow1[4];
    float viewRow2[4];
    float projection[4];
};
static_assert(sizeof(NativeShadowCamera) == 80, "five float4");

// Vertex slot 1 of vs_shadow.
struct NativeShadowInstance {
    float uvOffset[4];
};
static_assert(sizeof(NativeShadowInstance) == 16, "one float4");

// Vertex slot 0 of vs_lamp_glow.
struct NativeGlow {
    float center[4]; // clip-space position
    float radius[4]; // xy clip-space half size
};
static_assert(sizeof(NativeGlow) == 32, "two float4");

// Fragment slot 0 of fs_lamp_glow.
struct NativeGlowColor {
    float color[4];
};
static_assert(sizeof(NativeGlowColor) == 16, "one float4");

// The native vertex as vs_native reads it: one buffer of 56-byte vertices,
// position (location 0), uv (1), colour bytes as integers (2), normal (3),
// fog (4), depth bias (6); the shadow programs read locations 0, 1 and 3.
enum { kNativeVertexPitch = 56 };
const SDL_GPUVertexAttribute *ModernNativeVertexAttributes(int shadow, uint32_t *count);

enum ModernNativeShader {
    kNativeShaderVertex,
    kNativeShaderTextured,
    kNativeShaderColor,
    kNativeShaderSkyVertex,
    kNativeShaderSky,
    kNativeShaderShadowVertex,
    kNativeShaderShadow,
    kNativeShaderShadowMasked,
    kNativeShaderGlowVertex,
    kNativeShaderGlow,
    kNativeShaderCount,
};

// The stage with the sampler and uniform counts the renderer declares for
// it; null (logged, SDL's error set) when the device takes neither form or
// refuses it.
SDL_GPUShader *ModernNativeShaderCreate(SDL_GPUDevice *device, ModernNativeShader shader);
// The Metal entry name of a stage ("vs_native", ...); null out of range.
const char *ModernNativeShaderEntry(ModernNativeShader shader);
// The stage's embedded SPIR-V and its size in bytes; null (size 0) out of
// range.
const unsigned char *ModernNativeShaderSpirv(ModernNativeShader shader, uint32_t *size);
