// Shader objects from embedded code, for the backend and for the port's own
// GPU passes: SPIR-V with entry "main" when the device takes it, else the
// Metal source with entry "main0". Null on failure, logged, with SDL's
// error set.
#pragma once

#include <SDL3/SDL_gpu.h>

#include <stddef.h>
#include <stdint.h>

SDL_GPUShader *Tesk_CreateShader_SDL3GPU(SDL_GPUDevice *device, const unsigned char *spirv, size_t spirvSize,
                                         const unsigned char *msl, size_t mslSize, SDL_GPUShaderStage stage,
                                         uint32_t samplerCount, uint32_t uniformBufferCount);
