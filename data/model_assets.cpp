/*
 * Checks model bank and course model blocks held in memory and records pointers into them in
 * global registries that the drawing state reads. Each validator reads little-endian header
 * offsets and checks that they are 4-aligned, inside the block and past the header. It then hands
 * every face list to FaceGroupsValid with rules built from the per-type face sizes and the table
 * counts. The register functions run their validator first and then read the same fields again
 * unchecked, and registered pointers point into the caller's block.
 */
#include "data/model_assets.h"

#include "data/face_groups.h"
#include "data/le_read.h"
#include "game/render/render_state.h"

#include <string.h>

ModelBank g_ModelBanks[kModelBankSlots];
NativeCourseModel g_NativeCourseModels[kCourseModelMax];
int32_t g_CourseModelCount;
int32_t g_CourseModelOwner = kModelOwnerUnknown;

// Indexed by face type 0..3; the length 4 is passed along in the face rules.
static const uint8_t k_ModelBankStrides[4] = {16, 24, 24, 32};
static const uint8_t k_CourseFaceStrides[4] = {16, 28, 32, 32};

uint32_t ModelPrimitiveStride(uint32_t type)
{
    return type < 4 ? k_ModelBankStrides[type] : 0;
}

uint32_t CourseModelPrimitiveStride(uint32_t type)
{
    return type < 4 ? k_CourseFaceStrides[type] : 0;
}

// An offset read from a header: 4-aligned, past the header, inside the block.
static int TableOffsetValid(int32_t offset, uint64_t header, uint64_t size)
{
    // Offsets too large for int32 cannot arise, because the validators reject blocks past
    // INT32_MAX, and a negative one fails the first test.
    return offset >= 0 && offset % 4 == 0 && (uint64_t)offset >= header && (uint64_t)offset < size;
}

int IsValidModelBankAsset(const uint8_t *block, uint64_t size)
{
    // Header: model count, vertex table offset, normal table offset, then one offset per model.
    if (block == nullptr || size < 12 || size > INT32_MAX) {
        return 0;
    }
    uint32_t count = LeRead32(block);
    // Example: 3 models give a 24-byte header, so no table or model offset may be below 24.
    uint64_t header = 12 + 4 * (uint64_t)count;
    if (count > kModelBankMaxModels || size < header) {
        return 0;
    }
    if (!TableOffsetValid(LeReadS32(block + 4), header, size) || !TableOffsetValid(LeReadS32(block + 8), header, size)) {
        return 0;
    }
    // The vertex table runs to the end of the block.
    const uint64_t vertexCount = (size - (uint64_t)LeReadS32(block + 4)) / kModelVertexBytes;
    // So does the normal table; lit faces (types 2 and 3) index it.
    const uint64_t normalCount = (size - (uint64_t)LeReadS32(block + 8)) / kModelVertexBytes;
    // Example: a 1000-byte block with its vertex table at 200 gives (1000 - 200) / 8 = 100
    // vertices.
    for (uint32_t i = 0; i < count; i++) {
        int32_t offset = LeReadS32(block + 12 + 4 * i);
        const FaceGroupRules rules = {k_ModelBankStrides, 4, vertexCount, 1u << 2 | 1u << 3, normalCount};
        if (!TableOffsetValid(offset, header, size) || !FaceGroupsValid(block, size, (uint64_t)offset, &rules)) {
            return 0;
        }
    }
    return 1;
}

int RegisterModelBank(const uint8_t *block, uint64_t size, int32_t slot, int32_t owner)
{
    // Validation comes first, so the unsigned reads below see offsets already proven non-negative
    // and in range.
    if (slot < 0 || slot >= kModelBankSlots || !IsValidModelBankAsset(block, size)) {
        return 0;
    }
    ModelBank *bank = &g_ModelBanks[slot];
    uint32_t count = LeRead32(block);
    bank->count = (int32_t)count;
    bank->vertices = block + LeRead32(block + 4);
    bank->normals = block + LeRead32(block + 8);
    // Slots past the model count are nulled so nothing from a previous bank stays.
    for (uint32_t i = 0; i < kModelBankMaxModels; i++) {
        bank->models[i] = i < count ? block + LeRead32(block + 12 + 4 * i) : nullptr;
    }
    bank->owner = owner;
    return 1;
}

int IsValidCourseModelAsset(const uint8_t *block, uint64_t size)
{
    if (block == nullptr || size < 4 || size > INT32_MAX) {
        return 0;
    }
    uint32_t count = LeRead32(block);
    // Each 12-byte row holds the vertex table offset, the vertex count and the face list offset.
    uint64_t header = 4 + 12 * (uint64_t)count;
    if (count > kCourseModelMax || size < header) {
        return 0;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *row = block + 4 + 12 * i;
        int32_t vertexCount = LeReadS32(row + 4);
        int32_t faces = LeReadS32(row + 8);
        // A negative count is clamped only for building the rules; the check below still rejects
        // it.
        const FaceGroupRules rules = {k_CourseFaceStrides, 4, (uint64_t)(vertexCount < 0 ? 0 : vertexCount), 0, 0};
        const int32_t vertices = LeReadS32(row);
        // Example: a 4000-byte block with vertices at 3000 fits up to 125 vertices of 8 bytes; 126
        // fails.
        if (vertexCount < 0 || !TableOffsetValid(vertices, header, size) || !TableOffsetValid(faces, header, size) ||
            (uint64_t)vertexCount * kModelVertexBytes > size - (uint64_t)vertices ||
            !FaceGroupsValid(block, size, (uint64_t)faces, &rules)) {
            return 0;
        }
    }
    return 1;
}

int RegisterCourseModels(const uint8_t *block, uint64_t size, int32_t owner)
{
    if (!IsValidCourseModelAsset(block, size)) {
        return 0;
    }
    uint32_t count = LeRead32(block);
    // Entries past the new count are cleared, so no pointer from the previous course models
    // remains.
    memset(g_NativeCourseModels, 0, sizeof(g_NativeCourseModels));
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *row = block + 4 + 12 * i;
        g_NativeCourseModels[i].vertices = block + LeRead32(row);
        g_NativeCourseModels[i].vertexCount = LeRead32(row + 4);
        g_NativeCourseModels[i].faces = block + LeRead32(row + 8);
    }
    g_CourseModelCount = (int32_t)count;
    g_CourseModelOwner = owner;
    g_RenderState.courseModels = g_NativeCourseModels;
    return 1;
}

int32_t CourseModelAssetCount(const uint8_t *block, uint64_t size)
{
    return IsValidCourseModelAsset(block, size) ? (int32_t)LeRead32(block) : 0;
}

void ClearModelBank(int32_t slot)
{
    if (slot >= 0 && slot < kModelBankSlots) {
        g_ModelBanks[slot] = ModelBank{};
    }
}

void SelectModelBank(int32_t slot)
{
    if (slot < 0 || slot >= kModelBankSlots) {
        return;
    }
    const ModelBank *bank = &g_ModelBanks[slot];
    // modelTable points at the slot's own array, so registering or clearing this slot later
    // changes the list the drawing state reads, while the vertex and normal pointers are copies.
    g_RenderState.modelTable = bank->models;
    g_RenderState.sharedVertices = bank->vertices;
    g_RenderState.sharedNormals = bank->normals;
    g_ModelBankCount = bank->count;
}
