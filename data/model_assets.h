// Model banks and course models: validators and the registries the game's
// model drawing reads.
#pragma once

#include <stdint.h>

enum {
    kModelBankSlots = 16,
    kModelBankMaxModels = 256,
    kCourseModelMax = 256,
};

struct ModelBank {
    int32_t count; // 0..256
    const uint8_t *vertices;
    const uint8_t *normals;
    const uint8_t *models[kModelBankMaxModels];
};

struct NativeCourseModel {
    const uint8_t *vertices;
    uint32_t vertexCount;
    const uint8_t *faces;
};

extern ModelBank g_ModelBanks[kModelBankSlots];
extern NativeCourseModel g_NativeCourseModels[kCourseModelMax];
extern int32_t g_CourseModelCount;

// Face size of a model bank face type: 16, 24, 24, 32 for types 0..3, else 0.
uint32_t ModelPrimitiveStride(uint32_t type);

int IsValidModelBankAsset(const uint8_t *block, uint64_t size);
int RegisterModelBank(const uint8_t *block, uint64_t size, int32_t slot);

int IsValidCourseModelAsset(const uint8_t *block, uint64_t size);
int RegisterCourseModels(const uint8_t *block, uint64_t size);
