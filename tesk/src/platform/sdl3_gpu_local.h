// Internal header of the SDL3 GPU backend: emulated video memory, the draw
// batch, the console shaders and the device they run on. Only the backend's
// own files and its tests include it.
#pragma once

#include "tesk/src/platform/video.h"

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_video.h>

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// ---------------------------------------------------------------------------
// Video memory: 1024 x 512 console pixels of 16 bits (red bits 0-4, green
// 5-9, blue 10-14, mask bit 15), one RGBA8 texel each on the GPU.

enum {
    kVramWidth = 1024,
    kVramHeight = 512,
    kVramPixels = kVramWidth * kVramHeight,
    kVramTexelBytes = 4,
    kVramRgbaBytes = kVramPixels * kVramTexelBytes, // 2 MiB
    kVramTileSize = 32,
    kVramTileRows = kVramHeight / kVramTileSize, // 16 words of 32 tile columns
    kMaxInternalRes = 8,
    kMaxTextureSize = 16384,
};

// Pixel conversions; exact inverses for every 16-bit value.
void VramPixelToRgba8(uint16_t pixel, uint8_t rgba[4]);
uint16_t VramRgba8ToPixel(const uint8_t rgba[4]);

// ---------------------------------------------------------------------------
// Draw batch.

enum {
    kBatchMaxVertices = 4096,
    kBatchMaxIndices = 6144,
    kBatchVertexBytes = 20,
    kRunVertices = 4, // a compatibility run is one quad
    kRunIndices = 6,
};

// Texture word bits of a batch vertex.
enum {
    kTexWordPageXMask = 0x000F,
    kTexWordPageY = 0x0010,
    kTexWordSemiShift = 5,
    kTexWordDepthShift = 7,
    kTexWordAuxiliary = 0x0200,
    kTexWordDither = 0x4000,
    kTexWordUntextured = 0x8000,
    kMarkerSemiTransparent = 0x80,
    kMarkerOpaque = 0xFF,
    kSemiModeSubtract = 2,
};

// The vertex of the batch and of the GPU vertex buffer; the layout is fixed.
struct BatchVertex {
    int16_t x, y;       // packet coordinates; the vertex stage adds the offset
    uint16_t u, v;
    uint16_t clut;      // bits 0-5 x in 16-pixel steps, bits 6-15 row
    uint16_t tpage;     // the texture word (kTexWord...)
    uint8_t r, g, b;
    uint8_t marker;     // 0x80 semi-transparent, 0xFF opaque
    uint8_t twin[4];    // AND u, AND v, OR u, OR v
};
static_assert(sizeof(BatchVertex) == kBatchVertexBytes, "the GPU vertex layout is 20 bytes");

struct DrawBatch {
    BatchVertex vertices[kBatchMaxVertices];
    uint16_t indices[kBatchMaxIndices];
    BatchVertex *vertexCur = vertices;
    uint16_t *indexCur = indices;
    uint16_t nVertices;
    int32_t nIndices;
    // What merged compatibility runs stand for beyond their own quad, so the
    // capacity tests count a run of width k as k single-pixel quads.
    int32_t savedVertices;
    int32_t savedIndices;
    uint8_t hasTexture;
};
extern DrawBatch g_batch;

// ---------------------------------------------------------------------------
// Drawing and display state, set by the GP0/GP1 state operations.

struct VramRect {
    int32_t x, y, w, h;
};
struct VramPoint {
    int32_t x, y;
};

struct DrawState {
    VramRect scissorRect;     // native pixels, derived from the drawing area
    VramPoint drawAreaStart;
    VramPoint drawAreaEnd;    // inclusive corner
    VramPoint drawOffset;
    uint16_t curTpage;
    int32_t dither;           // bit 9 of the last draw-mode word
    uint32_t curTwin;         // bytes: AND u, AND v, OR u, OR v
    int32_t ditherMode;       // 0 follow the draw mode, 1 never dither
    // The offset as drawing applies it: the console's signed 11-bit fields,
    // so x 10 with an offset of -5 lands at 5. drawOffset keeps the fields
    // reduced into video memory (0..1023, 0..511) for its other readers.
    VramPoint drawOffsetSigned;
};
extern DrawState g_drawState;

struct DisplayState {
    VramPoint displayArea;
    VramPoint displaySize;
    VramPoint curDisplaySize;
    int32_t setDispHoriz, setDispVert;
    int32_t curDispHoriz, curDispVert;
    uint8_t isPal;
    uint8_t dispOn;
};
extern DisplayState g_displayState;

// Puts the drawing and display state back to their start values (tests).
void Draw_ResetStateForTests(void);

// ---------------------------------------------------------------------------
// GPU resources and the one pending command buffer.

// An upload buffer written front to back through the recorded work: each
// write goes behind the last, and only a write that no longer fits starts
// again at the front of a buffer the GPU is done with (the buffer is
// cycled), so nothing waits for the GPU. The GPU buffers the batch rings
// feed keep the same offsets, and are cycled at their first upload after
// the ring was.
struct UploadRing {
    SDL_GPUTransferBuffer *buffer;
    uint32_t size;
    uint32_t used;     // bytes handed out
    uint32_t uploaded; // bytes before this are recorded for upload
    uint8_t cycled;    // cycled since the last upload into its GPU buffer
};

// Batch vertices and indices the rings hold: room for a whole frame of
// batches, so a frame's batches need neither a fresh buffer nor a wait.
// Indices in the ring are 32-bit and count from the ring's first vertex,
// so batches one after another draw as one (those with the depth target
// keep their own order: their indices count from their first vertex).
enum {
    kRingVertices = 1 << 18,
    kRingIndices = kRingVertices / kRunVertices * kRunIndices,
    kRingVertexBytes = kRingVertices * kBatchVertexBytes,
    kRingIndexBytes = kRingIndices * 4,
};

