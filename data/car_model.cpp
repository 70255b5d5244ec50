// The two car model slots. Car model slot s registers its model bank in
// model bank slot s, so slot 1 shares model bank slot 1 with a track's
// primary models.
#include "data/car_model.h"

#include "data/asset_install.h"
#include "data/host_state_asset.h"
#include "data/le_read.h"
#include "game/car/car_paint.h"
#include "game/car/car_tables.h"

#include <string.h>

// The smallest size accepted before the header fields at bytes 24 and 32 are read.
enum { kCarModelMinBytes = 40 };

// Per-slot records that g_CarModelSlots points into, alongside the serialized asset each record
// came from; FindSerializedCarModelAsset maps a record back to its asset through these.
static CarModelAsset s_NativeCarModelAssets[kCarModelSlots];
static uint8_t *s_SerializedCarModelAssets[kCarModelSlots];

CarModelAsset *g_CarModelSlots[kCarModelSlots];
uint8_t *g_CarImageSlots[kCarModelSlots];
// -1 means no asset index, the value ClearCarModelSlot restores.
int32_t g_CarModelSlotAssetIndex[kCarModelSlots] = {-1, -1};
CarModelAsset *g_CarModelAsset;
int32_t g_CarModelSlot;
RECT g_CarImageRect = {704, 0, 64, 256};
// Incremented once per LoadImage that UploadCarImage issues.
uint32_t g_CarImageUploads;

static int CarModelSlotValid(int32_t slot)
{
    return slot >= 0 && slot < kCarModelSlots;
}

// B, the model bank's size, from a header.
static int64_t CarModelBankSize(const uint8_t *header)
{
    return LeReadS32(header + kCarModelHeaderBankSize);
}

// The layout is the header, then a bank of B bytes at kCarModelBankOffset, then the image. The
// asset is valid when B is nonnegative, at least kCarImageMinBytes remain for the image, and the
// header's bank and image offset fields match this layout. For example, B = 1000 requires the
// image offset field to hold exactly 1000 + kCarModelBankOffset.
int IsValidSerializedCarModelAsset(const uint8_t *asset, uint64_t size)
{
    if (asset == nullptr || size < kCarModelMinBytes || size > kCarModelSlotBytes) {
        return 0;
    }
    const int64_t bank = CarModelBankSize(asset);
    if (bank < 0 || size < (uint64_t)bank + kCarModelBankOffset) {
        return 0;
    }
    const uint64_t image = (uint64_t)bank + kCarModelBankOffset;
    return size - image >= kCarImageMinBytes && LeRead32(asset + kCarModelBankOffsetField) == kCarModelBankOffset &&
           LeRead32(asset + kCarModelImageOffsetField) == image;
}

// Adds a check of the bank's contents on top of the layout check.
int IsValidCarModelAsset(const uint8_t *asset, uint64_t size)
{
    return IsValidSerializedCarModelAsset(asset, size) &&
           IsValidModelBankAsset(asset + kCarModelBankOffset, (uint64_t)CarModelBankSize(asset));
}

// header may differ from asset, because relocation passes a copy. The header is copied into the
// record, while bank and image are only pointed at.
static void CarModelSlotFill(int32_t slot, uint8_t *asset, const uint8_t *header, const uint8_t *bank, uint8_t *image)
{
    CarModelAsset *record = &s_NativeCarModelAssets[slot];
    memmove(record->header, header, sizeof(record->header));
    record->modelBank = bank;
    record->image = image;
    s_SerializedCarModelAssets[slot] = asset;
    g_CarModelSlots[slot] = record;
}

int InstallSerializedCarModelSlot(uint8_t *asset, uint64_t size, int32_t slot)
{
    if (!CarModelSlotValid(slot) || !IsValidSerializedCarModelAsset(asset, size)) {
        return 0;
    }
    const uint64_t bank = (uint64_t)CarModelBankSize(asset);
    // Points the slot at the asset in place without registering the bank.
    CarModelSlotFill(slot, asset, asset, asset + kCarModelBankOffset, asset + bank + kCarModelBankOffset);
    return 1;
}

