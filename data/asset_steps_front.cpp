// The front end's load sequences: boot, save screen, music select, car
// select, car models, option screen, round screen and grand-prix screen.
#include "data/asset_loader_local.h"

#include "data/asset_install.h"
#include "data/car_model.h"
#include "data/host_state_asset.h"
#include "data/le_read.h"
#include "game/car/car_tables.h"
#include "game/menu/team_logo.h"
#include "game/race/race_state.h"
#include "game/scene/game_random.h"
#include "game/sound/audio_slots.h"
#include "port/car_catalog.h"
#include "tesk/src/tesk/libgpu.h"

#include <string.h>

enum {
    kAssetFrontEndImage = 1,
    kAssetBootBankHeader = 2,
    kAssetBootBankBody = 3,
    kAssetBootData = 4,
    kAssetBootImage = 5,
    kAssetSaveScreen = 6,
    kAssetMusicSelect = 7,
    kAssetCarSelect = 8,
    kAssetOptionScreen = 9,
    kAssetCarModelBase = 10,
    kAssetGrandPrixImageBase = 74,
    kAssetRoundImageOutsideGrandPrix = 85,
    kAssetRaceVoice = 86,
};

static RECT s_TeamLogoClutRect = {16, 480, 16, 1};
static RECT s_TeamLogoRect = {656, 48, 16, 64};

static AssetBlockRef s_keptBlocks[kAssetPublishedBlocks];
static int s_haveKeptBlocks;

void AssetKeepMusicSelectBlocks(const AssetLoadTransaction *result)
{
    s_haveKeptBlocks = result != nullptr;
    if (result != nullptr) {
        memcpy(s_keptBlocks, result->published, sizeof(s_keptBlocks));
    }
}

void AssetForgetKeptBlocks(void)
{
    s_haveKeptBlocks = 0;
    memset(s_keptBlocks, 0, sizeof(s_keptBlocks));
}

int32_t LoadBootAssets(int32_t step)
{
    int32_t size;
    switch (step) {
    case 1:
        size = AssetStepLoad(kAssetFrontEndImage, g_LoadBuffer, UINT64_MAX);
        if (size < 0) {
            return kAssetStepFailed;
        }
        g_LoadBufferImageSize = (uint64_t)size;
        if (!UploadLoadBufferImage()) {
            return kAssetStepFailed;
        }
        g_AssetBlockPtr = g_LoadBuffer + size;
        return 2;
    case 2:
        size = AssetStepLoad(kAssetBootBankHeader, g_AssetBlockPtr, UINT64_MAX);
        if (size < 0) {
            return kAssetStepFailed;
        }
        g_AssetBlockSize = (uint64_t)size;
        g_AssetLoadCursor = g_AssetBlockPtr + size;
        return 3;
    case 3: {
        size = AssetStepLoad(kAssetBootBankBody, g_AssetLoadCursor, UINT64_MAX);
        if (size < 0) {
            return kAssetStepFailed;
        }
        const AudioSlotLoadRecord bank = {g_AssetBlockPtr, g_AssetBlockSize, g_AssetLoadCursor, (uint64_t)size,
                                          nullptr, 0};
        return StartAudioSlotLoad(0, &bank) < 0 ? kAssetStepFailed : 4;
    }
    case 4:
        return PollAudioSlotLoad() ? 5 : 4;
    case 5:
        size = AssetStepLoad(kAssetBootData, g_AssetLoadCursor, UINT64_MAX);
        if (size < 0) {
            return kAssetStepFailed;
        }
        g_AssetLoadCursor += size;
        return 6;
    case 6:
        size = AssetStepLoad(kAssetBootImage, g_AssetLoadCursor, UINT64_MAX);
        if (size < 0 || !UploadImageAsset(g_AssetLoadCursor, (uint64_t)size)) {
            return kAssetStepFailed;
        }
        StoreImage(&s_TeamLogoClutRect, g_TeamLogoClut);
        StoreImage(&s_TeamLogoRect, g_TeamLogoCanvas);
        DrawSync(0);
        g_AssetBase = g_AssetLoadCursor;
        g_TeamLogoClut[0] = 0;
        return kAssetStepDone;
    default:
        return kAssetStepFailed;
    }
}

