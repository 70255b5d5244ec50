// What a scene keeps across its frames: one record, cleared whenever the
// scene changes (except from an entering scene to the scene it hands over
// to), with a 504-byte area that each scene reads through its own view.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kSceneStateAreaBytes = 504,
    kBootLogoHoldFrames = 150,
};

enum BootLogoPhase : int32_t {
    kBootLogoIdle = -1,
    kBootLogoFadeIn = 0,
    kBootLogoHold = 1,
    kBootLogoFadeOut = 2,
    kBootLogoStartMovie = 3,
};

struct SceneRuntime {
    int32_t sceneId;         // the id the last dispatch ran, -1 before the first
    int32_t entrySerial;     // counts scene changes, never 0 after one
    int32_t assetGeneration; // asset-load transaction current on entry
    alignas(8) uint8_t area[kSceneStateAreaBytes];
};

// The boot logo's view of the area.
struct BootLogoState {
    int32_t phase;      // BootLogoPhase
    int32_t frameCount; // frames since the scene began, counted up to 111
    int32_t holdCount;  // frames the logo still holds, 150 on entry
};
static_assert(sizeof(BootLogoState) <= kSceneStateAreaBytes, "the boot logo's state fits the scene area");

// Views of the later scenes, completed by the scenes that own them.
struct AssetLoadTransaction;
struct MemoryCardMenuState;
struct BgmSelectSceneState;
// Record entry's view: placing the run, then naming its entries.
struct RecordEntrySceneState {
    int32_t state;      // 0..6
    int32_t code;       // the character code being chosen, 0..41
    int32_t cursor;     // 0..5, 6 once the name is complete
    int32_t offset;     // x offset of the sliding panels, 0..-320
    int32_t fastestLap; // index of the run's fastest lap, -1 none
    int32_t lapRank;    // 0..4 in the lap records, 5 not placed
    int32_t timeRank;   // 0..4 in the race-time records, 5 not placed
};
static_assert(sizeof(RecordEntrySceneState) <= kSceneStateAreaBytes, "record entry's state fits the scene area");
struct PrologueSceneState;
struct AttractDemoSceneState;
// The lost-race screen's view.
struct LostRaceSceneState {
    int32_t choice; // 0 TRY AGAIN, 1 END RACE
};
static_assert(sizeof(LostRaceSceneState) <= kSceneStateAreaBytes, "the lost-race state fits the scene area");
struct RaceSceneState;

SceneRuntime *SceneRuntimeCurrent(void);
// Notes a change to sceneId before its handler runs: a new serial, the
// area cleared unless the pair hands over, the scene globals zeroed unless
// the pair carries them.
void SceneRuntimeBeforeDispatch(int32_t sceneId);
// Forgets everything, as before the first dispatch (tests).
void SceneRuntimeReset(void);

// The result of the asset load recorded on entry, of that request type or of
// any; null while it runs, after it failed or once another load started.
const AssetLoadTransaction *SceneRuntimeAssetResult(int32_t requestType);
const AssetLoadTransaction *SceneRuntimeActiveAssetResult(void);

BootLogoState *SceneRuntimeBootLogo(void);
MemoryCardMenuState *SceneRuntimeMemoryCard(void);
BgmSelectSceneState *SceneRuntimeBgmSelect(void);
RecordEntrySceneState *SceneRuntimeRecordEntry(void);
PrologueSceneState *SceneRuntimePrologue(void);
AttractDemoSceneState *SceneRuntimeAttractDemo(void);
LostRaceSceneState *SceneRuntimeLostRace(void);
RaceSceneState *SceneRuntimeRace(void);