struct GpuResources {
    SDL_GPUTexture *vramRender;       // native video memory, colour target
    SDL_GPUTexture *vramSample;       // the copy textured primitives sample
    SDL_GPUTexture *auxiliaryVram;    // the upload-context copy
    SDL_GPUTexture *scaledVramRender; // only while internalRes >= 2
    SDL_GPUTexture *vramDepth;        // vertex order of batches with textured
    SDL_GPUTexture *scaledVramDepth;  // subtractive runs, native and scaled
    SDL_GPUSampler *vramSampler;
    SDL_GPUSampler *presentNearestSampler;
    SDL_GPUSampler *presentLinearSampler;
    SDL_GPUBuffer *vbuf;              // the vertex ring's GPU side
    SDL_GPUBuffer *ibuf;              // the index ring's GPU side
    UploadRing vertexRing;            // batch and fill vertices
    UploadRing indexRing;             // batch indices
    UploadRing texUpload;             // texels of loads and movie frames
    SDL_GPUTransferBuffer *texDownloadTransfer;
    SDL_GPUGraphicsPipeline *pipeTriAdd;
    SDL_GPUGraphicsPipeline *pipeTriSub;
    // With the depth target: no depth test, then the two ordered draws of
    // textured subtractive runs (opaque texels, semi-transparent texels).
    SDL_GPUGraphicsPipeline *pipeDepthAdd;
    SDL_GPUGraphicsPipeline *pipeDepthSub;
    SDL_GPUGraphicsPipeline *pipeOrderedOpaque;
    SDL_GPUGraphicsPipeline *pipeOrderedSemi;
    SDL_GPUGraphicsPipeline *pipeClear;
    SDL_GPUGraphicsPipeline *pipePresent;
    SDL_GPUTexture *keptPicture;      // the last present's plain picture, while kept
    uint32_t keptWidth, keptHeight;
    uint8_t keepPlainPictures;
    uint8_t lastPresentKept;          // the last present showed keptPicture
    SDL_GPUCommandBuffer *pendingCmd;
    SDL_GPUFence *frameFence;         // the last presented frame's work
    uint32_t sampleDirty[kVramTileRows];
    uint8_t externalVramHandle;
    int32_t setInternalRes = 1;       // requested scale factor, 1..8
    int32_t internalRes = 1;          // applied scale factor
    int32_t textureUploadContext;
};
extern GpuResources g_gpu;
extern VideoGpuCounters g_gpuCounters;

// CPU copy of video memory that image stores answer from. A pixel is known
// when its valid byte is 1 and its tile is not stale. Marking a rectangle
// changed makes the 32 x 32 tiles wholly inside it stale and clears valid
// bytes only in the tiles it covers in part and that may hold known pixels,
// so a flush over the whole drawing area costs a few words; the first write
// into a stale tile clears the tile's valid bytes first. Tile masks are laid
// out as sampleDirty.
struct VramReadCache {
    uint16_t pixels[kVramPixels];
    uint8_t valid[kVramPixels];
    uint32_t staleTiles[kVramTileRows];
    uint32_t knownTiles[kVramTileRows]; // clear: no valid byte of the tile is 1
};
extern VramReadCache g_vramReadCache;
// Forgets every pixel (the platform's shutdown).
void VramReadCacheForgetAll(void);

bool CreateGpuResources(void);
// Releases everything CreateGpuResources made (and the scaled target).
void ReleaseGpuResources(void);
// The pending command buffer, with the flushed batches recorded into it
// first, for work that must follow them.
SDL_GPUCommandBuffer *AcquireCmd(void);
// The pending command buffer as it stands (the batch flush's own).
SDL_GPUCommandBuffer *AcquirePendingCmd(void);
// Submits the pending command buffer, if any; with wait, also waits for it.
bool SubmitPendingCmd(bool wait);
// Submits a presented frame's work and waits, if it has not finished yet,
// for the frame before: one frame stays in flight, so the rings and the
// GPU's memory are reused rather than grown while the GPU falls behind (a
// swapchain paces the same way; without one nothing else would).
bool SubmitFrameCmd(void);
// Marks a rectangle changed: its tiles in sampleDirty, and its pixels
// unknown to the read cache.
void MarkVramDirty(int32_t x, int32_t y, int32_t w, int32_t h);
void SyncNativeVramToScaled(int32_t x, int32_t y, int32_t w, int32_t h);
// Copies a native rectangle's drawing from the scaled target back down.
void BlitScaledToNative(SDL_GPUCommandBuffer *cmd, const VramRect &native);
bool DownloadVramRegionAsRGBA8888(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t *destination);
// Room for bytes in a ring, mapped, and where it lies; null on failure
// (logged under function). Unmap before the next map of the ring.
uint8_t *UploadRingMap(UploadRing *ring, uint32_t bytes, uint32_t *offset, const char *function);
void UploadRingUnmap(UploadRing *ring);
// Copies size bytes into the ring (mapping and unmapping it) and tells
// where; false when it cannot be mapped. A ring that must cycle for them
// has nothing left to upload: the caller recorded the flushed batches.
bool UploadRingWrite(UploadRing *ring, const void *bytes, uint32_t size, uint32_t *offset, const char *function);
// Starts the ring again at its front: nothing written into it is read any
// more (the GPU finished, or the resources are new).
void UploadRingRewind(UploadRing *ring);
// Whether bytes more fit without cycling.
bool UploadRingFits(const UploadRing &ring, uint32_t bytes);
// Records the upload of the ring's bytes written since the last one into
// the same offsets of target.
void UploadRingToBuffer(SDL_GPUCopyPass *pass, UploadRing *ring, SDL_GPUBuffer *target);
// The texture upload ring.
uint8_t *MapTextureUpload(uint32_t bytes, uint32_t *offset, const char *function);
void UnmapTextureUpload(void);
void ApplyPendingInternalRes(void);
int32_t AdjustInternalRes(int32_t requested);

