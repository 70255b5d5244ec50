// Helpers the model, course-model and terrain drawers share: projection,
// culling, interpolation over subdivided faces and the room check.
#include "game/draw/draw_3d.h"

#include "data/le_read.h"
#include "game/draw/draw_terrain.h"
#include "game/render/prim_buffer.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>
#include <string.h>

// Set only through UseAuxiliaryModelTextures. While non-zero, EmitTexturedQuad ORs
// kAuxiliaryPageBit into every quad's page word.
static int32_t s_auxiliaryModelTextures = 0;
// Frames of the last reports, so each line appears once a frame.
static int64_t s_outsideReportedFrame = -1;
static int64_t s_courseReportedFrame = -1;

void UseAuxiliaryModelTextures(int32_t flag)
{
    // Any non-zero flag is stored as 1, so AuxiliaryModelTextures returns only 0 or 1.
    s_auxiliaryModelTextures = flag != 0 ? 1 : 0;
}

int32_t AuxiliaryModelTextures(void)
{
    return s_auxiliaryModelTextures;
}

int32_t ClampSubdivisionLevel(int32_t level)
{
    // Levels are held to 0..6, so a grid is at most 64 cells a side. For example, -2 gives 0 and 9
    // gives 6.
    return level < 0 ? 0 : level > kSubdivisionLevelMax ? kSubdivisionLevelMax : level;
}

int32_t ModelFaceVisible(int32_t mirror, int32_t clip)
{
    // A mirrored picture turns every face's winding round.
    return mirror == 0 ? (clip > 0 ? 1 : 0) : (clip < 0 ? 1 : 0);
}

// A course quad is tested as two triangles: corners 0,1,2 and corners 1,2,3. A mirrored picture
// swaps which triangle's clip must be positive and which negative.
int32_t CourseQuadVisible(int32_t mirror, int32_t clip012, int32_t clip123)
{
    if (mirror == 0) {
        return clip012 > 0 || clip123 < 0 ? 1 : 0;
    }
    return clip123 > 0 || clip012 < 0 ? 1 : 0;
}

int32_t GeometryBufferHasSpace(const uint8_t *start, uint64_t capacity, const uint8_t *write, uint64_t size)
{
    const uintptr_t from = (uintptr_t)start;
    const uintptr_t at = (uintptr_t)write;
    // A write pointer before start, or past start + capacity, is never in this buffer. A pointer
    // exactly at the end still counts, with room for size 0.
    if (start == nullptr || at < from || at - from > capacity) {
        return 0;
    }
    // Comparing against the room left avoids adding size to the pointer. With capacity 100 and the
    // pointer at offset 90, size 10 fits and size 11 does not.
    return size <= capacity - (at - from) ? 1 : 0;
}

// The low half of a screen word, sign-extended, so a corner left of the screen gives a negative x.
static int32_t SignedX(int32_t sxy)
{
    return (int16_t)(uint16_t)((uint32_t)sxy & 0xFFFF);
}

static int32_t SignedY(int32_t sxy)
{
    return (int16_t)(uint16_t)((uint32_t)sxy >> 16);
}

// The quad's bounding box is tested against the rectangle. The margin widens only left and right.
// With left 0 and margin 16, a quad whose rightmost x is -10 is kept and one at -17 is outside.
int32_t ScreenQuadOutsideBounds(const int32_t *sxy, int32_t left, int32_t right, int32_t top, int32_t bottom,
                                int32_t margin)
{
    if (sxy == nullptr) {
        return 1;
    }
    int32_t minX = SignedX(sxy[0]), maxX = minX, minY = SignedY(sxy[0]), maxY = minY;
    for (int32_t k = 1; k < 4; k++) {
        const int32_t x = SignedX(sxy[k]), y = SignedY(sxy[k]);
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
    }
    return maxX < left - margin || minX > right + margin || maxY < top || minY > bottom ? 1 : 0;
}

int32_t DrawCullMargin(void)
{
    // In the mirror pass, faces are culled at the screen's own edges. Every other pass takes the
    // margin from ModernCullMarginX.
    return g_RenderState.secondDepthShift == kCourseDepthShiftMirror ? 0 : ModernCullMarginX();
}

