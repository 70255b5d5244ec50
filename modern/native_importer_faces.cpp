// The importer's face sources: model banks, course models and terrain
// cells, each a list of face groups whose face layouts the three tables
// below give. The installers checked every index and group against its
// tables, so the walk only guards what they cannot promise: a model
// missing before the count, a type outside the table, endless groups.
#include "modern/native_importer_local.h"

#include "data/car_model.h"
#include "data/le_read.h"
#include "data/model_assets.h"
#include "game/render/render_state.h"
#include "game/track/track_world.h"
#include "modern/asset_kind.h"

#include <string.h>

namespace {

// Byte offsets inside one face; 0 is "not in this layout" (the vertex
// indices fill bytes 0..7 of every face).
struct FaceLayout {
    // Bytes per face, and so the step from one face to the next inside a group.
    uint8_t stride;
    uint8_t textured;
    uint8_t normals;  // four u16 normal indices
    uint8_t colour;   // r, g, b; 0 white (textured model faces) or none
    uint8_t uv[4];    // corner u, v follows
    uint8_t clut, page;
    uint8_t bias;
    uint8_t window;   // u32 texture window word
    uint8_t flags;
    uint8_t translucent;
    uint8_t clutAdd;  // the face samples CLUT + this
    uint8_t clutVariant;
};

// Indexed by group type: 0 flat colour, 1 textured, 2 coloured with normals, 3 textured with
// normals. Textured rows have colour 0, so their faces decode as white.
constexpr FaceLayout kModelFaces[] = {
    {16, 0, 0, 8, {}, 0, 0, 13, 0, 0, 0, 0, 0},
    {24, 1, 0, 0, {8, 12, 16, 18}, 10, 14, 21, 0, 0, 0, 0, 0},
    {24, 0, 8, 16, {}, 0, 0, 21, 0, 0, 0, 0, 0},
    {32, 1, 8, 0, {16, 20, 24, 26}, 18, 22, 29, 0, 0, 0, 0, 0},
};

// Course types: 0 flat colour, 1 textured, 2 adds a window word at byte 28, 3 also sets
// translucent.
constexpr FaceLayout kCourseFaces[] = {
    {16, 0, 0, 8, {}, 0, 0, 13, 0, 0, 0, 0, 0},
    {28, 1, 0, 8, {12, 16, 20, 22}, 14, 18, 25, 0, 0, 0, 0, 0},
    {32, 1, 0, 8, {12, 16, 20, 22}, 14, 18, 25, 28, 0, 0, 0, 0},
    {32, 1, 0, 8, {12, 16, 20, 22}, 14, 18, 25, 28, 0, 1, 0, 0},
};

// Terrain faces are all textured with flags at byte 20; types 1, 4 and 5 add a window word at byte
// 32, types 3 and 5 sample the next CLUT, and types 0 and 1 set clutVariant.
constexpr FaceLayout kTerrainFaces[] = {
    {32, 1, 0, 28, {8, 12, 16, 18}, 10, 14, 21, 0, 20, 0, 0, 1},
    {36, 1, 0, 28, {8, 12, 16, 18}, 10, 14, 21, 32, 20, 0, 0, 1},
    {32, 1, 0, 28, {8, 12, 16, 18}, 10, 14, 21, 0, 20, 0, 0, 0},
    {32, 1, 0, 28, {8, 12, 16, 18}, 10, 14, 21, 0, 20, 0, 1, 0},
    {36, 1, 0, 28, {8, 12, 16, 18}, 10, 14, 21, 32, 20, 0, 0, 0},
    {36, 1, 0, 28, {8, 12, 16, 18}, 10, 14, 21, 32, 20, 0, 1, 0},
};

// The classic drawer shows an all-zero terrain colour as neutral grey.
constexpr uint8_t kTerrainNeutralGrey = 128;

struct FaceTable {
    const FaceLayout *rows;
    uint32_t count;
};

// models gives one face list per range, all sharing one vertex table; courses give each range its
// own faces and vertices.
struct Source {
    FaceTable table;
    const uint8_t *const *models; // one per range
    const NativeCourseModel *courses;
    uint32_t count;
    const uint8_t *vertices;
    const uint8_t *normals;
    uint32_t kind;
};

// Fills a face from one record; fields the layout lacks keep the zeros VisitGroups' memset left.
void DecodeFace(const uint8_t *at, const FaceLayout &layout, uint32_t type, uint32_t kind, ImportFace *face)
{
    for (uint32_t k = 0; k < 4; k++) {
        face->vertices[k] = LeRead16(at + 2 * k);
        if (layout.normals) {
            face->normals[k] = LeRead16(at + layout.normals + 2 * k);
        }
        if (layout.textured) {
            face->uv[2 * k] = at[layout.uv[k]];
            face->uv[2 * k + 1] = at[layout.uv[k] + 1];
        }
    }
    face->hasNormals = layout.normals != 0;
    face->textured = layout.textured;
    face->type = (uint8_t)type;
    face->bias = at[layout.bias];
    // Offset 0 means absent, since bytes 0..7 always hold vertex indices.
    face->flags = layout.flags ? at[layout.flags] : 0;
    if (layout.colour) {
        face->r = at[layout.colour];
        face->g = at[layout.colour + 1];
        face->b = at[layout.colour + 2];
    } else if (layout.textured) {
        face->r = face->g = face->b = 255;
    }
    // Checked after the colour is read, so a stored 0, 0, 0 on terrain becomes 128, 128, 128.
    if (kind == kAssetKindTerrain && face->r == 0 && face->g == 0 && face->b == 0) {
        face->r = face->g = face->b = kTerrainNeutralGrey;
    }
    if (layout.textured) {
        face->key.page = LeRead16(at + layout.page);
        // Adding 1 moves the CLUT 16 texels right, by the x = (word & 63) × 16 rule.
        face->key.clut = (uint16_t)(LeRead16(at + layout.clut) + layout.clutAdd);
        face->key.clutVariant = layout.clutVariant;
        face->key.translucent = layout.translucent;
        // Only windowed layouts read the word; otherwise windowPresent stays 0 from the memset.
        if (layout.window) {
            ImporterWindowKey(LeRead32(at + layout.window), &face->key);
        }
    }
}

// The groups of one model, course model or cell.
int32_t VisitGroups(const Source &source, const uint8_t *at, const uint8_t *vertices, uint32_t range,
                    ImportFaceFn fn, void *context)
{
    // Each group starts with a u16 type and a u16 count; a count of 0 ends the list.
    for (uint32_t group = 0;; group++) {
        const uint32_t type = LeRead16(at);
        const uint32_t count = LeRead16(at + 2);
        if (count == 0) {
            return 1;
        }
        // The group limit ends a list that lacks its terminator, and the type must index the
        // kind's table.
        if (group == kImporterGroupLimit || type >= source.table.count) {
            return 0;
        }
        const FaceLayout &layout = source.table.rows[type];
        // Faces follow the 4-byte header back to back, so after the loop at points at the next
        // header.
        at += 4;
        for (uint32_t n = 0; n < count; n++, at += layout.stride) {
            ImportFace face;
            memset(&face, 0, sizeof(face));
            face.vertexTable = vertices;
            face.normalTable = source.normals;
            DecodeFace(at, layout, type, source.kind, &face);
            // The callback's 0 stops the visit at once.
            if (!fn(context, &face, range)) {
                return 0;
            }
        }
    }
}

// A model bank needs models and its vertex table.
int32_t BankSource(int32_t slot, Source *out)
{
    const ModelBank &bank = g_ModelBanks[slot];
    // A bank counts as loaded only with at least one model and a vertex table.
    if (bank.count <= 0 || !bank.vertices) {
        return 0;
    }
    out->table = {kModelFaces, 4};
    out->models = bank.models;
    out->count = (uint32_t)bank.count;
    out->vertices = bank.vertices;
    out->normals = bank.normals;
    return 1;
}

int32_t OpenSource(uint32_t kind, Source *out)
{
    memset(out, 0, sizeof(*out));
    out->kind = kind;
    switch (kind) {
    case kAssetKindModel:
        // g_CarModelSlot 1 picks bank 1; any other value picks bank 0.
        return BankSource(g_CarModelSlot == 1 ? 1 : 0, out);
    case kAssetKindTrackModel1:
        return BankSource(kModelBankSlotTrackPrimary, out);
    case kAssetKindTrackModel2:
        return BankSource(kModelBankSlotTrackSecondary, out);
    case kAssetKindCourse:
        out->table = {kCourseFaces, 4};
        out->courses = g_NativeCourseModels;
        // A negative count becomes no ranges; the visit then succeeds with no faces, and the scan
        // refuses it.
        out->count = g_CourseModelCount > 0 ? (uint32_t)g_CourseModelCount : 0;
        // The count must fit the course model array, and the render state must hold course models.
        return g_RenderState.courseModels != nullptr && out->count <= kCourseModelMax;
    case kAssetKindTerrain:
        out->table = {kTerrainFaces, 6};
        out->models = g_NativeTerrainCells;
        out->count = g_TerrainCellCount > 0 ? (uint32_t)g_TerrainCellCount : 0;
        out->vertices = g_RenderState.terrainVertices;
        // Cells share the terrain vertex table, and their count must fit the cell slots.
        return out->vertices != nullptr && out->count <= kTerrainCellModelSlots;
    default:
        return 0;
    }
}

} // namespace