// ---------------------------------------------------------------------------
// Tiles and runs: the pure parts of a flush.

// Columns x0..x1-1 as a mask of tile columns; x0 < x1 inside video memory.
uint32_t VramTileColumnMask(int32_t x0, int32_t x1);
// Whether any tile of the rectangle (clamped to video memory) is set.
bool VramTilesDirty(const uint32_t dirty[kVramTileRows], int32_t x, int32_t y, int32_t w, int32_t h);
// The tile test: does the batch sample a dirty page or CLUT tile?
bool BatchSamplesDirtyTile(const uint32_t dirty[kVramTileRows], const BatchVertex *vertices, int32_t count);

// One draw of a flush. Textured subtractive triangles are drawn twice, the
// add pipeline for their opaque texels, then the subtract pipeline for their
// semi-transparent ones, so opaque texels stay opaque. Both draws test the
// depth of the batch's vertex order, which keeps queue order where the
// triangles of a run overlap (sdl3_gpu_batch.cpp).
enum DrawPassFilter : uint8_t {
    kPassAllTexels = 0,
    kPassSemiTexels = 1,
    kPassOpaqueTexels = 2,
};
struct DrawStep {
    int32_t firstIndex;
    int32_t indexCount;
    uint8_t subtract;   // pipe_tri_sub, else pipe_tri_add
    uint8_t auxiliary;  // sample auxiliary_vram, else vram_sample
    uint8_t filter;     // DrawPassFilter
};
enum { kMaxDrawSteps = 2 * (kBatchMaxIndices / 3) };
int32_t PlanBatchRuns(const BatchVertex *vertices, int32_t nVertices, const uint16_t *indices, int32_t nIndices,
                      DrawStep *steps);

// The native rectangle a batch drawn under scissor touches, clamped to
// video memory; false when nothing is left.
bool ClampScissorToVram(const VramRect &scissor, VramRect *out);

// ---------------------------------------------------------------------------
// Batch operations.

void Draw_ResetBuffer(void);
// A flush moves the batch into the rings and notes how to draw it; the
// flushed batches are recorded together, as one copy pass and one render
// pass, when anything else needs the command buffer (AcquireCmd, a submit),
// when a batch needs a fresh sample copy or when the rings are full.
void Draw_FlushBufferInternal(void);
void Draw_FlushBuffer(void);
void UpdateScissor(void);
// A run's first texel and its step a pixel, -1, 0 or 1 each way. A step of
// -1 samples the right texel only at the native scale: in a scaled target a
// console pixel's later samples fall below the pixel's texel.
struct RunTexels {
    int32_t u, v, du, dv;
};
// A run of width pixels on row y as one quad, counted as width single-pixel
// quads; flushes first when one more quad would not fit.
void Draw_EnqueueSteppedRun(const BatchVertex *templ, int32_t x, int32_t y, int32_t width, bool explicitTexel,
                            const RunTexels &texels, int32_t red, int32_t green, int32_t blue);
// The same with u stepping by one a pixel, as a rectangle's rows do.
static inline void Draw_EnqueueCompatibilityRun(const BatchVertex *templ, int32_t x, int32_t y, int32_t width,
                                                bool explicitTexel, int32_t u, int32_t v, int32_t red, int32_t green,
                                                int32_t blue)
{
    Draw_EnqueueSteppedRun(templ, x, y, width, explicitTexel, {u, v, 1, 0}, red, green, blue);
}
// Closes a run whose four vertices were just written at vertexCur: its two
// triangles' indices, the counts, and the texture flag of a textured run (a
// run may open a new batch after a flush; its texels must be tested for a
// refresh like the primitive's own).
static inline void Draw_CloseRunQuad(const BatchVertex &templ)
{
    const uint16_t n = g_batch.nVertices;
    uint16_t *index = g_batch.indexCur;
    index[0] = n;
    index[1] = (uint16_t)(n + 1);
    index[2] = (uint16_t)(n + 2);
    index[3] = (uint16_t)(n + 1);
    index[4] = (uint16_t)(n + 3);
    index[5] = (uint16_t)(n + 2);
    g_batch.nVertices = (uint16_t)(n + kRunVertices);
    g_batch.nIndices += kRunIndices;
    g_batch.vertexCur += kRunVertices;
    g_batch.indexCur += kRunIndices;
    if (!(templ.tpage & kTexWordUntextured)) {
        g_batch.hasTexture = 1;
    }
}
// The same run one pixel wide, texel given, for a batch the caller has
// already made room in (its counts at most kRunVertices and kRunIndices
// below the limits): the same vertices and indices, written a word at a
// time as the pixel correction queues many. The words every vertex of a
// pixel shares (bytes 8-15 CLUT, page, colour and marker; 16-19 window)
// depend only on the template and the colour, so a caller queueing many
// pixels of one colour makes them once.
struct PixelWords {
    uint64_t look;
    uint32_t window;
};
static inline PixelWords Draw_CompatibilityPixelWords(const BatchVertex &templ, int32_t red, int32_t green,
                                                      int32_t blue)
{
    PixelWords words;
    memcpy(&words.look, (const uint8_t *)&templ + 8, sizeof words.look);
    memcpy(&words.window, (const uint8_t *)&templ + 16, sizeof words.window);
    words.look = (words.look & 0xFF000000FFFFFFFFull) | (uint64_t)(uint8_t)red << 32 |
                 (uint64_t)(uint8_t)green << 40 | (uint64_t)(uint8_t)blue << 48;
    return words;
}
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
static inline void Draw_EnqueuePixelWords(const BatchVertex &templ, const PixelWords &words, int32_t x, int32_t y,
                                          int32_t u, int32_t v)
{
    static_assert(offsetof(BatchVertex, u) == 4 && offsetof(BatchVertex, clut) == 8 && offsetof(BatchVertex, r) == 12 &&
                      offsetof(BatchVertex, twin) == 16,
                  "the words below follow the vertex layout");
    const uint16_t left = (uint16_t)(x - g_drawState.drawOffsetSigned.x);
    const uint16_t top = (uint16_t)(y - g_drawState.drawOffsetSigned.y);
    // Bytes 0-7 x, y, u, v.
    const uint64_t texel = ((uint64_t)(uint16_t)u | (uint64_t)(uint16_t)v << 16) << 32;
    const uint64_t right = (uint16_t)(left + 1), bottom = (uint16_t)(top + 1);
    const uint64_t corners[kRunVertices] = {left | (uint64_t)top << 16, right | (uint64_t)top << 16,
                                            left | bottom << 16, right | bottom << 16};
    uint8_t *bytes = (uint8_t *)g_batch.vertexCur;
    for (int32_t i = 0; i < kRunVertices; i++) {
        const uint64_t place = corners[i] | texel;
        memcpy(bytes + i * kBatchVertexBytes, &place, sizeof place);
        memcpy(bytes + i * kBatchVertexBytes + 8, &words.look, sizeof words.look);
        memcpy(bytes + i * kBatchVertexBytes + 16, &words.window, sizeof words.window);
    }
    Draw_CloseRunQuad(templ);
}
#endif
static inline void Draw_EnqueueCompatibilityPixel(const BatchVertex &templ, int32_t x, int32_t y, int32_t u, int32_t v,
                                                  int32_t red, int32_t green, int32_t blue)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    Draw_EnqueuePixelWords(templ, Draw_CompatibilityPixelWords(templ, red, green, blue), x, y, u, v);
