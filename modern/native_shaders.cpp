#include "modern/native_shaders.h"
#include "tesk/src/platform/gpu_shader.h"

#define NATIVE_SHADER_DATA(name)                                                                                      \
    extern const unsigned char name##_spv[];                                                                          \
    extern const uint32_t name##_spv_len;                                                                             \
    extern const unsigned char name##_msl[];                                                                          \
    extern const uint32_t name##_msl_len;
NATIVE_SHADER_DATA(native_vert)
NATIVE_SHADER_DATA(native_texture_frag)
NATIVE_SHADER_DATA(native_color_frag)
NATIVE_SHADER_DATA(native_sky_vert)
NATIVE_SHADER_DATA(native_sky_frag)
NATIVE_SHADER_DATA(native_shadow_vert)
NATIVE_SHADER_DATA(native_shadow_frag)
NATIVE_SHADER_DATA(native_shadow_masked_frag)
NATIVE_SHADER_DATA(lamp_glow_vert)
NATIVE_SHADER_DATA(lamp_glow_frag)
#undef NATIVE_SHADER_DATA

struct NativeShaderRow {
    const unsigned char *spirv;
    const uint32_t *spirvSize;
    const unsigned char *msl;
    const uint32_t *mslSize;
    const char *entry;
    SDL_GPUShaderStage stage;
    uint32_t samplers;
    uint32_t uniforms;
};

#define NATIVE_SHADER_ROW(name, entry, stage, samplers, uniforms)                                                     \
    {name##_spv, &name##_spv_len, name##_msl, &name##_msl_len, entry, SDL_GPU_SHADERSTAGE_##stage, samplers, uniforms}

// In ModernNativeShader order.
static const NativeShaderRow kNativeShaders[kNativeShaderCount] = {
    NATIVE_SHADER_ROW(native_vert, "vs_native", VERTEX, 0, 3),
    NATIVE_SHADER_ROW(native_texture_frag, "fs_native", FRAGMENT, 2, 2),
    NATIVE_SHADER_ROW(native_color_frag, "fs_native_color", FRAGMENT, 1, 1),
    NATIVE_SHADER_ROW(native_sky_vert, "vs_native_sky", VERTEX, 0, 1),
    NATIVE_SHADER_ROW(native_sky_frag, "fs_native_sky", FRAGMENT, 1, 1),
    NATIVE_SHADER_ROW(native_shadow_vert, "vs_shadow", VERTEX, 0, 3),
    NATIVE_SHADER_ROW(native_shadow_frag, "fs_shadow", FRAGMENT, 0, 0),
    NATIVE_SHADER_ROW(native_shadow_masked_frag, "fs_shadow_masked", FRAGMENT, 1, 0),
    NATIVE_SHADER_ROW(lamp_glow_vert, "vs_lamp_glow", VERTEX, 0, 1),
    NATIVE_SHADER_ROW(lamp_glow_frag, "fs_lamp_glow", FRAGMENT, 0, 1),
};
#undef NATIVE_SHADER_ROW

static const SDL_GPUVertexAttribute kNativeAttributes[] = {
    {0, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, 0},  {1, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 12},
    {2, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4, 20}, {3, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, 24},
    {4, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT4, 36}, {6, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT, 52},
};
static const SDL_GPUVertexAttribute kShadowAttributes[] = {
    {0, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, 0},
    {1, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 12},
    {3, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, 24},
};

const SDL_GPUVertexAttribute *ModernNativeVertexAttributes(int shadow, uint32_t *count)
{
    *count = shadow ? (uint32_t)SDL_arraysize(kShadowAttributes) : (uint32_t)SDL_arraysize(kNativeAttributes);
    return shadow ? kShadowAttributes : kNativeAttributes;
}

const char *ModernNativeShaderEntry(ModernNativeShader shader)
{
    if ((int)shader < 0 || shader >= kNativeShaderCount) {
        return nullptr;
    }
    return kNativeShaders[shader].entry;
}

SDL_GPUShader *ModernNativeShaderCreate(SDL_GPUDevice *device, ModernNativeShader shader)
{
    if ((int)shader < 0 || shader >= kNativeShaderCount) {
        return nullptr;
    }
    const NativeShaderRow &row = kNativeShaders[shader];
    return Tesk_CreateShaderEntry_SDL3GPU(device, row.spirv, *row.spirvSize, row.msl, *row.mslSize, row.entry,
                                          row.stage, row.samplers, row.uniforms);
}
