/*
 * Holds each native stage's embedded code in a table indexed by ModernNativeShader, with its entry
 * name, stage kind and the two counts the renderer declares. The three lookups (entry name, SPIR-V
 * bytes and a created SDL GPU shader) all range-check the enum and read the same row. It also
 * defines the vertex attribute layouts. The full layout is for the main programs, and a subset of
 * locations 0, 1 and 3 is for the shadow programs. Both use offsets taken from RenderNativeVertex.
 */
#include "modern/native_shaders.h"
#include "modern/shader_code.h"
#include "render/native_draw.h"

#include <stddef.h>

// Each stage named here supplies the code that the row of the same name below refers to.
MODERN_SHADER_DATA(native_vert)
MODERN_SHADER_DATA(native_texture_frag)
MODERN_SHADER_DATA(native_color_frag)
MODERN_SHADER_DATA(native_sky_vert)
MODERN_SHADER_DATA(native_sky_frag)
MODERN_SHADER_DATA(native_shadow_vert)
MODERN_SHADER_DATA(native_shadow_frag)
MODERN_SHADER_DATA(native_shadow_masked_frag)
MODERN_SHADER_DATA(lamp_glow_vert)
MODERN_SHADER_DATA(lamp_glow_frag)

// In ModernNativeShader order.
static const ModernShaderCode kNativeShaders[kNativeShaderCount] = {
    MODERN_SHADER_ROW(native_vert, "vs_native", VERTEX, 0, 3),
    MODERN_SHADER_ROW(native_texture_frag, "fs_native", FRAGMENT, 2, 2),
    MODERN_SHADER_ROW(native_color_frag, "fs_native_color", FRAGMENT, 1, 1),
    MODERN_SHADER_ROW(native_sky_vert, "vs_native_sky", VERTEX, 0, 1),
    MODERN_SHADER_ROW(native_sky_frag, "fs_native_sky", FRAGMENT, 1, 1),
    MODERN_SHADER_ROW(native_shadow_vert, "vs_shadow", VERTEX, 0, 3),
    MODERN_SHADER_ROW(native_shadow_frag, "fs_shadow", FRAGMENT, 0, 0),
    MODERN_SHADER_ROW(native_shadow_masked_frag, "fs_shadow_masked", FRAGMENT, 1, 0),
    MODERN_SHADER_ROW(lamp_glow_vert, "vs_lamp_glow", VERTEX, 0, 1),
    MODERN_SHADER_ROW(lamp_glow_frag, "fs_lamp_glow", FRAGMENT, 0, 1),
};
#undef NATIVE_SHADER_ROW

// Offsets from the vertex the draw building writes, so the two cannot drift.
static_assert(kNativeVertexPitch == sizeof(RenderNativeVertex), "the native vertex's pitch");
// Locations must match the shader inputs. Location 5 is unused and depth bias sits at 6. Offsets
// follow RenderNativeVertex, so a change to that struct moves them too.
static constexpr SDL_GPUVertexAttribute kNativeAttributes[] = {
    {0, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, offsetof(RenderNativeVertex, position)},
    {1, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, offsetof(RenderNativeVertex, uv)},
    {2, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4, offsetof(RenderNativeVertex, color)},
    {3, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, offsetof(RenderNativeVertex, normal)},
    {4, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT4, offsetof(RenderNativeVertex, fog)},
    {6, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT, offsetof(RenderNativeVertex, depthBias)},
};
// These reuse the main entries' offsets within the same 56-byte pitch, so shadow passes can read
// the main vertex buffer.
static constexpr SDL_GPUVertexAttribute kShadowAttributes[] = {
    kNativeAttributes[0],
    kNativeAttributes[1],
    kNativeAttributes[3],
};

const SDL_GPUVertexAttribute *ModernNativeVertexAttributes(int shadow, uint32_t *count)
{
    *count = shadow ? (uint32_t)SDL_arraysize(kShadowAttributes) : (uint32_t)SDL_arraysize(kNativeAttributes);
    // count must be non-null, since it is written unconditionally.
    return shadow ? kShadowAttributes : kNativeAttributes;
}

const char *ModernNativeShaderEntry(ModernNativeShader shader)
{
    // The int cast makes a negative enum value fail the check as well.
    if ((int)shader < 0 || shader >= kNativeShaderCount) {
        return nullptr;
    }
    return kNativeShaders[shader].entry;
}

const unsigned char *ModernNativeShaderSpirv(ModernNativeShader shader, uint32_t *size)
{
    // The size is zeroed so a caller cannot use a stale length with the null pointer.
    if ((int)shader < 0 || shader >= kNativeShaderCount) {
        *size = 0;
        return nullptr;
    }
    *size = *kNativeShaders[shader].spirvSize;
    return kNativeShaders[shader].spirv;
}

SDL_GPUShader *ModernNativeShaderCreate(SDL_GPUDevice *device, ModernNativeShader shader)
{
    if ((int)shader < 0 || shader >= kNativeShaderCount) {
        return nullptr;
    }
    return ModernShaderCodeCreate(device, kNativeShaders[shader]);
}
