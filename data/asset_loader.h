// The game's asset-load transactions: a scene asks for a request type, the
// main loop runs one step of the running transaction per frame, each step
// loads one archive asset into the fixed asset memory, validates it whole and
// installs it (or waits for a sound-bank transfer), and the scene collects
// the outcome and the result blocks once. One transaction at a time.
#pragma once

#include "data/archive_index.h"

#include <stddef.h>
#include <stdint.h>

enum AssetRequestType : int32_t {
    kAssetRequestNone = 0,
    kAssetRequestBoot = 1,
    kAssetRequestSaveScreen = 2,
    kAssetRequestMusicSelect = 3,
    kAssetRequestCarSelect = 4,
    kAssetRequestCarModel = 5,
    kAssetRequestUpgradedCarModel = 6,
    kAssetRequestOptionScreen = 7,
    kAssetRequestRoundScreen = 8,
    kAssetRequestRace = 9,
    kAssetRequestGrandPrixScreen = 10,
    kAssetRequestCourseTextures = 11,
    kAssetRequestTrackData = 12,
    kAssetRequestCustomRivalPreview = 13,
};

enum {
    kAssetNumbers = 199,        // 0..134 the archive's entries, 135..198 custom-course slots
    kAssetArchiveNumbers = 135,
    kAssetPublishedBlocks = 4,
    kAssetRawBlocks = 5,
    kCarSelectSlotsBytes = 0x40000, // the two car model slots behind the car-select image
};

struct AssetBlockRef {
    uint8_t *pointer;
    uint64_t size; // 0 whenever pointer is null
};

struct AssetLoadTransaction {
    int32_t type;
    int32_t generation; // never 0 once a transaction has started
    int32_t completed;
    int32_t failed;
    AssetBlockRef published[kAssetPublishedBlocks];
    AssetBlockRef raw[kAssetRawBlocks];
};

// The asset table: rows 0..134 from the archive index, 135..198 zero.
extern ArchiveIndexEntry g_AssetCdEntries[kAssetNumbers];

// Loader registers.
extern int32_t g_AssetLoadState;   // next step; 0 idle or finished
extern int32_t g_AssetLoadFailed;
extern int32_t g_AssetRequestType; // running or last finished, until collected
extern uint8_t *g_AssetBlockPtr;
extern uint64_t g_AssetBlockSize;
extern uint8_t *g_AssetBlockPtr2;
extern uint64_t g_AssetBlock2Size;
extern uint8_t *g_AssetSubBlockPtr;
extern uint64_t g_AssetSubBlockSize;
extern uint8_t *g_ImageBlockBuffer;
extern uint64_t g_ImageBlockSize;
extern uint8_t *g_CarModelBuffer; // slot s at + s x 128 KiB
extern int32_t g_RaceVoiceHeaderSize;
extern int32_t g_PendingCarModelIndex;

// Start-up: the archive index into the asset table, then the boot logo.
void InitAssetSystem(void);
int LoadDiscArchiveIndex(void);

// An asset into destination: a mod override first, the disc archive second,
// texture patches last. Its size in bytes, or -1 (never 0). The bounded form
// also keeps within limit bytes of destination (a car model slot).
int32_t LoadAsset(int32_t number, void *destination);
int32_t LoadAssetWithin(int32_t number, void *destination, uint64_t limit);

// Starting and running transactions.
int RequestAssetLoad(int32_t type, int32_t firstStep, int resetCdAudio); // 1 busy or started, 0 done, -1 failed
int RestartAssetLoad(int32_t type, int32_t firstStep, int resetCdAudio); // 1 started, 0 refused
void ServiceAssetLoad(void);
void ResetAssetLoader(void);
int32_t ResetAssetLoadTransaction(void);
int AssetLoadCompletedSuccessfully(void);
int AssetLoadHasFailed(void);
int32_t AssetLoadTransactionGeneration(void);
// The generation after g: g + 1, wrapping past the largest value, and 1 in
// place of 0.
int32_t AssetLoadNextGeneration(int32_t g);
const AssetLoadTransaction *AssetLoadTransactionResult(int32_t type, int32_t generation);
const AssetLoadTransaction *AssetLoadTransactionCurrentResult(int32_t generation);
int EnableCdAudioMode(void);

// The request functions of the scenes.
int RequestBootAssets(void);
int RequestSaveScreenAssets(void);
int RequestSelectBgmAssets(void);
int RequestSelectBgmAssetsKeepAudioSlots(void);
int RequestCarSelectAssets(void);
int RequestCarModel(int32_t car);
int RequestUpgradedCarModel(int32_t car);
int RequestOptionScreenAssets(void);
int RequestRoundAssets(void);
int RequestRaceAssets(void);
int RequestRaceStart(void);
int RequestCourseTextureAssets(void);
int RequestTrackDataAssets(void);
int RequestCustomRivalPreviewAssets(void);
const uint8_t *CustomRivalPreviewRenderTable(void);

// Course values: the one mapping from (series 0..1, course) to the value the
// loader, the scenarios and the custom-race selection use. Disc courses 0..3
// give course + 4 x series (the series in bit 2); custom courses 8..39 give
// course + 32 x series (the series in bit 5 of value - 8); anything else
// gives -1.
int32_t AssetCourseValue(int32_t series, int32_t course);
// The track texture pack of a course value and class 0..5 (the runtime pack
// is the next number): the series bit does not change the pack. -1 for a
// value AssetCourseValue does not produce or a class outside 0..5.
int32_t AssetCourseTexturePack(int32_t courseValue, int32_t classIndex);
