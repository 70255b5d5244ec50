// GPU resources of emulated video memory, the pending command buffer, the
// read-back, the scaled render target and the texture-upload context.
#include "tesk/src/platform/gpu_shader.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_error.h>

#include <string.h>

// Module name passed straight to tesk_log in UploadRingMap, so a mapping error is reported under
// the caller's function name instead of the ring helper's.
static const char kTeskModule[] = "tesk/src/platform/sdl3_gpu";

// Submit, wait, transfer-map, transfer-cycle, upload and upload-byte counts, incremented
// throughout this file and never reset here.
VideoGpuCounters g_gpuCounters;

// Returns -1 for a null out; otherwise copies the whole counter struct into out and returns 0,
// leaving the counters running.
int Tesk_VideoGpuCounters(VideoGpuCounters *out)
{
    if (out == nullptr) {
        return -1;
    }
    *out = g_gpuCounters;
    return 0;
}

// Colour textures take the default 8-bit RGBA format; only the depth textures pass kDepthFormat.
static SDL_GPUTexture *CreateVramTexture(uint32_t width, uint32_t height, SDL_GPUTextureUsageFlags usage,
                                         SDL_GPUTextureFormat format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM)
{
    return Tesk_CreateTexture2D_SDL3GPU(g_platform.device, width, height, usage, format);
}

static SDL_GPUSampler *CreateClampSampler(SDL_GPUFilter filter)
{
    return Tesk_CreateClampSampler_SDL3GPU(g_platform.device, filter);
}

static SDL_GPUBuffer *CreateBuffer(SDL_GPUBufferUsageFlags usage, uint32_t size)
{
    SDL_GPUBufferCreateInfo info = {};
    info.usage = usage;
    info.size = size;
    return SDL_CreateGPUBuffer(g_platform.device, &info);
}

static SDL_GPUTransferBuffer *CreateTransferBuffer(SDL_GPUTransferBufferUsage usage, uint32_t size)
{
    SDL_GPUTransferBufferCreateInfo info = {};
    info.usage = usage;
    info.size = size;
    return SDL_CreateGPUTransferBuffer(g_platform.device, &info);
}

// A new ring has used, uploaded and cycled at zero; on creation failure buffer is null, which
// CreateGpuResources checks.
static UploadRing CreateUploadRing(uint32_t size)
{
    UploadRing ring = {};
    ring.buffer = CreateTransferBuffer(SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD, size);
    ring.size = size;
    return ring;
}

// A one-layer region (d = 1) of mip level 0 and layer 0, since the other fields are zeroed.
static SDL_GPUTextureRegion VramRegion(SDL_GPUTexture *texture, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    SDL_GPUTextureRegion region = {};
    region.texture = texture;
    region.x = x;
    region.y = y;
    region.w = w;
    region.h = h;
    region.d = 1;
    return region;
}

// Submits a command buffer and waits until the GPU has finished it and all
// work before it; a failure is logged under function.
static bool SubmitAndWait(SDL_GPUCommandBuffer *cmd, const char *function)
{
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    if (fence == nullptr) {
        TESK_LOG_AS(function, kTeskLogError, "SDL_SubmitGPUCommandBufferAndAcquireFence: %s", SDL_GetError());
        return false;
    }
    g_gpuCounters.submits++;
    g_gpuCounters.waits++;
    // Blocks on the single fence, which is released right away because nothing else keeps it.
    SDL_WaitForGPUFences(g_platform.device, true, &fence, 1);
    SDL_ReleaseGPUFence(g_platform.device, fence);
    // Uploads recorded so far have been read (the flushed batches were
    // recorded before): every ring starts again at its front.
    for (UploadRing *ring : {&g_gpu.vertexRing, &g_gpu.indexRing, &g_gpu.texUpload}) {
        UploadRingRewind(ring);
    }
    return true;
}

