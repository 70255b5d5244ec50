// The rasteriser's CPU side: one console drawing primitive (polygon, line or
// rectangle) becomes vertices and indices of the draw batch. The console's
// rules that decide its look are applied here (colours, raw textures, flat
// and Gouraud shading, the semi-transparency marker, texture page and CLUT,
// texture window, dithering); the drawing offset is added by the vertex
// stage and the drawing area is the batch's scissor.
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <string.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_gpu";

enum {
    // Room a polygon or rectangle asks for before it is written, counted
    // with what merged correction runs stand for.
    kRoomVerticesFlat = 8,
    kRoomVerticesGouraud = 9,
    kRoomIndicesHeadroom = 12,
    kTriangleIndices = 3,
    kQuadVertices = 4,
    kQuadIndices = 6,
    kLineMaxVertices = 4,
};

static const uint16_t kTrianglePattern[kTriangleIndices] = {0, 1, 2};
// Vertex 3 of a quad is the corner diagonal to vertex 0.
static const uint16_t kQuadPattern[kQuadIndices] = {0, 1, 2, 1, 3, 2};
// A line segment's quad runs start, end, end + 1, start + 1.
static const uint16_t kSegmentPattern[kQuadIndices] = {0, 1, 2, 0, 2, 3};

static uint32_t Word(const uint64_t *slots, int32_t index)
{
    return (uint32_t)slots[index];
}

PrimSize PrimRectSize(uint32_t code, uint32_t sizeWord, RectSizeSign sign)
{
    switch (code & kPrimRectSizeMask) {
    case 0x08:
        return {1, 1};
    case 0x10:
        return {8, 8};
    case 0x18:
        return {16, 16};
    default:
        break;
    }
    const uint16_t w = (uint16_t)(sizeWord & 0xFFFF);
    const uint16_t h = (uint16_t)(sizeWord >> 16);
    if (sign == kRectSizeSigned) {
        return {(int16_t)w, (int16_t)h};
    }
    return {w, h};
}

// A timed flush when the batch's counts leave less than the room asked
// for; then whether the arrays themselves hold vertices and indices more
// (a flush that could not empty the batch leaves no room, and the primitive
// is dropped rather than written past the batch).
static bool MakeRoom(int32_t roomVertices, int32_t roomIndices, int32_t vertices, int32_t indices)
{
    if (g_batch.nVertices + g_batch.savedVertices + roomVertices > kBatchMaxVertices ||
        g_batch.nIndices + g_batch.savedIndices + roomIndices > kBatchMaxIndices) {
        Draw_FlushBuffer();
    }
    return g_batch.nVertices + vertices <= kBatchMaxVertices && g_batch.nIndices + indices <= kBatchMaxIndices;
}

static bool MakePrimitiveRoom(bool gouraud, int32_t vertices, int32_t indices)
{
    return MakeRoom(gouraud ? kRoomVerticesGouraud : kRoomVerticesFlat, kRoomIndicesHeadroom, vertices, indices);
}

// A vertex with the state every vertex of a primitive shares.
static BatchVertex PrimTemplate(uint16_t tpage, uint16_t clut, uint8_t marker)
{
    BatchVertex vertex = {};
    vertex.tpage = tpage;
    vertex.clut = clut;
    vertex.marker = marker;
    memcpy(vertex.twin, &g_drawState.curTwin, sizeof(vertex.twin));
    return vertex;
}

static void SetColour(BatchVertex *vertex, uint32_t word)
{
    vertex->r = (uint8_t)word;
    vertex->g = (uint8_t)(word >> 8);
    vertex->b = (uint8_t)(word >> 16);
}

static void SetPosition(BatchVertex *vertex, uint32_t word)
{
    vertex->x = PrimCoord(word & 0xFFFF);
    vertex->y = PrimCoord(word >> 16);
}

static uint8_t Marker(uint32_t code)
{
    return (code & kPrimCodeSemi) ? kMarkerSemiTransparent : kMarkerOpaque;
}

static bool DitherAllowed(void)
{
    return g_drawState.ditherMode != 1 && g_drawState.dither != 0;
}

// Appends the vertices already written at the batch's write pointer.
static void CommitVertices(int32_t vertices, const uint16_t *pattern, int32_t indices)
{
    const uint16_t first = g_batch.nVertices;
    for (int32_t i = 0; i < indices; i++) {
        g_batch.indexCur[i] = (uint16_t)(first + pattern[i]);
    }
    g_batch.vertexCur += vertices;
    g_batch.indexCur += indices;
    g_batch.nVertices = (uint16_t)(first + vertices);
    g_batch.nIndices += indices;
}

static void TracePrimitive(const BatchVertex *vertices, int32_t count, uint32_t code)
{
    // Traced y values are relative to the 240-line page the area starts in.
    const DrawState &state = g_drawState;
    TraceGpuPrimitive(vertices, count, code, vertices[0].tpage, vertices[0].clut, state.drawOffset.x,
                      state.drawOffset.y - 240 * (state.drawAreaStart.y / 240), state.drawAreaStart.x,
                      state.drawAreaStart.y, state.drawAreaEnd.x, state.drawAreaEnd.y);
}

