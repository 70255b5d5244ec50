// The scene runtime record and the rule of what a scene change keeps.
#include "game/scene/scene_runtime.h"

#include "data/asset_loader.h"
#include "game/scene/scene_state.h"
#include "game/cd/cd_audio.h"

#include <string.h>

static SceneRuntime s_runtime = {-1, 0, 0, {}};

struct ScenePair {
    int32_t from, to;
};

// Entering scenes that hand their area over to the scene they start.
static const ScenePair kAreaKeptPairs[] = {
    {11, 12}, {13, 14}, {20, 21}, {24, 26}, {25, 26}, {27, 28}, {29, 30}, {31, 32},
};

// Entering scenes set the timer, fade or CD flag for the scene they start
// just before they switch to it; on these changes those globals go over
// with the scene instead of being zeroed.
static const ScenePair kGlobalsCarriedPairs[] = {
    {10, 11}, {11, 12}, {12, 17}, {13, 14}, {15, 16}, {20, 21},
    {24, 26}, {25, 26}, {27, 28}, {29, 30}, {31, 32}, {33, 34},
};

template <size_t N>
static int PairListed(const ScenePair (&pairs)[N], int32_t from, int32_t to)
{
    for (const ScenePair &pair : pairs) {
        if (pair.from == from && pair.to == to) {
            return 1;
        }
    }
    return 0;
}

SceneRuntime *SceneRuntimeCurrent(void)
{
    return &s_runtime;
}

void SceneRuntimeReset(void)
{
    s_runtime = SceneRuntime{-1, 0, 0, {}};
}

void SceneRuntimeBeforeDispatch(int32_t sceneId)
{
    const int32_t from = s_runtime.sceneId;
    if (sceneId == from) {
        return;
    }
    // Unsigned, so the count wraps instead of overflowing; -1 goes to 1.
    uint32_t serial = (uint32_t)s_runtime.entrySerial + 1u;
    if (serial == 0) {
        serial = 1;
    }
    const int keepArea = PairListed(kAreaKeptPairs, from, sceneId);
    alignas(8) uint8_t saved[kSceneStateAreaBytes];
    if (keepArea) {
        memcpy(saved, s_runtime.area, sizeof(saved));
    }
    s_runtime = SceneRuntime{};
    s_runtime.sceneId = sceneId;
    s_runtime.entrySerial = (int32_t)serial;
    s_runtime.assetGeneration = AssetLoadTransactionGeneration();
    if (keepArea) {
        memcpy(s_runtime.area, saved, sizeof(saved));
    }
    if (sceneId == kSceneBootLogo) {
        BootLogoState *logo = SceneRuntimeBootLogo();
        logo->phase = kBootLogoFadeIn;
        logo->holdCount = kBootLogoHoldFrames;
    }
    if (!PairListed(kGlobalsCarriedPairs, from, sceneId)) {
        g_SceneTimer = 0;
        g_FadeLevel = 0;
        g_FadeStep = 0;
        g_CdTrackEnded = 0;
    }
}

// A finished load publishes its results only when asked whether it
// completed, so ask first.
const AssetLoadTransaction *SceneRuntimeAssetResult(int32_t requestType)
{
    AssetLoadCompletedSuccessfully();
    return AssetLoadTransactionResult(requestType, s_runtime.assetGeneration);
}

const AssetLoadTransaction *SceneRuntimeActiveAssetResult(void)
{
    AssetLoadCompletedSuccessfully();
    return AssetLoadTransactionCurrentResult(s_runtime.assetGeneration);
}

template <typename View>
static View *AreaAs(void)
{
    return reinterpret_cast<View *>(s_runtime.area);
}

BootLogoState *SceneRuntimeBootLogo(void) { return AreaAs<BootLogoState>(); }
MemoryCardMenuState *SceneRuntimeMemoryCard(void) { return AreaAs<MemoryCardMenuState>(); }
BgmSelectSceneState *SceneRuntimeBgmSelect(void) { return AreaAs<BgmSelectSceneState>(); }
RecordEntrySceneState *SceneRuntimeRecordEntry(void) { return AreaAs<RecordEntrySceneState>(); }
PrologueSceneState *SceneRuntimePrologue(void) { return AreaAs<PrologueSceneState>(); }
AttractDemoSceneState *SceneRuntimeAttractDemo(void) { return AreaAs<AttractDemoSceneState>(); }
LostRaceSceneState *SceneRuntimeLostRace(void) { return AreaAs<LostRaceSceneState>(); }
RaceSceneState *SceneRuntimeRace(void) { return AreaAs<RaceSceneState>(); }
