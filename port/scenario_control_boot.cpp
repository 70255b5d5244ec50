// The direct boot: the game's own asset loads in order, from the held boot
// logo straight into the race entry, one step per call. Step 0 makes the
// selection the menus would have made; steps 1 and 2 load what the music
// select and the car select would have; steps 3 and 4 stand in for the
// round screen; step 5 waits for the race assets, sets the car up and
// enters the race (step 6). The caller holds the boot logo with the display
// masked until the boot assets are in, so every failure unmasks the display
// before it gives the game back.
#include "data/asset_install.h"
#include "data/asset_loader.h"
#include "data/car_model.h"
#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/showroom_car.h"
#include "game/menu/team_logo.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/race/round_screen.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/audio_slots.h"
#include "game/sound/bgm_order.h"
#include "game/sound/sound_reverb.h"
#include "game/track/track_texture_swap.h"
#include "port/base/runtime_config.h"
#include "port/base/runtime_parse.h"
#include "port/scenario_local.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>

enum {
    kDirectBootSelect = 0,
    kDirectBootMusicSelect = 1,
    kDirectBootCarSelect = 2,
    kDirectBootRoundRequest = 3,
    kDirectBootRoundWait = 4,
    kDirectBootRace = 5,
    kDirectBootRaceEntryScene = 11,
    kLogoSampleNone = -1,
    kLogoSampleLast = kTeamLogoSampleCount - 1,
    kTransmissionAutomatic = 0,
    kTransmissionManual = 1,
};

static void DirectBootNoteLoadState(void)
{
    if (g_AssetLoadState != 0) {
        g_ScenarioState.lastAssetLoadState = g_AssetLoadState;
    }
}

// Gives the game back where it is, with the display on.
static void DirectBootStop(void)
{
    SetDispMask(1);
    g_ScenarioState.enabled = 0;
}

static void DirectBootLoadFailed(const char *name)
{
    fprintf(stderr, "zorv-port: direct boot %s asset load failed in state %d\n", name,
            (int)g_ScenarioState.lastAssetLoadState);
    DirectBootStop();
}

// A RequestAssetLoad-style request asked again each frame: 1 once it has
// finished well, 0 while it runs, -1 (reported, scenario stopped) when it
// failed.
static int DirectBootAwaitLoad(int (*request)(void), const char *name)
{
    const int outcome = request();
    DirectBootNoteLoadState();
    if (outcome < 0) {
        DirectBootLoadFailed(name);
        return -1;
    }
    return outcome == 0 ? 1 : 0;
}

// The car rows, course progress and progress record of the mode and
// series. Time attack has no course progress: it runs no rounds.
static void DirectBootChooseModeRecords(void)
{
    const ScenarioState *s = &g_ScenarioState;
    if (s->mode == 0) {
        g_CarTable = &g_TimeAttackCars;
        g_CourseProgress = nullptr;
        g_RaceProgress = &g_TimeAttackSave;
    } else if (s->series == 0) {
        g_CarTable = &g_GrandPrixCars;
        g_CourseProgress = &g_GrandPrixCourseProgress;
        g_RaceProgress = &g_GrandPrixSave;
    } else {
        g_CarTable = &g_ExtraGrandPrixCars;
        g_CourseProgress = &g_ExtraGrandPrixCourseProgress;
        g_RaceProgress = &g_ExtraGrandPrixSave;
    }
}

static void DirectBootSelect(void)
{
    SetDispMask(0);
    ResetTrackTextureSwap();
    SetupDisplay240(0, 0, 0);
    UploadLoadBufferImage();
    RefreshClassWinState();
    SetDefaultReverbDepth();
    g_RaceSession.kind = kRaceKindProgress;
    DirectBootChooseModeRecords();
    ScenarioApplySelection(1);
    ScenarioApplyCarRow();
    ScenarioWriteLaunchSelection();
    ShuffleBgmOrder();
    g_ScenarioState.directBootStep = kDirectBootMusicSelect;
}

static void DirectBootMusicSelect(void)
{
    if (DirectBootAwaitLoad(RequestSelectBgmAssetsKeepAudioSlots, "BGM") > 0) {
        g_ScenarioState.directBootStep = kDirectBootCarSelect;
    }
}

int32_t DirectBootLogoSample(void)
{
    static const char *const kKey = "race.logo_sample";
    const char *value = RuntimeConfigGet(kKey);
    if (value == nullptr || value[0] == '\0') {
        return kLogoSampleNone;
    }
    int32_t sample = kLogoSampleNone;
    if (!RuntimeParseInt(value, 10, kLogoSampleNone, kLogoSampleLast, &sample)) {
        fprintf(stderr, "zorv-port: ignoring invalid %s=%s (expected %d..%d)\n", kKey, value, (int)kLogoSampleNone,
                (int)kLogoSampleLast);
        return kLogoSampleNone;
    }
    return sample;
}

