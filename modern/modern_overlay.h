// The replay of the game's 2D layer: the GPU environment a replay tracks,
// the vertex and batch records the replay fills, and the sky's
// reprojection between cameras. Open to tests and checks, which call them
// on lists of their own.
#pragma once

#include <stdint.h>

struct SDL_GPUBuffer;
struct SDL_GPUCommandBuffer;
struct SDL_GPUDevice;
struct SDL_GPUGraphicsPipeline;
struct SDL_GPUSampler;
struct SDL_GPUTexture;
struct SDL_GPUTransferBuffer;
struct CapturePacket;
struct CaptureSnapshot;
struct RenderCamera;

enum {
    kOverlayVertexCapacity = 400000,
    kOverlayBatchCapacity = 16384,
    kOverlayUntextured = 0x8000,     // attribute bit of untextured primitives
    kOverlayNoWindow = 0x0000FFFF,   // texture window that changes nothing
    kOverlayPipelineNormal = 0,
    kOverlayPipelineSubtractive = 1,
};

// One vertex of the modern shaders' input, 40 bytes.
struct OverlayVertex {
    float x, y, z, w; // clip space
    float u, v;       // texel within the page, 0..255
    uint8_t r, g, b, a;
    uint32_t attribute; // draw-mode word, bit 15 untextured
    uint32_t window;    // u AND, v AND, u OR, v OR bytes
    uint32_t palette;   // CLUT word
};
static_assert(sizeof(OverlayVertex) == 40, "the shaders' 40-byte stride");

// A run of vertices drawn with one state.
struct OverlayBatch {
    uint8_t pipeline;
    uint8_t hasScissor;
    uint8_t group;
    uint8_t layer;
    int32_t scissorX, scissorY, scissorWidth, scissorHeight; // target pixels
    uint32_t firstVertex;
    uint32_t vertexCount;
};

struct OverlayBatchList {
    OverlayVertex *vertices;
    uint32_t vertexCapacity;
    OverlayBatch *batches;
    uint32_t batchCapacity;
    uint32_t vertexCount;
    uint32_t batchCount;
    uint8_t group, layer; // what new batches take
};

// The emulated GPU environment during one replay.
struct OverlayState {
    int32_t drawMode;  // low 9 bits of the last 0xE1 word
    uint32_t window;   // in the vertex form
    int32_t scissorX, scissorY, scissorWidth, scissorHeight; // logical, y from the draw origin
    int32_t originY;   // the frame's draw origin row
    int32_t areaTop;   // y of the last 0xE3 word
    int32_t hasScissor;
    int32_t areaEmpty;
    int32_t offsetX, offsetY; // of the last 0xE5 word
};
static_assert(sizeof(OverlayState) == 48, "twelve 32-bit fields");

struct OverlayRect {
    int32_t x, y, width, height;
};

void ModernOverlayStateInit(OverlayState *state, int32_t originY);
// One environment word (0xE1..0xE5); other words change nothing.
void ModernOverlayStateApplyWord(OverlayState *state, uint32_t word);
// A logical scissor into target pixels, in place (nothing without a
// positive target and logical width).
void ModernOverlayStateScaleScissor(OverlayRect *rect, int32_t targetWidth, int32_t targetHeight, float logicalWidth,
                                    float overscan);

// Both capacities above 0; replaces the arrays: 1, or 0.
int ModernOverlayBatchesAllocate(OverlayBatchList *list, uint32_t vertexCapacity, uint32_t batchCapacity);
void ModernOverlayBatchesRelease(OverlayBatchList *list);
void ModernOverlayBatchesReset(OverlayBatchList *list, uint8_t group, uint8_t layer);
// The batch new vertices of this pipeline and state (its scissor, already
// in target pixels, or none) go to; null when the batch array is full.
OverlayBatch *ModernOverlayBatchesBegin(OverlayBatchList *list, uint8_t pipeline, const OverlayRect *scissor);
// Two triangles (0, 1, 2) and (1, 3, 2) when 6 vertices of room remain.
void ModernOverlayBatchesEmitQuad(OverlayBatchList *list, OverlayBatch *batch, const OverlayVertex quad[4]);
void ModernOverlayBatchesEmitTriangle(OverlayBatchList *list, OverlayBatch *batch, const OverlayVertex triangle[3]);
// n vertices appended when they fit: 1, or 0.
int ModernOverlayBatchesPush(OverlayBatchList *list, OverlayBatch *batch, const OverlayVertex *vertices, uint32_t n);

