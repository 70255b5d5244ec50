// The 3D drawers' capture hooks: model and terrain scopes and their faces.
// This file defines the four hooks and nothing else, so a test can link a
// recording capture in their place; the state they fill lives in
// frame_capture.cpp.
#include "render/frame_capture_local.h"

#include "game/render/render_state.h"
#include "game/scene/frame_context.h"

#include <string.h>

namespace {

// Where the render state's current table pointer lies: a 16-byte aligned
// entry of table 0, else of table 1, else entry 0 of table 0.
void LocateCurrentTable(uint8_t *table, int32_t *index)
{
    *table = 0;
    *index = 0;
    // Without a draw buffer the draw keeps the defaults of table 0, entry 0.
    if (g_DrawBuffer == nullptr) {
        return;
    }
    // The pointer must lie inside a table's span and on an entry boundary: a pointer 48 bytes past
    // ot1's start gives table 1, index 3, while one 50 bytes past matches neither table and falls
    // back to the defaults.
    const uintptr_t at = (uintptr_t)g_RenderState.currentOt;
    const PacketTag *tables[2] = {g_DrawBuffer->ot0, g_DrawBuffer->ot1};
    for (int32_t t = 0; t < 2; t++) {
        const uintptr_t start = (uintptr_t)tables[t];
        if (at >= start && at < start + sizeof(g_DrawBuffer->ot0) && (at - start) % sizeof(PacketTag) == 0) {
            *table = (uint8_t)t;
            *index = (int32_t)((at - start) / sizeof(PacketTag));
            return;
        }
    }
}

void OpenScope(void)
{
    // The scope starts at the primitive write pointer, so CaptureSubmitEnd can record the bytes
    // [scopeStart, end) as 3D. The scope opens even when its record then overflows, so its packets
    // are still marked 3D.
    g_Capture.scopeStart = CaptureWritePointer();
    g_Capture.scopeOpen = 1;
    // Ownership is granted only after a draw or terrain record is written, so the faces of an
    // overflowed scope are refused.
    g_Capture.scopeHasOwner = 0;
}

int32_t FaceAcceptable(const CaptureFaceInput *face, const CaptureSnapshot *s)
{
    // Every refusal here is counted by CaptureFace3D as a face overflow, including faces queued
    // outside any scope.
    if (face == nullptr || s->faceCount >= kCaptureMaxFaces || !g_Capture.scopeHasOwner) {
        return 0;
    }
    // A terrain face belongs to the latest terrain record and must name one of its kept cells;
    // with 80 cells submitted only 64 are kept, so a face naming cell 70 is refused.
    if (face->ownerKind == 2) {
        if (s->terrainCount == 0 || face->cellIndex < 0 ||
            face->cellIndex >= s->terrain[s->terrainCount - 1].cellCount) {
            return 0;
        }
    } else if ((face->ownerKind != 0 && face->ownerKind != 1) || s->drawCount == 0) {
        return 0;
    }
    if (face->primitiveType < 0 || face->primitiveType > 3) {
        return 0;
    }
    // FillFace reads either one colour or four colours 4 bytes apart, so any other count is
    // refused.
    if (face->colours == nullptr || (face->colourCount != 1 && face->colourCount != 4)) {
        return 0;
    }
    for (int32_t k = 0; k < 4; k++) {
        if (face->vertices[k] == nullptr) {
            return 0;
        }
    }
    // The uv pointer may be null, but the projected words may not.
    return face->projected != nullptr;
}

// The previous face's run ends where this one's first packet begins (a
// face that begins below it breaks the order of the runs).
void StartFaceRun(int32_t index, uintptr_t begin)
{
    CaptureState &c = g_Capture;
    if (c.hasPendingFace) {
        CaptureRange &pending = c.faceRuns[c.pendingFace];
        // The end is clamped to at least the begin, so a face whose packet lies below the previous
        // one leaves that run empty: with the previous run at 0x2000 and the new face at 0x1F00,
        // the previous run becomes [0x2000, 0x2000).
        pending.end = begin > pending.begin ? begin : pending.begin;
    }
    // The new run starts empty; the next face or CaptureSubmitEnd sets its end.
    CaptureRangeAppend(c.faceRuns, kCaptureMaxFaces, &c.faceList, begin, begin);
    c.pendingFace = index;
    c.hasPendingFace = 1;
}

// Every byte of the record is written, pads included (vertex bytes are
// hashed), without clearing it first.
void FillFace(CaptureFace *out, const CaptureFaceInput *face, const CaptureSnapshot *s)
{
    out->ownerKind = (uint8_t)face->ownerKind;
    out->primitiveType = (uint8_t)face->primitiveType;
    // Each switch becomes one bit: switches {5, 0, -1} give 1 | 4 = 5.
    out->flags = (uint8_t)((face->switches[0] != 0 ? 1 : 0) | (face->switches[1] != 0 ? 2 : 0) |
                           (face->switches[2] != 0 ? 4 : 0));
    out->attribute = (int8_t)face->attribute;
    // The owner is the record this scope opened, which is the last terrain record or the last
    // draw.
    out->ownerIndex = (int16_t)(face->ownerKind == 2 ? s->terrainCount - 1 : s->drawCount - 1);
    out->cell = (int16_t)face->cellIndex;
    out->otIndex = face->otIndex;
    out->depthCue = face->depthCue;
    out->clut = face->clut;
    out->page = face->page;
    // A vertex is copied as one 8-byte word with its pad bytes cleared.
    constexpr uint64_t kVertexXyz = 0x0000FFFFFFFFFFFFull;
    for (int32_t k = 0; k < 4; k++) {
        uint64_t vertex;
        memcpy(&vertex, face->vertices[k], sizeof(vertex));
        // Only the low 48 bits are kept, so the fourth short reads zero and equal vertices hash
        // equally.
        vertex &= kVertexXyz;
        memcpy(&out->vertices[k], &vertex, sizeof(vertex));
    }
    memcpy(out->projected, face->projected, sizeof(out->projected));
    if (face->uv != nullptr) {
        memcpy(out->uv, face->uv, sizeof(out->uv));
    } else {
        // A face without uv gets zero bytes, so its record still hashes the same from frame to
        // frame.
        memset(out->uv, 0, sizeof(out->uv));
    }
    for (int32_t k = 0; k < 4; k++) {
        // With one colour, all four corners repeat it; with four, corner k reads from byte 4k, so
        // corner 2 starts at byte 8.
        const uint8_t *rgb = face->colours + (face->colourCount == 4 ? 4 * k : 0);
        out->colours[k][0] = rgb[0];
        out->colours[k][1] = rgb[1];
        out->colours[k][2] = rgb[2];
        out->colours[k][3] = 0;
    }
}

} // namespace