// Polygons: 3 or 4 vertices, each with its colour (Gouraud), position and
// texture word (u, v and the CLUT on vertex 0, the page on vertex 1).
static void PushPolygon(const uint64_t *slots, uint32_t code)
{
    const bool textured = (code & kPrimCodeTextured) != 0;
    const bool gouraud = (code & kPrimCodeGouraud) != 0;
    const bool raw = textured && (code & kPrimCodeRaw) != 0;
    const bool quad = (code & kPrimCodeQuad) != 0;
    const int32_t count = quad ? kQuadVertices : 3;
    const int32_t indices = quad ? kQuadIndices : kTriangleIndices;
    if (!MakePrimitiveRoom(gouraud, count, indices)) {
        return;
    }
    uint32_t colours[kQuadVertices], positions[kQuadVertices], texels[kQuadVertices] = {};
    int32_t at = 0;
    for (int32_t i = 0; i < count; i++) {
        colours[i] = (i == 0 || gouraud) ? Word(slots, at++) : colours[0];
        positions[i] = Word(slots, at++);
        if (textured) {
            texels[i] = Word(slots, at++);
        }
    }
    uint16_t tpage, clut;
    if (textured) {
        const uint16_t page = (uint16_t)(texels[1] >> 16);
        g_drawState.curTpage = (uint16_t)(page & kTexWordStateMask);
        tpage = (uint16_t)(page & kTexWordPolygonMask);
        clut = (uint16_t)(texels[0] >> 16);
    } else {
        tpage = (uint16_t)(g_drawState.curTpage | kTexWordUntextured);
        clut = kClutNone;
    }
    if (DitherAllowed() && (gouraud || (textured && !raw))) {
        tpage |= kTexWordDither;
    }
    const BatchVertex base = PrimTemplate(tpage, clut, Marker(code));
    // Built apart and copied in whole: the correction reads them after the
    // batch may have been flushed and refilled.
    BatchVertex corrected[kQuadVertices];
    BatchVertex *out = g_batch.vertexCur;
    for (int32_t i = 0; i < count; i++) {
        BatchVertex &vertex = corrected[i];
        vertex = base;
        SetPosition(&vertex, positions[i]);
        if (textured) {
            vertex.u = (uint16_t)(texels[i] & 0xFF);
            vertex.v = (uint16_t)((texels[i] >> 8) & 0xFF);
        }
        if (raw) {
            vertex.r = vertex.g = vertex.b = kPrimRawColour;
        } else {
            SetColour(&vertex, colours[i]);
        }
        out[i] = vertex;
    }
    TracePrimitive(out, count, code);
    CommitVertices(count, quad ? kQuadPattern : kTrianglePattern, indices);
    if (textured) {
        g_batch.hasTexture = 1;
    }
    if (quad && !(code & kPrimCodeSemi)) {
        CorrectOpaqueQuad(corrected, code);
    }
}

// One segment as a quad: the line's width grows along the minor axis and
// its end moves one pixel on along the major one, so both ends are drawn.
static void WriteSegment(BatchVertex *out, const BatchVertex &start, const BatchVertex &end)
{
    const int32_t dx = end.x - start.x;
    const int32_t dy = end.y - start.y;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const int32_t step = (xMajor ? dx : dy) < 0 ? -1 : 1;
    out[0] = start;
    out[1] = end;
    out[2] = end;
    out[3] = start;
    if (xMajor) {
        out[1].x = (int16_t)(end.x + step);
        out[2].x = (int16_t)(end.x + step);
        out[2].y = (int16_t)(end.y + 1);
        out[3].y = (int16_t)(start.y + 1);
    } else {
        out[1].y = (int16_t)(end.y + step);
        out[2].x = (int16_t)(end.x + 1);
        out[2].y = (int16_t)(end.y + step);
        out[3].x = (int16_t)(start.x + 1);
    }
}

