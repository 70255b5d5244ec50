// The native asset layer over a cache folder made of arbitrary bytes: the
// input is cut into a mesh index ("runtime-index.txt"), a material catalog
// and a runtime mesh (two 16-bit lengths first, then the three parts), the
// folder is opened as "modern.assets" and every asset number the index
// names is resolved with instances of every kind, resident lookups and the
// sky included, and every material the catalog lists is loaded in each of
// its variants, painted and not. Every file is read below the folder: the
// index may name any path, and only paths below it can be read.
#include "modern/modern_assets.h"

#include "fuzz/fuzz_quiet.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"
#include "modern/asset_kind.h"
#include "modern/material_catalog.h"
#include "modern/rgba_image.h"
#include "modern/runtime_mesh_cache.h"
#include "port/base/runtime_config.h"
#include "render/render_world.h"
#include "tests/modern/native_cache_rows.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>

namespace {

enum : uint32_t { kAssetsTried = 32, kMaterialsTried = 16, kVariantsTried = 4 };

char s_folder[512];

void WritePart(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        abort();
    }
    if (size > 0 && fwrite(data, 1, size, file) != size) {
        abort();
    }
    fclose(file);
}

// The leading number of each line, up to kAssetsTried of them.
uint32_t ListedAssets(const uint8_t *text, size_t size, uint32_t *assets)
{
    uint32_t count = 0;
    for (size_t at = 0; at < size && count < kAssetsTried;) {
        uint32_t value = 0, digits = 0;
        while (at < size && text[at] >= '0' && text[at] <= '9' && digits < 9) {
            value = value * 10 + (uint32_t)(text[at++] - '0');
            digits++;
        }
        if (digits > 0) {
            assets[count++] = value;
        }
        while (at < size && text[at] != '\n' && text[at] != '\r') {
            at++;
        }
        at++;
    }
    return count;
}

// Each listed material of the catalog in its first variants (one more than
// it has fails), unpainted and painted; surface types ride on car kinds.
void LoadMaterials(const RenderInstance &base, const RenderMaterialCatalog *catalog)
{
    for (uint32_t n = 0; n < catalog->count && n < kMaterialsTried; n++) {
        for (uint32_t variant = 0; variant < kVariantsTried; variant++) {
            for (uint8_t paint = 0; paint < 2; paint++) {
                RenderInstance instance = base;
                instance.hasPaint = paint;
                instance.paint0 = (uint8_t)(catalog->entries[n].number * 7);
                instance.paint1 = 3;
                RenderMaterial material;
                RgbaImage image = {};
                char paths[kModernMaterialPathBytes];
                const uint32_t number = catalog->entries[n].number + (paint ? 0x5000u : 0);
                if (ModernAssetsLoadMaterial(&instance, number, (uint8_t)variant, &material, &image, paths) &&
                    (image.pixels == nullptr || image.size != (uint64_t)image.width * image.height * 4)) {
                    fprintf(stderr, "modern_assets: a loaded material has no whole image\n");
                    abort();
                }
                ModernAssetsFreeMaterialImage(&image);
            }
        }
    }
}

void Resolve(uint32_t asset, const RenderMaterialCatalog *catalog)
{
    for (uint32_t kind = 0; kind <= kAssetKindCount; kind++) {
        RenderInstance instance;
        memset(&instance, 0, sizeof(instance));
        instance.assetId = asset;
        instance.kind = kind;
        const RuntimeCachedMesh *found = ModernAssetsFind(&instance);
        const RuntimeMesh *resident = ModernAssetsResidentMeshLookup(&instance);
        if ((found != nullptr) != (resident != nullptr) || (found != nullptr && resident != &found->mesh)) {
            fprintf(stderr, "modern_assets: a found mesh is not the resident one\n");
            abort();
        }
        LoadMaterials(instance, catalog);
    }
    RgbaImage sky;
    ModernAssetsLoadSkyImage((int32_t)asset, nullptr, &sky);
    ModernAssetsFreeMaterialImage(&sky);
}

std::string Lengths(size_t index, size_t catalog)
{
    const char head[4] = {(char)index, (char)(index >> 8), (char)catalog, (char)(catalog >> 8)};
    return std::string(head, 4);
}

void MakeSeeds(FuzzSeedSink *sink)
{
    NativeCacheFolder folder;
    NativeCacheRow car = zvfixture::CacheRow(16, kAssetKindModel, zvfixture::RangesMesh(2));
    car.meshPath = "m/a.rmesh";
    car.materialPath = "m/a.rmat";
    NativeCacheRow course = car;
    course.asset = 98;
    course.kind = "course";
    NativeCacheRow escape = car;
    escape.asset = 17;
    escape.meshPath = "m/../../outside.rmesh";
    folder.rows = {car, course};
    const std::string catalog =
        NativeCatalogText(6, {{0, {"t/a.rgba"}}, {1, {"t/a.rgba", "m/a.rmat"}, "m/a.rmesh"}});
    const AssetBytes mesh = NativeCacheMeshImage(car.mesh);
    const std::string image(mesh.begin(), mesh.end());
    for (int seed = 0; seed < 2; seed++) {
        if (seed == 1) {
            folder.rows.push_back(escape);
        }
        const std::string index = NativeCacheIndexText(folder);
        const std::string input = Lengths(index.size(), catalog.size()) + index + catalog + image;
        FuzzSeedAdd(sink, input.data(), input.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    if (!FuzzTempFolder("modern_assets", s_folder, sizeof(s_folder))) {
        abort();
    }
    RuntimeConfigReset();
    Store("mods.directory", "");
    Store("modern.assets", s_folder);
    mkdir((std::string(s_folder) + "/m").c_str(), 0700);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4) {
        return 0;
    }
    const size_t indexSize = (size_t)(data[0] | data[1] << 8), catalogSize = (size_t)(data[2] | data[3] << 8);
    const uint8_t *index = data + 4;
    size_t rest = size - 4;
    const size_t indexTaken = indexSize < rest ? indexSize : rest;
    rest -= indexTaken;
    const size_t catalogTaken = catalogSize < rest ? catalogSize : rest;
    rest -= catalogTaken;
    const std::string folder = s_folder;
    WritePart(folder + "/runtime-index.txt", index, indexTaken);
    WritePart(folder + "/m/a.rmat", index + indexTaken, catalogTaken);
    WritePart(folder + "/m/a.rmesh", index + indexTaken + catalogTaken, rest);

    FuzzQuietBegin();
    RenderMaterialCatalog catalog = {};
    RenderMaterialCatalogOpen(&catalog, (const char *)index + indexTaken, catalogTaken);
    if (ModernAssetsInit()) {
        uint32_t assets[kAssetsTried];
        const uint32_t count = ListedAssets(index, indexTaken, assets);
        for (uint32_t n = 0; n < count; n++) {
            Resolve(assets[n], &catalog);
        }
    }
    ModernAssetsShutdown();
    RenderMaterialCatalogRelease(&catalog);
    FuzzQuietEnd();
    return 0;
}
