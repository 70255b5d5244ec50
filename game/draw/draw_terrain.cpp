// The visible terrain cells: each cell model placed at its cell's view
// position and its textured quads drawn one by one: far faces dropped or on
// half-resolution textures, near faces cut into grids outlined by seam
// lines, faces across the near plane rescued, every face described to the
// frame capture.
#include "game/draw/draw_terrain.h"

#include "data/le_read.h"
#include "game/draw/draw_3d.h"
#include "game/render/prim_buffer.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/track/track_world.h"
#include "modern/modern.h"
#include "render/frame_capture.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>
#include <string.h>

enum {
    kTerrainOtBase = 128,
    kTerrainIndexFirst = 1,
    kTerrainIndexLast = 447,
    kTerrainOtLast = 703,
    kTerrainTypeCount = 6,
    kFaceHalfTexture = 1, // face flag: half-resolution texture at distance
    kFaceFarDrop = 2,     // face flag: dropped in far cells
    kNeutralGrey = 128,
    kSeamLineBytes = 2 * sizeof(LineF3Packet),
    kGridWindowBytes = 2 * sizeof(TexWindowPacket),
};

constexpr uint32_t kSeamNone = 0x80000000u;
constexpr uint32_t kHalfWindowMask = 0x7BDEF; // each 5-bit field of the window halved
constexpr uint32_t kHalfWindowSize = 0x210;   // and its masks' top bits set

static const uint32_t kTerrainFaceBytes[kTerrainTypeCount] = {32, 36, 32, 32, 36, 36};

// One face record, read once.
struct TerrainFace {
    GteShortVector corners[4];
    CourseQuadTexture texture; // CLUT with the variant's step, page without the auxiliary bit
    uint8_t colour[4];
    int32_t variant; // bit 0 next CLUT; 0 and 2 depth-cued; 2 and 3 windowed
    int32_t flags;
    int32_t bias;
    int32_t columnBase, rowBase;
    uint32_t seam;
};

// The state of one SubmitTerrainCells call.
struct TerrainRun {
    int32_t cellIndex;
    int32_t decoded; // faces read
    int32_t emitted; // textured quads queued
};

static int64_t s_reportedFrame = -1;

static int32_t Windowed(const TerrainFace &face)
{
    return face.variant >= 2 ? 1 : 0;
}

static int32_t DepthCued(const TerrainFace &face)
{
    return (face.variant & 1) == 0 ? 1 : 0;
}

static TerrainFace ReadTerrainFace(int32_t type, const uint8_t *record, const uint8_t *vertices)
{
    TerrainFace face{};
    for (int32_t k = 0; k < 4; k++) {
        const uint8_t *at = vertices + (uint64_t)LeRead16(record + 2 * k) * 8;
        face.corners[k].x = LeReadS16(at);
        face.corners[k].y = LeReadS16(at + 2);
        face.corners[k].z = LeReadS16(at + 4);
    }
    face.variant = type <= 1 ? type * 2 + (g_RenderState.objectFlags != 0 ? 1 : 0) : type - 2;
    static const int32_t kUvAt[8] = {8, 9, 12, 13, 16, 17, 18, 19};
    for (int32_t k = 0; k < 8; k++) {
        face.texture.uv[k] = record[kUvAt[k]];
    }
    face.texture.clut = (uint16_t)(LeRead16(record + 10) + (uint32_t)(face.variant & 1));
    face.texture.page = LeRead16(record + 14);
    face.texture.window = Windowed(face) ? LeRead32(record + 32) & 0xFFFFF : 0;
    face.flags = record[20];
    face.bias = (int8_t)record[21];
    face.columnBase = record[22];
    face.rowBase = record[23];
    face.seam = LeRead32(record + 24);
    face.colour[0] = record[28];
    face.colour[1] = record[29];
    face.colour[2] = record[30];
    return face;
}

// The frame's first stop reports the counts of this call.
static int32_t Exhausted(const TerrainRun &run)
{
    if (s_reportedFrame != g_FrameCounter) {
        s_reportedFrame = g_FrameCounter;
        fprintf(stderr, "zorv terrain: primitive buffer exhausted decoded=%d emitted=%d\n", run.decoded,
                run.emitted);
    }
    return 0;
}