int32_t LoadSaveScreenAssets(int32_t step)
{
    (void)step;
    const int32_t size = AssetStepLoad(kAssetSaveScreen, g_AssetBase, UINT64_MAX);
    if (size < 0) {
        return kAssetStepFailed;
    }
    g_ImageBlockBuffer = g_AssetBase;
    g_ImageBlockSize = (uint64_t)size;
    return kAssetStepDone;
}

// Three s32 offsets; 11 < o0 < o1 < o2 < size, read byte by byte.
int32_t LoadSelectBgmAssets(int32_t step)
{
    if (step == 1) {
        CloseLoadedAudioSlots();
    }
    uint8_t *pack = g_AssetBase;
    const int32_t size = AssetStepLoad(kAssetMusicSelect, pack, UINT64_MAX);
    if (size <= 11) {
        return kAssetStepFailed;
    }
    const int64_t o0 = LeReadS32(pack), o1 = LeReadS32(pack + 4), o2 = LeReadS32(pack + 8);
    if (!(11 < o0 && o0 < o1 && o1 < o2 && o2 < size)) {
        return kAssetStepFailed;
    }
    g_AssetBlockPtr = pack + o0;
    g_AssetBlockSize = (uint64_t)(o1 - o0);
    g_AssetBlockPtr2 = pack + o1;
    g_AssetBlock2Size = (uint64_t)(o2 - o1);
    g_AssetSubBlockPtr = pack + o2;
    g_AssetSubBlockSize = (uint64_t)(size - o2);
    return kAssetStepDone;
}

// The car's model into a slot, cleared first so a failed load leaves no
// record pointing at the bytes it wrote over.
static int AssetLoadCarIntoSlot(int32_t car, int32_t stage, int32_t slot)
{
    const int32_t variant = GetCarAssetIndex(car, stage);
    if (variant < 0 || g_CarModelBuffer == nullptr) {
        return 0;
    }
    uint8_t *destination = g_CarModelBuffer + (size_t)slot * kCarModelSlotBytes;
    ClearCarModelSlot(slot);
    const int32_t size = AssetStepLoad(kAssetCarModelBase + 2 * variant, destination, kCarModelSlotBytes);
    if (size < 0) {
        return 0;
    }
    CarCatalogApplyModelAvailability(car, stage, destination);
    if (!InstallCarModelAsset(destination, (uint64_t)size, slot, car)) {
        return 0;
    }
    CarCatalogApplyModelAvailability(car, stage, g_CarModelSlots[slot]->header);
    g_CarModelSlotAssetIndex[slot] = variant;
    return 1;
}

static int AssetCarValid(int32_t car)
{
    return car >= 0 && car < kCarModelCount && g_CarTable != nullptr;
}