// What one replay draws into and for whom.
struct OverlayReplay {
    OverlayBatchList *list;
    float logicalWidth; // 426.6667 at 16:9, else 320
    float overscan;     // logical units each side of the console's 320
    int32_t targetWidth, targetHeight;
    int32_t classic;      // the classic-enhanced presentation
    int32_t packetIndex;  // the packet's index in its capture, for classic motion; -1 none
    float classicFraction;
    const RenderCamera *packetCamera;       // the sky as the packets drew it, or null
    const RenderCamera *presentationCamera; // the sky as it is shown, or null
};

// One captured packet into the replay's list, the state following its
// environment words.
void ModernReplay2DPacket(const OverlayReplay *replay, const CapturePacket *packet, OverlayState *state);

// A whole capture replayed into the list: in the modern presentation the
// sky (group 0, layer 0), the 2D layer (group 0, layer 1) and the mirror
// panel's packets of table 1 (group 1, layer 2); in the classic one every
// packet (group 0, layer 1), each told its index for classic motion.
void ModernReplayCapture(OverlayReplay *replay, const CaptureSnapshot *capture);
// FNV-1a 64 over the x and y of every vertex in the list, for the classic
// trace.
uint64_t ModernOverlayXyHash(const OverlayBatchList *list);

// A screen point of the packets' sky grid moved to the same grid place of
// the shown sky; it stays without both cameras or with a degenerate grid.
void ModernSkyReprojectPoint(const RenderCamera *packetCamera, const RenderCamera *presentationCamera, float *x,
                             float *y);
// A sky tile's quad rebuilt on the shown sky's grid: 1, or 0 when it does
// not apply.
int ModernSkyBuildSmoothQuad(const CapturePacket *packet, const RenderCamera *packetCamera,
                             const RenderCamera *presentationCamera, float xs[4], float ys[4]);

// The replay's GPU objects: both pipelines (normal and subtractive), the
// nearest sampler of video memory, the vertex buffer and its upload buffer.
struct OverlayGpu {
    SDL_GPUGraphicsPipeline *pipelines[2];
    SDL_GPUSampler *sampler;
    SDL_GPUBuffer *vertices;
    SDL_GPUTransferBuffer *upload;
    uint32_t vertexBytes;
};

// For RGBA8 colour targets with a D32 depth target: 1, or 0 with
// everything released. Pipelines already in gpu (made ahead, or kept)
// are used.
int ModernOverlayGpuCreate(SDL_GPUDevice *device, OverlayGpu *gpu, uint32_t vertexBytes);
// keepPipelines: the pipelines stay in gpu for the next create on the
// same device.
void ModernOverlayGpuRelease(SDL_GPUDevice *device, OverlayGpu *gpu, int32_t keepPipelines);
// Pipeline i (0 normal, 1 subtractive) made ahead: 1 when it was missing
// and its making was tried, else 0.
int ModernOverlayGpuWarmPipeline(SDL_GPUDevice *device, OverlayGpu *gpu, uint32_t i);
// The list's vertices into the vertex buffer, in a copy pass of the
// command buffer: 1, or 0 when they do not fit or the upload fails.
int ModernOverlayGpuUpload(SDL_GPUDevice *device, SDL_GPUCommandBuffer *cmd, OverlayGpu *gpu,
                           const OverlayBatchList *list);

// What one overlay pass draws into.
struct OverlayPassTarget {
    SDL_GPUTexture *colour;
    SDL_GPUTexture *depth;
    int32_t width, height;
    SDL_GPUTexture *vram; // the sampled copy of video memory
};

// One render pass over the target drawing, in order, the uploaded batches
// of the group whose layer bit is in the mask; with clear the colour starts
// as clearColour (alpha 1), else it is kept. In the classic presentation a
// pass with layer 1 draws the group's layer-3 batches after the others.
void ModernRenderOverlaySelection(SDL_GPUCommandBuffer *cmd, const OverlayGpu *gpu, const OverlayBatchList *list,
                                  const OverlayPassTarget *target, uint8_t group, uint32_t layerMask, int clear,
                                  const float clearColour[3], int32_t classic);