// One textured quad at the entry, with its own window commands when wrap
// is set; 0 when the room ran out.
static int32_t EmitTerrainQuad(TerrainRun &run, PacketTag *entry, const int32_t sxy[4], const TerrainFace &face,
                               const uint8_t uv[8], int32_t wrap)
{
    CourseQuadTexture texture = face.texture;
    memcpy(texture.uv, uv, sizeof(texture.uv));
    if (!EmitTexturedQuad(entry, sxy, face.colour, &texture, wrap, 0)) {
        return Exhausted(run);
    }
    run.emitted++;
    return 1;
}

// The outline of the face in the seam colour, behind it, so the cracks
// between grid cells show the seam instead of what lies behind.
static int32_t QueueSeamLines(TerrainRun &run, const TerrainFace &face, const int32_t sxy[4], int32_t index)
{
    if (!DrawGeometryRoom(kSeamLineBytes, 0)) {
        return Exhausted(run);
    }
    LineF3Packet *lines = (LineF3Packet *)RenderStateReserve(kSeamLineBytes);
    if (lines == nullptr) {
        return Exhausted(run);
    }
    int32_t seamEntry = kTerrainOtBase + index + kTerrainSeamBehind;
    seamEntry = seamEntry > kTerrainOtLast ? kTerrainOtLast : seamEntry;
    PacketTag *const entry = g_RenderState.currentOt + seamEntry;
    static const int32_t kOutlines[2][3] = {{0, 1, 3}, {0, 2, 3}};
    for (int32_t n = 0; n < 2; n++) {
        LineF3Packet *p = &lines[n];
        memset(p, 0, sizeof(*p));
        SetLineF3(p);
        p->r0 = (uint8_t)face.seam;
        p->g0 = (uint8_t)(face.seam >> 8);
        p->b0 = (uint8_t)(face.seam >> 16);
        p->code = (uint8_t)(p->code | ((face.seam >> 24) & 2)); // the seam's semi-transparency
        int16_t *const xy[3][2] = {{&p->x0, &p->y0}, {&p->x1, &p->y1}, {&p->x2, &p->y2}};
        for (int32_t k = 0; k < 3; k++) {
            const uint32_t word = (uint32_t)sxy[kOutlines[n][k]];
            *xy[k][0] = (int16_t)(uint16_t)(word & 0xFFFF);
            *xy[k][1] = (int16_t)(uint16_t)(word >> 16);
        }
        AddPrim(entry, p);
    }
    return 1;
}