void CaptureModelBegin(int32_t mode, int32_t modelId, int32_t courseFlag)
{
    if (!CaptureActive()) {
        return;
    }
    OpenScope();
    CaptureSnapshot *s = CaptureBuilding();
    if (s->drawCount >= kCaptureMaxDraws) {
        s->overflow[kCaptureOverflowDraws]++;
        // The scope stays open without an owner, so its packets are still marked 3D and its faces
        // are counted as face overflows.
        return;
    }
    CaptureDraw *d = &s->draws[s->drawCount];
    memset(d, 0, sizeof(*d));
    d->mode = (uint8_t)mode;
    d->mirror = (uint8_t)g_RenderState.mirrorFlag;
    d->courseFlag = (uint8_t)courseFlag;
    // Each drawer's own ordering-table depth shift.
    d->depthShift = (uint8_t)(mode == 1 ? g_RenderState.courseDepthShift : g_RenderState.modelDepthShift);
    d->modelId = modelId;
    d->renderMode = g_RenderState.objectFlags;
    // The table pointer is kept only to tell tables apart; the trace hash clears it.
    d->modelTable = mode == 1 ? (uint64_t)(uintptr_t)g_RenderState.courseModels
                              : (uint64_t)(uintptr_t)g_RenderState.modelTable;
    LocateCurrentTable(&d->table, &d->otIndex);
    CaptureReadGeometry(&d->geometry);
    s->drawCount++;
    g_Capture.scopeHasOwner = 1;
}

void CaptureTerrainBegin(const void *cells, int32_t count)
{
    if (!CaptureActive()) {
        return;
    }
    OpenScope();
    CaptureSnapshot *s = CaptureBuilding();
    // A full terrain array, a negative count or null cells leave the scope without an owner, and
    // unlike an overflowed draw this adds to no counter.
    if (s->terrainCount >= kCaptureMaxTerrain || count < 0 || cells == nullptr) {
        return;
    }
    const int32_t kept = count < kCaptureMaxCells ? count : kCaptureMaxCells;
    CaptureTerrain *t = &s->terrain[s->terrainCount];
    memset(t, 0, sizeof(*t));
    // Mirror on with a zero render mode word gives 0x001; both set give 0x101.
    t->flags = (uint16_t)((g_RenderState.mirrorFlag != 0 ? 1 : 0) | (g_RenderState.objectFlags != 0 ? 1 << 8 : 0));
    t->depthShift = (uint8_t)g_RenderState.courseDepthShift;
    t->cellCount = (int16_t)kept;
    memcpy(t->cells, cells, (size_t)kept * sizeof(TerrainCellDraw));
    CaptureReadGeometry(&t->geometry);
    s->terrainCount++;
    g_Capture.scopeHasOwner = 1;
}

void CaptureFace3D(const CaptureFaceInput *face)
{
    if (!CaptureActive()) {
        return;
    }
    CaptureSnapshot *s = CaptureBuilding();
    if (!FaceAcceptable(face, s)) {
        s->overflow[kCaptureOverflowFaces]++;
        return;
    }
    // Face runs are tracked only in classic frames, because only there does the walk attribute
    // packets to faces.
    if (g_Capture.frameClassic) {
        StartFaceRun(s->faceCount, (uintptr_t)face->packet);
    }
    FillFace(&s->faces[s->faceCount], face, s);
    s->faceCount++;
}

void CaptureSubmitEnd(void)
{
    if (!CaptureActive()) {
        return;
    }
    CaptureState &c = g_Capture;
    const uintptr_t end = CaptureWritePointer();
    if (c.hasPendingFace) {
        CaptureRange &pending = c.faceRuns[c.pendingFace];
        // The last face's run ends at the write pointer when the scope ends, clamped to its begin
        // as in StartFaceRun.
        pending.end = end > pending.begin ? end : pending.begin;
        c.hasPendingFace = 0;
    }
    // Only a scope that wrote bytes adds a 3D range; a full range list adds to rangeOverflow,
    // which the trace prints as the last overflow value.
    if (c.scopeOpen && end > c.scopeStart &&
        !CaptureRangeAppend(c.ranges3d, kCaptureMax3dRanges, &c.list3d, c.scopeStart, end)) {
        c.rangeOverflow++;
    }
    // Closing the scope clears ownership, so faces queued before the next begin are refused.
    c.scopeOpen = 0;
    c.scopeHasOwner = 0;
}
