// Texture patches on arbitrary files, applied to an asset of 4 KiB. An
// input that starts with '#' is split at its first two NUL bytes into the
// index, the sidecar and the PNG of a mod folder; any other input keeps a
// fixed index that names the sidecar for every asset tried and is split at
// its first NUL into the sidecar and the PNG, so the sidecar and picture
// readers are reached at once.
#include "data/texture_patch.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char s_folder[] = "/tmp/zv-texture-fuzz-XXXXXX";

static void WritePart(const char *name, const uint8_t *data, size_t size)
{
    char path[256];
    snprintf(path, sizeof(path), "%s/textures/%s", s_folder, name);
    FILE *file = fopen(path, "wb");
    if (file != nullptr) {
        fwrite(data, 1, size, file);
        fclose(file);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int s_ready = 0;
    if (!s_ready) {
        if (mkdtemp(s_folder) == nullptr) {
            abort();
        }
        char textures[256];
        snprintf(textures, sizeof(textures), "%s/textures", s_folder);
        mkdir(textures, 0755);
        s_ready = 1;
    }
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
    WritePart("index.txt", parts[0], sizes[0]);
    WritePart("a.json", parts[1] != nullptr ? parts[1] : data, parts[1] != nullptr ? sizes[1] : 0);
    WritePart("a.png", parts[2] != nullptr ? parts[2] : data, parts[2] != nullptr ? sizes[2] : 0);
    static uint8_t s_asset[4096];
    memset(s_asset, 0x11, sizeof(s_asset));
    for (int32_t asset = 0; asset < 3; asset++) {
        TexturePatchAsset(s_folder, asset, s_asset, sizeof(s_asset));
    }
    return 0;
}
