// Models of the current model bank: flat, textured, lit and lit textured
// quads, one GPU polygon per visible face, each described to the capture.
#include "game/draw/draw_3d.h"

#include "data/le_read.h"
#include "game/render/prim_buffer.h"
#include "game/render/render_state.h"
#include "render/frame_capture.h"
#include "tesk/src/tesk/libgpu.h"

#include <string.h>


// Face entries are clamped to 0..kOtLastEntry after the depth base, bias and offset are added.
// Model indices above kModelIndexMax are refused.
enum {
    kModelIndexMax = 255,
    kOtDepthBase = 128,
    kOtLastEntry = 703,
};

// Added to every model face's entry until it is changed again; it starts at 0.
static int32_t s_entryOffset;

void SetModelEntryOffset(int32_t offset)
{
    s_entryOffset = offset;
}

// Face record sizes by type; the depth bias sits 3 bytes before the end.
static const uint32_t kModelFaceBytes[4] = {16, 24, 24, 32};
// Packet sizes by type: flat, textured, shaded, shaded textured quad.
static const uint32_t kModelPacketBytes[4] = {sizeof(PolyF4Packet), sizeof(PolyFT4Packet),
                                              sizeof(PolyG4Packet), sizeof(PolyGT4Packet)};

static GteShortVector ReadShortVector(const uint8_t *table, uint32_t index)
{
    // Vertices and normals are both 8-byte records; the fourth 16-bit word is not read.
    const uint8_t *at = table + (uint64_t)index * 8;
    GteShortVector v{};
    v.x = LeReadS16(at);
    v.y = LeReadS16(at + 2);
    v.z = LeReadS16(at + 4);
    return v;
}

// The texture words of a face: word 0 (u0, v0, CLUT) at off, then u1 v1,
// the page word, u2 v2 and u3 v3 as 16-bit words.
static void ReadTexture(const uint8_t *at, uint8_t uv[8], uint16_t *clut, uint16_t *page)
{
    const uint32_t word0 = LeRead32(at) + (uint32_t)g_RenderState.objectFlags;
    uv[0] = (uint8_t)word0;
    uv[1] = (uint8_t)(word0 >> 8);
    *clut = (uint16_t)(word0 >> 16);
    uv[2] = at[4];
    uv[3] = at[5];
    *page = (uint16_t)(LeRead16(at + 6) | (AuxiliaryModelTextures() != 0 ? kAuxiliaryPageBit : 0));
    uv[4] = at[8];
    uv[5] = at[9];
    uv[6] = at[10];
    uv[7] = at[11];
}

