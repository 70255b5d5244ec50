// Inside the asset loader: the step functions of the request types and the
// helpers they share.
#pragma once

#include "data/asset_loader.h"

#include <stdint.h>

enum {
    kAssetStepFailed = -1,
    kAssetStepDone = 0,
};

// Each runs one step and answers the next step, the same step to wait,
// kAssetStepDone or kAssetStepFailed.
typedef int32_t (*AssetStepFn)(int32_t step);
int32_t LoadBootAssets(int32_t step);
int32_t LoadSaveScreenAssets(int32_t step);
int32_t LoadSelectBgmAssets(int32_t step);
int32_t LoadCarSelectAssets(int32_t step);
int32_t LoadPendingCarModelAsset(int32_t step);
int32_t LoadOptionScreenAssets(int32_t step);
int32_t LoadRoundAssets(int32_t step);
int32_t LoadRaceAssets(int32_t step);
int32_t LoadGrandPrixScreen(int32_t step);
int32_t LoadCourseTextureAssets(int32_t step);
int32_t LoadTrackDataAssets(int32_t step);
int32_t LoadCustomRivalPreviewAssets(int32_t step);

// Loads an asset and clears every installation it wrote over; the size, or
// -1.
int32_t AssetStepLoad(int32_t number, uint8_t *destination, uint64_t limit);

// The blocks of the music-select result a car-select request keeps.
void AssetKeepMusicSelectBlocks(const AssetLoadTransaction *result);
void AssetForgetKeptBlocks(void);
// The custom-preview render table (null until a preview load succeeds).
void AssetSetPreviewRenderTable(const uint8_t *table);
