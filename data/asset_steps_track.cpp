// The race's load sequences: the race itself, course textures, track data
// and the custom rival preview.
#include "data/asset_loader_local.h"

#include "data/asset_install.h"
#include "data/car_model.h"
#include "data/host_state_asset.h"
#include "data/track_pack.h"
#include "game/car/car_spec.h"
#include "game/car/car_tables.h"
#include "game/race/race_state.h"
#include "game/sound/audio_slots.h"
#include "port/car_catalog.h"
#include "render/game_render_world.h"
#include "tesk/src/platform/video.h"

#include <string.h>

// A car variant's runtime pack is asset 11 + 2 * variant, one past its model. Each course's track
// runtime pack is its texture pack number plus one.
enum {
    kAssetCarRuntimeBase = 11,
    kPreviewPackAlign = 16,
};

// Set by step 2 of the preview load and cleared when a preview request begins, so it is null until
// a preview load succeeds.
static const uint8_t *s_previewRenderTable;

const uint8_t *CustomRivalPreviewRenderTable(void)
{
    return s_previewRenderTable;
}

void AssetSetPreviewRenderTable(const uint8_t *table)
{
    s_previewRenderTable = table;
}

// The texture pack of the current race selection, or -1.
static int32_t AssetRaceTexturePack(void)
{
    return AssetCourseTexturePack(g_CourseIndex, g_GrandPrixClass);
}

// The preview takes its course and class from the race session, not from the current course
// selection.
static int32_t AssetPreviewTexturePack(void)
{
    return AssetCourseTexturePack(g_RaceSession.courseValue, g_RaceSession.classIndex);
}

// The player car's runtime pack at the cursor: engine bank into audio slot
// 3, images uploaded, specification copied into the runtime record.
static int AssetLoadCarRuntimePack(void)
{
    const int32_t car = g_PlayerCarIndex;
    if (car < 0 || car >= kCarModelCount || g_CarTable == nullptr) {
        return 0;
    }
    const int32_t stage = g_CarTable->cars[car].tuneUpStage;
    const int32_t variant = GetCarAssetIndex(car, stage);
    if (variant < 0) {
        return 0;
    }
    uint8_t *pack = g_AssetLoadCursor;
    const int32_t size = AssetStepLoad(kAssetCarRuntimeBase + 2 * variant, pack, UINT64_MAX);
    CarRuntimePack view;
    if (size < 0 || !CarRuntimePackOpen(pack, (uint64_t)size, &view)) {
        return 0;
    }
    const AudioSlotLoadRecord bank = {view.bankHeader, view.bankHeaderSize, view.bankBody,
                                      view.bankBodySize, view.parameters, view.parameterSize};
    if (StartAudioSlotLoad(3, &bank) < 0) {
        return 0;
    }
    UploadImageAsset(view.images, view.imageSize);
    // The specification is copied out before the cursor moves back, since the pack's bytes are
    // about to be reused.
    memcpy(g_CarSpecRuntime, view.specification, sizeof(g_CarSpecRuntime));
    CarCatalogApplySpecification(car, stage, g_CarSpecRuntime);
    GameRenderWorldSetTrackCarAsset(variant);
    g_CarSpec = g_CarSpecRuntime;
    // The cursor moves back to the bank body, so the texture pack of step 5 overwrites it. That
    // happens only after step 4 has seen the audio load of slot 3 finish.
    g_AssetLoadCursor = (uint8_t *)view.bankBody;
    return 1;
}

// The race voice header copied to the cursor (it may overlap the
// container), then its bank started in audio slot 2.
static int AssetStartRaceVoice(void)
{
    const int64_t header = g_RaceVoiceHeaderSize;
    // The header must be non-empty, lie inside the published block, and fit in the room left at
    // the cursor.
    if (header <= 0 || g_AssetBlockPtr == nullptr || g_AssetBlockSize < (uint64_t)header ||
        PortAssetRoomAt(g_AssetLoadCursor) < (uint64_t)header) {
        return 0;
    }
    memmove(g_AssetLoadCursor, g_AssetBlockPtr, (size_t)header);
    const AudioSlotLoadRecord bank = {g_AssetLoadCursor, (uint64_t)header, g_AssetSubBlockPtr, g_AssetSubBlockSize,
                                      nullptr, 0};
    if (StartAudioSlotLoad(2, &bank) < 0) {
        return 0;
    }
    // Only the header moves; the body stays where the round load left it, and the cursor passes
    // just the copied header.
    g_AssetLoadCursor += header;
    return 1;
}

static int AssetLoadTrackTextures(int32_t number)
{
    uint8_t *pack = g_AssetLoadCursor;
    const int32_t size = AssetStepLoad(number, pack, UINT64_MAX);
    // Unlike most steps, an empty load counts as a failure here.
    return size > 0 && InstallTrackTextureAssetPack(pack, (uint64_t)size);
}

static int AssetLoadTrackRuntime(int32_t number, int32_t cameraSet)
{
    uint8_t *pack = g_AssetLoadCursor;
    const int32_t size = AssetStepLoad(number, pack, UINT64_MAX);
    return size > 0 && InstallTrackRuntimeAssetPack(pack, (uint64_t)size, number, cameraSet);
}