// Starts video memory at pixel 0x0000 in the render and the sample copy.
// Its failures are those of the resource creation and logged as such.
static bool ClearVideoMemory(void)
{
    static const char kFunction[] = "CreateGpuResources";
    // Mapped directly instead of through UploadRingMap, so the ring's offsets are not advanced;
    // the SubmitAndWait at the end rewinds every ring anyway.
    void *mapped = SDL_MapGPUTransferBuffer(g_platform.device, g_gpu.texUpload.buffer, true);
    if (mapped == nullptr) {
        TESK_LOG_AS(kFunction, kTeskLogError, "SDL_MapGPUTransferBuffer: %s", SDL_GetError());
        return false;
    }
    // texUpload was created with exactly kVramRgbaBytes, so the same zeroed bytes at offset 0 feed
    // both full-size uploads below.
    memset(mapped, 0, kVramRgbaBytes);
    SDL_UnmapGPUTransferBuffer(g_platform.device, g_gpu.texUpload.buffer);
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(g_platform.device);
    if (cmd == nullptr) {
        TESK_LOG_AS(kFunction, kTeskLogError, "SDL_AcquireGPUCommandBuffer: %s", SDL_GetError());
        return false;
    }
    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    // Offset 0 with pixels_per_row and rows_per_layer at 0 means rows are packed at the region's
    // width.
    SDL_GPUTextureTransferInfo source = {g_gpu.texUpload.buffer, 0, 0, 0};
    SDL_GPUTextureRegion render = VramRegion(g_gpu.vramRender, 0, 0, kVramWidth, kVramHeight);
    SDL_GPUTextureRegion sample = VramRegion(g_gpu.vramSample, 0, 0, kVramWidth, kVramHeight);
    SDL_UploadToGPUTexture(pass, &source, &render, false);
    SDL_UploadToGPUTexture(pass, &source, &sample, false);
    SDL_EndGPUCopyPass(pass);
    // The wait ensures both textures hold zeros and texUpload is free again before any drawing
    // uses them.
    return SubmitAndWait(cmd, kFunction);
}

// Sizes are held as pointers so the static table can be built from the addresses of the generated
// length variables, which are constants even though their values are not.
struct ShaderSource {
    const unsigned char *spirv;
    const uint32_t *spirvSize;
    const unsigned char *msl;
    const uint32_t *mslSize;
    SDL_GPUShaderStage stage;
    uint32_t samplers;
    uint32_t uniformBuffers;
};

// Indices into kShaders and the local shader array; kShaderCount sizes both.
enum { kConsoleVert, kConsoleFrag, kClearVert, kClearFrag, kPresentVert, kPresentFrag, kShaderCount };

// The console vertex stage's one uniform buffer also carries the texel
// filter of two-pass subtractive runs.
#define ZV_SHADER(name) name##_spv, &name##_spv_len, name##_msl, &name##_msl_len
// Entries must follow the enum's order; each gives CreateShader its stage and its sampler and
// uniform-buffer counts, e.g. the present fragment stage takes one of each.
static const ShaderSource kShaders[kShaderCount] = {
    {ZV_SHADER(console_vert), SDL_GPU_SHADERSTAGE_VERTEX, 0, 1},
    {ZV_SHADER(console_frag), SDL_GPU_SHADERSTAGE_FRAGMENT, 1, 0},
    {ZV_SHADER(clear_vert), SDL_GPU_SHADERSTAGE_VERTEX, 0, 0},
    {ZV_SHADER(clear_frag), SDL_GPU_SHADERSTAGE_FRAGMENT, 0, 0},
    {ZV_SHADER(present_vert), SDL_GPU_SHADERSTAGE_VERTEX, 0, 0},
    {ZV_SHADER(present_frag), SDL_GPU_SHADERSTAGE_FRAGMENT, 1, 1},
};
#undef ZV_SHADER

