// The sky image of a track: decoded by the importer from the sky page, or
// read from the cache's environment index as raw RGBA8. A 512 x 128
// panorama is laid out into the 512 x 256 atlas the sky is drawn from.
#include "modern/modern_assets_local.h"

#include "game/track/env_script.h"
#include "modern/native_importer_textures.h"
#include "modern/rgba_image.h"
#include "modern/runtime_index.h"
#include "render/sky_layout.h"

#include <stdlib.h>
#include <string.h>

enum : uint32_t { kPanoramaWidth = 512, kPanoramaHeight = 128, kAtlasHeight = 256 };

// The file of an environment row when it holds exactly its w x h x 4
// bytes; null otherwise.
static uint8_t *ReadEnvironmentImage(const EnvironmentIndexRow &row, uint64_t *size)
{
    char relative[kModernAssetsJoinMax];
    if (row.pathLength >= sizeof(relative)) {
        return nullptr;
    }
    memcpy(relative, row.path, row.pathLength);
    relative[row.pathLength] = '\0';
    *size = (uint64_t)row.width * row.height * 4;
    return ModernAssetsReadExact(relative, *size);
}

static int32_t LoadCachedSky(int32_t asset, const SkyPanoramaLayout *layout, RgbaImage *out)
{
    const ModernAssetsState &a = g_ModernAssets;
    EnvironmentIndexRow row;
    uint64_t size = 0;
    if (asset < 0 || a.environmentIndex == nullptr ||
        !EnvironmentIndexFind(a.environmentIndex, a.environmentIndexSize, (uint32_t)asset, kModernAssetsImageLimit,
                              &row)) {
        return 0;
    }
    uint8_t *pixels = ReadEnvironmentImage(row, &size);
    if (pixels == nullptr) {
        return 0;
    }
    if (row.width != kPanoramaWidth || row.height != kPanoramaHeight) {
        *out = RgbaImage{pixels, size, row.width, row.height};
        return 1;
    }
    uint8_t *atlas = (uint8_t *)malloc(kSkyAtlasBytes);
    const int32_t laid = atlas != nullptr && ZorvSkyExpandPanoramaLayout(atlas, kSkyAtlasBytes, pixels, size, layout);
    free(pixels);
    if (!laid) {
        free(atlas);
        return 0;
    }
    *out = RgbaImage{atlas, kSkyAtlasBytes, kPanoramaWidth, kAtlasHeight};
    return 1;
}

int32_t ModernAssetsLoadSkyImage(int32_t asset, const SkyPanoramaLayout *layout, RgbaImage *out)
{
    if (out == nullptr) {
        return 0;
    }
    memset(out, 0, sizeof(*out));
    SkyPanoramaLayout captured;
    if (layout == nullptr) {
        ZorvSkyCapturePanoramaLayout(&captured, g_SkyTileMap, g_SkyRowBase);
        layout = &captured;
    }
    switch (g_ModernAssets.source) {
    case kNativeAssetSourceImporter:
        return NativeAssetImporterLoadSky(asset, layout, out);
    case kNativeAssetSourceCache:
        return LoadCachedSky(asset, layout, out);
    default:
        return 0;
    }
}