#else
    Draw_EnqueueCompatibilityRun(&templ, x, y, 1, true, u, v, red, green, blue);
#endif
}
void Draw_ExequeSync(void);

// Flushed batches not yet recorded: where each lies in the rings and what
// it is drawn with.
struct FlushedBatch {
    uint32_t vertexOffset, indexOffset; // bytes into the rings
    int32_t firstStep, stepCount;       // in FlushedBatches::steps
    VramRect scissor;                   // clamped to video memory
    VramPoint offset;                   // the drawing offset
    uint8_t ordered;                    // drawn with the depth target, alone in its pass
    uint8_t scaled;                     // drawn into the scaled target
};
enum {
    kFlushedBatchesMax = 2048,
    kFlushedStepsMax = 4 * kMaxDrawSteps,
};
struct FlushedBatches {
    int32_t count;
    int32_t stepCount;
    uint8_t refreshFirst; // the sample copy is refreshed before they draw
    FlushedBatch batches[kFlushedBatchesMax];
    DrawStep steps[kFlushedStepsMax];
};
extern FlushedBatches g_flushed;
// Records the flushed batches into the pending command buffer.
void Draw_RecordFlushedBatches(void);
// Forgets them unrecorded (the resources go away).
void Draw_ForgetFlushedBatches(void);

struct DispatchProfile {
    uint64_t correctionNs;
    uint64_t gouraudNs;
    uint64_t flushNs;
    uint32_t correctionCalls;
    uint32_t gouraudCalls;
    uint32_t flushCalls;
};
extern DispatchProfile g_dispatchProfile;
// The dispatch trace switch, read once.
bool DrawDispatchTraceEnabled(void);
// Forgets the environment switches read once, so tests can set them again.
void Draw_ResetSwitchesForTests(void);

// ---------------------------------------------------------------------------
// Shaders and pipelines.

extern const unsigned char console_vert_spv[], console_frag_spv[], clear_vert_spv[], clear_frag_spv[],
    present_vert_spv[], present_frag_spv[];
extern const unsigned char console_vert_msl[], console_frag_msl[], clear_vert_msl[], clear_frag_msl[],
    present_vert_msl[], present_frag_msl[];
extern const uint32_t console_vert_spv_len, console_frag_spv_len, clear_vert_spv_len, clear_frag_spv_len,
    present_vert_spv_len, present_frag_spv_len;
extern const uint32_t console_vert_msl_len, console_frag_msl_len, clear_vert_msl_len, clear_frag_msl_len,
    present_vert_msl_len, present_frag_msl_len;

SDL_GPUShader *CreateShader(const unsigned char *spirv, size_t spirvSize, const unsigned char *msl, size_t mslSize,
                            SDL_GPUShaderStage stage, uint32_t samplerCount, uint32_t uniformBufferCount);
// The depth target of textured subtractive runs: absent, present but not
// tested, tested as "greater" and written, tested only.
enum ConsoleDepth : uint8_t {
    kConsoleDepthNone = 0,
    kConsoleDepthUntested = 1,
    kConsoleDepthOrderWrite = 2,
    kConsoleDepthOrderTest = 3,
};
enum { kDepthFormat = SDL_GPU_TEXTUREFORMAT_D16_UNORM };
SDL_GPUGraphicsPipeline *CreateConsolePipeline(SDL_GPUShader *vertexShader, SDL_GPUShader *fragmentShader,
                                               bool subtract, ConsoleDepth depth = kConsoleDepthNone);
SDL_GPUGraphicsPipeline *CreateClearPipeline(SDL_GPUShader *vertexShader, SDL_GPUShader *fragmentShader);
SDL_GPUGraphicsPipeline *CreatePresentPipeline(SDL_GPUShader *vertexShader, SDL_GPUShader *fragmentShader,
                                               SDL_GPUTextureFormat format);