// Creates every shader, builds pipelines only if all of them succeeded, then releases the shaders
// in every case; SDL does not need a shader after a pipeline has been created from it.
static bool CreatePipelines(void)
{
    SDL_GPUShader *shaders[kShaderCount] = {};
    bool complete = true;
    for (int i = 0; i < kShaderCount; i++) {
        const ShaderSource &s = kShaders[i];
        shaders[i] = CreateShader(s.spirv, *s.spirvSize, s.msl, *s.mslSize, s.stage, s.samplers, s.uniformBuffers);
        // After a failure the loop still continues, so later shaders are created and then released
        // by the loop below.
        complete = complete && shaders[i] != nullptr;
    }
    if (complete) {
        // Six console pipelines share one shader pair: the bool selects the subtractive variant
        // and the fourth argument the depth mode, with the first two taking the default.
        g_gpu.pipeTriAdd = CreateConsolePipeline(shaders[kConsoleVert], shaders[kConsoleFrag], false);
        g_gpu.pipeTriSub = CreateConsolePipeline(shaders[kConsoleVert], shaders[kConsoleFrag], true);
        g_gpu.pipeDepthAdd =
            CreateConsolePipeline(shaders[kConsoleVert], shaders[kConsoleFrag], false, kConsoleDepthUntested);
        g_gpu.pipeDepthSub =
            CreateConsolePipeline(shaders[kConsoleVert], shaders[kConsoleFrag], true, kConsoleDepthUntested);
        g_gpu.pipeOrderedOpaque =
            CreateConsolePipeline(shaders[kConsoleVert], shaders[kConsoleFrag], false, kConsoleDepthOrderWrite);
        g_gpu.pipeOrderedSemi =
            CreateConsolePipeline(shaders[kConsoleVert], shaders[kConsoleFrag], true, kConsoleDepthOrderTest);
        g_gpu.pipeClear = CreateClearPipeline(shaders[kClearVert], shaders[kClearFrag]);
        // Without a working swapchain pipePresent stays null, and the final check accepts that.
        if (g_platform.swapchainOk) {
            g_gpu.pipePresent = CreatePresentPipeline(
                shaders[kPresentVert], shaders[kPresentFrag],
                SDL_GetGPUSwapchainTextureFormat(g_platform.device, g_platform.window));
        }
    }
    for (SDL_GPUShader *shader : shaders) {
        if (shader != nullptr) {
            SDL_ReleaseGPUShader(g_platform.device, shader);
        }
    }
    // True only if every pipeline exists; on failure the ones already created stay in g_gpu for
    // ReleaseGpuResources to free.
    return complete && g_gpu.pipeTriAdd != nullptr && g_gpu.pipeTriSub != nullptr && g_gpu.pipeDepthAdd != nullptr &&
           g_gpu.pipeDepthSub != nullptr && g_gpu.pipeOrderedOpaque != nullptr && g_gpu.pipeOrderedSemi != nullptr &&
           g_gpu.pipeClear != nullptr &&
           (!g_platform.swapchainOk || g_gpu.pipePresent != nullptr);
}

