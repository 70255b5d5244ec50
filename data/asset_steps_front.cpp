// The front end's load sequences: boot, save screen, music select, car
// select, car models, option screen, round screen and grand-prix screen.
#include "data/asset_loader_local.h"

#include "data/asset_containers.h"
#include "data/asset_install.h"
#include "data/car_model.h"
#include "data/host_state_asset.h"
#include "game/car/car_tables.h"
#include "game/menu/team_logo.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/sound/audio_slots.h"
#include "port/car_catalog.h"
#include "tesk/src/tesk/libgpu.h"

#include <string.h>

// Asset numbers given to AssetStepLoad. A car model is kAssetCarModelBase + 2 * variant, and the
// odd number after it is that variant's runtime pack, loaded in asset_steps_track.cpp. Grand-prix
// images start at kAssetGrandPrixImageBase and are indexed by AssetGrandPrixImage.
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

// A copy of the published blocks of the music-select transaction, taken when a car-select request
// starts. s_haveKeptBlocks says whether the copy came from a real result, and step 1 of
// LoadCarSelectAssets reads entry 3 only when it is set.
static AssetBlockRef s_keptBlocks[kAssetPublishedBlocks];
static int s_haveKeptBlocks;

void AssetKeepMusicSelectBlocks(const AssetLoadTransaction *result)
{
    // A null result clears the flag but leaves the previous copy in the array. Only the flag
    // decides whether the copy is used.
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

// Lays the boot assets end to end in g_LoadBuffer, each step writing right after the bytes of the
// one before. The order is front-end image, bank header, bank body (started in audio slot 0 and
// polled), boot data, then the team-logo image.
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
        // The bank header goes right after the image: an image of 0x20000 bytes puts the header at
        // g_LoadBuffer + 0x20000.
        g_AssetBlockPtr = g_LoadBuffer + size;
        return 2;
    case 2:
        size = AssetStepLoad(kAssetBootBankHeader, g_AssetBlockPtr, UINT64_MAX);
        if (size < 0) {
            return kAssetStepFailed;
        }
        g_AssetBlockSize = (uint64_t)size;
        // Step 3 does not advance the cursor past the bank body. Once step 4 has seen the audio
        // load finish, step 5 writes the boot data over that body.
        g_AssetLoadCursor = g_AssetBlockPtr + size;
        return 3;
    case 3: {
        size = AssetStepLoad(kAssetBootBankBody, g_AssetLoadCursor, UINT64_MAX);
        if (size < 0) {
            return kAssetStepFailed;
        }
        // The header stays at g_AssetBlockPtr and the body at the cursor; this bank has no
        // parameter block.
        const AudioSlotLoadRecord bank = {g_AssetBlockPtr, g_AssetBlockSize, g_AssetLoadCursor, (uint64_t)size,
                                          nullptr, 0};
        return StartAudioSlotLoad(0, &bank) < 0 ? kAssetStepFailed : 4;
    }
    case 4:
        // Returning 4 keeps the loader on this step until the audio slot load reports done.
        return PollAudioSlotLoad() ? 5 : 4;
    case 5:
        size = AssetStepLoad(kAssetBootData, g_AssetLoadCursor, UINT64_MAX);
        if (size < 0) {
            return kAssetStepFailed;
        }
        // The data is kept, so the cursor moves past it and the image lands after it.
        g_AssetLoadCursor += size;
        return 6;
    case 6:
        size = AssetStepLoad(kAssetBootImage, g_AssetLoadCursor, UINT64_MAX);
        if (size < 0 || !UploadImageAsset(g_AssetLoadCursor, (uint64_t)size)) {
            return kAssetStepFailed;
        }
        {
            // Reads the team logo's palette and pixels back from video memory into g_TeamLogoClut
            // and g_TeamLogoCanvas. DrawSync(0) then waits for both transfers to finish.
            RECT clut = g_TeamLogoClutRect;
            RECT logo = g_TeamLogoRect;
            StoreImage(&clut, g_TeamLogoClut);
            StoreImage(&logo, g_TeamLogoCanvas);
        }
        DrawSync(0);
        // Everything below this point stays resident. The save-screen, music-select and
        // option-screen loads all write from g_AssetBase upward.
        g_AssetBase = g_AssetLoadCursor;
        // This is written only after DrawSync(0) has waited for the read-back, so the transfer
        // cannot overwrite it.
        g_TeamLogoClut[0] = 0;
        return kAssetStepDone;
    default:
        return kAssetStepFailed;
    }
}