// ---------------------------------------------------------------------------
// Device and window (sdl3_gpu_platform.cpp).

struct GpuPlatform {
    SDL_Window *window;
    SDL_GPUDevice *device;
    bool initialized;   // a start was attempted
    bool initializedOk;
    bool swapchainOk;
    bool headless;
    // The device's kind, asked once per device (sdl3_gpu_device_kind.cpp).
    bool deviceKindAsked;
    int deviceKindResult;
    VideoDeviceKind deviceKind;
};
extern GpuPlatform g_platform;

bool InitPlatform(void);
void ResetPlatform(void);
// A physical device as SDL's Vulkan backend weighs it: its Vulkan type
// (a VkPhysicalDeviceType value) and whether it has the features, device
// extensions and a presenting graphics queue the backend requires.
struct VideoDeviceCandidate {
    int32_t type;
    int32_t suitable;
};
// The index of the device SDL's Vulkan backend (3.2, not preferring low
// power) takes from the list in its order, or -1 when it takes none.
int32_t Video_ChooseDeviceAsSdl(const VideoDeviceCandidate *devices, uint32_t count);
// Tells the C library to keep freed memory for the next frame instead of
// returning it to the system (heap_keep.cpp); true when it took the values.
bool Video_KeepHeapBetweenFrames(void);

// ---------------------------------------------------------------------------
// Primitive rasterisation (sdl3_gpu_prim.cpp), the state words and display
// commands (sdl3_gpu_state.cpp) and the steps they hand on to.

// Code bits of a drawing primitive (GP0 0x20..0x7F).
enum {
    kPrimCodeRaw = 0x01,      // textured polygons and rectangles: no modulation
    kPrimCodeSemi = 0x02,
    kPrimCodeTextured = 0x04, // lines: with 0x08, four vertices
    kPrimCodeQuad = 0x08,     // lines: polyline; rectangles: a size bit
    kPrimCodeGouraud = 0x10,  // rectangles: a size bit
    kPrimFamilyMask = 0xE0,
    kPrimFamilyPolygon = 0x20,
    kPrimFamilyLine = 0x40,
    kPrimFamilyRect = 0x60,
    kPrimRectSizeMask = 0x18,
    kPrimRawColour = 128,     // a raw texel is drawn unmodulated
    // A polygon's vertices keep the page, mode, depth and the auxiliary
    // texture bit of its page word; the current page keeps the first three,
    // so later primitives never sample the auxiliary texture.
    kTexWordPolygonMask = 0x03FF,
    kTexWordStateMask = 0x01FF,
    kClutNone = 0xFFFF,
};

// A primitive's 11-bit signed coordinate (bits 11-15 of the half ignored).
static inline int16_t PrimCoord(uint32_t half)
{
    return (int16_t)((int32_t)((half & 0x7FF) ^ 0x400) - 0x400);
}

// A rectangle's size from its code and, for a variable one, its size word.
// The rasteriser reads each half as unsigned 16-bit; the pixel correction
// reads the same halves as signed, so 0x8000 and 0xFFFF are negative there.
enum RectSizeSign : uint8_t {
    kRectSizeUnsigned = 0,
    kRectSizeSigned = 1,
};
struct PrimSize {
    int32_t w, h;
};
PrimSize PrimRectSize(uint32_t code, uint32_t sizeWord, RectSizeSign sign);

// ---------------------------------------------------------------------------
// The console's span rule and the GPU's coverage (sdl3_gpu_raster_rules.cpp).
// Coordinates are video-memory pixels: packet coordinates plus the drawing
// offset; pixel (x, y) is the GPU sample at its centre.

// The console's span of row y of a triangle of three (x, y) pairs: first
// and last pixel, both included; false when the row holds none.
bool ConsoleFlatTriangleSpan(const int32_t triangle[3][2], int32_t y, int32_t *left, int32_t *right);

// A triangle prepared for the console's texture and colour stepping: its
// vertices sorted by y (ties keep packet order) in video-memory pixels.
struct PreparedTriangle {
    int32_t order[3]; // the given vertex (0..2) at each sorted place
    int32_t x[3], y[3];
    int32_t u[3], v[3];
    int32_t r[3], g[3], b[3];
    int32_t offsetX, offsetY;
    bool flat; // the three colours are equal
};
void PrepareTextureTriangle(PreparedTriangle *out, const BatchVertex *a, const BatchVertex *b, const BatchVertex *c,
                            int32_t offsetX, int32_t offsetY);

// One row of a prepared triangle: its pixels and where the row meets the
// two edges, exactly: x = num / den, and each value as a numerator over the
// same den (u and v exact, colours already truncated to whole values).
enum { kSpanU, kSpanV, kSpanR, kSpanG, kSpanB, kSpanValues };
struct TriangleSpan {
    int32_t first, last;
    bool flat;          // the colours are flatRgb all along
    int32_t flatRgb[3];
    int64_t leftNum, leftDen, rightNum, rightDen;
    int64_t left[kSpanValues], right[kSpanValues];
    int32_t shortFrom, shortTo; // the short edge's sorted vertices
    bool shortLeft;             // the short edge is the left end
};
bool TextureTriangleSpanAt(const PreparedTriangle &triangle, int32_t y, TriangleSpan *out);
// The same in two steps: the span and its ends, then the values there.
bool TextureTriangleSpanEdges(const PreparedTriangle &triangle, int32_t y, TriangleSpan *out);
void TextureTriangleSpanValues(const PreparedTriangle &triangle, int32_t y, TriangleSpan *span);

// The console's 16.16 fixed point.
enum { kFixedShift = 16, kFixedOne = 1 << kFixedShift };

