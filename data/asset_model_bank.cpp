// Model banks and course models: tables of models made of face groups, each
// group a u16 face type and a u16 face count followed by its faces and the
// list ended by a group of count 0. The first four u16 of every face are
// vertex indices, checked against the vertex table they index: a course
// model states its vertex count; a model bank states none, so its vertex
// table is taken to run from its offset to the end of the bank's block.
#include "data/asset_install.h"

#include "data/le_read.h"
#include "game/draw/render_state.h"

#include <string.h>

enum {
    kModelBankHeaderBytes = 12,
    kCourseModelHeaderBytes = 4,
    kCourseModelRowBytes = 12,
    kFaceGroupHeaderBytes = 4,
    kFaceVertexIndices = 4,
};

ModelBank g_ModelBanks[kModelBankSlots];
NativeCourseModel g_NativeCourseModels[kCourseModelMax];
int32_t g_CourseModelCount;

typedef int32_t (*FaceStrideFn)(int32_t type);

int32_t ModelPrimitiveStride(int32_t type)
{
    static const int32_t kStrides[] = {16, 24, 24, 32};
    return type >= 0 && type < 4 ? kStrides[type] : 0;
}

int32_t CourseModelPrimitiveStride(int32_t type)
{
    static const int32_t kStrides[] = {16, 28, 32, 32};
    return type >= 0 && type < 4 ? kStrides[type] : 0;
}

// The face groups from at: every group header inside the block with room
// for the ending header after its faces, known face types, vertex indices
// below vertexCount.
static int FaceGroupsValid(const uint8_t *block, uint64_t size, uint64_t at, FaceStrideFn stride,
                           uint64_t vertexCount)
{
    for (;;) {
        if (at > size || size - at < kFaceGroupHeaderBytes) {
            return 0;
        }
        const int32_t type = LeRead16(block + at);
        const uint64_t count = LeRead16(block + at + 2);
        at += kFaceGroupHeaderBytes;
        if (count == 0) {
            return 1;
        }
        const uint64_t faceBytes = (uint64_t)stride(type);
        if (faceBytes == 0 || count * faceBytes > size - at) {
            return 0;
        }
        for (uint64_t face = 0; face < count; face++) {
            const uint8_t *indices = block + at + face * faceBytes;
            for (int k = 0; k < kFaceVertexIndices; k++) {
                if (LeRead16(indices + 2 * k) >= vertexCount) {
                    return 0;
                }
            }
        }
        at += count * faceBytes;
    }
}

// An offset into a block past its header: non-negative, 4-aligned, inside.
static int BlockOffsetValid(int64_t offset, uint64_t header, uint64_t size)
{
    return offset >= 0 && offset % 4 == 0 && (uint64_t)offset >= header && (uint64_t)offset < size;
}

int IsValidModelBankAsset(const uint8_t *block, uint64_t size)
{
    if (block == nullptr || size < kModelBankHeaderBytes) {
        return 0;
    }
    const uint64_t count = LeRead32(block);
    if (count > kModelBankMaxModels) {
        return 0;
    }
    const uint64_t header = kModelBankHeaderBytes + 4 * count;
    if (size < header) {
        return 0;
    }
    const int64_t vertices = LeReadS32(block + 4);
    const int64_t normals = LeReadS32(block + 8);
    if (!BlockOffsetValid(vertices, header, size) || !BlockOffsetValid(normals, header, size)) {
        return 0;
    }
    const uint64_t vertexCount = (size - (uint64_t)vertices) / kModelVertexBytes;
    for (uint64_t i = 0; i < count; i++) {
        const int64_t model = LeReadS32(block + kModelBankHeaderBytes + 4 * i);
        if (!BlockOffsetValid(model, header, size) ||
            !FaceGroupsValid(block, size, (uint64_t)model, ModelPrimitiveStride, vertexCount)) {
            return 0;
        }
    }
    return 1;
}