// Lines and polylines of 2, 3 or 4 vertices; never textured, traced or
// corrected.
static void PushLine(const uint64_t *slots, uint32_t code)
{
    const bool gouraud = (code & kPrimCodeGouraud) != 0;
    const int32_t count = !(code & kPrimCodeQuad) ? 2 : !(code & kPrimCodeTextured) ? 3 : 4;
    const int32_t segments = count - 1;
    // The room every primitive asks for at entry, then the room for all
    // of its segments.
    if (!MakePrimitiveRoom(gouraud, 0, 0) ||
        !MakeRoom(kQuadVertices * segments, kQuadIndices * segments, kQuadVertices * segments,
                  kQuadIndices * segments)) {
        return;
    }
    uint16_t tpage = (uint16_t)(g_drawState.curTpage | kTexWordUntextured);
    if (DitherAllowed()) {
        tpage |= kTexWordDither;
    }
    const BatchVertex base = PrimTemplate(tpage, kClutNone, Marker(code));
    BatchVertex points[kLineMaxVertices];
    int32_t at = 0;
    for (int32_t i = 0; i < count; i++) {
        points[i] = base;
        SetColour(&points[i], (i == 0 || gouraud) ? Word(slots, at++) : Word(slots, 0));
        SetPosition(&points[i], Word(slots, at++));
    }
    for (int32_t i = 0; i < segments; i++) {
        WriteSegment(g_batch.vertexCur, points[i], points[i + 1]);
        CommitVertices(kQuadVertices, kSegmentPattern, kQuadIndices);
    }
    if (code & kPrimCodeTextured) {
        g_batch.hasTexture = 1; // as every primitive with the bit, lines too
    }
}

// Rectangles: one corner, the texture word when textured and the size word
// when the size is variable. Never dithered.
static void PushRect(const uint64_t *slots, uint32_t code)
{
    const bool textured = (code & kPrimCodeTextured) != 0;
    const bool raw = textured && (code & kPrimCodeRaw) != 0;
    if (!MakePrimitiveRoom(false, kQuadVertices, kQuadIndices)) {
        return;
    }
    int32_t at = 1;
    const uint32_t position = Word(slots, at++);
    const uint32_t texel = textured ? Word(slots, at++) : 0;
    const uint32_t sizeWord = (code & kPrimRectSizeMask) == 0 ? Word(slots, at++) : 0;
    const PrimSize size = PrimRectSize(code, sizeWord, kRectSizeUnsigned);

    const uint16_t tpage = textured ? g_drawState.curTpage : (uint16_t)(g_drawState.curTpage | kTexWordUntextured);
    BatchVertex corner = PrimTemplate(tpage, textured ? (uint16_t)(texel >> 16) : (uint16_t)kClutNone, Marker(code));
    SetPosition(&corner, position);
    if (raw) {
        corner.r = corner.g = corner.b = kPrimRawColour;
    } else {
        SetColour(&corner, Word(slots, 0));
    }
    if (textured) {
        corner.u = (uint16_t)(texel & 0xFF);
        corner.v = (uint16_t)((texel >> 8) & 0xFF);
    }
    // 16-bit arithmetic: with the shader's half-pixel placement pixel i of a
    // row samples u + i.
    BatchVertex quad[kQuadVertices];
    for (int32_t i = 0; i < kQuadVertices; i++) {
        const int32_t right = (i & 1) ? size.w : 0;
        const int32_t down = (i & 2) ? size.h : 0;
        quad[i] = corner;
        quad[i].x = (int16_t)(corner.x + right);
        quad[i].y = (int16_t)(corner.y + down);
        if (textured) {
            quad[i].u = (uint16_t)(corner.u + right);
            quad[i].v = (uint16_t)(corner.v + down);
        }
    }
    TracePrimitive(quad, kQuadVertices, code);
    const bool corrected = textured && !(code & kPrimCodeSemi);
    const PrimSize signedSize = PrimRectSize(code, sizeWord, kRectSizeSigned);
    if (corrected && CorrectRectRunsCoverQuad(&corner, signedSize.w, signedSize.h)) {
        // The runs alone draw it, with the console's texels. The quad still
        // counts against the batch, so flushes fall where they did.
        g_batch.savedVertices += kQuadVertices;
        g_batch.savedIndices += kQuadIndices;
    } else {
        memcpy(g_batch.vertexCur, quad, sizeof(quad));
        CommitVertices(kQuadVertices, kQuadPattern, kQuadIndices);
    }
    if (textured) {
        g_batch.hasTexture = 1;
    }
    if (corrected) {
        CorrectOpaqueTexturedRect(&corner, signedSize.w, signedSize.h);
    }
}

int Draw_PushPrim(const uint64_t *words, int left)
{
    if (words == nullptr || left < 1) {
        return 0;
    }
    const uint32_t code = Word(words, 0) >> 24;
    const uint32_t family = code & kPrimFamilyMask;
    if (family != kPrimFamilyPolygon && family != kPrimFamilyLine && family != kPrimFamilyRect) {
        TESK_LOG(kTeskLogWarning, "code %02X not supported", code);
        return 1;
    }
    const int used = Draw_PrimitiveWords(code);
    if (used > left) {
        // The queue holds whole packets, so only a stream cut short gets
        // here: the fragment is not drawn and the stream ends with it.
        TESK_LOG(kTeskLogWarning, "code %02X cut short: %d of %d words", code, left, used);
        return left;
    }
    if (family == kPrimFamilyPolygon) {
        PushPolygon(words, code);
    } else if (family == kPrimFamilyLine) {
        PushLine(words, code);
    } else {
        PushRect(words, code);
    }
    return used;
}