// The console's 16.16 stepping along a span: the value at pixel x is
// (start + step (x - first)) >> 16. Start and step are the span's exact
// values truncated, held within +-2^46.
struct SpanStepper {
    int32_t first;
    int64_t start[kSpanValues];
    int64_t step[kSpanValues];
};
void SpanStepperInit(SpanStepper *out, const TriangleSpan &span);
// A triangle's texture plane exactly: u at (x, y) is
// (u0 + ux (x - x0) + uy (y - y0)) / den, v likewise; den > 0, or 0 when
// the triangle has no area.
struct ExactPlane {
    int64_t x0, y0, den;
    int64_t u0, ux, uy, v0, vx, vy;
    // The same for every row: 1 / den, and the 16.16 x steps of u and v
    // (stepsFit false when there are none or they do not fit 64 bits).
    double inverseDen;
    int64_t stepU, stepV;
    bool stepsFit;
};
void ExactPlanePrepare(ExactPlane *out, const BatchVertex *a, const BatchVertex *b, const BatchVertex *c,
                       int32_t offsetX, int32_t offsetY);
// The console's 16.16 u and v at pixel (x, y) of the plane's triangle
// (truncated toward zero, held): the same as the plane walk's. The
// triangle's vertices and the pixel lie within 2047 of each other along x
// and along y, its den is above 0.
inline void ExactPlaneAt(const ExactPlane &plane, int32_t x, int32_t y, int64_t *u, int64_t *v);
// The same stepping as SpanStepperInit for row y of the plane's triangle,
// with u and v taken from the plane where the span has width.
void SpanStepperInitPlane(SpanStepper *out, const TriangleSpan &span, const ExactPlane &plane, int32_t y);
// The same for a flat triangle's span without its values (TextureTriangle-
// SpanEdges alone); false when they are needed after all.
bool SpanStepperFromPlane(SpanStepper *out, const TriangleSpan &span, const ExactPlane &plane, int32_t y);
// The console's texel (0..255) and colour (clamped 0..255) at pixel x.
struct ConsoleTexel {
    int32_t u, v, r, g, b;
};
ConsoleTexel SpanStepperAt(const SpanStepper &stepper, int32_t x);
// The same values at pixel x of row y's span (TextureTriangleSpanAt
// stepped by SpanStepperInitPlane), worked out for that pixel alone; false
// where the plane's steps do not fit (then its stepping is needed). The
// triangle and the pixel lie within 2047 of each other along x and along
// y, x inside the span.
bool SpanValuesAt(const PreparedTriangle &triangle, const ExactPlane &plane, int32_t y, int32_t x, ConsoleTexel *out);

// The GPU's texture coordinate plane over a triangle (vertex a with the
// drawing offset as anchor).
struct TextureGradient {
    double xa, ya, ua, va;
    double dudx, dudy, dvdx, dvdy;
    bool degenerate; // the triangle has no area
};
void ModernTexturePrepare(TextureGradient *out, const BatchVertex *a, const BatchVertex *b, const BatchVertex *c,
                          int32_t offsetX, int32_t offsetY);
// The same from the triangle's exact plane and vertex a's u and v.
void TextureGradientFromPlane(TextureGradient *out, const ExactPlane &plane, int32_t u, int32_t v);

// The GPU's coverage of a triangle: top-left rule on pixel centres, a pixel
// exactly on a vertex taken as not drawn. 64-bit integer arithmetic.
struct GpuTriangle {
    int64_t x[3], y[3];
    int64_t sign; // +1 for an area of 0 or more, -1 below
    bool empty;   // no area: draws nothing
    // What edge e (vertex e to e + 1) bounds on a row: its x coefficient
    // -sign dy is above 0 (the interval's start), below 0 (its end) or 0
    // (no height: the whole row is in or out); and 1 where a pixel exactly
    // on it is not drawn (not a top or left edge), else 0.
    int8_t faces[3];
    int8_t exclusive[3];
};
void GpuTrianglePrepare(GpuTriangle *out, const int32_t xs[3], const int32_t ys[3]);
bool GpuTriangleCovers(const GpuTriangle &triangle, int32_t x, int32_t y);
// The pixels of row y the GPU draws, as one interval; false when none.
bool GpuTriangleRowInterval(const GpuTriangle &triangle, int32_t y, int32_t *left, int32_t *right);

// floor(num / den) and its rest (0 <= rest < den) for den > 0: the
// division's quotient and remainder, moved down by one where the remainder
// is below 0.
static inline void FloorDivRest(int64_t num, int64_t den, int64_t *quotient, int64_t *rest)
{
    const int64_t q = num / den, r = num % den;
    const int64_t below = r >> 63; // -1 where the quotient was rounded up
    *quotient = q + below;
    *rest = r + (den & below);
}

