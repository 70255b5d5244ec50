// The sampled copy of video memory: the 2D replay samples the renderer's
// own 1024 x 512 copy, taken once per logic frame, texture revision and
// asset generation.
#include "modern/modern_local.h"
#include "tesk/src/platform/gpu_shader.h"

#include <SDL3/SDL_gpu.h>

enum {
    kVramSnapshotWidth = 1024,
    kVramSnapshotHeight = 512,
};

SDL_GPUTexture *ModernVramSnapshotLookup(const SampledVramSnapshot *snapshot, int32_t frame, uint64_t revision,
                                         uint64_t generation)
{
    if (snapshot == nullptr || !snapshot->valid || snapshot->frame != frame || snapshot->revision != revision ||
        snapshot->generation != generation) {
        return nullptr;
    }
    return snapshot->texture;
}

SDL_GPUTexture *ModernVramSnapshotForFrame(SampledVramSnapshot *snapshot, int32_t frame, uint64_t revision,
                                           uint64_t generation, ModernVramCapture capture, void *user)
{
    if (SDL_GPUTexture *recorded = ModernVramSnapshotLookup(snapshot, frame, revision, generation)) {
        return recorded;
    }
    if (snapshot == nullptr || capture == nullptr) {
        return nullptr;
    }
    SDL_GPUTexture *texture = capture(user);
    if (texture != nullptr) {
        *snapshot = SampledVramSnapshot{frame, revision, generation, texture, 1};
    }
    return texture;
}

// The texture stays the renderer's.
void ModernVramSnapshotReset(SampledVramSnapshot *snapshot)
{
    if (snapshot != nullptr) {
        *snapshot = SampledVramSnapshot{0, 0, 0, nullptr, 0};
    }
}

int ModernVramSnapshotCopy(SDL_GPUDevice *device, SDL_GPUTexture *source, SDL_GPUTexture **destination)
{
    if (device == nullptr || source == nullptr || destination == nullptr) {
        return 0;
    }
    if (*destination == nullptr) {
        *destination = Tesk_CreateTexture2D_SDL3GPU(device, kVramSnapshotWidth, kVramSnapshotHeight,
                                                    SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET,
                                                    SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
        if (*destination == nullptr) {
            return 0;
        }
    }
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    if (cmd == nullptr) {
        return 0;
    }
    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    if (pass == nullptr) {
        SDL_CancelGPUCommandBuffer(cmd);
        return 0;
    }
    SDL_GPUTextureLocation from = {};
    from.texture = source;
    SDL_GPUTextureLocation to = {};
    to.texture = *destination;
    SDL_CopyGPUTextureToTexture(pass, &from, &to, kVramSnapshotWidth, kVramSnapshotHeight, 1, false);
    SDL_EndGPUCopyPass(pass);
    return SDL_SubmitGPUCommandBuffer(cmd) ? 1 : 0;
}

// The backend's snapshot call first submits its pending work, so the copy
// holds everything drawn so far; its other texture call would make every
// later textured batch refresh the whole sample copy.
SDL_GPUTexture *ModernCaptureVramSnapshot(void *user)
{
    (void)user;
    ModernRenderer &m = g_Modern;
    SDL_GPUTexture *source = Tesk_VideoSnapshotVramTexture_SDL3GPU();
    if (source == nullptr || !ModernVramSnapshotCopy(m.device, source, &m.sampledVramTexture)) {
        return nullptr;
    }
    m.sampledVramCopies++;
    return m.sampledVramTexture;
}

SampledVramSnapshot *ModernSampledVram(void)
{
    return &g_Modern.sampledVram;
}

uint64_t ModernSampledVramCopies(void)
{
    return g_Modern.sampledVramCopies;
}