// Single step: whatever the step, the save screen is loaded at g_AssetBase and that whole load
// becomes the image block.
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

// A request whose first step is 1 closes the loaded audio slots first. Any other step loads the
// pack without closing them.
int32_t LoadSelectBgmAssets(int32_t step)
{
    if (step == 1) {
        CloseLoadedAudioSlots();
    }
    uint8_t *bytes = g_AssetBase;
    const int32_t size = AssetStepLoad(kAssetMusicSelect, bytes, UINT64_MAX);
    MusicSelectPack pack;
    if (size < 0 || !MusicSelectPackOpen(bytes, (uint64_t)size, &pack)) {
        return kAssetStepFailed;
    }
    // The three blocks point inside the pack loaded at g_AssetBase. They stay valid only until
    // something else is written there.
    g_AssetBlockPtr = pack.block.bytes;
    g_AssetBlockSize = pack.block.size;
    g_AssetBlockPtr2 = pack.block2.bytes;
    g_AssetBlock2Size = pack.block2.size;
    g_AssetSubBlockPtr = pack.subBlock.bytes;
    g_AssetSubBlockSize = pack.subBlock.size;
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
    // Slot n starts n * kCarModelSlotBytes into the buffer, and that same size is passed as the
    // limit, so a load cannot spill into the next slot.
    uint8_t *destination = g_CarModelBuffer + (size_t)slot * kCarModelSlotBytes;
    ClearCarModelSlot(slot);
    // Variant 3, for example, gives asset 10 + 2 * 3 = 16.
    const int32_t number = kAssetCarModelBase + 2 * variant;
    const int32_t size = AssetStepLoad(number, destination, kCarModelSlotBytes);
    if (size < 0) {
        return 0;
    }
    // Availability is applied to the raw bytes before InstallCarModelAsset reads them, and again
    // to the header the installed slot records.
    CarCatalogApplyModelAvailability(car, stage, destination);
    if (!InstallCarModelAsset(destination, (uint64_t)size, slot, car, number)) {
        return 0;
    }
    CarCatalogApplyModelAvailability(car, stage, g_CarModelSlots[slot]->header);
    // The variant is recorded only after a successful install. A failed load leaves the slot
    // cleared and this entry unchanged.
    g_CarModelSlotAssetIndex[slot] = variant;
    return 1;
}

static int AssetCarValid(int32_t car)
{
    return car >= 0 && car < kCarModelCount && g_CarTable != nullptr;
}

// Step 1 puts the cursor at the sub-block, using the kept music-select entry 3 when there is one.
// Step 2 loads and opens the car-select container there. Step 3 loads the player's car into model
// slot 0 and selects it.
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
        uint8_t *bytes = g_AssetLoadCursor;
        const int32_t size = AssetStepLoad(kAssetCarSelect, bytes, UINT64_MAX);
        CarSelectContainer container;
        if (size < 0 || !CarSelectContainerOpen(bytes, (uint64_t)size, &container) ||
            PortAssetRoomAt(container.image.bytes) < kCarSelectSlotsBytes) {
            return kAssetStepFailed;
        }
        RegisterModelBank(container.modelBank.bytes, container.modelBank.size, kModelBankSlotCarSelect,
                          kModelOwnerFrontEnd);
        RegisterCourseModels(container.courseModels.bytes, container.courseModels.size, kModelOwnerFrontEnd);
        UploadImageAsset(container.image.bytes, container.image.size);
        // The image is uploaded first; after that its bytes become car model slot storage. The
        // image block starts just past the slots and is empty.
        g_CarModelBuffer = container.image.bytes;
        g_ImageBlockBuffer = g_CarModelBuffer + kCarSelectSlotsBytes;
        g_ImageBlockSize = 0;
        g_TeamLogoSampleData = container.teamLogoSamples.bytes;
        return 3;
    }
    // Every step other than 1 and 2 reaches here, and only step 3 with a valid player car goes on
    // to load.
    const int32_t car = g_PlayerCarIndex;
    if (step != 3 || !AssetCarValid(car) ||
        !AssetLoadCarIntoSlot(car, g_CarTable->cars[car].tuneUpStage, 0)) {
        return kAssetStepFailed;
    }
    SelectCarModelSlot(0);
    g_CarModelSlot = 0;
    return kAssetStepDone;
}

