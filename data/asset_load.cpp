// Stand-in until the asset loader lands: a load can be requested, never
// completes and has no result.
#include "data/asset_load.h"

static int32_t s_generation;
static int32_t s_requestType;

void InitAssetSystem(void)
{
}

void ServiceAssetLoad(void)
{
}

void RequestBootAssets(void)
{
    if (s_requestType != kAssetRequestBoot) {
        s_generation++;
        s_requestType = kAssetRequestBoot;
    }
}

int32_t AssetLoadTransactionGeneration(void)
{
    return s_generation;
}

int AssetLoadCompletedSuccessfully(void)
{
    return 0;
}

int AssetLoadHasFailed(void)
{
    return 0;
}

AssetLoadResult *AssetLoadTransactionResult(int32_t requestType, int32_t generation)
{
    (void)requestType;
    (void)generation;
    return nullptr;
}

AssetLoadResult *AssetLoadTransactionCurrentResult(int32_t generation)
{
    (void)generation;
    return nullptr;
}