int32_t ImporterVisit(uint32_t kind, ImportFaceFn fn, void *context, uint32_t *rangeCount)
{
    Source source;
    if (!fn || !OpenSource(kind, &source)) {
        return 0;
    }
    for (uint32_t range = 0; range < source.count; range++) {
        // Course models carry their own vertex table; the other kinds share the source's.
        const uint8_t *faces = source.courses ? source.courses[range].faces : source.models[range];
        const uint8_t *vertices = source.courses ? source.courses[range].vertices : source.vertices;
        // A null face list or vertex table anywhere before the count fails the whole visit.
        if (!faces || !vertices || !VisitGroups(source, faces, vertices, range, fn, context)) {
            return 0;
        }
    }
    // The range count is reported only once every range was visited.
    if (rangeCount) {
        *rangeCount = source.count;
    }
    return 1;
}

void ImporterWindowKey(uint32_t word, MaterialKey *key)
{
    // Bits 0-4 and 5-9 are the masks, 10-14 and 15-19 the offsets, all in 8-texel units.
    const uint32_t maskX = word & 31, maskY = (word >> 5) & 31;
    const uint32_t offsetX = (word >> 10) & 31, offsetY = (word >> 15) & 31;
    // Any other word leaves the key untouched, so it keeps windowPresent 0.
    if ((word >> 24) != 0xE2 || (maskX == 0 && maskY == 0)) {
        return;
    }
    key->windowPresent = 1;
    // Mask 28 gives a width of (32 - 28) × 8 = 32 texels.
    key->windowWidthU = (uint16_t)((32 - maskX) * 8);
    key->windowWidthV = (uint16_t)((32 - maskY) * 8);
    // Only offset bits under the mask count: offset 5 with mask 28 gives (5 & 28) × 8 = 32.
    key->windowOffsetU = (uint16_t)((offsetX & maskX) * 8);
    key->windowOffsetV = (uint16_t)((offsetY & maskY) * 8);
}

int32_t ImporterKeysSame(const MaterialKey *a, const MaterialKey *b)
{
    // translucent and reserved take no part in the identity.
    if (a->page != b->page || a->clut != b->clut || a->clutVariant != b->clutVariant ||
        a->windowPresent != b->windowPresent) {
        return 0;
    }
    return !a->windowPresent || (a->windowWidthU == b->windowWidthU && a->windowWidthV == b->windowWidthV &&
                                 a->windowOffsetU == b->windowOffsetU && a->windowOffsetV == b->windowOffsetV);
}