// One step: loads the pending car into the slot not in use (0 becomes 1, 1 becomes 0), so the
// model now shown stays intact while the other is written. g_CarModelSlot itself is not changed
// here.
int32_t LoadPendingCarModelAsset(int32_t step)
{
    const int32_t car = g_PendingCarModelIndex;
    if (step != 1 || !AssetCarValid(car) || (g_CarModelSlot != 0 && g_CarModelSlot != 1)) {
        return kAssetStepFailed;
    }
    // The upgraded request adds one stage: a car at tune-up stage 2 loads its stage-3 model.
    const int32_t stage = g_CarTable->cars[car].tuneUpStage + (g_AssetRequestType == kAssetRequestUpgradedCarModel);
    return AssetLoadCarIntoSlot(car, stage, g_CarModelSlot ^ 1) ? kAssetStepDone : kAssetStepFailed;
}

// Single step: the option screen container is opened at g_AssetBase and its model bank is
// registered and selected. The image block then points into the container.
int32_t LoadOptionScreenAssets(int32_t step)
{
    (void)step;
    uint8_t *bytes = g_AssetBase;
    const int32_t size = AssetStepLoad(kAssetOptionScreen, bytes, UINT64_MAX);
    OptionScreenContainer container;
    if (size < 0 || !OptionScreenContainerOpen(bytes, (uint64_t)size, &container) ||
        !RegisterModelBank(container.modelBank.bytes, container.modelBank.size, kModelBankSlotOptionScreen,
                           kModelOwnerFrontEnd)) {
        return kAssetStepFailed;
    }
    SelectModelBank(kModelBankSlotOptionScreen);
    g_ImageBlockBuffer = container.image.bytes;
    g_ImageBlockSize = container.image.size;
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

// Step 1 loads the round image into the image block buffer. Step 2 loads the race voice container
// right after it and publishes its header and body.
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
    if (step != 2) {
        return kAssetStepFailed;
    }
    uint8_t *bytes = g_AssetBlockPtr2;
    const int32_t size = AssetStepLoad(kAssetRaceVoice, bytes, UINT64_MAX);
    RaceVoiceContainer voice;
    if (size < 0 || !RaceVoiceContainerOpen(bytes, (uint64_t)size, &voice)) {
        return kAssetStepFailed;
    }
    // The header size is kept so that AssetStartRaceVoice can later copy the header out of this
    // container.
    g_RaceVoiceHeaderSize = (int32_t)voice.header.size;
    g_AssetBlockPtr = voice.header.bytes;
    g_AssetBlockSize = voice.header.size;
    g_AssetSubBlockPtr = voice.body.bytes;
    g_AssetSubBlockSize = voice.body.size;
    return kAssetStepDone;
}

// Single step: only the grand-prix image of the current class and series is reloaded over the
// image block buffer.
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
    // Starts at step 2 where RequestSelectBgmAssets starts at step 1, so LoadSelectBgmAssets skips
    // closing the loaded audio slots.
    return RequestAssetLoad(kAssetRequestMusicSelect, 2, 1);
}

int RequestCarSelectAssets(void)
{
    // The blocks are taken only while the loader is idle and the last request was not car select.
    // They come from the music-select result of the current transaction generation.
    if (g_AssetLoadState == 0 && g_AssetRequestType != kAssetRequestCarSelect) {
        const AssetLoadTransaction *result =
            AssetLoadTransactionResult(kAssetRequestMusicSelect, AssetLoadTransactionGeneration());
        AssetKeepMusicSelectBlocks(result);
    }
    return RequestAssetLoad(kAssetRequestCarSelect, 1, 0);
}

// Works only while the loader is idle, because the pending index read by LoadPendingCarModelAsset
// is set just before the restart.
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
    // Any load still running is reset before the round's class is chosen.
    if (g_AssetLoadState != 0) {
        ResetAssetLoader();
    }
    // Outside grand-prix mode and custom races, a random class from 0 up to the highest class
    // reached in the series is chosen, with that highest class clamped to 0..5. On courses 3 and
    // 7, a roll below 2 is redrawn from 2 up: with highest 4 and a roll of 1, RandomRange(2, 4) is
    // drawn.
    if (g_GrandPrixMode == 0 && g_RaceSession.kind != kRaceKindCustom) {
        // Any series other than 1 reads the first entry.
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