// Each failure returns false right away, leaving earlier handles set; ReleaseGpuResources skips
// nulls, so it can free a partial set.
bool CreateGpuResources(void)
{
    memset(g_gpu.sampleDirty, 0xFF, sizeof(g_gpu.sampleDirty));
    g_gpu.externalVramHandle = 0;
    Draw_ForgetFlushedBatches();

    // The auxiliary copy is a blit destination, which needs a colour target.
    const SDL_GPUTextureUsageFlags kRenderUsage = SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
    g_gpu.vramRender = CreateVramTexture(kVramWidth, kVramHeight, kRenderUsage);
    // vramSample has sampler usage only: it is filled by copies, as in ClearVideoMemory, and never
    // rendered to.
    g_gpu.vramSample = CreateVramTexture(kVramWidth, kVramHeight, SDL_GPU_TEXTUREUSAGE_SAMPLER);
    g_gpu.auxiliaryVram = CreateVramTexture(kVramWidth, kVramHeight, kRenderUsage);
    g_gpu.vramDepth = CreateVramTexture(kVramWidth, kVramHeight, SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET,
                                        (SDL_GPUTextureFormat)kDepthFormat);
    if (g_gpu.vramRender == nullptr || g_gpu.vramSample == nullptr || g_gpu.auxiliaryVram == nullptr ||
        g_gpu.vramDepth == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateGPUTexture: %s", SDL_GetError());
        return false;
    }
    // vramSampler and presentNearestSampler are distinct objects with the same nearest filter.
    g_gpu.vramSampler = CreateClampSampler(SDL_GPU_FILTER_NEAREST);
    g_gpu.presentNearestSampler = CreateClampSampler(SDL_GPU_FILTER_NEAREST);
    g_gpu.presentLinearSampler = CreateClampSampler(SDL_GPU_FILTER_LINEAR);
    if (g_gpu.vramSampler == nullptr || g_gpu.presentNearestSampler == nullptr ||
        g_gpu.presentLinearSampler == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateGPUSampler: %s", SDL_GetError());
        return false;
    }
    g_gpu.vbuf = CreateBuffer(SDL_GPU_BUFFERUSAGE_VERTEX, kRingVertexBytes);
    g_gpu.ibuf = CreateBuffer(SDL_GPU_BUFFERUSAGE_INDEX, kRingIndexBytes);
    if (g_gpu.vbuf == nullptr || g_gpu.ibuf == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateGPUBuffer: %s", SDL_GetError());
        return false;
    }
    g_gpu.vertexRing = CreateUploadRing(kRingVertexBytes);
    g_gpu.indexRing = CreateUploadRing(kRingIndexBytes);
    // Both texUpload and the download buffer hold the whole video memory at RGBA8, so a full clear
    // or a read-back of any rectangle inside VRAM fits.
    g_gpu.texUpload = CreateUploadRing(kVramRgbaBytes);
    g_gpu.texDownloadTransfer = CreateTransferBuffer(SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD, kVramRgbaBytes);
    if (g_gpu.vertexRing.buffer == nullptr || g_gpu.indexRing.buffer == nullptr || g_gpu.texUpload.buffer == nullptr ||
        g_gpu.texDownloadTransfer == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateGPUTransferBuffer: %s", SDL_GetError());
        return false;
    }
    // ClearVideoMemory needs texUpload and both VRAM textures from above; pipelines are built only
    // after it succeeds.
    return ClearVideoMemory() && CreatePipelines();
}

// Every handle is set to null after release, so calling this twice or creating resources again
// later starts from an empty state.
void ReleaseGpuResources(void)
{
    SDL_GPUDevice *device = g_platform.device;
    for (SDL_GPUGraphicsPipeline **pipeline :
         {&g_gpu.pipeTriAdd, &g_gpu.pipeTriSub, &g_gpu.pipeDepthAdd, &g_gpu.pipeDepthSub, &g_gpu.pipeOrderedOpaque,
          &g_gpu.pipeOrderedSemi, &g_gpu.pipeClear, &g_gpu.pipePresent}) {
        if (*pipeline != nullptr) {
            SDL_ReleaseGPUGraphicsPipeline(device, *pipeline);
        }
        *pipeline = nullptr;
    }
    for (SDL_GPUTexture **texture :
         {&g_gpu.vramRender, &g_gpu.vramSample, &g_gpu.auxiliaryVram, &g_gpu.scaledVramRender, &g_gpu.vramDepth,
          &g_gpu.scaledVramDepth, &g_gpu.keptPicture}) {
        if (*texture != nullptr) {
            SDL_ReleaseGPUTexture(device, *texture);
        }
        *texture = nullptr;
    }
    // The kept-picture size and flag are reset together with keptPicture, which was just released.
    g_gpu.keptWidth = g_gpu.keptHeight = 0;
    g_gpu.lastPresentKept = 0;
    for (SDL_GPUSampler **sampler : {&g_gpu.vramSampler, &g_gpu.presentNearestSampler, &g_gpu.presentLinearSampler}) {
        if (*sampler != nullptr) {
            SDL_ReleaseGPUSampler(device, *sampler);
        }
        *sampler = nullptr;
    }
    for (SDL_GPUBuffer **buffer : {&g_gpu.vbuf, &g_gpu.ibuf}) {
        if (*buffer != nullptr) {
            SDL_ReleaseGPUBuffer(device, *buffer);
        }
        *buffer = nullptr;
    }
    for (SDL_GPUTransferBuffer **buffer : {&g_gpu.vertexRing.buffer, &g_gpu.indexRing.buffer, &g_gpu.texUpload.buffer,
                                           &g_gpu.texDownloadTransfer}) {
        if (*buffer != nullptr) {
            SDL_ReleaseGPUTransferBuffer(device, *buffer);
        }
        *buffer = nullptr;
    }
    // Flushed batches are forgotten because the buffers they were written to no longer exist.
    Draw_ForgetFlushedBatches();
    if (g_gpu.frameFence != nullptr) {
        SDL_ReleaseGPUFence(device, g_gpu.frameFence);
        g_gpu.frameFence = nullptr;
    }
    g_gpu.pendingCmd = nullptr;
}