int32_t ProjectQuad(const GteShortVector *const vertices[4], int32_t sxy[4], int32_t *depthIndex,
                    int32_t *depthCue, int32_t *flag, int32_t mode)
{
    // Terrain modes hand the whole projection to ProjectTerrainQuad. Its corners, depth index,
    // depth cue and flag are copied out whatever the result, and 1 is returned only for a kept
    // quad.
    if (mode == 1 || mode == 2) {
        TerrainProjected projected{};
        const TerrainProjection result = ProjectTerrainQuad(vertices, mode, &projected);
        for (int32_t k = 0; k < 4; k++) {
            sxy[k] = projected.sxy[k];
        }
        *depthIndex = projected.depthIndex;
        *depthCue = projected.depthCue;
        *flag = projected.flag;
        return result == kTerrainProjectKept ? 1 : 0;
    }
    if (mode != 0) {
        // Any other mode returns 0 before touching the outputs.
        return 0;
    }
    // RotAverage4 fills all four screen corners, the depth cue and the flag, and returns the mean
    // depth that becomes the depth index below.
    const int32_t mean = RotAverage4(vertices[0], vertices[1], vertices[2], vertices[3], &sxy[0], &sxy[1],
                                     &sxy[2], &sxy[3], depthCue, flag);
    const ScreenRect &screen = g_RenderState.screen;
    if (ScreenQuadOutsideBounds(sxy, screen.left, screen.right, screen.top, screen.bottom, DrawCullMargin())) {
        return 0;
    }
    // Facing is judged from the first three projected corners only. This check runs after the
    // bounds test, so an off-screen face is rejected without the clip computation.
    if (!ModelFaceVisible(g_RenderState.mirrorFlag, NormalClip(sxy[0], sxy[1], sxy[2]))) {
        return 0;
    }
    // The depth index is written only for a face that passed both tests. The face is drawn only
    // for indices 1..447, so a mean that shifts to 0 or to 448 and above returns 0.
    const int32_t index = mean >> g_RenderState.modelDepthShift;
    *depthIndex = index;
    return index > 0 && index < kModelDepthIndexEnd ? 1 : 0;
}

// base + difference × weight / 4096, rounded toward minus infinity, the
// difference and the result held to 16 bits.
static int32_t BilerpStep(int32_t base, int32_t difference, int32_t weight)
{
    // The difference is clamped to 16 bits before weighting. The floor division below keeps
    // negative sums rounding downward. For example, base 0, difference -3 and weight 2048 give
    // -6144 / 4096, so -1.5 becomes -2, not -1.
    difference = difference < -32768 ? -32768 : difference > 32767 ? 32767 : difference;
    const int64_t sum = (int64_t)base * 4096 + (int64_t)difference * weight;
    const int64_t result = sum >= 0 ? sum / 4096 : -((-sum + 4095) / 4096);
    return result < -32768 ? -32768 : result > 32767 ? 32767 : (int32_t)result;
}

static int32_t BilerpComponent(const int32_t c[4], int32_t columns, int32_t rows, int32_t i, int32_t j)
{
    int32_t top = c[0];
    int32_t bottom = c[2];
    if (columns > 0) {
        // Weight 4096 at i = 0 gives the left corner, falling by 4096 / columns per step. With 4
        // columns and i = 1, the weight is 3072, so the result is three quarters of c[0] plus one
        // quarter of c[1]. A columns of 0 or less keeps the left corners.
        const int32_t wx = 4096 - i * (4096 / columns);
        top = BilerpStep(c[1], c[0] - c[1], wx);
        bottom = BilerpStep(c[3], c[2] - c[3], wx);
    }
    if (rows <= 0) {
        return top;
    }
    // The vertical pass blends the two horizontal results the same way, from the top row at j = 0
    // toward the bottom row. With rows of 0 or less, the top result is returned.
    const int32_t wy = 4096 - j * (4096 / rows);
    return BilerpStep(bottom, top - bottom, wy);
}

int32_t BilerpSxy(const int32_t corners[4], int32_t columns, int32_t rows, int32_t i, int32_t j)
{
    int32_t xs[4], ys[4];
    for (int32_t k = 0; k < 4; k++) {
        xs[k] = SignedX(corners[k]);
        ys[k] = SignedY(corners[k]);
    }
    // Each coordinate is interpolated apart and packed back into a screen word: y in the high
    // half, x truncated to its low 16 bits.
    const uint32_t x = (uint16_t)BilerpComponent(xs, columns, rows, i, j);
    const uint32_t y = (uint16_t)BilerpComponent(ys, columns, rows, i, j);
    return (int32_t)(y << 16 | x);
}

GteShortVector BilerpVertex(const GteShortVector corners[4], int32_t columns, int32_t rows, int32_t i,
                            int32_t j)
{
    int32_t xs[4], ys[4], zs[4];
    for (int32_t k = 0; k < 4; k++) {
        xs[k] = corners[k].x;
        ys[k] = corners[k].y;
        zs[k] = corners[k].z;
    }
    GteShortVector out{};
    out.x = (int16_t)BilerpComponent(xs, columns, rows, i, j);
    out.y = (int16_t)BilerpComponent(ys, columns, rows, i, j);
    out.z = (int16_t)BilerpComponent(zs, columns, rows, i, j);
    return out;
}