int InstallCarModelAsset(uint8_t *asset, uint64_t size, int32_t slot, int32_t car, int32_t owner)
{
    if (!CarModelSlotValid(slot) || !IsValidCarModelAsset(asset, size)) {
        return 0;
    }
    const uint64_t bank = (uint64_t)CarModelBankSize(asset);
    // The bank is registered before the slot is filled. The install call below repeats checks that
    // already passed, so it cannot fail here.
    RegisterModelBank(asset + kCarModelBankOffset, bank, slot, owner);
    InstallSerializedCarModelSlot(asset, size, slot);
    uint8_t *image = asset + bank + kCarModelBankOffset;
    g_CarImageSlots[slot] = image;
    // Colours are written into the image in place, and only for a car index inside the palette
    // table while g_CarTable is loaded.
    if (car >= 0 && car < kCarPaletteCars && g_CarTable != nullptr) {
        ApplyPrimaryBodyColor(g_CarTable->cars[car].bodyColour, image);
        ApplySecondaryBodyColor(g_CarTable->cars[car].secondColour, image);
    }
    return 1;
}

// Publishes pointers that the caller has already laid out; nothing beyond the null and slot checks
// is validated.
int PublishCarModelSlot(uint8_t *asset, const uint8_t *header, const uint8_t *bank, uint8_t *image, int32_t slot)
{
    if (asset == nullptr || header == nullptr || bank == nullptr || image == nullptr || !CarModelSlotValid(slot)) {
        return 0;
    }
    CarModelSlotFill(slot, asset, header, bank, image);
    return 1;
}

void ClearCarModelSlot(int32_t slot)
{
    if (!CarModelSlotValid(slot)) {
        return;
    }
    CarModelAsset *record = &s_NativeCarModelAssets[slot];
    // Drops the selection when it points at this record, so a zeroed record is never left
    // selected.
    if (g_CarModelAsset == record) {
        g_CarModelAsset = nullptr;
    }
    memset(record, 0, sizeof(*record));
    s_SerializedCarModelAssets[slot] = nullptr;
    g_CarModelSlots[slot] = nullptr;
    g_CarImageSlots[slot] = nullptr;
    g_CarModelSlotAssetIndex[slot] = -1;
    ClearModelBank(slot);
}

uint8_t *FindSerializedCarModelAsset(const CarModelAsset *record)
{
    for (int32_t slot = 0; slot < kCarModelSlots; slot++) {
        // Returns null for a null record or one outside the slot array, and also for slot 0 after
        // relocation, whose asset pointer is cleared.
        if (record != nullptr && record == &s_NativeCarModelAssets[slot]) {
            return s_SerializedCarModelAssets[slot];
        }
    }
    return nullptr;
}

void SelectCarModelSlot(int32_t slot)
{
    // An empty slot leaves the current selection unchanged.
    if (!CarModelSlotValid(slot) || g_CarModelSlots[slot] == nullptr) {
        return;
    }
    g_CarModelAsset = g_CarModelSlots[slot];
}

void UploadCarImage(int32_t slot)
{
    // An empty slot, such as slot 0 after relocation, uploads nothing and adds nothing to the
    // count.
    if (!CarModelSlotValid(slot) || g_CarImageSlots[slot] == nullptr) {
        return;
    }
    LoadImage(&g_CarImageRect, g_CarImageSlots[slot]);
    g_CarImageUploads++;
}

