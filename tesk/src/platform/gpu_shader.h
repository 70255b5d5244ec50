// GPU objects for the backend and for the port's own GPU passes. Shaders
// come from embedded code: SPIR-V with entry "main" when the device takes
// it, else the Metal source with entry "main0" (or the entry named by the
// Entry form); null on failure, logged, with SDL's error set. Textures are plain 2D, one level, one sample;
// samplers clamp on every axis with nearest mipmaps.
#pragma once

#include <SDL3/SDL_gpu.h>

#include <stddef.h>
#include <stdint.h>

SDL_GPUShader *Tesk_CreateShader_SDL3GPU(SDL_GPUDevice *device, const unsigned char *spirv, size_t spirvSize,
                                         const unsigned char *msl, size_t mslSize, SDL_GPUShaderStage stage,
                                         uint32_t samplerCount, uint32_t uniformBufferCount);
// The same with the Metal source's entry named.
SDL_GPUShader *Tesk_CreateShaderEntry_SDL3GPU(SDL_GPUDevice *device, const unsigned char *spirv, size_t spirvSize,
                                              const unsigned char *msl, size_t mslSize, const char *mslEntry,
                                              SDL_GPUShaderStage stage, uint32_t samplerCount,
                                              uint32_t uniformBufferCount);

SDL_GPUTexture *Tesk_CreateTexture2D_SDL3GPU(SDL_GPUDevice *device, uint32_t width, uint32_t height,
                                            SDL_GPUTextureUsageFlags usage, SDL_GPUTextureFormat format);

SDL_GPUSampler *Tesk_CreateClampSampler_SDL3GPU(SDL_GPUDevice *device, SDL_GPUFilter filter);

// The blend of the console's primitives: a premultiplied source (its alpha
// says how much of the destination stays) added to the destination, or
// taken from it.
SDL_GPUColorTargetBlendState Tesk_ConsoleBlend_SDL3GPU(bool subtract);