// Draws one face; 0 when the primitive buffer has no room (stop drawing).
static int32_t SubmitModelFace(int32_t type, const uint8_t *face, const uint8_t *vertices, const uint8_t *normals)
{
    GteShortVector corners[4];
    const GteShortVector *cornerPointers[4];
    for (int32_t k = 0; k < 4; k++) {
        // Four 16-bit indices at +0..+7 select the corners; type-specific data starts at +8.
        corners[k] = ReadShortVector(vertices, LeRead16(face + 2 * k));
        cornerPointers[k] = &corners[k];
    }
    int32_t sxy[4];
    int32_t depthIndex = 0, depthCue = 0, flag = 0;
    // A face rejected by ProjectQuad returns 1, so drawing goes on with the next face.
    if (!ProjectQuad(cornerPointers, sxy, &depthIndex, &depthCue, &flag, 0)) {
        return 1;
    }
    // The bias sits at +13, +21, +21 and +29 for types 0 to 3.
    const int32_t bias = (int8_t)face[kModelFaceBytes[type] - 3];
    int32_t entry = kOtDepthBase + depthIndex + bias + s_entryOffset;
    // Example: depth index 600, bias 10 and offset 0 give 738, which clamps to 703. A negative sum
    // becomes 0.
    entry = entry > kOtLastEntry ? kOtLastEntry : entry < 0 ? 0 : entry;
    const uint32_t size = kModelPacketBytes[type];
    if (!DrawGeometryRoom(size, 0)) {
        return 0;
    }
    uint8_t *const packet = (uint8_t *)RenderStateReserve(size);
    if (packet == nullptr) {
        return 0;
    }
    // Pads and reserved bytes zero, so a frame's packets are the same bytes
    // every time.
    memset(packet, 0, size);
    CaptureFaceInput input{};
    // Four corners of 4 bytes each. Types 0 and 1 fill only the first three bytes, matching
    // colourCount 1.
    uint8_t colours[16] = {};
    uint8_t uv[8] = {};
    uint16_t clut = 0, page = 0;
    input.colourCount = 1;
    if (type == 0) {
        PolyF4Packet *p = (PolyF4Packet *)packet;
        SetPolyF4(p);
        p->r0 = colours[0] = face[8];
        p->g0 = colours[1] = face[9];
        p->b0 = colours[2] = face[10];
        SetQuadCorners(p, sxy);
    } else if (type == 1) {
        // A type 1 texture occupies +8..+19.
        ReadTexture(face + 8, uv, &clut, &page);
        PolyFT4Packet *p = (PolyFT4Packet *)packet;
        SetPolyFT4(p);
        SetShadeTex(p, 1);
        // Textured faces carry a fixed 128 grey, not a colour from the record.
        p->r0 = p->g0 = p->b0 = colours[0] = colours[1] = colours[2] = 128;
        SetQuadCorners(p, sxy);
        SetQuadTexture(p, uv, clut, page);
    } else {
        // Normal indices sit at +8..+15. Type 2 lights its colour at +16..+19, while type 3 lights
        // without a record colour and keeps its texture at +16..+27.
        GteShortVector n[4];
        for (int32_t k = 0; k < 4; k++) {
            n[k] = ReadShortVector(normals, LeRead16(face + 8 + 2 * k));
        }
        GteColor lit[4];
        if (type == 2) {
            const GteColor in = {face[16], face[17], face[18], face[19]};
            NormalColorCol3(&n[0], &n[1], &n[2], &in, &lit[0], &lit[1], &lit[2]);
            NormalColorCol(&n[3], &in, &lit[3]);
        } else {
            NormalColor3(&n[0], &n[1], &n[2], &lit[0], &lit[1], &lit[2]);
            NormalColor(&n[3], &lit[3]);
        }
        for (int32_t k = 0; k < 4; k++) {
            colours[4 * k] = lit[k].r;
            colours[4 * k + 1] = lit[k].g;
            colours[4 * k + 2] = lit[k].b;
        }
        input.colourCount = 4;
        if (type == 2) {
            PolyG4Packet *p = (PolyG4Packet *)packet;
            SetPolyG4(p);
            SetQuadColours(p, lit);
            SetQuadCorners(p, sxy);
        } else {
            ReadTexture(face + 16, uv, &clut, &page);
            PolyGT4Packet *p = (PolyGT4Packet *)packet;
            SetPolyGT4(p);
            SetQuadColours(p, lit);
            SetQuadCorners(p, sxy);
            SetQuadTexture(p, uv, clut, page);
        }
    }
    // Linked before capture, so the capture gets the packet's own address.
    AddPrim(g_RenderState.currentOt + entry, packet);

    input.packet = (uint64_t)(uintptr_t)packet;
    input.ownerKind = 0;
    input.primitiveType = type;
    // Set only for the two textured types. Untextured faces report a null uv and a CLUT and page
    // of 0.
    input.switches[1] = type == 1 || type == 3 ? 1 : 0;
    input.attribute = bias;
    input.otIndex = entry;
    input.depthCue = -1;
    input.cellIndex = -1;
    for (int32_t k = 0; k < 4; k++) {
        input.vertices[k] = &corners[k];
    }
    input.projected = sxy;
    input.uv = type == 1 || type == 3 ? uv : nullptr;
    input.clut = clut;
    input.page = page;
    input.colours = colours;
    CaptureFace3D(&input);
    return 1;
}

// Draws a group; 0 when drawing must stop for want of room.
static int32_t SubmitModelGroup(int32_t type, int32_t count, const uint8_t *faces, const uint8_t *vertices,
                                const uint8_t *normals)
{
    // Rejected groups return 1, so the model goes on with its next group instead of stopping.
    if (type < 0 || type > 3 || count <= 0 || vertices == nullptr || faces == nullptr) {
        return 1;
    }
    if ((type == 2 || type == 3) && normals == nullptr) {
        return 1;
    }
    for (int32_t k = 0; k < count; k++) {
        if (!SubmitModelFace(type, faces + (uint64_t)k * kModelFaceBytes[type], vertices, normals)) {
            return 0;
        }
    }
    return 1;
}

// Draws one bare group without the CaptureModelBegin/CaptureSubmitEnd pair, and discards the stop
// result.
void ZorvSubmitModelFaces(int32_t type, int32_t count, const uint8_t *faces, const uint8_t *vertices,
                          const uint8_t *normals)
{
    SubmitModelGroup(type, count, faces, vertices, normals);
}

void SubmitModel(int32_t model)
{
    const uint8_t *const *table = g_RenderState.modelTable;
    // The unsigned cast turns a negative model into a large value, so -1 fails the kModelIndexMax
    // test.
    if (table == nullptr || (uint32_t)model > kModelIndexMax || model >= g_ModelBankCount ||
        table[model] == nullptr) {
        return;
    }
    CaptureModelBegin(0, model, 0);
    const uint8_t *at = table[model];
    uint32_t type = 0, count = 0;
    while (NextFaceGroup(at, &type, &count)) {
        // Every model in the bank shares the render state's vertex and normal tables.
        if (!SubmitModelGroup((int32_t)type, (int32_t)count, at + 4, g_RenderState.sharedVertices,
                              g_RenderState.sharedNormals)) {
            break;
        }
        at += 4 + (uint64_t)count * kModelFaceBytes[type];
    }
    CaptureSubmitEnd();
}
