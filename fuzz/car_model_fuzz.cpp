// Car model assets, car runtime packs and the geometry comparison: edits of
// minimal assets ('R' first: the runtime pack) or raw bytes. An accepted car
// model is imported as the car in its slot.
#include "data/asset_install.h"
#include "data/car_model.h"
#include "fuzz/asset_fuzz_kit.h"
#include "fuzz/importer_fuzz_kit.h"
#include "modern/asset_kind.h"
#include "tools/asset_builder/asset_builder.h"

// Seeds: the builder's car model asset and car runtime pack, as they are
// and as edit inputs.
static void MakeSeeds(FuzzSeedSink *sink)
{
    AssetFuzzSeeds(sink, "", AssetBuildCarModelAsset(AssetBuildMinimalModelBank()));
    AssetFuzzSeeds(sink, "R", AssetBuildCarRuntimePack());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const AssetBytes s_car = [] {
        AssetFuzzQuietGpu();
        return AssetBuildCarModelAsset(AssetBuildMinimalModelBank());
    }();
    static const AssetBytes s_runtime = AssetBuildCarRuntimePack();
    if (size > 0 && data[0] == 'R') {
        std::vector<uint8_t> pack = AssetFuzzInput(data + 1, size - 1, s_runtime);
        CarRuntimePack view;
        if (CarRuntimePackOpen(pack.data(), pack.size(), &view) &&
            (view.images + view.imageSize != pack.data() + pack.size() || view.parameterSize < 892)) {
            abort();
        }
        return 0;
    }
    std::vector<uint8_t> car = AssetFuzzInput(data, size, s_car);
    const int valid = IsValidCarModelAsset(car.data(), car.size());
    AssetFuzzAgree(valid, InstallCarModelAsset(car.data(), car.size(), 1, 11, 16));
    if (valid) {
        static const uint32_t s_kinds[] = {kAssetKindModel};
        g_CarModelSlot = 1;
        FuzzImportKinds(16, s_kinds, 1);
    }
    CarBankGeometryEqual(s_car.data(), s_car.size(), car.data(), car.size(), 0);
    CarBankGeometryEqual(car.data(), car.size(), car.data(), car.size(), 1);
    ClearCarModelSlot(1);
    return 0;
}