// Draw_RecordFlushedBatches runs before the buffer is handed out, so whatever the caller records
// comes after the batches already flushed.
SDL_GPUCommandBuffer *AcquireCmd(void)
{
    Draw_RecordFlushedBatches();
    return AcquirePendingCmd();
}

// One command buffer is shared by all callers until SubmitPendingCmd or SubmitFrameCmd takes it;
// on failure it logs, returns null, and the next call tries again.
SDL_GPUCommandBuffer *AcquirePendingCmd(void)
{
    if (g_gpu.pendingCmd == nullptr) {
        g_gpu.pendingCmd = SDL_AcquireGPUCommandBuffer(g_platform.device);
        if (g_gpu.pendingCmd == nullptr) {
            TESK_LOG(kTeskLogError, "SDL_AcquireGPUCommandBuffer: %s", SDL_GetError());
        }
    }
    return g_gpu.pendingCmd;
}

// pendingCmd is cleared before submitting, so even a failed submit leaves none pending; with
// nothing pending the call succeeds without submitting.
bool SubmitPendingCmd(bool wait)
{
    Draw_RecordFlushedBatches();
    SDL_GPUCommandBuffer *cmd = g_gpu.pendingCmd;
    g_gpu.pendingCmd = nullptr;
    if (cmd == nullptr) {
        return true;
    }
    // Without wait there is no fence: only the submit is counted and the rings are not rewound.
    if (!wait) {
        if (!SDL_SubmitGPUCommandBuffer(cmd)) {
            TESK_LOG(kTeskLogError, "SDL_SubmitGPUCommandBuffer: %s", SDL_GetError());
            return false;
        }
        g_gpuCounters.submits++;
        return true;
    }
    return SubmitAndWait(cmd, __func__);
}

// Valid only once the GPU has finished every upload read from the ring, as SubmitAndWait ensures.
void UploadRingRewind(UploadRing *ring)
{
    ring->used = 0;
    ring->uploaded = 0;
    ring->cycled = 0;
}

// The sum is taken in 64 bits so a large used plus bytes cannot wrap past uint32 and falsely fit.
bool UploadRingFits(const UploadRing &ring, uint32_t bytes)
{
    return (uint64_t)ring.used + bytes <= ring.size;
}

// Reserves bytes at *offset inside the mapped buffer and returns a pointer there; a request bigger
// than the whole ring fails without a log. Example: size 1024, used 900, bytes 200 does not fit,
// so the map cycles, offset is 0 and used becomes 200.
uint8_t *UploadRingMap(UploadRing *ring, uint32_t bytes, uint32_t *offset, const char *function)
{
    if (bytes > ring->size) {
        return nullptr;
    }
    // Earlier uploads in the recorded work still read their part of the
    // buffer: write behind them, and cycle only when the buffer is full.
    const bool cycle = !UploadRingFits(*ring, bytes);
    uint8_t *mapped = (uint8_t *)SDL_MapGPUTransferBuffer(g_platform.device, ring->buffer, cycle);
    if (mapped == nullptr) {
        tesk_log(kTeskLogError, kTeskModule, __LINE__, function, "SDL_MapGPUTransferBuffer: %s", SDL_GetError());
        return nullptr;
    }
    g_gpuCounters.transferMaps++;
    if (cycle) {
        g_gpuCounters.transferCycles++;
        ring->used = 0;
        ring->uploaded = 0;
        // cycled tells the next UploadRingToBuffer to cycle the GPU buffer as well, matching the
        // fresh transfer buffer.
        ring->cycled = 1;
    }
    *offset = ring->used;
    ring->used += bytes;
    return mapped + *offset;
}

