/*
 * Lays out a script image in one buffer. A first pass over the table rows checks that each address
 * lies inside the image. It also lowers a bump cursor's limit to the lowest table offset, so
 * descriptors and motion records, which are allocated upward from offset 0, end before any table.
 * A second pass writes one record per authored step in each table. Each record points at a
 * descriptor and motion record that WriteStep reserves in that order. The rest of the table is
 * filled with end records. Any failure returns 0 at once, leaving a partly written image.
 */
#include "game/draw/ui_image_builder.h"

#include "data/le_read.h"

#include <string.h>

namespace {

// A bump allocator over the image: at only grows, and limit is lowered by UiImageBuild before any
// Reserve call.
struct ImageCursor {
    uint8_t *image;
    uint32_t at;    // next free byte for descriptors and motion records
    uint32_t limit; // the first table's offset
};

// Room for bytes at the cursor, 4-byte aligned; its console address.
int Reserve(ImageCursor *cursor, uint32_t bytes, uint8_t **out, uint32_t *address)
{
    // Rounds up to a multiple of 4, e.g. 13 becomes 16. The at > limit test comes first so that
    // limit - at cannot wrap in the size test. On failure the cursor is left unchanged.
    uint32_t at = (cursor->at + 3u) & ~3u;
    if (at > cursor->limit || bytes > cursor->limit - at) {
        return 0;
    }
    *out = cursor->image + at;
    *address = kUiScriptBase + at;
    // The cursor ends unaligned after an odd size; the next Reserve aligns it again.
    cursor->at = at + bytes;
    return 1;
}

// Keeps only the low 16 bits of value, stored little-endian.
void PutS16(uint8_t *at, int32_t value)
{
    LeWrite16(at, (uint16_t)value);
}

// Lines and quads: four coordinates at +4, their velocities at +12.
void PutFourMotion(uint8_t *m, const UiAuthoredStep *step)
{
    for (int i = 0; i < 4; i++) {
        PutS16(m + 4 + 2 * i, step->pos[i]);
        PutS16(m + 12 + 2 * i, step->vel[i]);
    }
}

// Writes a step's descriptor and motion record; their addresses out.
int WriteStep(ImageCursor *cursor, const UiAuthoredStep *step, uint32_t *descriptor, uint32_t *motion)
{
    uint8_t *d = nullptr;
    uint8_t *m = nullptr;
    // Kinds 0, 1 and 9 share one layout, 10 and 19 another, 20 and 29 a third, and 30 and 39 a
    // fourth; any other kind fails the build.
    switch (step->kind) {
    case 0:
    case 1:
    case 9:
        // The descriptor is reserved before its motion record, so it always gets the lower
        // address.
        if (!Reserve(cursor, kSpriteDescBytes, &d, descriptor) || !Reserve(cursor, kSpriteMotionBytes, &m, motion)) {
            return 0;
        }
        PutS16(d, step->size[0]);
        PutS16(d + 2, step->size[1]);
        d[4] = step->u;
        d[5] = step->v;
        d[6] = step->flags;
        d[7] = step->page;
        PutS16(m + 4, step->pos[0]);
        PutS16(m + 6, step->pos[1]);
        LeWrite16(m + 8, step->clut);
        m[10] = step->r;
        m[11] = step->g;
        m[12] = step->b;
        PutS16(m + 16, step->vel[0]);
        PutS16(m + 18, step->vel[1]);
        break;
    case 10:
    case 19:
        if (!Reserve(cursor, kLineDescBytes, &d, descriptor) || !Reserve(cursor, kLineMotionBytes, &m, motion)) {
            return 0;
        }
        d[0] = step->r;
        d[1] = step->g;
        d[2] = step->b;
        d[3] = step->flags;
        PutFourMotion(m, step);
        break;
    case 20:
    case 29:
        if (!Reserve(cursor, kTriangleDescBytes, &d, descriptor) ||
            !Reserve(cursor, kTriangleMotionBytes, &m, motion)) {
            return 0;
        }
        for (int i = 0; i < 4; i++) {
            PutS16(d + 2 * i, step->size[i]);
        }
        d[8] = step->r;
        d[9] = step->g;
        d[10] = step->b;
        d[11] = step->flags;
        PutS16(m + 4, step->pos[0]);
        PutS16(m + 6, step->pos[1]);
        PutS16(m + 8, step->vel[0]);
        PutS16(m + 10, step->vel[1]);
        break;
    case 30:
    case 39: {
        if (!Reserve(cursor, kQuadDescBytes, &d, descriptor) || !Reserve(cursor, kQuadMotionBytes, &m, motion)) {
            return 0;
        }
        // The last texel of the area: u 16 with width 32 gives u1 47. The uint8_t cast wraps past
        // 255.
        uint8_t u1 = (uint8_t)(step->u + step->size[0] - 1);
        uint8_t v1 = (uint8_t)(step->v + step->size[1] - 1);
        // Corners in the order u,v / u1,v / u,v1 / u1,v1.
        const uint8_t uv[8] = {step->u, step->v, u1, step->v, step->u, v1, u1, v1};
        memcpy(d, uv, sizeof(uv));
        LeWrite16(d + 8, step->clut);
        d[10] = step->r;
        d[11] = step->g;
        d[12] = step->b;
        d[13] = step->flags;
        d[14] = step->page;
        PutFourMotion(m, step);
        break;
    }
    default:
        return 0;
    }
    // Every layout starts its motion record with the duration as a 32-bit value at offset 0, so it
    // is written once after the switch.
    LeWrite32(m, (uint32_t)(int32_t)step->duration);
    return 1;
}

// Record layout: start and kind as 16-bit values, then the descriptor and motion addresses as
// 32-bit values.
void PutRecord(uint8_t *at, int32_t start, int32_t kind, uint32_t value1, uint32_t value2)
{
    PutS16(at, start);
    PutS16(at + 2, kind);
    LeWrite32(at + 4, value1);
    LeWrite32(at + 8, value2);
}

} // namespace

