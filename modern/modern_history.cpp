// The frame history ring: the last 16 presented frames kept whole (picture,
// world, video-memory generation, capture) so that a marker can show what
// led up to it. Its captures are one allocation made with the ring.
#include "modern/modern_local.h"
#include "modern/modern_native_gpu.h"
#include "modern/native_importer_textures.h"
#include "render/frame_capture.h"
#include "tesk/src/platform/gpu_shader.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_gpu.h>

#include <stdio.h>
#include <stdlib.h>

static const int32_t kHistoryBanks[] = {-1, 0, 1}; // the base copy, track page 0 and 1
// Bytes of one retained bank: one 16-bit value per video-memory texel.
static const uint64_t kHistoryBankBytes = (uint64_t)kImportVramTexels * sizeof(uint16_t);

void ModernHistoryRelease(void)
{
    ModernRenderer &m = g_Modern;
    ModernFrameHistory &h = m.history;
    // Works on a partly made ring: a slot's texture is released only when it and the device exist,
    // and the record is then zeroed, so next returns to 0 and no slot stays filled.
    for (int32_t i = 0; i < kModernHistorySlots; i++) {
        if (m.device != nullptr && h.textures[i] != nullptr) {
            SDL_ReleaseGPUTexture(m.device, h.textures[i]);
        }
        RenderWorldSnapshotRelease(&h.worlds[i]);
        TrackTextureGenerationRelease(h.generations[i]);
    }
    free(h.captures);
    h = ModernFrameHistory{};
    m.historyReady = 0;
}

