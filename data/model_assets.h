// Model banks and course models: validators and the registries the game's
// model drawing reads. The first four u16 of every face are vertex indices,
// checked against the vertex table they index: a course model states its
// vertex count, and its table must lie inside the block; a model bank states
// none, so its vertex table is taken to run from its offset to the end of
// the bank's block.
#pragma once

#include <stdint.h>

enum {
    kModelBankSlots = 16,
    kModelBankMaxModels = 256,
    kCourseModelMax = 256,
    kModelVertexBytes = 8, // s16 x, y, z and one spare

    kModelBankSlotOptionScreen = 0,
    kModelBankSlotTrackPrimary = 1,
    kModelBankSlotTrackSecondary = 2,
    kModelBankSlotCustomPreview = 13,
    kModelBankSlotCarSelect = 14,

    // Who registered a bank or the course models: an asset number, or one
    // of these. The front end's containers are no car or track.
    kModelOwnerUnknown = -1,
    kModelOwnerFrontEnd = -2,
};

struct ModelBank {
    int32_t count; // 0..256
    const uint8_t *vertices;
    const uint8_t *normals;
    const uint8_t *models[kModelBankMaxModels];
    int32_t owner = kModelOwnerUnknown;
};

struct NativeCourseModel {
    const uint8_t *vertices;
    uint32_t vertexCount;
    const uint8_t *faces;
};

extern ModelBank g_ModelBanks[kModelBankSlots];
extern NativeCourseModel g_NativeCourseModels[kCourseModelMax];
extern int32_t g_CourseModelCount;
extern int32_t g_CourseModelOwner;

// Face size of a model bank face type: 16, 24, 24, 32 for types 0..3, else 0;
// of a course model face type: 16, 28, 32, 32.
uint32_t ModelPrimitiveStride(uint32_t type);
uint32_t CourseModelPrimitiveStride(uint32_t type);

int IsValidModelBankAsset(const uint8_t *block, uint64_t size);
// The owner is the asset number the bank was loaded as, or kModelOwner*.
int RegisterModelBank(const uint8_t *block, uint64_t size, int32_t slot, int32_t owner);
// Empties a slot: no models, no tables, no owner.
void ClearModelBank(int32_t slot);
// Points the drawing state at the slot's models and tables and sets
// g_ModelBankCount; a slot above 15 changes nothing.
void SelectModelBank(int32_t slot);

int IsValidCourseModelAsset(const uint8_t *block, uint64_t size);
int RegisterCourseModels(const uint8_t *block, uint64_t size, int32_t owner);
// The course model count of a valid block (0 for an invalid one).
int32_t CourseModelAssetCount(const uint8_t *block, uint64_t size);
