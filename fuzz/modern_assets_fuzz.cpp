// The native asset layer over a cache folder made of arbitrary bytes: the
// input is cut into a mesh index ("runtime-index.txt"), a material catalog,
// a runtime mesh and a PNG (three 16-bit lengths first, then the four
// parts), the folder is opened as "modern.assets" and every asset number
// the index names is resolved with instances of every kind, resident
// lookups and the sky included, and every material the catalog lists is
// loaded in each of its variants, painted and not. The PNG is the active
// mod's texture override of the seeds' car and course materials (a fixed
// manifest written once), so loading those materials decodes it. Every file
// is read below the folder: the index may name any path, and only paths
// below it can be read.
#include "modern/modern_assets.h"

#include "fuzz/fuzz_quiet.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"
#include "modern/asset_id.h"
#include "modern/asset_kind.h"
#include "modern/material_catalog.h"
#include "modern/modern_png.h"
#include "modern/rgba_image.h"
#include "modern/runtime_mesh_cache.h"
#include "modern/texture_overrides.h"
#include "port/base/runtime_config.h"
#include "render/render_world.h"
#include "tests/data/png_fixture.h"
#include "tests/modern/native_cache_rows.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>

namespace {

enum : uint32_t { kAssetsTried = 32, kMaterialsTried = 16, kVariantsTried = 4, kHead = 6, kCar = 16, kCourse = 98 };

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

std::string Lengths(size_t index, size_t catalog, size_t mesh)
{
    const char head[kHead] = {(char)index, (char)(index >> 8), (char)catalog,
                              (char)(catalog >> 8), (char)mesh, (char)(mesh >> 8)};
    return std::string(head, kHead);
}

// The mod's manifest: the PNG replaces the car's materials 0 and 1 (plain
// ids), the car's material 0 in variant 1 and the course's material 0, and
// a property text lies over the car's material 1.
std::string Manifest(void)
{
    char car0[kAssetMaterialIdMax], car1[kAssetMaterialIdMax], car0v1[kAssetMaterialIdMax];
    char course0[kAssetMaterialIdMax];
    if (!AssetMaterialId(car0, sizeof(car0), kCar, kAssetKindModel, 0) ||
        !AssetMaterialId(car1, sizeof(car1), kCar, kAssetKindModel, 1) ||
        !AssetMaterialVariantId(car0v1, sizeof(car0v1), kCar, kAssetKindModel, 0, 1) ||
        !AssetMaterialId(course0, sizeof(course0), kCourse, kAssetKindCourse, 0)) {
        abort();
    }
    std::string text = "[mod]\nschema_version = 1\n[textures]\n";
    for (const char *id : {car0, car1, car0v1, course0}) {
        text += std::string("\"") + id + "\" = \"t.png\"\n";
    }
    return text + "[materials]\n\"" + car1 + "\" = \"unlit blend 0.25 0.5 1 1 1 1 0 0 0\"\n";
}

// Small PNGs the override decodes: RGBA with every row filter, palette
// with transparency.
std::string SeedPng(uint32_t width, uint32_t height, uint8_t colourType)
{
    zvtest::PngFixture png;
    png.width = width;
    png.height = height;
    png.colourType = colourType;
    const uint32_t channels = colourType == 6 ? 4 : 1;
    for (uint32_t i = 0; i < width * height * channels; i++) {
        png.pixels.push_back(colourType == 3 ? (uint8_t)(i % 3) : (uint8_t)(i * 37));
    }
    if (colourType == 3) {
        png.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
        png.alphas = {255, 128, 0};
    }
    for (uint32_t row = 0; row < height; row++) {
        png.filters.push_back((uint8_t)(row % 5));
    }
    return zvtest::EncodePng(png);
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
    const std::string pngs[2] = {SeedPng(5, 5, 6), SeedPng(3, 2, 3)};
    for (const std::string &png : pngs) {
        SDL_Surface *surface = ModernLoadPNG(SDL_IOFromConstMem(png.data(), png.size()), kModernPngTextureLimit);
        FuzzSeedExpect(sink, surface != nullptr, "a seed PNG does not decode");
        SDL_DestroySurface(surface);
    }
    for (int seed = 0; seed < 2; seed++) {
        if (seed == 1) {
            folder.rows.push_back(escape);
        }
        const std::string index = NativeCacheIndexText(folder);
        const std::string input =
            Lengths(index.size(), catalog.size(), image.size()) + index + catalog + image + pngs[seed];
        FuzzSeedAdd(sink, input.data(), input.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    TextureOverrideSynchronousForTests(1); // one input, one thread: the override decodes as it is asked for
    if (!FuzzTempFolder("modern_assets", s_folder, sizeof(s_folder))) {
        abort();
    }
    const std::string folder = s_folder, mod = folder + "/mod", manifest = Manifest();
    RuntimeConfigReset();
    Store("mods.directory", mod.c_str());
    Store("modern.assets", s_folder);
    mkdir((folder + "/m").c_str(), 0700);
    mkdir(mod.c_str(), 0700);
    WritePart(mod + "/mod.toml", (const uint8_t *)manifest.data(), manifest.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kHead) {
        return 0;
    }
    const size_t indexSize = (size_t)(data[0] | data[1] << 8), catalogSize = (size_t)(data[2] | data[3] << 8);
    const size_t meshSize = (size_t)(data[4] | data[5] << 8);
    const uint8_t *index = data + kHead;
    size_t rest = size - kHead;
    const size_t indexTaken = indexSize < rest ? indexSize : rest;
    rest -= indexTaken;
    const size_t catalogTaken = catalogSize < rest ? catalogSize : rest;
    rest -= catalogTaken;
    const size_t meshTaken = meshSize < rest ? meshSize : rest;
    rest -= meshTaken;
    const uint8_t *catalogBytes = index + indexTaken, *meshBytes = catalogBytes + catalogTaken;
    const std::string folder = s_folder;
    WritePart(folder + "/runtime-index.txt", index, indexTaken);
    WritePart(folder + "/m/a.rmat", catalogBytes, catalogTaken);
    WritePart(folder + "/m/a.rmesh", meshBytes, meshTaken);
    WritePart(folder + "/mod/t.png", meshBytes + meshTaken, rest);

    FuzzQuietBegin();
    RenderMaterialCatalog catalog = {};
    RenderMaterialCatalogOpen(&catalog, (const char *)catalogBytes, catalogTaken);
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