// The face as a grid of columns × rows cells, each projected on its own
// and rescued when the geometry unit cannot place it. A windowed face sets
// its window once before the cells and resets it after them; both commands
// are reserved first, so cells never go out without their window.
static int32_t DrawTerrainGrid(TerrainRun &run, PacketTag *entry, const TerrainFace &face, int32_t columns,
                               int32_t rows)
{
    TexWindowPacket *window = nullptr;
    if (Windowed(face)) {
        if (!DrawGeometryRoom(kGridWindowBytes, 0)) {
            return Exhausted(run);
        }
        window = (TexWindowPacket *)RenderStateReserve(kGridWindowBytes);
        if (window == nullptr) {
            return Exhausted(run);
        }
        memset(window, 0, kGridWindowBytes);
        TexWindowAt(&window[0], 0);
        AddPrim(entry, &window[0]); // linked first, drawn after the cells
        TexWindowAt(&window[1], face.texture.window);
    }
    const uint8_t us[4] = {face.texture.uv[0], face.texture.uv[2], face.texture.uv[4], face.texture.uv[6]};
    const uint8_t vs[4] = {face.texture.uv[1], face.texture.uv[3], face.texture.uv[5], face.texture.uv[7]};
    int32_t going = 1;
    for (int32_t j = 0; j < rows && going != 0; j++) {
        for (int32_t i = 0; i < columns && going != 0; i++) {
            const int32_t points[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
            GteShortVector cell[4];
            uint8_t uv[8];
            for (int32_t k = 0; k < 4; k++) {
                cell[k] = BilerpVertex(face.corners, columns, rows, points[k][0], points[k][1]);
                uv[2 * k] = BilerpByte(us, columns, rows, points[k][0], points[k][1]);
                uv[2 * k + 1] = BilerpByte(vs, columns, rows, points[k][0], points[k][1]);
            }
            const GteShortVector *const corners[4] = {&cell[0], &cell[1], &cell[2], &cell[3]};
            TerrainProjected projected{};
            if (ProjectTerrainQuad(corners, 2, &projected) == kTerrainProjectKept) {
                going = EmitTerrainQuad(run, entry, projected.sxy, face, uv, 0);
                continue;
            }
            if ((projected.flag & kTerrainNearFlags) == 0) {
                continue;
            }
            TerrainRescue rescue{};
            const int32_t pieces = RescueNearTerrain(cell, uv, &rescue);
            for (int32_t q = 0; q < pieces && going != 0; q++) {
                going = EmitTerrainQuad(run, entry, rescue.quads[q].sxy, face, rescue.quads[q].uv, 0);
            }
        }
    }
    if (window != nullptr) {
        AddPrim(entry, &window[1]); // linked last, drawn first
    }
    return going;
}

static void CaptureTerrainFace(const TerrainRun &run, const TerrainFace &face, const TerrainProjected &projected,
                               int32_t entry)
{
    CaptureFaceInput input{};
    input.packet = (uint64_t)(uintptr_t)g_RenderState.primWrite;
    input.ownerKind = 2;
    input.primitiveType = 1;
    input.switches[2] = DepthCued(face);
    input.attribute = face.bias;
    input.otIndex = entry;
    input.depthCue = DepthCued(face) ? projected.depthCue : -1;
    input.cellIndex = run.cellIndex;
    for (int32_t k = 0; k < 4; k++) {
        input.vertices[k] = &face.corners[k];
    }
    input.projected = projected.sxy;
    input.uv = face.texture.uv;
    input.clut = face.texture.clut;
    input.page = face.texture.page | (AuxiliaryModelTextures() != 0 ? kAuxiliaryPageBit : 0);
    input.colours = face.colour;
    input.colourCount = 1;
    input.textureWindow = face.texture.window;
    CaptureFace3D(&input);
}

// Draws one face; 0 when drawing must stop for room.
static int32_t DrawTerrainFace(TerrainRun &run, int32_t type, const uint8_t *record, const uint8_t *vertices,
                               const TerrainCellDraw &cell)
{
    run.decoded++;
    TerrainFace face = ReadTerrainFace(type, record, vertices);
    const int32_t limit = ModernDepthLimit();
    int32_t captureOnly = 0;
    if (cell.z > kTerrainFarDropDepth && (face.flags & kFaceFarDrop) != 0) {
        if (limit <= 0) {
            return 1;
        }
        captureOnly = 1;
    }
    const GteShortVector *const corners[4] = {&face.corners[0], &face.corners[1], &face.corners[2],
                                              &face.corners[3]};
    TerrainProjected projected{};
    const TerrainProjection result = ProjectTerrainQuad(corners, 1, &projected);
    // Far faces may take the half-resolution texture; halved before any
    // rescue, so rescued pieces carry the texture they are drawn with.
    if (projected.mean > kTerrainHalfTextureDepth && (face.flags & kFaceHalfTexture) != 0) {
        for (uint8_t &byte : face.texture.uv) {
            byte = (uint8_t)(byte >> 1);
        }
        if (Windowed(face)) {
            face.texture.window = ((face.texture.window >> 1) & kHalfWindowMask) | kHalfWindowSize;
        }
    }
    const bool near = (projected.flag & kTerrainNearFlags) != 0;
    const bool inLimit = limit > 0 && projected.depthIndex < limit;
    int32_t index = projected.depthIndex;
    bool clamp = false;
    TerrainRescue rescue{};
    int32_t rescued = 0;
    if (result != kTerrainProjectKept && near) {
        rescued = RescueNearTerrain(face.corners, face.texture.uv, &rescue);
        clamp = rescued > 0;
    }
    switch (result) {
    case kTerrainProjectKept:
    case kTerrainProjectNear:
        break;
    case kTerrainProjectBelowRange:
        if (!near) {
            // Forced to the nearest entry, when it is to be seen at all.
            if (!TerrainQuadKept(projected.sxy)) {
                return 1;
            }
            index = kTerrainIndexFirst;
            clamp = true;
        } else if (rescued == 0) {
            return 1;
        }
        break;
    case kTerrainProjectAboveRange:
        if (rescued == 0) {
            if (!inLimit) {
                return 1;
            }
            captureOnly = 1;
        }
        break;
    case kTerrainProjectOutside:
        if (rescued == 0) {
            return 1;
        }
        break;
    case kTerrainProjectBackFacing:
        if (rescued == 0) {
            if (!(projected.depthIndex >= kTerrainBackCaptureIndex && inLimit)) {
                return 1;
            }
            captureOnly = 1;
        }
        break;
    }
    const int32_t depth = projected.mean >> g_RenderState.courseDepthShift;
    int32_t columnLevel = face.columnBase - depth, rowLevel = face.rowBase - depth;
    if (columnLevel > kSubdivisionLevelMax || rowLevel > kSubdivisionLevelMax) {
        captureOnly = 1; // too close for the grid
    }
    columnLevel = columnLevel < 0 ? 0 : columnLevel;
    rowLevel = rowLevel < 0 ? 0 : rowLevel;
    // A face kept whole though a corner lies behind the camera or too close
    // for the unit's divide would be drawn torn: it is drawn from its
    // rescue (a grid rescues its cells one by one instead).
    if (result == kTerrainProjectKept && captureOnly == 0 && (projected.flag & kTerrainDivideOverflow) != 0 &&
        columnLevel == 0 && rowLevel == 0) {
        rescued = RescueNearTerrain(face.corners, face.texture.uv, &rescue);
        if (rescued == 0) {
            return 1;
        }
        clamp = true;
    }
    if (face.colour[0] == 0 && face.colour[1] == 0 && face.colour[2] == 0) {
        face.colour[0] = face.colour[1] = face.colour[2] = kNeutralGrey;
    }
    if (DepthCued(face)) {
        const GteColor in = {face.colour[0], face.colour[1], face.colour[2], 0};
        GteColor out{};
        DpqColor(&in, projected.depthCue, &out);
        face.colour[0] = out.r, face.colour[1] = out.g, face.colour[2] = out.b;
    }
    index += face.bias;
    if (clamp) {
        index = index < kTerrainIndexFirst ? kTerrainIndexFirst : index > kTerrainIndexLast ? kTerrainIndexLast : index;
    }
    const int32_t entryIndex = kTerrainOtBase + index;
    CaptureTerrainFace(run, face, projected, entryIndex);
    if (captureOnly != 0) {
        return 1;
    }
    PacketTag *const entry = g_RenderState.currentOt + entryIndex;
    if (columnLevel == 0 && rowLevel == 0) {
        if (rescued == 0) {
            return EmitTerrainQuad(run, entry, projected.sxy, face, face.texture.uv, Windowed(face));
        }
        for (int32_t q = 0; q < rescued; q++) {
            if (!EmitTerrainQuad(run, entry, rescue.quads[q].sxy, face, rescue.quads[q].uv, Windowed(face))) {
                return 0;
            }
        }
        return 1;
    }
    // Seam lines need the face's own corners, which a face the unit could
    // not project does not have.
    if ((face.seam & kSeamNone) == 0 && !near && !QueueSeamLines(run, face, projected.sxy, index)) {
        return 0;
    }
    return DrawTerrainGrid(run, entry, face, 1 << columnLevel, 1 << rowLevel);
}

void SubmitTerrainCells(const TerrainCellDraw *cells, int32_t count)
{
    const uint8_t *const *models = g_RenderState.terrainCells;
    const uint8_t *vertices = g_RenderState.terrainVertices;
    if (models == nullptr || vertices == nullptr || cells == nullptr || count <= 0) {
        return;
    }
    // A mirrored picture places the cells with the camera matrix, which the
    // camera set-up (or the mirror pass) has already turned left to right;
    // otherwise the cells are drawn under the rotation the caller loaded.
    if (g_RenderState.mirrorFlag != 0) {
        SetRotMatrix(&g_RenderState.cameraMatrix);
    }
    CaptureTerrainBegin(cells, count);
    TerrainRun run{};
    int32_t going = 1;
    for (int32_t c = 0; c < count && going != 0; c++) {
        const TerrainCellDraw &cell = cells[c];
        // Slots from the installed count on may hold an earlier track's models.
        if (cell.model >= kTerrainCellModelSlots || (int64_t)cell.model >= g_TerrainCellCount ||
            models[cell.model] == nullptr) {
            continue;
        }
        run.cellIndex = c;
        GteVector translation{};
        translation.x = cell.x;
        translation.y = cell.y;
        translation.z = cell.z;
        SetTransVector(&translation);
        const uint8_t *at = models[cell.model];
        for (;;) {
            const uint32_t header = LeRead32(at);
            const uint32_t type = header & 0xFFFF, faces = header >> 16;
            if (faces == 0 || type >= kTerrainTypeCount) {
                break;
            }
            for (uint32_t f = 0; f < faces && going != 0; f++) {
                going = DrawTerrainFace(run, (int32_t)type, at + 4 + (uint64_t)f * kTerrainFaceBytes[type], vertices,
                                        cell);
            }
            if (going == 0) {
                break;
            }
            at += 4 + (uint64_t)faces * kTerrainFaceBytes[type];
        }
    }
    CaptureSubmitEnd();
}
