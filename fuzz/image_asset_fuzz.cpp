// Image entries and chains on arbitrary bytes or edits of a minimal chain:
// the validators never read outside the asset and agree with the uploads.
#include "data/asset_install.h"
#include "fuzz/asset_fuzz_kit.h"
#include "tools/asset_builder/asset_builder.h"

// Seeds: the builder's image chain (a paletted image, then a plain one) and a
// lone image entry, as they are and as edit inputs.
static void MakeSeeds(FuzzSeedSink *sink)
{
    AssetImage first;
    first.palette = true;
    AssetFuzzSeeds(sink, "", AssetBuildImageAsset({first, AssetImage{}}));
    AssetFuzzSeeds(sink, "", AssetBuildImageEntry(first));
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const AssetBytes s_base = [] {
        AssetFuzzQuietGpu();
        AssetImage first;
        first.palette = true;
        return AssetBuildImageAsset({first, AssetImage{}});
    }();
    std::vector<uint8_t> asset = AssetFuzzInput(data, size, s_base);
    AssetFuzzAgree(IsValidImageAsset(asset.data(), asset.size()), UploadImageAsset(asset.data(), asset.size()));
    AssetFuzzAgree(IsValidImageEntry(asset.data(), asset.size()), UploadImageEntry(asset.data(), asset.size()));
    return 0;
}