int32_t LoadCarSelectAssets(int32_t step)
{
    if (step == 1) {
        if (s_haveKeptBlocks) {
            g_AssetSubBlockPtr = s_keptBlocks[3].pointer;
            g_AssetSubBlockSize = s_keptBlocks[3].size;
        }
        g_AssetLoadCursor = g_AssetSubBlockPtr;
        return 2;
    }
    if (step == 2) {
        uint8_t *container = g_AssetLoadCursor;
        const int32_t size = AssetStepLoad(kAssetCarSelect, container, UINT64_MAX);
        if (size <= 11) {
            return kAssetStepFailed;
        }
        const int64_t h0 = LeReadS32(container), h1 = LeReadS32(container + 4), h2 = LeReadS32(container + 8);
        if (!(h0 > 12 && h0 < h1 && h1 - h0 >= kTeamLogoSampleMinBytes && h1 < h2 && h2 <= size)) {
            return kAssetStepFailed;
        }
        const uint8_t *bank = container + 12;
        const uint8_t *course = container + h1;
        uint8_t *image = container + h2;
        const uint64_t bankSize = (uint64_t)(h0 - 12), courseSize = (uint64_t)(h2 - h1);
        const uint64_t imageSize = (uint64_t)(size - h2);
        if (!IsValidModelBankAsset(bank, bankSize) || !IsValidCourseModelAsset(course, courseSize) ||
            !IsValidImageAsset(image, imageSize) || PortAssetRoomAt(image) < kCarSelectSlotsBytes) {
            return kAssetStepFailed;
        }
        RegisterModelBank(bank, bankSize, kModelBankSlotCarSelect);
        RegisterCourseModels(course, courseSize);
        UploadImageAsset(image, imageSize);
        g_CarModelBuffer = image;
        g_ImageBlockBuffer = g_CarModelBuffer + kCarSelectSlotsBytes;
        g_ImageBlockSize = 0;
        g_TeamLogoSampleData = container + h0;
        return 3;
    }
    const int32_t car = g_PlayerCarIndex;
    if (step != 3 || !AssetCarValid(car) ||
        !AssetLoadCarIntoSlot(car, g_CarTable->cars[car].tuneUpStage, 0)) {
        return kAssetStepFailed;
    }
    SelectCarModelSlot(0);
    g_CarModelSlot = 0;
    return kAssetStepDone;
}

int32_t LoadPendingCarModelAsset(int32_t step)
{
    const int32_t car = g_PendingCarModelIndex;
    if (step != 1 || !AssetCarValid(car) || (g_CarModelSlot != 0 && g_CarModelSlot != 1)) {
        return kAssetStepFailed;
    }
    const int32_t stage = g_CarTable->cars[car].tuneUpStage + (g_AssetRequestType == kAssetRequestUpgradedCarModel);
    return AssetLoadCarIntoSlot(car, stage, g_CarModelSlot ^ 1) ? kAssetStepDone : kAssetStepFailed;
}

int32_t LoadOptionScreenAssets(int32_t step)
{
    (void)step;
    uint8_t *container = g_AssetBase;
    const int32_t size = AssetStepLoad(kAssetOptionScreen, container, UINT64_MAX);
    if (size <= 3) {
        return kAssetStepFailed;
    }
    const int64_t h = LeReadS32(container);
    if (!(h > 4 && h <= size) || !RegisterModelBank(container + 4, (uint64_t)(h - 4), kModelBankSlotOptionScreen)) {
        return kAssetStepFailed;
    }
    SelectModelBank(kModelBankSlotOptionScreen);
    g_ImageBlockBuffer = container + h;
    g_ImageBlockSize = (uint64_t)(size - h);
    return kAssetStepDone;
}

// The grand-prix image of the current class and series.
static int32_t AssetGrandPrixImage(void)
{
    const int32_t series = g_GrandPrixSeries;
    const int32_t classIndex = g_GrandPrixClass;
    if (series < 0 || series > 1 || classIndex < 0 || classIndex > 5) {
        return -1;
    }
    return kAssetGrandPrixImageBase + classIndex + 6 * series;
}