void ModernHistoryCreate(void)
{
    ModernRenderer &m = g_Modern;
    // The ring is made once, and only with the modern presentation, marker capture and marker
    // history all on.
    if (m.historyReady || !m.enabled || !m.markerCapture || !m.markerHistory) {
        return;
    }
    ModernFrameHistory &h = m.history;
    h = ModernFrameHistory{};
    h.width = m.size.width;
    h.height = m.size.height;
    // ok stops the loop at the first texture that cannot be made; the release below frees those
    // made before it.
    bool ok = true;
    // Blit destinations: SDL wants colour-target usage of them.
    for (int32_t i = 0; i < kModernHistorySlots && ok; i++) {
        h.textures[i] = Tesk_CreateTexture2D_SDL3GPU(m.device, (uint32_t)h.width, (uint32_t)h.height,
                                                     SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET,
                                                     SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
        ok = h.textures[i] != nullptr;
    }
    if (ok) {
        // calloc zeroes all 16 capture copies, so a slot not yet recorded holds an all-zero copy.
        h.captures = (CaptureSnapshot *)calloc(kModernHistorySlots, sizeof(CaptureSnapshot));
        if (h.captures == nullptr) {
            SDL_SetError("out of memory for %d capture copies", (int)kModernHistorySlots);
            ok = false;
        }
    }
    // A failure is logged and leaves historyReady at 0, so Record does nothing; the caller is not
    // told and the frame resources go on without the ring.
    if (!ok) {
        fprintf(stderr, "zorv-port: frame-history setup failed, disabling: %s\n", SDL_GetError());
        ModernHistoryRelease();
        return;
    }
    m.historyReady = 1;
}

void ModernHistoryRecord(SDL_GPUCommandBuffer *cmd, const CaptureSnapshot *capture)
{
    ModernRenderer &m = g_Modern;
    ModernFrameHistory &h = m.history;
    // next is the slot to overwrite, which is the oldest once all 16 are filled.
    const int32_t slot = h.next;
    if (!m.historyReady || h.textures[slot] == nullptr) {
        return;
    }
    int32_t width = 0, height = 0;
    SDL_GPUTexture *shown = ModernPresentedTexture(&width, &height);
    SDL_GPUBlitInfo blit = {};
    // The presented texture is copied at its own size to the slot's origin, nearest-filtered, and
    // the DONT_CARE load drops the slot's earlier contents.
    blit.source = SDL_GPUBlitRegion{shown, 0, 0, 0, 0, (uint32_t)width, (uint32_t)height};
    blit.destination = SDL_GPUBlitRegion{h.textures[slot], 0, 0, 0, 0, (uint32_t)width, (uint32_t)height};
    blit.load_op = SDL_GPU_LOADOP_DONT_CARE;
    blit.filter = SDL_GPU_FILTER_NEAREST;
    SDL_BlitGPUTexture(cmd, &blit);
    h.frames[slot] = capture->frame;
    h.filled[slot] = 1;
    // Without a prepared world there is nothing to retain; a copy that
    // fails leaves the slot without one.
    const RenderWorld *world = ModernNativeGpuPreparedWorld();
    if (world == nullptr) {
        RenderWorldSnapshotRelease(&h.worlds[slot]);
    } else if (!RenderWorldSnapshotCopy(&h.worlds[slot], world)) {
        RenderWorldSnapshotRelease(&h.worlds[slot]);
        fprintf(stderr, "zorv-port: cannot retain render world for history frame %u\n", capture->frame);
    }
    // The slot's previous generation is released before the new one is retained, so each slot
    // holds at most one.
    TrackTextureGenerationRelease(h.generations[slot]);
    h.generations[slot] = NativeAssetImporterRetainTextures(ModernNativeGpuTextureRevision());
    // -1 marks the slot as a frame of the ring rather than an interpolated one.
    h.fractions[slot] = -1.0f;
    h.captures[slot] = *capture;
    // After slot 15 the next write goes to slot 0.
    h.next = (slot + 1) % kModernHistorySlots;
}

// A ring file's name; false when it does not fit.
static bool RingPath(char *out, size_t size, const char *directory, int32_t position, uint32_t frame,
                     const char *suffix)
{
    // A name such as directory/ring-03-f1200-snap.ppm; the two-digit position keeps the files in
    // ring order when sorted by name.
    return ModernPathFormat(out, size, "%s/ring-%02d-f%u-%s", directory, (int)position, frame, suffix);
}

static void DumpBanks(const TrackTextureGeneration *generation, const char *directory, int32_t position,
                      uint32_t frame)
{
    // Banks this generation has no pixels for are skipped; each other bank is written raw, named
    // by its generation's revision and its bank number, -1 for the base copy.
    for (int32_t bank : kHistoryBanks) {
        const uint16_t *pixels = TrackTextureGenerationPixels(generation, bank);
        if (pixels == nullptr) {
            continue;
        }
        char name[64];
        snprintf(name, sizeof(name), "g%llu-bank%d.raw",
                 (unsigned long long)TrackTextureGenerationRevision(generation), (int)bank);
        char path[kModernMarkerPathSize];
        if (!RingPath(path, sizeof(path), directory, position, frame, name) ||
            !ModernWriteFileBytes(path, pixels, (size_t)kHistoryBankBytes, 0)) {
            fprintf(stderr, "zorv-port: cannot save retained texture bank %s\n", path);
        }
    }
}

void ModernHistoryDump(SDL_GPUDevice *device, const ModernFrameHistory *history, const char *directory)
{
    int32_t dumped = 0;
    for (int32_t position = 0; position < kModernHistorySlots; position++) {
        // Position 0 starts at next, the oldest slot: with next = 5, positions 0 to 10 are slots 5
        // to 15 and 11 to 15 are slots 0 to 4. Before the ring wraps the slots from next on are
        // unfilled and skipped, so the order is still oldest first.
        const int32_t slot = (history->next + position) % kModernHistorySlots;
        if (!history->filled[slot]) {
            continue;
        }
        const uint32_t frame = history->frames[slot];
        char path[kModernMarkerPathSize];
        if (RingPath(path, sizeof(path), directory, position, frame, "snap.ppm")) {
            // Ring files are written with exclusive creation off, unlike the marker's own files.
            ModernWriteTextureFile(device, history->textures[slot], history->width, history->height, path,
                                   kModernImagePpm, 0);
        }
        if (history->generations[slot] != nullptr) {
            DumpBanks(history->generations[slot], directory, position, frame);
        }
        if (RingPath(path, sizeof(path), directory, position, frame, "scene.bin")) {
            ModernWriteFileBytes(path, &history->captures[slot], sizeof(CaptureSnapshot), 0);
        }
        const RenderWorld &world = history->worlds[slot].world;
        // A world is written only when the slot's snapshot has a camera; a name that does not fit
        // or a failed write is logged.
        if (world.hasCamera &&
            (!RingPath(path, sizeof(path), directory, position, frame, "world.bin") ||
             !ModernWriteWorldFile(path, &world, 0))) {
            fprintf(stderr, "zorv-port: cannot save retained render world %s\n", path);
        }
        // Counts filled slots visited, whether or not their files were written.
        dumped++;
    }
    fprintf(stderr, "zorv-port: ring of %d frames dumped\n", dumped);
}
