// A shader program of the renderer as the build embeds it (SPIR-V and
// Metal source, the Metal entry named after the program) with the stage
// and the resource counts it is created with; tables of them are built
// from the embedded names.
#pragma once

#include "tesk/src/platform/gpu_shader.h"

#include <stdint.h>

#define MODERN_SHADER_DATA(name)                                                                                      \
    extern const unsigned char name##_spv[];                                                                          \
    extern const uint32_t name##_spv_len;                                                                             \
    extern const unsigned char name##_msl[];                                                                          \
    extern const uint32_t name##_msl_len;

#define MODERN_SHADER_ROW(name, entry, stage, samplers, uniforms)                                                     \
    {name##_spv, &name##_spv_len, name##_msl, &name##_msl_len, entry, SDL_GPU_SHADERSTAGE_##stage, samplers, uniforms}

struct ModernShaderCode {
    const unsigned char *spirv;
    const uint32_t *spirvSize;
    const unsigned char *msl;
    const uint32_t *mslSize;
    const char *entry;
    SDL_GPUShaderStage stage;
    uint32_t samplers;
    uint32_t uniforms;
};

inline SDL_GPUShader *ModernShaderCodeCreate(SDL_GPUDevice *device, const ModernShaderCode &code)
{
    return Tesk_CreateShaderEntry_SDL3GPU(device, code.spirv, *code.spirvSize, code.msl, *code.mslSize, code.entry,
                                          code.stage, code.samplers, code.uniforms);
}