void ClearModelBank(int32_t slot)
{
    if (slot < 0 || slot >= kModelBankSlots) {
        return;
    }
    memset(&g_ModelBanks[slot], 0, sizeof(g_ModelBanks[slot]));
}

int RegisterModelBank(const uint8_t *block, uint64_t size, int32_t slot)
{
    if (slot < 0 || slot >= kModelBankSlots || !IsValidModelBankAsset(block, size)) {
        return 0;
    }
    ModelBank *bank = &g_ModelBanks[slot];
    memset(bank, 0, sizeof(*bank));
    bank->modelCount = (int32_t)LeRead32(block);
    bank->vertices = block + LeReadS32(block + 4);
    bank->normals = block + LeReadS32(block + 8);
    for (int32_t i = 0; i < bank->modelCount; i++) {
        bank->models[i] = block + LeReadS32(block + kModelBankHeaderBytes + 4 * i);
    }
    return 1;
}

void SelectModelBank(int32_t slot)
{
    if (slot < 0 || slot >= kModelBankSlots) {
        return;
    }
    const ModelBank *bank = &g_ModelBanks[slot];
    g_RenderState.modelTable = bank->models;
    g_RenderState.modelVertices = bank->vertices;
    g_RenderState.modelNormals = bank->normals;
    g_ModelBankCount = bank->modelCount;
}

// Row i of a course model block: vertex table offset, vertex count, faces.
struct CourseModelRow {
    int64_t vertices;
    int64_t vertexCount;
    int64_t faces;
};

static CourseModelRow CourseModelRowAt(const uint8_t *block, uint64_t i)
{
    const uint8_t *row = block + kCourseModelHeaderBytes + kCourseModelRowBytes * i;
    return {LeReadS32(row), LeReadS32(row + 4), LeReadS32(row + 8)};
}

// The vertex table must hold its vertices inside the block, so that every
// index below the count reads inside it.
int IsValidCourseModelAsset(const uint8_t *block, uint64_t size)
{
    if (block == nullptr || size < kCourseModelHeaderBytes) {
        return 0;
    }
    const uint64_t count = LeRead32(block);
    if (count > kCourseModelMax) {
        return 0;
    }
    const uint64_t header = kCourseModelHeaderBytes + kCourseModelRowBytes * count;
    if (size < header) {
        return 0;
    }
    for (uint64_t i = 0; i < count; i++) {
        const CourseModelRow row = CourseModelRowAt(block, i);
        if (row.vertexCount < 0 || !BlockOffsetValid(row.vertices, header, size) ||
            (uint64_t)row.vertexCount * kModelVertexBytes > size - (uint64_t)row.vertices) {
            return 0;
        }
        if (!BlockOffsetValid(row.faces, header, size) || size - (uint64_t)row.faces < kFaceGroupHeaderBytes) {
            return 0;
        }
        if (!FaceGroupsValid(block, size, (uint64_t)row.faces, CourseModelPrimitiveStride,
                             (uint64_t)row.vertexCount)) {
            return 0;
        }
    }
    return 1;
}

int32_t CourseModelAssetCount(const uint8_t *block, uint64_t size)
{
    return IsValidCourseModelAsset(block, size) ? (int32_t)LeRead32(block) : 0;
}

int RegisterCourseModels(const uint8_t *block, uint64_t size)
{
    if (!IsValidCourseModelAsset(block, size)) {
        return 0;
    }
    const int32_t count = (int32_t)LeRead32(block);
    memset(g_NativeCourseModels, 0, sizeof(g_NativeCourseModels));
    for (int32_t i = 0; i < count; i++) {
        const CourseModelRow row = CourseModelRowAt(block, (uint64_t)i);
        g_NativeCourseModels[i].vertices = block + row.vertices;
        g_NativeCourseModels[i].vertexCount = (uint32_t)row.vertexCount;
        g_NativeCourseModels[i].faces = block + row.faces;
    }
    g_RenderState.courseModels = g_NativeCourseModels;
    g_CourseModelCount = count;
    return 1;
}
