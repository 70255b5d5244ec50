// Car model assets (header, model bank, body texture image), the two car
// model slots the showroom keeps, the relocation of the current car model to
// the asset base before a race, car runtime packs, and the byte comparison of
// model-bank geometry that tells whether an override changed a model.
#pragma once

#include "data/model_assets.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdint.h>

enum {
    kCarModelSlots = 2,
    kCarModelSlotBytes = 0x20000,   // one slot's memory, also the largest asset
    kCarHeaderBytes = 32,
    kCarModelBankOffset = 40,
    kCarModelHeaderBankSize = 24,   // s32 model bank size B in the header
    kCarModelHeaderAvailability = 8,   // non-zero: the second transmission too
    kCarModelHeaderGearCount = 9,
    kCarModelHeaderTuneUpOffered = 10, // non-zero: a further stage can be bought
    kCarModelBankOffsetField = 32,
    kCarModelImageOffsetField = 36,
    kCarImageMinBytes = 0x8000,     // 64 x 256 texels of 16 bits
    kCarPaletteCars = 10,           // cars 0..9 take body colours

    kCarRuntimePackBlocks = 5,
    kCarRuntimePackHeaderBytes = 20,
    kCarSpecificationBytes = 352,
    kCarAudioParameterMinBytes = 892,
};

struct CarModelAsset {
    uint8_t header[kCarHeaderBytes];
    const uint8_t *modelBank;
    uint8_t *image;
};

extern CarModelAsset *g_CarModelSlots[kCarModelSlots];
extern uint8_t *g_CarImageSlots[kCarModelSlots];
extern int32_t g_CarModelSlotAssetIndex[kCarModelSlots];
extern CarModelAsset *g_CarModelAsset;
extern int32_t g_CarModelSlot;
extern RECT g_CarImageRect;
// Counts the uploads of UploadCarImage, so copies of video memory taken
// before one know the car image changed.
extern uint32_t g_CarImageUploads;

int IsValidSerializedCarModelAsset(const uint8_t *asset, uint64_t size);
// The serialized rules and the model bank: what InstallCarModelAsset takes.
int IsValidCarModelAsset(const uint8_t *asset, uint64_t size);
int InstallSerializedCarModelSlot(uint8_t *asset, uint64_t size, int32_t slot);
// The owner is the asset number the car was loaded as (kModelOwnerUnknown
// when not known), recorded with its model bank.
int InstallCarModelAsset(uint8_t *asset, uint64_t size, int32_t slot, int32_t car, int32_t owner);
int PublishCarModelSlot(uint8_t *asset, const uint8_t *header, const uint8_t *bank, uint8_t *image, int32_t slot);
// Empties a slot and its model bank slot, before its memory is loaded over.
void ClearCarModelSlot(int32_t slot);
uint8_t *FindSerializedCarModelAsset(const CarModelAsset *record);
void SelectCarModelSlot(int32_t slot);
void UploadCarImage(int32_t slot);
int RelocateCarModel(void);
int CarBankGeometryEqual(const uint8_t *reference, uint64_t referenceSize, const uint8_t *override,
                         uint64_t overrideSize, int trackMode);

// Car runtime packs: specification, engine sound bank header, audio parameter
// table, sound bank body and an image asset.
struct CarRuntimePack {
    const uint8_t *specification;
    const uint8_t *bankHeader;
    uint64_t bankHeaderSize;
    const uint8_t *parameters;
    uint64_t parameterSize;
    const uint8_t *bankBody;
    uint64_t bankBodySize;
    const uint8_t *images;
    uint64_t imageSize;
};

int CarRuntimePackOpen(const uint8_t *pack, uint64_t size, CarRuntimePack *out);
int IsValidCarRuntimePack(const uint8_t *pack, uint64_t size);