// Steps 1 to 7: voice bank into audio slot 2, wait, car runtime pack into slot 3, wait, course
// textures, track runtime with camera set 1, then wait for CD audio mode. The texture pack is
// looked up on every call, and a negative one fails steps 5 and 6.
int32_t LoadRaceAssets(int32_t step)
{
    const int32_t textures = AssetRaceTexturePack();
    switch (step) {
    case 1:
        return AssetStartRaceVoice() ? 2 : kAssetStepFailed;
    case 2:
    case 4:
        // The next step once the audio load is done, otherwise the same step to wait.
        return PollAudioSlotLoad() ? step + 1 : step;
    case 3:
        return AssetLoadCarRuntimePack() ? 4 : kAssetStepFailed;
    case 5:
        return textures >= 0 && AssetLoadTrackTextures(textures) ? 6 : kAssetStepFailed;
    case 6:
        return textures >= 0 && AssetLoadTrackRuntime(textures + 1, 1) ? 7 : kAssetStepFailed;
    case 7:
        // Step 7 repeats until CD audio mode can be enabled.
        return EnableCdAudioMode() ? kAssetStepDone : 7;
    default:
        return kAssetStepFailed;
    }
}

int32_t LoadCourseTextureAssets(int32_t step)
{
    const int32_t textures = AssetRaceTexturePack();
    // The pack is loaded at g_AssetBase before the step is checked.
    const int32_t size = textures >= 0 ? AssetStepLoad(textures, g_AssetBase, UINT64_MAX) : -1;
    if (step != 1 || size < 0) {
        return kAssetStepFailed;
    }
    // The image block starts right after the texture pack and is empty.
    g_ImageBlockBuffer = g_AssetBase + size;
    g_ImageBlockSize = 0;
    return kAssetStepDone;
}

int32_t LoadTrackDataAssets(int32_t step)
{
    if (step == 1) {
        const int32_t textures = AssetRaceTexturePack();
        // Same track runtime as the race load, but with camera set 0.
        return textures >= 0 && AssetLoadTrackRuntime(textures + 1, 0) ? 2 : kAssetStepFailed;
    }
    return step == 2 && EnableCdAudioMode() ? kAssetStepDone : kAssetStepFailed;
}

// Step 1 installs the preview texture pack at the start of the preview area and moves the cursor
// to the next 16-byte boundary. Step 2 loads the track runtime pack there, registers its primary
// bank and keeps its render table.
int32_t LoadCustomRivalPreviewAssets(int32_t step)
{
    size_t areaSize = 0;
    uint8_t *area = CustomPreviewAssetBuffer(&areaSize);
    const int32_t textures = AssetPreviewTexturePack();
    if (textures < 0) {
        return kAssetStepFailed;
    }
    if (step == 1) {
        const int32_t size = AssetStepLoad(textures, area, UINT64_MAX);
        if (size < 0) {
            return kAssetStepFailed;
        }
        // Texture upload context 1 is used only for this install and is switched back to 0 before
        // any failure return.
        Tesk_GpuTextureUploadContext(1);
        const int installed = InstallTrackPreviewTexturePack(area, (uint64_t)size);
        Tesk_GpuTextureUploadContext(0);
        // Rounds the size up to a multiple of 16: a size of 1000 gives 1008. That offset must
        // still fall inside the area.
        const uint64_t next = ((uint64_t)size + kPreviewPackAlign - 1) & ~(uint64_t)(kPreviewPackAlign - 1);
        if (!installed || next >= areaSize) {
            return kAssetStepFailed;
        }
        g_AssetLoadCursor = area + next;
        return 2;
    }
    // Only the render table and the primary bank are read, each checked by
    // the pack's own rules first.
    uint8_t *pack = g_AssetLoadCursor;
    const int32_t size = step == 2 ? AssetStepLoad(textures + 1, pack, UINT64_MAX) : -1;
    TrackPackBlock renderTable, primaryBank;
    if (size < 0 || !TrackPackPreviewBlocks(pack, (uint64_t)size, &renderTable, &primaryBank) ||
        !RegisterModelBank(primaryBank.data, primaryBank.size, kModelBankSlotCustomPreview, textures + 1)) {
        return kAssetStepFailed;
    }
    s_previewRenderTable = renderTable.data;
    return kAssetStepDone;
}

int RequestRaceAssets(void)
{
    return RequestAssetLoad(kAssetRequestRace, 1, 0);
}

int RequestCourseTextureAssets(void)
{
    return RequestAssetLoad(kAssetRequestCourseTextures, 1, 0);
}

int RequestTrackDataAssets(void)
{
    return RequestAssetLoad(kAssetRequestTrackData, 1, 0);
}

int RequestCustomRivalPreviewAssets(void)
{
    size_t areaSize = 0;
    CustomPreviewAssetBuffer(&areaSize);
    // Cleared before any check, so a refused or failed request leaves no table from an earlier
    // preview.
    s_previewRenderTable = nullptr;
    // The area must be at least kTrackTextureAreaBytes, or no load is started.
    if (areaSize < kTrackTextureAreaBytes) {
        return 0;
    }
    return RestartAssetLoad(kAssetRequestCustomRivalPreview, 1, 0);
}