// Relocated already: slot 0 is current, its bank sits at the asset base and
// its image and asset pointers were cleared. Selects it again with the same
// cursor, so a second call leaves what the first left.
static int CarModelReselectRelocated(void)
{
    CarModelAsset *record = &s_NativeCarModelAssets[0];
    // If any part of the relocated state does not hold, the full relocation below runs instead.
    if (g_CarModelAsset != record || g_CarModelSlots[0] != record || s_SerializedCarModelAssets[0] != nullptr ||
        record->image != nullptr || record->modelBank != g_AssetBase + kCarModelBankOffset) {
        return 0;
    }
    const int64_t bank = CarModelBankSize(record->header);
    // The bank size is read again from the record's header copy. It must fit in the room at the
    // asset base, and the bank's contents must pass validation, before the bank is registered
    // again with its current owner.
    if (bank < 0 || (uint64_t)bank + kCarModelBankOffset > PortAssetRoomAt(g_AssetBase) ||
        !IsValidModelBankAsset(record->modelBank, (uint64_t)bank)) {
        return 0;
    }
    RegisterModelBank(record->modelBank, (uint64_t)bank, 0, g_ModelBanks[0].owner);
    // Puts the cursor back just past the moved header and bank, where the relocation left it.
    g_AssetLoadCursor = g_AssetBase + bank + kCarModelBankOffset;
    g_CarModelSlot = 0;
    return 1;
}

int RelocateCarModel(void)
{
    if (CarModelReselectRelocated()) {
        return 1;
    }
    // The source asset, its variant and its owner all come from the selected record; with no
    // selection, asset is null and the validation below fails.
    uint8_t *asset = FindSerializedCarModelAsset(g_CarModelAsset);
    int32_t variant = -1;
    int32_t owner = kModelOwnerUnknown;
    for (int32_t slot = 0; slot < kCarModelSlots; slot++) {
        if (g_CarModelAsset != nullptr && g_CarModelAsset == &s_NativeCarModelAssets[slot]) {
            variant = g_CarModelSlotAssetIndex[slot];
            owner = g_ModelBanks[slot].owner;
        }
    }
    // Checked with kCarModelSlotBytes as the size.
    if (!IsValidSerializedCarModelAsset(asset, kCarModelSlotBytes)) {
        return 0;
    }
    const uint64_t bank = (uint64_t)CarModelBankSize(asset);
    // Only the header and bank are copied to the asset base.
    const uint64_t moved = bank + kCarModelBankOffset;
    uint8_t *base = g_AssetBase;
    if (!IsValidModelBankAsset(asset + kCarModelBankOffset, bank) || PortAssetRoomAt(base) < moved) {
        return 0;
    }
    // The image stays where it is: the move may not write over it.
    uint8_t *image = asset + moved;
    // If base is at or before asset, the copy ends at or before image. Past asset, the copy would
    // run into the image, so any base below image + kCarImageMinBytes is refused.
    if (base > asset && base < image + kCarImageMinBytes) {
        return 0;
    }
    uint8_t header[kCarHeaderBytes];
    // The header is saved first because memmove may overwrite the source when base overlaps it.
    memcpy(header, asset, sizeof(header));
    memmove(base, asset, moved);
    RegisterModelBank(base + kCarModelBankOffset, bank, 0, owner);
    // Publishes the saved header, the moved bank and the unmoved image. The image and asset
    // pointers are cleared below.
    PublishCarModelSlot(asset, header, base + kCarModelBankOffset, image, 0);
    g_AssetLoadCursor = base + moved;
    SelectCarModelSlot(0);
    g_CarModelSlotAssetIndex[0] = variant;
    g_CarModelSlot = 0;
    // Race loads write from the cursor on, over the old asset and its image:
    // nothing may point there any more.
    s_NativeCarModelAssets[0].image = nullptr;
    s_SerializedCarModelAssets[0] = nullptr;
    g_CarImageSlots[0] = nullptr;
    return 1;
}

// The model bank block of a car model asset: offset at 32, length at 24.
static int CarBankSpan(const uint8_t *asset, uint64_t size, uint64_t *start, uint64_t *length)
{
    if (asset == nullptr || size < kCarModelMinBytes) {
        return 0;
    }
    *start = LeRead32(asset + kCarModelBankOffsetField);
    *length = LeRead32(asset + kCarModelHeaderBankSize);
    // The bank must start at or past kCarModelMinBytes and fit within size. Writing the test as
    // length <= size - start keeps the sum from overflowing.
    return *start >= kCarModelMinBytes && *start <= size && *length <= size - *start;
}

