// The 3D drawers: models of the current model bank and course models of the
// installed track, and the projection, bounds and interpolation helpers that
// terrain drawing shares with them. Each visible face becomes one GPU
// polygon (or a grid of them) in the current ordering table and is described
// to the frame capture.
#pragma once

#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

enum {
    kGeometryBufferBytes = 8388608, // what the 3D drawers count per buffer
    kModelDepthIndexEnd = 448,      // depth indices 1..447 are drawn
    kSubdivisionLevelMax = 6,       // 64 cells a side
    kAuxiliaryPageBit = 0x200,
};

// Draws model n of the current bank; nothing for an index out of range or a
// missing model.
void SubmitModel(int32_t model);
// Entries added to every model face's ordering-table entry (0 normally),
// the sum kept within 0..703.
void SetModelEntryOffset(int32_t offset);
// Draws one group of model faces of the given type.
void ZorvSubmitModelFaces(int32_t type, int32_t count, const uint8_t *faces, const uint8_t *vertices,
                          const uint8_t *normals);
// Draws a course model of the installed track without and with depth cueing.
void SubmitCourseModel(int32_t index);
void SubmitCourseModel2(int32_t index);
void ZorvSubmitCourseModel(int32_t index, int32_t depthCue);
// While set, textured faces take the auxiliary model texture set.
void UseAuxiliaryModelTextures(int32_t flag);
int32_t AuxiliaryModelTextures(void);

// Projects one model face (mode 0) through the geometry unit's current
// matrices: 1 when it is on screen, facing and within the depth range, with
// the projected corners, depth index, depth-cue value and flag word. Modes 1
// (terrain faces) and 2 (terrain grid cells) are ProjectTerrainQuad's.
int32_t ProjectQuad(const GteShortVector *const vertices[4], int32_t sxy[4], int32_t *depthIndex,
                    int32_t *depthCue, int32_t *flag, int32_t mode);
// 1 when the quad lies wholly outside the rectangle widened by margin on the
// left and right; a null quad counts as outside.
int32_t ScreenQuadOutsideBounds(const int32_t *sxy, int32_t left, int32_t right, int32_t top, int32_t bottom,
                                int32_t margin);
// The horizontal margin of the bounds test: none in the mirror pass.
int32_t DrawCullMargin(void);

// Bilinear interpolation at grid point (i, j) of a columns × rows grid over
// corners 0 top left, 1 top right, 2 bottom left, 3 bottom right.
int32_t BilerpSxy(const int32_t corners[4], int32_t columns, int32_t rows, int32_t i, int32_t j);
GteShortVector BilerpVertex(const GteShortVector corners[4], int32_t columns, int32_t rows, int32_t i,
                            int32_t j);
uint8_t BilerpByte(const uint8_t corners[4], int32_t columns, int32_t rows, int32_t i, int32_t j);

int32_t ClampSubdivisionLevel(int32_t level);
// Facing: a positive clip value, or a negative one in a mirrored picture.
int32_t ModelFaceVisible(int32_t mirror, int32_t clip);
int32_t CourseQuadVisible(int32_t mirror, int32_t clip012, int32_t clip123);
// Room for size bytes at write in the buffer [start, start + capacity).
int32_t GeometryBufferHasSpace(const uint8_t *start, uint64_t capacity, const uint8_t *write, uint64_t size);

// The projected corners of a quad into any four-point packet.
// A screen word holds x in its low half and y in its high half.
inline int16_t ScreenWordX(int32_t sxy)
{
    return (int16_t)(uint16_t)((uint32_t)sxy & 0xFFFF);
}
inline int16_t ScreenWordY(int32_t sxy)
{
    return (int16_t)(uint16_t)((uint32_t)sxy >> 16);
}
template <typename Packet>
inline void SetQuadCorners(Packet *p, const int32_t sxy[4])
{
    p->x0 = ScreenWordX(sxy[0]), p->y0 = ScreenWordY(sxy[0]);
    p->x1 = ScreenWordX(sxy[1]), p->y1 = ScreenWordY(sxy[1]);
    p->x2 = ScreenWordX(sxy[2]), p->y2 = ScreenWordY(sxy[2]);
    p->x3 = ScreenWordX(sxy[3]), p->y3 = ScreenWordY(sxy[3]);
}
// Four corner colours into a shaded packet.
template <typename Packet>
inline void SetQuadColours(Packet *p, const GteColor colours[4])
{
    uint8_t *const rgb[4][3] = {
        {&p->r0, &p->g0, &p->b0}, {&p->r1, &p->g1, &p->b1}, {&p->r2, &p->g2, &p->b2}, {&p->r3, &p->g3, &p->b3}};
    for (int32_t k = 0; k < 4; k++) {
        *rgb[k][0] = colours[k].r;
        *rgb[k][1] = colours[k].g;
        *rgb[k][2] = colours[k].b;
    }
}
// Eight u, v bytes (u0 v0 .. u3 v3), the CLUT and page words into a
// textured packet.
template <typename Packet>
inline void SetQuadTexture(Packet *p, const uint8_t uv[8], uint16_t clut, uint16_t page)
{
    p->u0 = uv[0], p->v0 = uv[1], p->u1 = uv[2], p->v1 = uv[3];
    p->u2 = uv[4], p->v2 = uv[5], p->u3 = uv[6], p->v3 = uv[7];
    p->clut = clut;
    p->tpage = page;
}

// Reads the group header at at: 1 with its type and face count, 0 when it
// ends the face list (no faces, whatever the type, or a type above 3).
int32_t NextFaceGroup(const uint8_t *at, uint32_t *type, uint32_t *count);

// The textured quad of a course face, its texture words already resolved.
struct CourseQuadTexture {
    uint8_t uv[8];       // u0 v0 .. u3 v3
    uint16_t clut;
    uint16_t page;       // without the auxiliary bit
    uint32_t window;     // 20-bit texture window
};
// Queues one textured quad at the entry, with the texture window wrapped
// around it when wrap is set: 1 queued, 0 refused for room (reported).
int32_t EmitCourseFt4(void *entry, const int32_t sxy[4], const uint8_t colour[3], const CourseQuadTexture *texture,
                      int32_t wrap);
// The same for any drawer; course 1 adds the course drawer's report when
// the room runs out.
int32_t EmitTexturedQuad(void *entry, const int32_t sxy[4], const uint8_t colour[3], const CourseQuadTexture *texture,
                         int32_t wrap, int32_t course);
// A texture-window command (0xE2000000 | the 20-bit window, then 0).
struct TexWindowPacket;
void TexWindowAt(TexWindowPacket *p, uint32_t window);
// The drawers' room check for a face's size bytes of packets: 1 when they
// fit; otherwise the frame's first refusal is reported (course drawing adds
// its own line) and 0 returned.
int32_t DrawGeometryRoom(uint64_t size, int32_t course);
