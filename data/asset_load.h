// The game's asynchronous asset loads: one transaction at a time, stepped
// once a frame, its result published when it completes.
#pragma once

#include <stdint.h>

enum { kAssetRequestBoot = 1 };

struct AssetLoadResult;

// Loads the archive index and uploads the boot-logo image.
void InitAssetSystem(void);
// One step of the running load.
void ServiceAssetLoad(void);
// Starts the boot load.
void RequestBootAssets(void);
int32_t AssetLoadTransactionGeneration(void);
// 1 when nothing is pending and nothing failed; publishes the results.
int AssetLoadCompletedSuccessfully(void);
int AssetLoadHasFailed(void);
// The result of the transaction of that generation (and type) once it
// completed without failing; else null.
AssetLoadResult *AssetLoadTransactionResult(int32_t requestType, int32_t generation);
AssetLoadResult *AssetLoadTransactionCurrentResult(int32_t generation);
