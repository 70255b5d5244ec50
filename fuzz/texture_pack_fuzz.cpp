// Track texture and preview packs: edits of a minimal pack (or raw bytes).
//
// Bound: a pack is at least 0x38000 bytes, so the edited pack is built in a
// buffer kept across inputs (base copied back in, the tail past the pack
// poisoned) instead of a fresh allocation each time; the validator and
// installers then walk the pack's five image blocks once each.
#include "data/asset_install.h"
#include "fuzz/asset_fuzz_kit.h"
#include "fuzz/fuzz_seeds.h"
#include "tools/asset_builder/asset_builder.h"

// Seeds: edits of the builder's pack (the pack itself is longer than the
// inputs the fuzzer is given): the pack unchanged, longer, shorter, with a
// texel, a palette entry and a block offset changed.
static void MakeSeeds(FuzzSeedSink *sink)
{
    AssetTexturePackLayout layout;
    const AssetBytes base = AssetBuildTexturePack(&layout);
    const std::vector<uint8_t> unchanged = {'E', 0, 0};
    FuzzExactBuffer pack = {};
    const size_t size = AssetFuzzInputInPlace(unchanged.data(), unchanged.size(), base, &pack);
    FuzzSeedExpect(sink, IsValidTexturePack(pack.bytes.data(), size), "the builder's pack is refused");
    FuzzSeedAdd(sink, unchanged);
    const struct {
        int16_t change;
        uint32_t at;
        uint8_t value;
    } kEdits[] = {
        {16, layout.offsets[0] + 64, 0x5A},
        {-16, layout.offsets[2] + 40, 0x1F},
        {0, 8, (uint8_t)(layout.offsets[2] + 4)},
    };
    for (const auto &e : kEdits) {
        const std::vector<uint8_t> input = {'E', (uint8_t)e.change, (uint8_t)((uint16_t)e.change >> 8), (uint8_t)e.at,
                                            (uint8_t)(e.at >> 8), (uint8_t)(e.at >> 16), e.value};
        FuzzSeedAdd(sink, input);
    }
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
        return AssetBuildTexturePack();
    }();
    static FuzzExactBuffer s_pack;
    const size_t packSize = AssetFuzzInputInPlace(data, size, s_base, &s_pack);
    uint8_t *pack = s_pack.bytes.data();
    const int valid = IsValidTexturePack(pack, packSize);
    AssetFuzzAgree(valid, InstallTrackPreviewTexturePack(pack, packSize));
    AssetFuzzAgree(valid, InstallTrackTextureAssetPack(pack, packSize));
    if (!valid && g_TrackTextureShadow != nullptr) {
        abort(); // a rejected pack leaves no shadow behind
    }
    g_TrackTextureShadow = nullptr;
    return 0;
}
