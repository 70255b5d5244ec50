// The growable vertex buffer and its upload staging buffer. Both only grow
// while the renderer lives, by doubling, up to the CPU vertex array's size.
#include "modern/modern_native_local.h"

#include <stdio.h>

#include <initializer_list>

// Returns 0 when the request exceeds kNativeBufferMaxBytes. Otherwise it starts from the current
// size, or from kNativeBufferStartBytes when there is none yet, and doubles until the size covers
// the request. For example, a current size of 4096 and a request of 10000 go 8192, then 16384.
uint32_t ModernNativeGrowSize(uint32_t current, uint32_t required)
{
    if (required > kNativeBufferMaxBytes) {
        return 0;
    }
    uint32_t size = current != 0 ? current : kNativeBufferStartBytes;
    while (size < required) {
        // Once doubling would pass the maximum, the size jumps to the maximum instead, so the
        // value never overflows. Because required is at most the maximum, the loop always ends
        // there.
        size = size > kNativeBufferMaxBytes / 2 ? kNativeBufferMaxBytes : size * 2;
    }
    return size;
}

static void TraceGrowth(const char *what, uint32_t required, uint32_t capacity)
{
    if (g_NativeGpu.performanceTrace) {
        fprintf(stderr, "native-%s-grow required=%u capacity=%u maximum=%u\n", what, required, capacity,
                kNativeBufferMaxBytes);
    }
}

// Keeps the present buffer when it already holds the requested bytes. Otherwise it creates a
// larger one; the old contents are not carried over.
int ModernNativeReserveVertices(uint32_t bytes)
{
    ModernNativeGpuState &n = g_NativeGpu;
    if (n.vertexBuffer != nullptr && n.vertexBufferBytes >= bytes) {
        return 1;
    }
    const uint32_t size = ModernNativeGrowSize(n.vertexBufferBytes, bytes);
    if (size == 0 || n.device == nullptr) {
        return 0;
    }
    SDL_GPUBufferCreateInfo info = {};
    info.usage = SDL_GPU_BUFFERUSAGE_VERTEX;
    info.size = size;
    // The new buffer is created before the old one is released, so a failed creation leaves the
    // previous buffer and its size in force.
    SDL_GPUBuffer *buffer = SDL_CreateGPUBuffer(n.device, &info);
    if (buffer == nullptr) {
        return 0;
    }
    if (n.vertexBuffer != nullptr) {
        SDL_ReleaseGPUBuffer(n.device, n.vertexBuffer);
        TraceGrowth("vertex", bytes, size);
    }
    n.vertexBuffer = buffer;
    n.vertexBufferBytes = size;
    // The world geometry lived in the old buffer.
    n.worldGeometryUploaded = 0;
    return 1;
}

// Works the same way as ModernNativeReserveVertices, for the upload staging buffer. Nothing is
// flagged here, because staging contents are written fresh before each upload.
static int ReserveTransfer(uint32_t bytes)
{
    ModernNativeGpuState &n = g_NativeGpu;
    if (n.vertexTransfer != nullptr && n.vertexTransferBytes >= bytes) {
        return 1;
    }
    const uint32_t size = ModernNativeGrowSize(n.vertexTransferBytes, bytes);
    if (size == 0 || n.device == nullptr) {
        return 0;
    }
    SDL_GPUTransferBufferCreateInfo info = {};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    info.size = size;
    SDL_GPUTransferBuffer *transfer = SDL_CreateGPUTransferBuffer(n.device, &info);
    if (transfer == nullptr) {
        return 0;
    }
    if (n.vertexTransfer != nullptr) {
        SDL_ReleaseGPUTransferBuffer(n.device, n.vertexTransfer);
        TraceGrowth("transfer", bytes, size);
    }
    n.vertexTransfer = transfer;
    n.vertexTransferBytes = size;
    return 1;
}

void *ModernNativeMapVertexUpload(uint32_t bytes)
{
    ModernNativeGpuState &n = g_NativeGpu;
    if (bytes == 0 || !ReserveTransfer(bytes)) {
        return nullptr;
    }
    // Passing true for cycle lets SDL hand out a fresh region when the transfer buffer is still in
    // use by earlier GPU work.
    return SDL_MapGPUTransferBuffer(n.device, n.vertexTransfer, true);
}

// Both buffers start at the start size. The index buffer is made only when world geometry is
// enabled, at a fixed size that never grows.
int ModernNativeCreateBuffers(void)
{
    ModernNativeGpuState &n = g_NativeGpu;
    if (!ModernNativeReserveVertices(kNativeBufferStartBytes) || !ReserveTransfer(kNativeBufferStartBytes)) {
        return 0;
    }
    if (n.worldVertexLimit != 0) {
        SDL_GPUBufferCreateInfo info = {};
        info.usage = SDL_GPU_BUFFERUSAGE_INDEX;
        info.size = kNativeWorldIndexBytes;
        n.worldIndexBuffer = SDL_CreateGPUBuffer(n.device, &info);
    }
    return n.worldVertexLimit == 0 || n.worldIndexBuffer != nullptr;
}

// With a null device the objects are only forgotten. The zeroed sizes make the next reservation
// start again from the start size.
void ModernNativeReleaseBuffers(SDL_GPUDevice *device)
{
    ModernNativeGpuState &n = g_NativeGpu;
    if (device != nullptr) {
        for (SDL_GPUBuffer *buffer : {n.vertexBuffer, n.worldIndexBuffer}) {
            if (buffer != nullptr) {
                SDL_ReleaseGPUBuffer(device, buffer);
            }
        }
        if (n.vertexTransfer != nullptr) {
            SDL_ReleaseGPUTransferBuffer(device, n.vertexTransfer);
        }
    }
    n.vertexBuffer = nullptr;
    n.worldIndexBuffer = nullptr;
    n.vertexTransfer = nullptr;
    n.vertexBufferBytes = 0;
    n.vertexTransferBytes = 0;
    n.worldGeometryUploaded = 0;
}