// Walking a triangle down its rows: floor((n0 + s y) / den), den > 0, kept
// as quotient and remainder and stepped to the next row exactly with an
// addition, instead of a division a row.
struct RowWalk {
    int64_t quotient, rest; // 0 <= rest < den
    int64_t den, stepQuotient, stepRest;
};
// The console's span ends: x of the sorted edges 0-1, 1-2 and 0-2 (unused
// ones have den 1 and no step).
struct TriangleWalk {
    RowWalk edge[3];
};
void TriangleWalkStart(TriangleWalk *out, const PreparedTriangle &triangle, int32_t y);
// TextureTriangleSpanEdges of the walk's row y.
bool TriangleWalkSpanEdges(const PreparedTriangle &triangle, const TriangleWalk &walk, int32_t y, TriangleSpan *out);
// The GPU's row interval: for each edge the bound it sets on x (from or to
// as the edge faces), or none when it has no height.
struct GpuWalk {
    RowWalk bound[3];
};
void GpuWalkStart(GpuWalk *out, const GpuTriangle &triangle, int32_t y);
// A flat triangle's u and v stepping walked down its rows: 65536 times the
// plane's numerator at (x, row) as a walk over den, moved along x to each
// span's first pixel by additions. usable is false when the values over the
// triangle's box might not fit 64 bits (then SpanStepperFromPlane is used).
struct PlaneWalk {
    int64_t x; // the column the walks stand at
    RowWalk u, v;
    int64_t uxQuotient, uxRest, vxQuotient, vxRest; // one column along
    bool usable;
};
void PlaneWalkStart(PlaneWalk *out, const ExactPlane &plane, const PreparedTriangle &triangle, int32_t y);
// SpanStepperFromPlane of the walk's row.
bool PlaneWalkStepper(SpanStepper *out, const TriangleSpan &span, const ExactPlane &plane, PlaneWalk *walk);
// The next row, without a branch (the carry falls either way at random).
static inline void RowWalkNext(RowWalk *walk)
{
    const int64_t rest = walk->rest + walk->stepRest - walk->den; // -den <= rest < den
    const int64_t below = rest >> 63;                               // -1 when there is no carry
    walk->quotient += walk->stepQuotient + 1 + below;
    walk->rest = rest + (walk->den & below);
}
// Brings a walk's rest, moved out of [0, den) by any amount, back in.
void RowWalkSettle(RowWalk *walk);
// Moves a walk along x by delta columns of (quotient, rest) each.
static inline void RowWalkAlong(RowWalk *walk, int64_t delta, int64_t quotient, int64_t rest)
{
    walk->quotient += delta * quotient;
    walk->rest += delta * rest;
    if (delta < -4 || delta > 4) {
        RowWalkSettle(walk);
        return;
    }
    while (walk->rest >= walk->den) {
        walk->rest -= walk->den;
        walk->quotient++;
    }
    while (walk->rest < 0) {
        walk->rest += walk->den;
        walk->quotient--;
    }
}
// 16.16 values are held within +-2^46, so a step times any distance in
// video memory stays far inside 64 bits.
static const int64_t kSpanFixedLimit = (int64_t)1 << 46;
static inline int64_t SpanHoldFixed(int64_t value)
{
    return value > kSpanFixedLimit ? kSpanFixedLimit : value < -kSpanFixedLimit ? -kSpanFixedLimit : value;
}
// ExactPlaneAt, in the header: the walks ask it on many rows.
inline void ExactPlaneAt(const ExactPlane &plane, int32_t x, int32_t y, int64_t *u, int64_t *v)
{
    // Within the box each numerator stays below 2^33 and its 65536 times
    // below 2^49. The integer division truncates toward zero as the
    // console does, in fewer steps than settling a double's estimate.
    const int64_t dx = (int64_t)x - plane.x0, dy = (int64_t)y - plane.y0;
    const int64_t fixedU = (plane.u0 + plane.ux * dx + plane.uy * dy) * kFixedOne;
    const int64_t fixedV = (plane.v0 + plane.vx * dx + plane.vy * dy) * kFixedOne;
    *u = SpanHoldFixed(fixedU / plane.den);
    *v = SpanHoldFixed(fixedV / plane.den);
}
// A usable plane walk moved to column x: the console's 16.16 u and v there
// (the plane's values truncated toward zero, held).
static inline void PlaneWalkAt(PlaneWalk *walk, int32_t x, int64_t *u, int64_t *v)
{
    const int64_t delta = (int64_t)x - walk->x;
    RowWalkAlong(&walk->u, delta, walk->uxQuotient, walk->uxRest);
    RowWalkAlong(&walk->v, delta, walk->vxQuotient, walk->vxRest);
    walk->x = x;
    // n / den truncated toward zero: n is below 0 where its floor is.
    *u = SpanHoldFixed(walk->u.quotient + (walk->u.quotient < 0 && walk->u.rest != 0 ? 1 : 0));
    *v = SpanHoldFixed(walk->v.quotient + (walk->v.quotient < 0 && walk->v.rest != 0 ? 1 : 0));
}

// The GPU's row interval from the bounds its edges set, lo and hi, less the
// vertices; false when empty. Worked out without branches: rows are short
// and each test falls either way.
static inline int64_t GpuIsVertex(const GpuTriangle &t, int64_t x, int64_t y)
{
    return (int64_t)(((t.x[0] == x) & (t.y[0] == y)) | ((t.x[1] == x) & (t.y[1] == y)) |
                     ((t.x[2] == x) & (t.y[2] == y)));
}
static inline bool GpuIntervalInside(const GpuTriangle &t, int32_t y, int64_t lo, int64_t hi, int32_t *left,
                                     int32_t *right)
{
    // Far interval ends are brought in to where the answer can matter.
    static const int64_t kIntervalReach = (int64_t)1 << 24;
    if (lo == INT32_MIN || hi == INT32_MAX) {
        return false; // unbounded: only a row outside the triangle
    }
    // The interval is convex, so a point brought in stays inside it.
    lo = lo < -kIntervalReach ? -kIntervalReach : lo > kIntervalReach ? kIntervalReach : lo;
    hi = hi < -kIntervalReach ? -kIntervalReach : hi > kIntervalReach ? kIntervalReach : hi;
    // Inside the solved interval every edge passes, so only a pixel on two
    // edges at once fails the full rule: a vertex. The triangle has area
    // (callers ask nothing of an empty one), so a row meets at most two
    // vertices, at the ends of its cross-section: one step in from each end
    // leaves none (where both ends are vertices one pixel apart, the second
    // step empties the interval).
    lo += GpuIsVertex(t, lo, y);
    hi -= (int64_t)(lo <= hi) & GpuIsVertex(t, hi, y);
    *left = (int32_t)lo;
    *right = (int32_t)hi;
    return lo <= hi;
}
// GpuTriangleRowInterval of the walk's row y.
static inline bool GpuWalkRowInterval(const GpuTriangle &t, const GpuWalk &walk, int32_t y, int32_t *left,
                                      int32_t *right)
{
    if (t.empty) {
        return false;
    }
    int64_t lo = INT32_MIN, hi = INT32_MAX;
    for (int32_t e = 0; e < 3; e++) {
        const int64_t bound = walk.bound[e].quotient;
        if (t.faces[e] == 0) {
            if (bound < 0) {
                return false;
            }
        } else if (t.faces[e] > 0) {
            lo = -bound > lo ? -bound : lo;
        } else {
            hi = bound < hi ? bound : hi;
        }
    }
    return GpuIntervalInside(t, y, lo, hi, left, right);
}

