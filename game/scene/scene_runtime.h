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
// The lost-race screen's view.
struct LostRaceSceneState {
    int32_t choice; // 0 TRY AGAIN, 1 END RACE
};
static_assert(sizeof(LostRaceSceneState) <= kSceneStateAreaBytes, "the lost-race state fits the scene area");
struct RaceSceneState;

// The music select's view (scenes 27 and 28).
struct BgmSelectSceneState {
    int32_t step;            // 0 load, 1 fade to the world, 2 select, 3 leave
    int32_t startCountdown;  // frames until cdTrack starts, 0 none pending
    int32_t cdTrack;         // the CD track to start
    int32_t cursor;          // 0 previous, 1 leave, 2 next
    int32_t bannerCountdown; // frames the shuffle banner shows
    int32_t shuffleMode;     // 1 take entries from the shuffle bag
    int32_t barShown;
    int32_t listIndex;       // the BGM entry 0..9 playing
};
static_assert(sizeof(BgmSelectSceneState) == 32, "the music select's state is eight words");

// The prologue's view (scenes 31 and 32).
struct PrologueSceneState {
    int32_t step;     // 0 textures, 1 track data, 2 fade out, 3 running
    int32_t cutIndex; // the next camera cut, 0..10
};
static_assert(sizeof(PrologueSceneState) == 8, "the prologue's state is two words");

// The attract demo's view (scenes 29 and 30).
struct AttractDemoSceneState {
    int32_t step; // 0 loading, 1 running
};
static_assert(sizeof(AttractDemoSceneState) == 4, "the attract demo's state is one word");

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