// Every successful UploadRingMap must be followed by this before the ring's contents are uploaded.
void UploadRingUnmap(UploadRing *ring)
{
    SDL_UnmapGPUTransferBuffer(g_platform.device, ring->buffer);
}

// A zero-size write maps nothing but still reports the current end as offset, so callers get a
// usable offset either way.
bool UploadRingWrite(UploadRing *ring, const void *bytes, uint32_t size, uint32_t *offset, const char *function)
{
    if (size == 0) {
        *offset = ring->used;
        return true;
    }
    uint8_t *mapped = UploadRingMap(ring, size, offset, function);
    if (mapped == nullptr) {
        return false;
    }
    memcpy(mapped, bytes, size);
    UploadRingUnmap(ring);
    return true;
}

// Uploads only the span written since the last call, [uploaded, used), to the same offsets in
// target, so an offset from the ring is also the offset in the GPU buffer. Example: uploaded 256,
// used 768 copies 512 bytes to offset 256.
void UploadRingToBuffer(SDL_GPUCopyPass *pass, UploadRing *ring, SDL_GPUBuffer *target)
{
    if (ring->used <= ring->uploaded) {
        return;
    }
    const SDL_GPUTransferBufferLocation source = {ring->buffer, ring->uploaded};
    const SDL_GPUBufferRegion region = {target, ring->uploaded, ring->used - ring->uploaded};
    // The first upload after the ring cycled starts the GPU buffer afresh
    // too; later ones write behind what earlier draws read.
    SDL_UploadToGPUBuffer(pass, &source, &region, ring->cycled != 0);
    g_gpuCounters.uploads++;
    g_gpuCounters.uploadBytes += region.size;
    ring->cycled = 0;
    ring->uploaded = ring->used;
}

// Submits the frame without waiting on it, but first waits on the previous frame's fence if that
// frame is unfinished, so no more than two frames are ever outstanding; the rings are not rewound
// here.
bool SubmitFrameCmd(void)
{
    Draw_RecordFlushedBatches();
    SDL_GPUCommandBuffer *cmd = g_gpu.pendingCmd;
    g_gpu.pendingCmd = nullptr;
    if (cmd == nullptr) {
        return true;
    }
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    if (fence == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_SubmitGPUCommandBufferAndAcquireFence: %s", SDL_GetError());
        return false;
    }
    g_gpuCounters.submits++;
    if (g_gpu.frameFence != nullptr) {
        if (!SDL_QueryGPUFence(g_platform.device, g_gpu.frameFence)) {
            g_gpuCounters.waits++;
            SDL_WaitForGPUFences(g_platform.device, true, &g_gpu.frameFence, 1);
        }
        SDL_ReleaseGPUFence(g_platform.device, g_gpu.frameFence);
    }
    // The new fence is kept for the next frame's wait or for ReleaseGpuResources.
    g_gpu.frameFence = fence;
    return true;
}

// Texture uploads are counted at map time, while the vertex and index rings are counted in
// UploadRingToBuffer.
uint8_t *MapTextureUpload(uint32_t bytes, uint32_t *offset, const char *function)
{
    uint8_t *mapped = UploadRingMap(&g_gpu.texUpload, bytes, offset, function);
    if (mapped != nullptr) {
        g_gpuCounters.uploads++;
        g_gpuCounters.uploadBytes += bytes;
    }
    return mapped;
}

void UnmapTextureUpload(void)
{
    UploadRingUnmap(&g_gpu.texUpload);
}

// Written as x <= kVramWidth - w rather than x + w <= kVramWidth so a large x or w cannot overflow
// int32; w and h must be positive.
static bool RectInsideVram(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x <= kVramWidth - w && y <= kVramHeight - h;
}