// The primary model bank block of a track runtime pack: header offsets at
// 12 and 16.
static int TrackBankSpan(const uint8_t *pack, uint64_t size, uint64_t *start, uint64_t *length)
{
    enum { kTrackPackHeaderBytes = 44 };
    if (pack == nullptr || size < kTrackPackHeaderBytes) {
        return 0;
    }
    *start = LeRead32(pack + 12);
    const uint64_t end = LeRead32(pack + 16);
    // The start must lie at or past the header and the end at or past the start, both within size.
    if (*start < kTrackPackHeaderBytes || *start > size || end < *start || end > size) {
        return 0;
    }
    *length = end - *start;
    return 1;
}

int CarBankGeometryEqual(const uint8_t *reference, uint64_t referenceSize, const uint8_t *override,
                         uint64_t overrideSize, int trackMode)
{
    enum { kShortestBank = 12 };
    uint64_t referenceStart, referenceLength, overrideStart, overrideLength;
    const int opened = trackMode ? TrackBankSpan(reference, referenceSize, &referenceStart, &referenceLength) &&
                                       TrackBankSpan(override, overrideSize, &overrideStart, &overrideLength)
                                 : CarBankSpan(reference, referenceSize, &referenceStart, &referenceLength) &&
                                       CarBankSpan(override, overrideSize, &overrideStart, &overrideLength);
    // Equal only when both spans open, have the same length of at least kShortestBank bytes, and
    // match byte for byte; trackMode applies the track layout to both inputs.
    if (!opened || referenceLength != overrideLength || referenceLength < kShortestBank) {
        return 0;
    }
    return memcmp(reference + referenceStart, override + overrideStart, referenceLength) == 0;
}

int CarRuntimePackOpen(const uint8_t *pack, uint64_t size, CarRuntimePack *out)
{
    if (pack == nullptr || size < kCarRuntimePackHeaderBytes) {
        return 0;
    }
    int64_t offsets[kCarRuntimePackBlocks + 1];
    // The same ascending, nonempty offset rule as texture packs. The blocks are the specification,
    // bank header, parameters, bank body and images. Only the specification, parameters and images
    // are checked for content or size.
    int64_t previous = kCarRuntimePackHeaderBytes - 1;
    for (int i = 0; i < kCarRuntimePackBlocks; i++) {
        offsets[i] = LeReadS32(pack + 4 * i);
        if (offsets[i] <= previous || (uint64_t)offsets[i] >= size) {
            return 0;
        }
        previous = offsets[i];
    }
    // The pack size acts as an end offset after the last block.
    offsets[kCarRuntimePackBlocks] = (int64_t)size;
    if (offsets[1] - offsets[0] < kCarSpecificationBytes || offsets[3] - offsets[2] < kCarAudioParameterMinBytes) {
        return 0;
    }
    const uint8_t *images = pack + offsets[4];
    const uint64_t imageSize = size - (uint64_t)offsets[4];
    if (!IsValidImageAsset(images, imageSize)) {
        return 0;
    }
    // out may be null when only validation is wanted, as in IsValidCarRuntimePack.
    if (out != nullptr) {
        out->specification = pack + offsets[0];
        out->bankHeader = pack + offsets[1];
        out->bankHeaderSize = (uint64_t)(offsets[2] - offsets[1]);
        out->parameters = pack + offsets[2];
        out->parameterSize = (uint64_t)(offsets[3] - offsets[2]);
        out->bankBody = pack + offsets[3];
        out->bankBodySize = (uint64_t)(offsets[4] - offsets[3]);
        out->images = images;
        out->imageSize = imageSize;
    }
    return 1;
}

int IsValidCarRuntimePack(const uint8_t *pack, uint64_t size)
{
    return CarRuntimePackOpen(pack, size, nullptr);
}
