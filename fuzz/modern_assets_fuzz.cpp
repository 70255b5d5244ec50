// The native asset layer over a cache folder made of arbitrary bytes: the
// input is cut into ten files (nine 16-bit lengths first, the last part
// takes the rest): a mesh index ("runtime-index.txt"), a material catalog,
// a runtime mesh, a PNG, a track mesh and a car part of the active mod, an
// environment index, a raw sky, a raw texture and a paint mask. The folder
// is opened as "modern.assets" and every asset number the index names is
// resolved with instances of every kind, resident lookups and the sky
// included, and every material the catalog lists is loaded in each of its
// variants, painted and not. The mod (a fixed manifest written once) puts
// the PNG over the seeds' car and course materials, the track mesh over the
// course and terrain of the seeds' track and the part over ranges of the
// seeds' player and rival car, so resolving those decodes them. The raw
// texture and mask only count at their exact sizes, and so does a
// 512 x 128 panorama: those parts are repeated up to that size (an empty
// one leaves the file missing), the raw sky is also written as it is. Every
// file is read below the folder: the indexes may name any path, and only
// paths below it can be read.
#include "modern/modern_assets.h"

#include "fuzz/fuzz_quiet.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"
#include "modern/asset_id.h"
#include "modern/asset_kind.h"
#include "modern/material_catalog.h"
#include "modern/material_word.h"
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
#include <unistd.h>
#include <vector>