// Reads native vramRender, not the scaled copy, and blocks until the GPU is done; destination
// receives w*h*kVramTexelBytes bytes with rows packed at width w. AcquireCmd records flushed
// batches first, so the read sees them.
bool DownloadVramRegionAsRGBA8888(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t *destination)
{
    if (!RectInsideVram(x, y, w, h) || destination == nullptr || !g_platform.initializedOk) {
        return false;
    }
    SDL_GPUCommandBuffer *cmd = AcquireCmd();
    if (cmd == nullptr) {
        return false;
    }
    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    SDL_GPUTextureRegion source = VramRegion(g_gpu.vramRender, (uint32_t)x, (uint32_t)y, (uint32_t)w, (uint32_t)h);
    SDL_GPUTextureTransferInfo target = {g_gpu.texDownloadTransfer, 0, 0, 0};
    SDL_DownloadFromGPUTexture(pass, &source, &target);
    SDL_EndGPUCopyPass(pass);
    if (!SubmitPendingCmd(true)) {
        return false;
    }
    const void *mapped = SDL_MapGPUTransferBuffer(g_platform.device, g_gpu.texDownloadTransfer, false);
    if (mapped == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_MapGPUTransferBuffer: %s", SDL_GetError());
        return false;
    }
    memcpy(destination, mapped, (size_t)w * (size_t)h * kVramTexelBytes);
    SDL_UnmapGPUTransferBuffer(g_platform.device, g_gpu.texDownloadTransfer);
    return true;
}

// Nearest filter without cycling; with LOADOP_LOAD the target outside to is kept, and DONT_CARE is
// used only where the whole target is overwritten.
static void BlitRect(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *source, const VramRect &from, SDL_GPUTexture *target,
                     const VramRect &to, SDL_GPULoadOp load)
{
    SDL_GPUBlitInfo blit = {};
    blit.source = {source, 0, 0, (uint32_t)from.x, (uint32_t)from.y, (uint32_t)from.w, (uint32_t)from.h};
    blit.destination = {target, 0, 0, (uint32_t)to.x, (uint32_t)to.y, (uint32_t)to.w, (uint32_t)to.h};
    blit.load_op = load;
    blit.filter = SDL_GPU_FILTER_NEAREST;
    blit.cycle = false; // video-memory textures keep their contents
    SDL_BlitGPUTexture(cmd, &blit);
}

// Example: {10, 20, 5, 4} at factor 3 becomes {30, 60, 15, 12}.
static VramRect ScaleRect(const VramRect &rect, int32_t factor)
{
    return {rect.x * factor, rect.y * factor, rect.w * factor, rect.h * factor};
}

// Shrinks the area scaled by internalRes down to the native rectangle with nearest sampling; the
// caller must ensure scaledVramRender exists.
void BlitScaledToNative(SDL_GPUCommandBuffer *cmd, const VramRect &native)
{
    BlitRect(cmd, g_gpu.scaledVramRender, ScaleRect(native, g_gpu.internalRes), g_gpu.vramRender, native,
             SDL_GPU_LOADOP_LOAD);
}

// Does nothing at 1x, without a scaled target, for an empty rectangle, or when clamping to VRAM
// leaves nothing; otherwise each native pixel becomes an internalRes-square block in the scaled
// copy.
void SyncNativeVramToScaled(int32_t x, int32_t y, int32_t w, int32_t h)
{
    VramRect native;
    if (g_gpu.internalRes <= 1 || g_gpu.scaledVramRender == nullptr || w <= 0 || h <= 0 ||
        !ClampScissorToVram({x, y, w, h}, &native)) {
        return;
    }
    SDL_GPUCommandBuffer *cmd = AcquireCmd();
    if (cmd == nullptr) {
        return;
    }
    BlitRect(cmd, g_gpu.vramRender, native, g_gpu.scaledVramRender, ScaleRect(native, g_gpu.internalRes),
             SDL_GPU_LOADOP_LOAD);
}

// Lowers the factor until kVramWidth times it fits kMaxTextureSize; only the width is checked. If
// the limit were eight widths, a request of 10 would become 8; requests of 1 or less come back
// unchanged.
int32_t AdjustInternalRes(int32_t requested)
{
    int32_t n = requested;
    while ((int64_t)kVramWidth * n > kMaxTextureSize && n > 1) {
        n--;
    }
    if (n < requested) {
        TESK_LOG(kTeskLogWarning,
                 "internal resolution %dx exceeds max texture size, fallback to internal resolution %dx", requested,
                 n);
    }
    return n;
}

