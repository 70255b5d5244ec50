// Track texture and preview packs: edits of a minimal pack (or raw bytes).
#include "data/asset_install.h"
#include "fuzz/asset_fuzz_kit.h"
#include "tools/asset_builder/asset_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const AssetBytes s_base = [] {
        AssetFuzzQuietGpu();
        return AssetBuildTexturePack();
    }();
    std::vector<uint8_t> pack = AssetFuzzInput(data, size, s_base);
    const int valid = IsValidTexturePack(pack.data(), pack.size());
    AssetFuzzAgree(valid, InstallTrackPreviewTexturePack(pack.data(), pack.size()));
    AssetFuzzAgree(valid, InstallTrackTextureAssetPack(pack.data(), pack.size()));
    if (!valid && g_TrackTextureShadow != nullptr) {
        abort(); // a rejected pack leaves no shadow behind
    }
    g_TrackTextureShadow = nullptr;
    return 0;
}