namespace {

enum : uint32_t {
    kAssetsTried = 32,
    kMaterialsTried = 16,
    kVariantsTried = 4,
    kCar = 16,
    kCourse = 98,
    kParts = 10,
    kHead = 2 * (kParts - 1),
    kTextureBytes = 256 * 256 * 4, // the only raw texture size a material takes
    kMaskBytes = 256 * 256,        // one paint code a texel
    kPanoramaBytes = 512 * 128 * 4,
    kRawLoads = 4, // whole raw textures loaded an input before the file goes
};

// The files the parts become, in input order, below the cache folder.
const char *const kPartFiles[kParts] = {"runtime-index.txt",     "m/a.rmat", "m/a.rmesh", "mod/t.png",
                                        "mod/meshes/track.rmesh", "mod/meshes/part.rmesh",  "environment-index.txt",
                                        "s/a.rgba",               "t/r.rgba", "t/m.bin"};
enum : uint32_t { kPartIndex, kPartCatalog, kPartMesh, kPartPng, kPartTrack, kPartCar, kPartEnvironment, kPartSky,
                  kPartTexture, kPartMask };

char s_folder[512];
uint32_t s_rawLoads;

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

// The part repeated up to total bytes; no file at all for an empty part.
void WriteRepeated(const std::string &path, const uint8_t *data, size_t size, size_t total)
{
    if (size == 0) {
        unlink(path.c_str());
        return;
    }
    std::vector<uint8_t> whole(total);
    size_t filled = size < total ? size : total;
    memcpy(whole.data(), data, filled);
    for (; filled < total; filled *= 2) { // doubling copies: the loop runs instrumented
        memcpy(whole.data() + filled, whole.data(), filled < total - filled ? filled : total - filled);
    }
    WritePart(path, whole.data(), total);
}

// The leading number of each line, each once (an asset's rows of several
// kinds are all tried for each number), up to kAssetsTried of them.
uint32_t ListedAssets(const uint8_t *text, size_t size, uint32_t *assets)
{
    uint32_t count = 0;
    for (size_t at = 0; at < size && count < kAssetsTried;) {
        uint32_t value = 0, digits = 0;
        while (at < size && text[at] >= '0' && text[at] <= '9' && digits < 9) {
            value = value * 10 + (uint32_t)(text[at++] - '0');
            digits++;
        }
        bool listed = false;
        for (uint32_t n = 0; n < count; n++) {
            listed = listed || assets[n] == value;
        }
        if (digits > 0 && !listed) {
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
                // Each raw texture costs 256 KiB read and copied: after a few
                // the file goes, so the other loads fail before reading.
                if (image.size == kTextureBytes && ++s_rawLoads == kRawLoads) {
                    unlink((std::string(s_folder) + "/" + kPartFiles[kPartTexture]).c_str());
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
        // A car whose mod parts fail is found as none while its base mesh
        // stays resident; any mesh found is the resident one.
        const bool car = kind == kAssetKindModel || kind == kAssetKindTrackModel1;
        if ((found != nullptr && resident != &found->mesh) || (found == nullptr && resident != nullptr && !car)) {
            fprintf(stderr, "modern_assets: a found mesh is not the resident one\n");
            abort();
        }
        LoadMaterials(instance, catalog);
    }
    RgbaImage sky;
    if (ModernAssetsLoadSkyImage((int32_t)asset, nullptr, &sky) &&
        (sky.pixels == nullptr || sky.size != (uint64_t)sky.width * sky.height * 4)) {
        fprintf(stderr, "modern_assets: a loaded sky has no whole image\n");
        abort();
    }
    ModernAssetsFreeMaterialImage(&sky);
}

// The nine lengths and the parts after them.
std::string Input(const std::string (&parts)[kParts])
{
    std::string head, body;
    for (uint32_t n = 0; n < kParts; n++) {
        if (n + 1 < kParts) {
            head += (char)(parts[n].size() & 0xFF);
            head += (char)(parts[n].size() >> 8);
        }
        body += parts[n];
    }
    return head + body;
}

// The mod's manifest: the PNG replaces the car's materials 0 and 1 (plain
// ids), the car's material 0 in variant 1 and the course's material 0, and
// a property text lies over the car's material 1. The track mesh replaces
// the track's course and terrain, the part ranges 0 and 1 of the player's
// car and range 0 of the rival's.
std::string Manifest(void)
{
    char car0[kAssetMaterialIdMax], car1[kAssetMaterialIdMax], car0v1[kAssetMaterialIdMax];
    char course0[kAssetMaterialIdMax], course[kAssetMaterialIdMax], terrain[kAssetMaterialIdMax];
    if (!AssetMaterialId(car0, sizeof(car0), kCar, kAssetKindModel, 0) ||
        !AssetMaterialId(car1, sizeof(car1), kCar, kAssetKindModel, 1) ||
        !AssetMaterialVariantId(car0v1, sizeof(car0v1), kCar, kAssetKindModel, 0, 1) ||
        !AssetMaterialId(course0, sizeof(course0), kCourse, kAssetKindCourse, 0) ||
        !AssetTrackMeshId(course, sizeof(course), kCourse, kAssetKindCourse) ||
        !AssetTrackMeshId(terrain, sizeof(terrain), kCourse, kAssetKindTerrain)) {
        abort();
    }
    std::string text = "[mod]\nschema_version = 1\n[textures]\n";
    for (const char *id : {car0, car1, car0v1, course0}) {
        text += std::string("\"") + id + "\" = \"t.png\"\n";
    }
    text += "[materials]\n\"" + std::string(car1) + "\" = \"unlit blend 0.25 0.5 1 1 1 1 0 0 0\"\n[meshes]\n";
    for (const char *id : {course, terrain}) {
        text += std::string("\"") + id + "\" = \"meshes/track.rmesh\"\n";
    }
    const std::string car = std::to_string(kCar);
    for (const std::string &id : {"car.player." + car + ".part.0", "car.player." + car + ".part.1",
                                 "car.rival." + car + ".part.0"}) {
        text += "\"" + id + "\" = \"meshes/part.rmesh\"\n";
    }
    return text;
}

// The ".rmesh" image as the input carries it.
std::string MeshText(const NativeCacheMesh &mesh)
{
    const AssetBytes image = NativeCacheMeshImage(mesh);
    return std::string(image.begin(), image.end());
}

// A one-range car part of two triangles: materials 0..2 bound to the car,
// not bound, or one of each (which the layer refuses).
std::string SeedPart(uint32_t binding)
{
    NativeCacheMesh part = zvfixture::RangesMesh(1);
    for (uint32_t k = 0; k < 3; k++) {
        NativeCacheVertex vertex = part.vertices[k];
        vertex.position[2] = 1.0f;
        part.vertices.push_back(vertex);
        part.indices.push_back(3 + k);
    }
    part.boundaries = {0, 6};
    for (uint32_t n = 0; n < part.vertices.size(); n++) {
        const bool bound = binding == 1 || (binding == 2 && n >= 3);
        part.vertices[n].material = zvfixture::kTexturedWord | (bound ? kMaterialWordCarBinding : 0u) | (n % 3);
    }
    return MeshText(part);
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
    NativeCacheRow car = zvfixture::CacheRow(kCar, kAssetKindModel, zvfixture::RangesMesh(2));
    car.meshPath = "m/a.rmesh";
    car.materialPath = "m/a.rmat";
    NativeCacheRow rival = car, course = car, terrain = car, escape = car;
    rival.kind = AssetKindIndexName(kAssetKindTrackModel1);
    course.asset = terrain.asset = kCourse;
    course.kind = AssetKindIndexName(kAssetKindCourse);
    terrain.kind = AssetKindIndexName(kAssetKindTerrain);
    escape.asset = 17;
    escape.meshPath = "m/../../outside.rmesh";
    folder.rows = {car, rival, course, terrain};
    folder.environment = {{kCourse, 512, 128, "s/p.rgba"}, {kCar, 2, 2, "s/a.rgba"}};
    // Only material 2 takes the raw texture (and its mask): each load of
    // it reads 256 KiB, and the target loads every material many times.
    const std::string catalog = NativeCatalogText(
        6, {{0, {"t/a.rgba"}}, {1, {"t/a.rgba", "m/a.rmat"}, "m/a.rmesh"}, {2, {"t/r.rgba"}, "t/m.bin"}});
    const std::string pngs[2] = {SeedPng(5, 5, 6), SeedPng(3, 2, 3)};
    for (const std::string &png : pngs) {
        SDL_Surface *surface = ModernLoadPNG(SDL_IOFromConstMem(png.data(), png.size()), kModernPngTextureLimit);
        FuzzSeedExpect(sink, surface != nullptr, "a seed PNG does not decode");
        SDL_DestroySurface(surface);
    }
    std::string sky, texture, mask;
    for (uint32_t n = 0; n < 16; n++) {
        sky += (char)(n * 16);
        texture += (char)(255 - n * 8);
        mask += (char)(n % 20); // paint codes, some past the palette
    }
    NativeCacheMesh moved = car.mesh;
    moved.vertices[0].position[2] = 5.0f;
    // The seeds: all accepted; a track mesh with a range too many and a
    // part bound to no car material; a part of mixed bindings; a mesh and a
    // sky outside the folder (both indexes are refused).
    // Two more put odd neighbours of the track after it, whose course and
    // terrain once took the track's installed meshes: 97's terrain and 99's
    // course.
    const NativeCacheFolder plain = folder;
    for (uint32_t seed = 0; seed < 6; seed++) {
        if (seed == 3) {
            folder.environment.push_back({17, 1, 1, "../outside.rgba"});
            folder.rows.push_back(escape);
        } else if (seed >= 4) {
            folder = plain;
            NativeCacheRow odd = seed == 4 ? terrain : course;
            odd.asset = seed == 4 ? kCourse - 1 : kCourse + 1;
            folder.rows.push_back(odd);
        }
        const std::string track = MeshText(seed == 1 ? zvfixture::RangesMesh(3) : moved);
        const std::string parts[kParts] = {NativeCacheIndexText(folder),
                                           catalog,
                                           MeshText(car.mesh),
                                           pngs[seed % 2],
                                           track,
                                           SeedPart(seed == 0 ? 1 : seed == 1 ? 0 : 2),
                                           NativeEnvironmentIndexText(folder),
                                           sky,
                                           texture,
                                           mask};
        const std::string input = Input(parts);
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
    for (const char *sub : {"/m", "/s", "/t", "/mod", "/mod/meshes"}) {
        mkdir((folder + sub).c_str(), 0700);
    }
    WritePart(mod + "/mod.toml", (const uint8_t *)manifest.data(), manifest.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kHead) {
        return 0;
    }
    const uint8_t *part[kParts];
    size_t length[kParts];
    size_t at = kHead;
    for (uint32_t n = 0; n < kParts; n++) {
        const size_t asked = n + 1 < kParts ? (size_t)(data[2 * n] | data[2 * n + 1] << 8) : size;
        part[n] = data + at;
        length[n] = asked < size - at ? asked : size - at;
        at += length[n];
    }
    const std::string folder = s_folder;
    s_rawLoads = 0;
    for (uint32_t n = 0; n < kParts; n++) {
        const std::string path = folder + "/" + kPartFiles[n];
        if (n == kPartTexture || n == kPartMask) {
            WriteRepeated(path, part[n], length[n], n == kPartTexture ? kTextureBytes : kMaskBytes);
        } else {
            WritePart(path, part[n], length[n]);
        }
    }
    WriteRepeated(folder + "/s/p.rgba", part[kPartSky], length[kPartSky], kPanoramaBytes);
    const uint8_t *index = part[kPartIndex], *catalogBytes = part[kPartCatalog];
    const size_t indexTaken = length[kPartIndex], catalogTaken = length[kPartCatalog];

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