// Both handles become null, which SyncNativeVramToScaled and the scaled-draw checks read as having
// no scaled target.
static void ReleaseScaledVramTarget(void)
{
    for (SDL_GPUTexture **texture : {&g_gpu.scaledVramRender, &g_gpu.scaledVramDepth}) {
        if (*texture != nullptr) {
            SDL_ReleaseGPUTexture(g_platform.device, *texture);
        }
        *texture = nullptr;
    }
}

// On failure both textures are released; on success the whole of native VRAM is upscaled into the
// new render target so it starts with the same picture.
static bool CreateScaledVramTarget(int32_t n)
{
    g_gpu.scaledVramRender = CreateVramTexture((uint32_t)(kVramWidth * n), (uint32_t)(kVramHeight * n),
                                               SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET);
    g_gpu.scaledVramDepth = CreateVramTexture((uint32_t)(kVramWidth * n), (uint32_t)(kVramHeight * n),
                                              SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET,
                                              (SDL_GPUTextureFormat)kDepthFormat);
    if (g_gpu.scaledVramRender == nullptr || g_gpu.scaledVramDepth == nullptr) {
        TESK_LOG(kTeskLogError, "scaled VRAM texture creation failed (%dx): %s", n, SDL_GetError());
        ReleaseScaledVramTarget();
        return false;
    }
    SDL_GPUCommandBuffer *cmd = AcquireCmd();
    if (cmd != nullptr) {
        const VramRect whole = {0, 0, kVramWidth, kVramHeight};
        BlitRect(cmd, g_gpu.vramRender, whole, g_gpu.scaledVramRender, ScaleRect(whole, n), SDL_GPU_LOADOP_DONT_CARE);
    }
    return true;
}

// Returns early if nothing changed, there is no window, or the platform is not initialized;
// otherwise it switches to setInternalRes, clamping factors of 2 or more with AdjustInternalRes
// and treating anything below 1 as 1.
void ApplyPendingInternalRes(void)
{
    if (g_gpu.setInternalRes == g_gpu.internalRes || g_platform.window == nullptr || !g_platform.initializedOk) {
        return;
    }
    int32_t n = g_gpu.setInternalRes;
    if (n >= 2) {
        n = AdjustInternalRes(n);
        // Example: setInternalRes 12 clamped to 8 while internalRes is already 8 leaves everything
        // as it is.
        if (n == g_gpu.internalRes) {
            return;
        }
    }
    if (n < 1) {
        n = 1;
    }
    Draw_FlushBuffer();
    // Batches flushed for the old target draw into it before it goes.
    Draw_RecordFlushedBatches();
    ReleaseScaledVramTarget();
    if (n >= 2 && !CreateScaledVramTarget(n)) {
        n = 1;
        // Falling back to 1 also stores 1 in setInternalRes, so later calls do not keep retrying
        // the failed factor.
        g_gpu.setInternalRes = 1;
    }
    g_gpu.internalRes = n;
    // The scissor depends on the factor, so it is recomputed once internalRes changes.
    UpdateScissor();
    TESK_LOG(kTeskLogInfo, "internal resolution set to %dx (%dx%d)", n, kVramWidth * n, kVramHeight * n);
}

// Switching from 0 to 1 flushes drawing and copies all of vramRender into auxiliaryVram; a call
// with 1 while already on takes no new copy, and any other value turns the context off. The flag
// is set even when the copy is skipped.
void Tesk_GpuTextureUploadContext(int32_t on)
{
    if (on == 1 && g_gpu.textureUploadContext == 0 && g_platform.device != nullptr && g_gpu.vramRender != nullptr &&
        g_gpu.auxiliaryVram != nullptr) {
        Draw_FlushBuffer();
        SDL_GPUCommandBuffer *cmd = AcquireCmd();
        if (cmd != nullptr) {
            const VramRect whole = {0, 0, kVramWidth, kVramHeight};
            BlitRect(cmd, g_gpu.vramRender, whole, g_gpu.auxiliaryVram, whole, SDL_GPU_LOADOP_DONT_CARE);
        }
    }
    g_gpu.textureUploadContext = on == 1 ? 1 : 0;
}