// ---------------------------------------------------------------------------
// Pixel correction (sdl3_gpu_correct.cpp): where the GPU's rasterisation of
// an opaque quad or an opaque textured rectangle differs from the console,
// the console's pixels are drawn again as runs in the same batch. The quad's
// four vertices and code; the rectangle's first vertex and its size as
// signed halves.
void CorrectOpaqueQuad(const BatchVertex quad[4], uint32_t code);
void CorrectOpaqueTexturedRect(const BatchVertex *corner, int32_t w, int32_t h);
// Whether the rectangle's runs cover every render-target pixel its own quad
// would draw (at the scale factor, inside the scissor), so that the quad
// need not be queued.
bool CorrectRectRunsCoverQuad(const BatchVertex *corner, int32_t w, int32_t h);
// Runs and their pixels queued by corrections since the process began.
struct CorrectionCounters {
    uint64_t runs;
    uint64_t pixels;
    uint64_t walkedQuads; // quads whose rows were walked (sdl3_gpu_correct_walk.cpp)
};
extern CorrectionCounters g_correctionCounters;
// Forgets the reference switch read once (tests).
void Correct_ResetSwitchesForTests(void);
// With on, every quad takes the general rows instead of a fast path that
// gives the same runs (tests compare the two).
void Correct_UseGeneralPathForTests(bool on);
// Flushes of a batch that held something, counted only by the builds
// without a GPU (draw_backend_null_batch.cpp: the benchmark, the fuzz
// targets).
extern uint64_t g_nullBatchFlushes;

// ---------------------------------------------------------------------------
// The primitive trace and per-frame digest (sdl3_gpu_trace.cpp), for every
// polygon and rectangle queued: its vertices in packet coordinates, the
// offsets that place them and the drawing area.
void TraceGpuPrimitive(const BatchVertex *vertices, int32_t count, uint32_t code, uint16_t tpage, uint16_t clut,
                       int32_t offsetX, int32_t offsetY, int32_t areaLeft, int32_t areaTop, int32_t areaRight,
                       int32_t areaBottom);
// Prints the running frame's digest, if any (at exit).
void TraceGpuDigestFlush(void);
// The frame the trace stands in: the count of VSync(0) calls, 0 without a
// started video backend.
uint64_t TraceGpuFrameNumber(void);
// Forgets the trace state and its switches (tests).
void Trace_ResetForTests(void);

// Frame pacing: the target the display mode or the port sets, and how the
// frames are paced (sdl3_gpu_pacing.cpp). The schedule is a grid of
// vertical blanks, one every target frame time from its start; a VSync(0)
// is due at the next one and the counts of VSync(1) run from the last.
struct VideoPacing {
    double targetFps;
    double targetFrameMicroseconds;
    bool explicitRate;         // the port chose a rate; the display mode keeps off
    double driftMicroseconds;  // -5000..5000: the limiter wakes this far from the due time
    uint64_t scheduleStart;    // performance counter at the schedule's first blank; 0 none yet
    uint32_t choices;          // times the pacing was chosen
    int32_t vsyncMode = 0;     // 0 auto, 1 driver vsync, 2 limiter, 3 unpaced
    bool driverVsync = false;  // the display's vsync paces; no limiter
    bool limiter = true;
    uint64_t lastVsyncReturn = 0; // counter at the last VSync(0)'s return; the statistics' frame start
    int32_t unpacedFrames = 0; // VSync(1) answer with mode 3, 0..512
    uint64_t scheduleFrames = 0; // blanks from the schedule's start to the last VSync(0)'s due time
};
extern VideoPacing g_videoPacing;
// Starts a new schedule now (a new rate, the platform's start).
void PaceRestartSchedule(VideoPacing &pacing);
// The display-change routine: starts the platform if needed, applies a
// pending scale factor and copies the requested ranges into the applied ones.
void ApplyDisplayPendingChanges(void);
// Chooses between the display's vsync and the frame limiter.
void ChooseVideoPacing(void);

// Image operations (sdl3_gpu_image.cpp) and the CPU read cache
// (sdl3_gpu_read_cache.cpp).

struct RECT;

// The part of an image rectangle inside video memory, and where its first
// pixel lies in the caller's array, whose rows keep the rectangle's width.
struct ImageClip {
    VramRect vram;
    size_t first;
    size_t pitch;
    bool whole; // the rectangle lies inside video memory as given
};
// False when nothing of the rectangle lies inside (or w or h is 0 or below).
bool ClipImageRect(const RECT *rect, ImageClip *clip);

// Read-cache rectangles lie inside video memory; pixel arrays hold their
// rows one after another.
bool VramReadCacheCovers(const VramRect &rect);
void VramReadCacheRead(const VramRect &rect, uint16_t *pixels);
void VramReadCacheWrite(const VramRect &rect, const uint16_t *pixels);
// "TESK_VERIFY_VRAM_READ_CACHE", read once at the first cache hit.
bool VramReadCacheVerifyEnabled(void);
void VramReadCacheResetSwitchForTests(void);