int32_t LoadRoundAssets(int32_t step)
{
    if (step == 1) {
        const int32_t number = g_GrandPrixMode != 0 ? AssetGrandPrixImage() : kAssetRoundImageOutsideGrandPrix;
        const int32_t size = AssetStepLoad(number, g_ImageBlockBuffer, UINT64_MAX);
        if (size < 0) {
            return kAssetStepFailed;
        }
        g_ImageBlockSize = (uint64_t)size;
        g_AssetBlockPtr2 = g_ImageBlockBuffer + size;
        return 2;
    }
    uint8_t *container = g_AssetBlockPtr2;
    const int32_t size = AssetStepLoad(kAssetRaceVoice, container, UINT64_MAX);
    if (step != 2 || size <= 11) {
        return kAssetStepFailed;
    }
    const int64_t hs = LeReadS32(container), o1 = LeReadS32(container + 4), o2 = LeReadS32(container + 8);
    if (!(hs >= 0 && o1 > 11 && o1 <= size && hs <= size - o1 && o2 == o1 + hs && o2 < size)) {
        return kAssetStepFailed;
    }
    g_RaceVoiceHeaderSize = (int32_t)hs;
    g_AssetBlockPtr = container + o1;
    g_AssetBlockSize = (uint64_t)hs;
    g_AssetSubBlockPtr = container + o2;
    g_AssetSubBlockSize = (uint64_t)(size - o2);
    return kAssetStepDone;
}

int32_t LoadGrandPrixScreen(int32_t step)
{
    (void)step;
    const int32_t size = AssetStepLoad(AssetGrandPrixImage(), g_ImageBlockBuffer, UINT64_MAX);
    if (size < 0) {
        return kAssetStepFailed;
    }
    g_ImageBlockSize = (uint64_t)size;
    return kAssetStepDone;
}

// ---------------------------------------------------------------------------
// Requests.

int RequestBootAssets(void)
{
    return RequestAssetLoad(kAssetRequestBoot, 1, 0);
}

int RequestSaveScreenAssets(void)
{
    return RequestAssetLoad(kAssetRequestSaveScreen, 1, 1);
}

int RequestSelectBgmAssets(void)
{
    return RequestAssetLoad(kAssetRequestMusicSelect, 1, 1);
}

int RequestSelectBgmAssetsKeepAudioSlots(void)
{
    return RequestAssetLoad(kAssetRequestMusicSelect, 2, 1);
}

int RequestCarSelectAssets(void)
{
    if (g_AssetLoadState == 0 && g_AssetRequestType != kAssetRequestCarSelect) {
        const AssetLoadTransaction *result =
            AssetLoadTransactionResult(kAssetRequestMusicSelect, AssetLoadTransactionGeneration());
        AssetKeepMusicSelectBlocks(result);
    }
    return RequestAssetLoad(kAssetRequestCarSelect, 1, 0);
}

static int RequestCarModelOfType(int32_t car, int32_t type)
{
    if (car < 0 || car >= kCarModelCount || g_AssetLoadState != 0) {
        return 0;
    }
    g_PendingCarModelIndex = car;
    return RestartAssetLoad(type, 1, 0);
}

int RequestCarModel(int32_t car)
{
    return RequestCarModelOfType(car, kAssetRequestCarModel);
}

int RequestUpgradedCarModel(int32_t car)
{
    return RequestCarModelOfType(car, kAssetRequestUpgradedCarModel);
}

int RequestOptionScreenAssets(void)
{
    return RequestAssetLoad(kAssetRequestOptionScreen, 1, 1);
}

int RequestRoundAssets(void)
{
    if (g_AssetLoadState != 0) {
        ResetAssetLoader();
    }
    if (g_GrandPrixMode == 0 && g_RaceSession.kind != kRaceSessionCustom) {
        const int32_t series = g_GrandPrixSeries == 1 ? 1 : 0;
        int32_t highest = g_MaxClassReached[series];
        highest = highest < 0 ? 0 : highest > 5 ? 5 : highest;
        int32_t classIndex = RandomRange(0, highest);
        if (g_CourseIndex <= 7 && (g_CourseIndex & 3) == 3 && classIndex < 2) {
            classIndex = RandomRange(2, highest);
        }
        g_GrandPrixClass = classIndex;
    }
    return RestartAssetLoad(kAssetRequestRoundScreen, 1, 0);
}

int RequestRaceStart(void)
{
    return RequestAssetLoad(kAssetRequestGrandPrixScreen, 1, 1);
}