int UiImageBuild(uint8_t *image, const UiAuthoredScript *scripts, const UiScriptTableRow *rows, int32_t count)
{
    // Alignment gaps and unused space end up zero because the whole image is cleared first.
    memset(image, 0, kUiScriptImageBytes);
    ImageCursor cursor = {image, 0, kUiScriptImageBytes};
    for (int32_t r = 0; r < count; r++) {
        // The subtraction is done in 64 bits, so an address below the base yields a huge offset
        // rather than a wrapped small one. For example, rows at base+0x400 and base+0x200 leave
        // the limit at 0x200.
        uint64_t offset = (uint64_t)rows[r].address - kUiScriptBase;
        if (rows[r].address < kUiScriptBase || offset >= kUiScriptImageBytes) {
            return 0;
        }
        cursor.limit = offset < cursor.limit ? (uint32_t)offset : cursor.limit;
    }
    for (int32_t r = 0; r < count; r++) {
        const UiAuthoredScript *script = &scripts[r];
        // The first pass already rejected addresses outside the image, so this 32-bit subtraction
        // cannot wrap.
        uint32_t offset = rows[r].address - kUiScriptBase;
        // stepCount must be strictly below the row's count, so at least one end record follows the
        // steps. The 64-bit product checks that the whole table fits between its offset and the
        // image end.
        if (script->stepCount < 0 || (uint64_t)script->stepCount >= rows[r].count ||
            (uint64_t)rows[r].count * kUiScriptRecordBytes > kUiScriptImageBytes - offset) {
            return 0;
        }
        uint8_t *record = image + offset;
        for (int32_t i = 0; i < script->stepCount; i++, record += kUiScriptRecordBytes) {
            uint32_t descriptor = 0;
            uint32_t motion = 0;
            if (!WriteStep(&cursor, &script->steps[i], &descriptor, &motion)) {
                return 0;
            }
            PutRecord(record, script->steps[i].start, script->steps[i].kind, descriptor, motion);
        }
        // Pads the table: with 3 steps and a count of 5, records 3 and 4 get start -1, kind 0, no
        // descriptor, and the script's length in the motion slot.
        for (uint32_t i = (uint32_t)script->stepCount; i < rows[r].count; i++, record += kUiScriptRecordBytes) {
            PutRecord(record, -1, 0, 0, (uint32_t)script->length);
        }
    }
    return 1;
}

int UiImageBuildAuthored(uint8_t *image)
{
    // Scripts and rows are indexed in parallel, row r pairing with script r.
    return UiImageBuild(image, g_UiAuthoredScripts, s_nativeUiScripts, kUiScriptTableCount);
}
