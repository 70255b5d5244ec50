// Course models of the installed track: flat and textured quads, and
// textured quads cut by depth into a grid of smaller quads under a texture
// window, optionally depth-cued, with a scrolling texture for type 3.
#include "game/draw/draw_3d.h"

#include "data/le_read.h"
#include "data/model_assets.h"
#include "game/race/race_state.h"
#include "game/render/prim_buffer.h"
#include "game/render/render_state.h"
#include "modern/modern.h"
#include "render/frame_capture.h"
#include "tesk/src/tesk/libgpu.h"

#include <string.h>

// kCourseOtDepthBase is added to each face's depth index before its bias. A face is drawn only
// when its depth index lies in 1..kCourseDepthIndexLast. kScrollMask keeps the type 3 texture
// scroll within 0..127.
enum {
    kCourseOtDepthBase = 128,
    kCourseDepthIndexLast = 447,
    kScrollMask = 127,
};

// Face record sizes by type; the depth bias sits at +13 for flat faces and
// +25 for the others.
static const uint32_t kCourseFaceBytes[4] = {16, 28, 32, 32};

// One course face after projection, shared by the capture and the packet emitters. corners hold
// model-space vertices and sxy their projected screen words. Each RotTransPers call writes the
// same depthCue field, so it ends with the fourth corner's value. Only the first three colour
// bytes are set; the fourth stays 0 from value-initialisation.
struct CourseFace {
    GteShortVector corners[4];
    int32_t sxy[4];
    int32_t depthCue;
    int32_t entry;
    int32_t bias;
    uint8_t colour[4];
};

static void CaptureCourseFace(const CourseFace &face, int32_t type, int32_t depthCueOn,
                              const CourseQuadTexture *texture)
{
    CaptureFaceInput input{};
    // Every caller runs this before reserving the face's packet, so this records the write pointer
    // as it stands before the face's own packet.
    input.packet = (uint64_t)(uintptr_t)g_RenderState.primWrite;
    input.ownerKind = 1;
    // The capture sees only flat (0) or textured (1); course types 2 and 3 are both reported as 1.
    input.primitiveType = type == 0 ? 0 : 1;
    input.switches[2] = depthCueOn != 0 ? 1 : 0;
    input.attribute = face.bias;
    input.otIndex = face.entry;
    // -1 marks "no depth cue" to the capture, whatever RotTransPers wrote.
    input.depthCue = depthCueOn != 0 ? face.depthCue : -1;
    input.cellIndex = -1;
    for (int32_t k = 0; k < 4; k++) {
        input.vertices[k] = &face.corners[k];
    }
    input.projected = face.sxy;
    if (texture != nullptr) {
        input.uv = texture->uv;
        input.clut = texture->clut;
        // The auxiliary page bit is added only in the captured copy; the texture handed to
        // EmitCourseFt4 keeps the raw page word.
        input.page = texture->page | (AuxiliaryModelTextures() != 0 ? kAuxiliaryPageBit : 0);
        input.textureWindow = type >= 2 ? texture->window : 0;
    }
    input.colours = face.colour;
    input.colourCount = 1;
    CaptureFace3D(&input);
}

// The texture words of a course face at +12, the per-object flag word added
// to word 0; type 3 scrolls every u, v word by the animation timer.
static CourseQuadTexture ReadCourseTexture(const uint8_t *face, int32_t type)
{
    CourseQuadTexture texture{};
    // Word 0 holds u0 and v0 in its low half and the CLUT in its high half. The object flag word
    // is added to the whole word before it is split.
    uint32_t word0 = LeRead32(face + 12) + (uint32_t)g_RenderState.objectFlags;
    uint32_t uv[4] = {word0 & 0xFFFF, LeRead16(face + 16), LeRead16(face + 20), LeRead16(face + 22)};
    if (type == 3) {
        // Example: the word 0x10F0 (u 0xF0, v 0x10) with t = 0x20 becomes 0x1110, so u is 0x10 and
        // v is 0x11. The word 0xFFF0 wraps to 0x0010.
        const uint32_t t = (uint32_t)g_AnimTimer & kScrollMask;
        for (uint32_t &word : uv) {
            word = (word + t) & 0xFFFF; // u carries into v, never into the CLUT
        }
    }
    for (int32_t k = 0; k < 4; k++) {
        texture.uv[2 * k] = (uint8_t)uv[k];
        texture.uv[2 * k + 1] = (uint8_t)(uv[k] >> 8);
    }
    texture.clut = (uint16_t)(word0 >> 16);
    texture.page = LeRead16(face + 18);
    // Only the 32-byte type 2 and 3 records reach +28. The window is the low 20 bits of that word.
    texture.window = type >= 2 ? LeRead32(face + 28) & 0xFFFFF : 0;
    return texture;
}