uint8_t BilerpByte(const uint8_t corners[4], int32_t columns, int32_t rows, int32_t i, int32_t j)
{
    const int32_t c[4] = {corners[0], corners[1], corners[2], corners[3]};
    // The corners are 0..255, so the interpolated value stays in that range. The mask keeps the
    // low byte.
    return (uint8_t)(BilerpComponent(c, columns, rows, i, j) & 0xFF);
}

int32_t NextFaceGroup(const uint8_t *at, uint32_t *type, uint32_t *count)
{
    // The group header is one little-endian word: the face type in the low half, the face count in
    // the high half.
    const uint32_t header = LeRead32(at);
    *type = header & 0xFFFF;
    *count = header >> 16;
    return *count != 0 && *type <= 3 ? 1 : 0;
}

int32_t DrawGeometryRoom(uint64_t size, int32_t course)
{
    uint8_t *const write = g_RenderState.primWrite;
    // The write pointer is matched against each of the two frame contexts' primitive buffers. Room
    // is checked only in the buffer that holds it.
    for (int32_t k = 0; k < 2; k++) {
        const uint8_t *start = g_FrameContexts[k].primitives;
        const uintptr_t at = (uintptr_t)write, from = (uintptr_t)start;
        if (at < from || at - from > kGeometryBufferBytes) {
            continue;
        }
        if (GeometryBufferHasSpace(start, kGeometryBufferBytes, write, size)) {
            return 1;
        }
        const int64_t before = s_courseReportedFrame;
        // The render state reports every refusal first. A course drawer adds its own line, printed
        // only once for a given frame.
        RenderStateReportExhausted(at - from, kGeometryBufferBytes);
        if (course != 0 && before != g_FrameCounter) {
            s_courseReportedFrame = g_FrameCounter;
            fprintf(stderr, "zorv course: primitive buffer exhausted\n");
        }
        return 0;
    }
    // A pointer in neither buffer draws nothing and prints its line once for a given frame.
    if (s_outsideReportedFrame != g_FrameCounter) {
        s_outsideReportedFrame = g_FrameCounter;
        fprintf(stderr, "zorv geometry: primitive cursor outside frame buffers\n");
    }
    return 0;
}

void TexWindowAt(TexWindowPacket *p, uint32_t window)
{
    SetTexWindow(p, nullptr);
    // Both code words are written directly: the texture-window command with the 20-bit window,
    // then a zero word.
    p->code[0] = 0xE2000000u | (window & 0xFFFFFu);
    p->code[1] = 0;
}

int32_t EmitCourseFt4(void *entry, const int32_t sxy[4], const uint8_t colour[3], const CourseQuadTexture *texture,
                      int32_t wrap)
{
    return EmitTexturedQuad(entry, sxy, colour, texture, wrap, 1);
}

int32_t EmitTexturedQuad(void *entry, const int32_t sxy[4], const uint8_t colour[3], const CourseQuadTexture *texture,
                         int32_t wrap, int32_t course)
{
    // A wrapped quad needs two extra texture-window packets: one sets its window, one resets it to
    // 0 afterwards.
    const uint64_t size = sizeof(PolyFT4Packet) + (wrap != 0 ? 2 * sizeof(TexWindowPacket) : 0);
    if (!DrawGeometryRoom(size, course)) {
        return 0;
    }
    // One reservation for the face's packets, so a refusal leaves nothing.
    uint8_t *const block = (uint8_t *)RenderStateReserve(size);
    if (block == nullptr) {
        return 0;
    }
    TexWindowPacket *reset = wrap != 0 ? (TexWindowPacket *)block : nullptr;
    PolyFT4Packet *quad = (PolyFT4Packet *)(block + (wrap != 0 ? sizeof(TexWindowPacket) : 0));
    TexWindowPacket *set = wrap != 0 ? (TexWindowPacket *)(block + sizeof(TexWindowPacket) + sizeof(PolyFT4Packet))
                                     : nullptr;
    // The block is zeroed before any setter runs, so fields no setter writes are 0.
    memset(block, 0, size);
    if (reset != nullptr) {
        TexWindowAt(reset, 0);
    }
    SetPolyFT4(quad);
    // Only the first corner's colour is set. The packet is a flat-coloured textured quad.
    quad->r0 = colour[0];
    quad->g0 = colour[1];
    quad->b0 = colour[2];
    SetQuadCorners(quad, sxy);
    SetQuadTexture(quad, texture->uv, texture->clut,
                   (uint16_t)(texture->page | (s_auxiliaryModelTextures != 0 ? kAuxiliaryPageBit : 0)));
    // Within an entry the packet linked last is drawn first: reset, quad,
    // set draws the window, the quad, then the reset.
    if (reset != nullptr) {
        AddPrim(entry, reset);
    }
    AddPrim(entry, quad);
    if (set != nullptr) {
        TexWindowAt(set, texture->window);
        AddPrim(entry, set);
    }
    return 1;
}