// What the car select shows before the round: the car, the team logo and
// the team name in video memory.
static void DirectBootShowCarSelect(void)
{
    ActivateShowroomCarModel(g_CarModelSlot);
    const int32_t sample = DirectBootLogoSample();
    if (sample >= 0) {
        ComposeSampleTeamLogo(MenuTeamLogo(), sample, 0);
    }
    RECT logo = g_TeamLogoRect;
    LoadImage(&logo, g_TeamLogoCanvas);
    UploadTeamLogoClut();
    UploadTeamNameTexture(g_TeamNameChars, g_TeamNameLength);
}

static void DirectBootCarSelect(void)
{
    if (DirectBootAwaitLoad(RequestCarSelectAssets, "car-select") > 0) {
        DirectBootShowCarSelect();
        g_ScenarioState.directBootStep = kDirectBootRoundRequest;
    }
}

// The round load draws a class outside the grand prix: the scenario's
// class holds.
static void DirectBootRoundRequest(void)
{
    RequestRoundAssets();
    DirectBootNoteLoadState();
    g_GrandPrixClass = g_ScenarioState.classIndex;
    g_ScenarioState.directBootStep = kDirectBootRoundWait;
}

// What the round screen does once its assets are in.
static void DirectBootRoundWait(void)
{
    if (AssetLoadHasFailed()) {
        fprintf(stderr, "zorv-port: direct boot round asset load failed\n");
        DirectBootStop();
        return;
    }
    if (!IsRoundScreenAssetLoadComplete(g_AssetLoadState, g_AssetLoadFailed)) {
        return;
    }
    CloseLoadedAudioSlots();
    UploadImageAsset(g_ImageBlockBuffer, g_ImageBlockSize);
    if (!RelocateCarModel()) {
        fprintf(stderr, "zorv-port: direct boot car relocation failed\n");
        DirectBootStop();
        return;
    }
    g_GrandPrixRound = g_CourseIndex < kFirstCustomCourseValue
                           ? DetermineGrandPrixRound(g_CourseProgress, g_GrandPrixClass, g_CourseIndex & 3)
                           : 0;
    g_ScenarioState.directBootStep = kDirectBootRace;
}

// Tires from the car's row; automatic only where the loaded model offers
// it, else the row and the car both go manual.
static void DirectBootSetUpCar(void)
{
    const int32_t car = g_ScenarioState.car;
    CarSlot *row = (g_CarTable != nullptr && car >= 0 && car < kCarModelCount) ? &g_CarTable->cars[car] : nullptr;
    CarPlayerBlock *player = &g_PlayerCar.player;
    int32_t transmission = kTransmissionManual;
    if (row != nullptr) {
        player->tires = row->tireCompound;
        transmission = row->transmission != kTransmissionAutomatic ? kTransmissionManual : kTransmissionAutomatic;
    }
    if (transmission == kTransmissionAutomatic &&
        (g_CarModelAsset == nullptr || g_CarModelAsset->header[kCarModelHeaderAvailability] == 0)) {
        fprintf(stderr, "zorv-port: car %d does not offer automatic transmission; using manual\n", (int)car);
        transmission = kTransmissionManual;
        row->transmission = kTransmissionManual;
    }
    player->transmission = (int16_t)transmission;
    fprintf(stderr, "zorv-port: direct boot car setup tires=%d transmission=%s\n", (int)player->tires,
            transmission == kTransmissionManual ? "manual" : "automatic");
}

static void DirectBootEnterRace(void)
{
    const BgmChoice music = ChooseRoundBgm(0, g_BgmShuffleOrder, g_BgmTrackCount, g_BgmShuffleIndex);
    g_BgmTrack = music.track;
    g_BgmShuffleIndex = music.position;
    fprintf(stderr, "zorv-port: direct boot music bgm=%d cd_track=%d\n", (int)g_BgmTrack,
            (int)BgmCdTrack(g_BgmTrack));
    DirectBootSetUpCar();
    g_MirrorMode = 0;
    g_FrameSyncThreshold = kFrameSyncOnePerTwo;
    g_SceneTimer = 0;
    RECT display = {0, 0, kScreenWidth, kScreenHeight480};
    ClearImage(&display, 0, 0, 0);
    DrawSync(0);
    SetDispMask(1);
    g_SceneId = kDirectBootRaceEntryScene;
    ScenarioApplyGrid();
    g_ScenarioState.directBootStep = kScenarioDirectBootInRace;
    fprintf(stderr, "zorv-port: scenario direct boot entered the race\n");
}

static void DirectBootRace(void)
{
    if (DirectBootAwaitLoad(RequestRaceAssets, "race") > 0) {
        DirectBootEnterRace();
    }
}

void ScenarioDirectBoot(void)
{
    DirectBootNoteLoadState();
    switch (g_ScenarioState.directBootStep) {
    case kDirectBootSelect:
        DirectBootSelect();
        break;
    case kDirectBootMusicSelect:
        DirectBootMusicSelect();
        break;
    case kDirectBootCarSelect:
        DirectBootCarSelect();
        break;
    case kDirectBootRoundRequest:
        DirectBootRoundRequest();
        break;
    case kDirectBootRoundWait:
        DirectBootRoundWait();
        break;
    case kDirectBootRace:
        DirectBootRace();
        break;
    default:
        break;
    }
}