// The cells of a subdivided face; 0 when drawing must stop for room.
static int32_t SubdivideCourseFace(const CourseFace &face, const CourseQuadTexture &texture, int32_t columns,
                                   int32_t rows)
{
    // Every cell goes into the whole face's ordering-table entry, so cells are not depth-sorted
    // among themselves.
    PacketTag *const entry = g_RenderState.currentOt + face.entry;
    const uint8_t us[4] = {texture.uv[0], texture.uv[2], texture.uv[4], texture.uv[6]};
    const uint8_t vs[4] = {texture.uv[1], texture.uv[3], texture.uv[5], texture.uv[7]};
    const ScreenRect &screen = g_RenderState.screen;
    for (int32_t j = 0; j < rows; j++) {
        for (int32_t i = 0; i < columns; i++) {
            // Grid corners follow the quad order 0 (top left), 1 (top right), 2 (bottom left), 3
            // (bottom right). Screen positions and u, v bytes are each interpolated bilinearly
            // between the face's four corners at grid point (i, j).
            const int32_t points[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
            int32_t cell[4];
            CourseQuadTexture cellTexture = texture;
            for (int32_t k = 0; k < 4; k++) {
                cell[k] = BilerpSxy(face.sxy, columns, rows, points[k][0], points[k][1]);
                cellTexture.uv[2 * k] = BilerpByte(us, columns, rows, points[k][0], points[k][1]);
                cellTexture.uv[2 * k + 1] = BilerpByte(vs, columns, rows, points[k][0], points[k][1]);
            }
            // A cell is tested as the two triangles 0-1-2 and 3-1-2, and is kept only as
            // CourseQuadVisible decides for the mirror flag.
            if (!CourseQuadVisible(g_RenderState.mirrorFlag, NormalClip(cell[0], cell[1], cell[2]),
                                   NormalClip(cell[3], cell[1], cell[2]))) {
                continue;
            }
            // Cells use a cull margin of 0, while the whole face was tested with DrawCullMargin().
            if (ScreenQuadOutsideBounds(cell, screen.left, screen.right, screen.top, screen.bottom, 0)) {
                continue;
            }
            if (!EmitCourseFt4(entry, cell, face.colour, &cellTexture, 1)) {
                // Cells already queued stay queued; the 0 stops the whole model.
                return 0;
            }
        }
    }
    return 1;
}

// Draws one course face; 0 when drawing must stop for room.
static int32_t SubmitCourseFace(int32_t type, const uint8_t *record, const uint8_t *vertices, int32_t depthCueOn)
{
    CourseFace face{};
    int32_t z[4];
    int32_t flag = 0;
    for (int32_t k = 0; k < 4; k++) {
        // The record starts with four 16-bit vertex indices. Each vertex is 8 bytes holding x, y
        // and z at +0, +2 and +4.
        const uint8_t *at = vertices + (uint64_t)LeRead16(record + 2 * k) * 8;
        face.corners[k].x = LeReadS16(at);
        face.corners[k].y = LeReadS16(at + 2);
        face.corners[k].z = LeReadS16(at + 4);
        z[k] = RotTransPers(&face.corners[k], &face.sxy[k], &face.depthCue, &flag);
    }
    // The back-face test uses only the first three projected corners.
    if (!ModelFaceVisible(g_RenderState.mirrorFlag, NormalClip(face.sxy[0], face.sxy[1], face.sxy[2]))) {
        return 1;
    }
    const ScreenRect &screen = g_RenderState.screen;
    if (ScreenQuadOutsideBounds(face.sxy, screen.left, screen.right, screen.top, screen.bottom,
                                DrawCullMargin())) {
        return 1;
    }
    // This is roughly (z0 + z3) / 64. Example: z0 = z3 = 8000 gives (1000 + 1000) >> 3 = 250, and
    // entry 378 + bias.
    const int32_t depthIndex = ((z[0] >> 3) + (z[3] >> 3)) >> 3;
    int32_t captureOnly = 0;
    if (depthIndex < 1 || depthIndex > kCourseDepthIndexLast) {
        const int32_t limit = ModernDepthLimit();
        // An index outside 1..447 is kept for capture only when a positive modern depth limit
        // exceeds it. Example: index 500 with limit 1024 is captured but not drawn. Index 0 or
        // below is always dropped.
        if (!(limit > 0 && depthIndex > 0 && depthIndex < limit)) {
            return 1;
        }
        captureOnly = 1;
    }
    GteColor colour = {record[8], record[9], record[10], 0};
    if (depthCueOn != 0) {
        const GteColor in = colour;
        DpqColor(&in, face.depthCue, &colour);
    }
    face.colour[0] = colour.r;
    face.colour[1] = colour.g;
    face.colour[2] = colour.b;
    // The bias is a signed byte at +13 for flat records and +25 otherwise. With drawn indices of
    // 1..447, entries span 1..702.
    face.bias = (int8_t)record[type == 0 ? 13 : 25];
    face.entry = kCourseOtDepthBase + depthIndex + face.bias;
    PacketTag *const entry = g_RenderState.currentOt + face.entry;

    if (type == 0) {
        // Capture runs for every type before the captureOnly return, so faces beyond the normal
        // depth range still reach the capture.
        CaptureCourseFace(face, type, depthCueOn, nullptr);
        if (captureOnly != 0) {
            return 1;
        }
        if (!DrawGeometryRoom(sizeof(PolyF4Packet), 1)) {
            return 0;
        }
        PolyF4Packet *p = RenderStateNew<PolyF4Packet>();
        if (p == nullptr) {
            return 0;
        }
        memset(p, 0, sizeof(*p));
        SetPolyF4(p);
        p->r0 = face.colour[0];
        p->g0 = face.colour[1];
        p->b0 = face.colour[2];
        SetQuadCorners(p, face.sxy);
        AddPrim(entry, p);
        return 1;
    }
    const CourseQuadTexture texture = ReadCourseTexture(record, type);
    if (type == 1) {
        CaptureCourseFace(face, type, depthCueOn, &texture);
        return captureOnly != 0 ? 1 : EmitCourseFt4(entry, face.sxy, face.colour, &texture, 0);
    }
    // The subdivision levels shrink as the face gets deeper. Example: record[26] = 6 and faceDepth
    // = 4 give 2, and 1 << 2 = 4 columns if the clamp keeps 2.
    const int32_t faceDepth = ((z[0] + z[3]) >> 1) >> g_RenderState.courseDepthShift;
    const int32_t columnLevel = ClampSubdivisionLevel(record[26] - faceDepth);
    const int32_t rowLevel = ClampSubdivisionLevel(record[27] - faceDepth);
    CaptureCourseFace(face, type, depthCueOn, &texture);
    if (captureOnly != 0) {
        return 1;
    }
    // Level 0 in both directions emits the face as a single quad, with the same final argument as
    // the cells.
    if (columnLevel == 0 && rowLevel == 0) {
        return EmitCourseFt4(entry, face.sxy, face.colour, &texture, 1);
    }
    return SubdivideCourseFace(face, texture, 1 << columnLevel, 1 << rowLevel);
}

// Walks the model's face groups, each a 4-byte header followed by records. The stride of each
// group comes from kCourseFaceBytes by type, so NextFaceGroup must give types 0..3. The first face
// that finds no room ends the model.
void ZorvSubmitCourseModel(int32_t index, int32_t depthCue)
{
    const NativeCourseModel *table = g_RenderState.courseModels;
    if (table == nullptr || index < 0 || index >= g_CourseModelCount) {
        return;
    }
    const NativeCourseModel &model = table[index];
    if (model.vertices == nullptr || model.faces == nullptr) {
        return;
    }
    CaptureModelBegin(1, index, depthCue);
    const uint8_t *at = model.faces;
    uint32_t type = 0, count = 0;
    while (NextFaceGroup(at, &type, &count)) {
        int32_t going = 1;
        for (uint32_t k = 0; k < count && going != 0; k++) {
            going = SubmitCourseFace((int32_t)type, at + 4 + (uint64_t)k * kCourseFaceBytes[type], model.vertices,
                                     depthCue);
        }
        // Without this break, the rest of the model would be drawn after faces were skipped for
        // lack of room.
        if (going == 0) {
            break;
        }
        at += 4 + (uint64_t)count * kCourseFaceBytes[type];
    }
    // This still runs after an early break, closing the CaptureModelBegin above.
    CaptureSubmitEnd();
}

void SubmitCourseModel(int32_t index)
{
    // Course model with depth cueing off.
    ZorvSubmitCourseModel(index, 0);
}

void SubmitCourseModel2(int32_t index)
{
    // Course model with depth cueing on.
    ZorvSubmitCourseModel(index, 1);
}
