// Texture patches on arbitrary files, applied to an asset of 4 KiB. An
// input that starts with '#' is split at its first two NUL bytes into the
// index, the sidecar and the PNG of a mod folder; any other input keeps a
// fixed index that names the sidecar for every asset tried and is split at
// its first NUL into the sidecar and the PNG, so the sidecar and picture
// readers are reached at once. The mod folder is the target's private
// temporary folder.
//
// Bound: three assets tried, each reading the index, the sidecar and the
// picture once; the picture's decode is bounded by the asset's 4 KiB (the
// sidecar must place every texel inside it). Files are rewritten only when
// an input changes them: an input's cost is its file operations, which on
// a disk-backed TMPDIR cost more than the parsers, and the reader's lines
// on standard error, dropped (fuzz_quiet.h).
#include "data/texture_patch.h"
#include "fuzz/fuzz_quiet.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"
#include "tests/data/png_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

static char s_folder[4096];

// The three files as last written: a part is written again only when it
// changed (the fixed index almost never does).
static std::string s_written[3];

static void WritePart(int part, const char *name, const uint8_t *data, size_t size)
{
    if (s_written[part].size() == size && memcmp(s_written[part].data(), data, size) == 0) {
        return;
    }
    FILE *file = fopen((std::string(s_folder) + "/textures/" + name).c_str(), "wb");
    if (file == nullptr || (size > 0 && fwrite(data, 1, size, file) != size) || fclose(file) != 0) {
        abort();
    }
    s_written[part].assign((const char *)data, size);
}

// A 4 x 4 picture of RGBA pixels, every row with its own filter.
static std::string Picture(void)
{
    zvtest::PngFixture png;
    png.width = 4;
    png.height = 4;
    for (uint32_t i = 0; i < 16; i++) {
        const uint8_t alpha = i % 5 == 0 ? 0 : 255;
        png.pixels.insert(png.pixels.end(), {(uint8_t)(i * 16), (uint8_t)(255 - i * 8), (uint8_t)(i * 3), alpha});
    }
    png.filters = {0, 1, 2, 4};
    return zvtest::EncodePng(png);
}

// Seeds: a sidecar and picture for each depth (16 bits; 8 and 4 bits over a
// palette in the asset) under the fixed index, and one with an index of its
// own.
static void MakeSeeds(FuzzSeedSink *sink)
{
    const std::string picture = Picture();
    const std::string sidecars[] = {
        "{\"asset\":0,\"pixels_offset\":64,\"pixel_bytes\":32,\"depth\":16,\"width\":4,\"height\":4}",
        "{\"asset\":1,\"pixels_offset\":1024,\"pixel_bytes\":4,\"depth\":8,\"width\":4,\"height\":4,"
        "\"clut\":{\"colours\":256,\"offset\":0}}",
        "{\"asset\":2,\"pixels_offset\":1024,\"pixel_bytes\":2,\"depth\":4,\"width\":4,\"height\":4,"
        "\"colours\":16,\"offset\":512}",
    };
    for (const std::string &sidecar : sidecars) {
        const std::string seed = sidecar + std::string(1, '\0') + picture;
        FuzzSeedAdd(sink, seed.data(), seed.size());
    }
    const std::string own = "# own index\n 1   a.json \n" + std::string(1, '\0') + sidecars[1] + std::string(1, '\0') + picture;
    FuzzSeedAdd(sink, own.data(), own.size());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    if (!FuzzTempFolder("texture-patch", s_folder, sizeof(s_folder)) ||
        mkdir((std::string(s_folder) + "/textures").c_str(), 0755) != 0) {
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char kIndex[] = "0 a.json\n1 a.json\n2 a.json\n";
    int ownIndex = size > 0 && data[0] == '#';
    const uint8_t *parts[3] = {data, nullptr, nullptr};
    size_t sizes[3] = {size, 0, 0};
    int first = ownIndex ? 0 : 1;
    if (!ownIndex) {
        parts[0] = (const uint8_t *)kIndex;
        sizes[0] = sizeof(kIndex) - 1;
        parts[1] = data;
        sizes[1] = size;
    }
    for (int p = first + 1; p < 3; p++) {
        const uint8_t *end = (const uint8_t *)memchr(parts[p - 1], 0, sizes[p - 1]);
        if (end == nullptr) {
            break;
        }
        parts[p] = end + 1;
        sizes[p] = sizes[p - 1] - (size_t)(parts[p] - parts[p - 1]);
        sizes[p - 1] = (size_t)(end - parts[p - 1]);
    }
    WritePart(0, "index.txt", parts[0], sizes[0]);
    WritePart(1, "a.json", parts[1] != nullptr ? parts[1] : data, parts[1] != nullptr ? sizes[1] : 0);
    WritePart(2, "a.png", parts[2] != nullptr ? parts[2] : data, parts[2] != nullptr ? sizes[2] : 0);
    static uint8_t s_asset[4096];
    memset(s_asset, 0x11, sizeof(s_asset));
    FuzzQuietBegin();
    for (int32_t asset = 0; asset < 3; asset++) {
        TexturePatchAsset(s_folder, asset, s_asset, sizeof(s_asset));
    }
    FuzzQuietEnd();
    return 0;
}
