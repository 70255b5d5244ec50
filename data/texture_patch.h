// Legacy texture patches: "textures/index.txt" lists, per archive asset,
// JSON sidecars that say where a texture's texels and palette lie in the
// asset, each with a PNG of the texture's size. On every load of the asset
// the texels are rewritten in place from the PNGs, converted to the
// texture's own format; pixels equal to what the texture holds stay.
#pragma once

#include <yyjson.h>

#include <stddef.h>
#include <stdint.h>

enum {
    kTexturePatchLineMax = 510,
    kTexturePatchSidecarMax = 4095,
    kTexturePatchPngMax = 32 * 1024 * 1024,
    kTexturePatchIndexMax = 4 * 1024 * 1024,
    kTexturePatchAssetMax = 134,
};

// Number of images that changed at least one texel, or -1 when the folder
// or bytes are missing, the size is 0, the index path is too long or the
// index cannot be opened.
int32_t TexturePatchAsset(const char *directory, int32_t asset, uint8_t *bytes, size_t size);
// The same with every file opened below root, the mod folder being root +
// "/" + prefix (prefix empty or ending in "/").
int32_t TexturePatchAssetBelow(const char *root, const char *prefix, int32_t asset, uint8_t *bytes, size_t size);

int SidecarNumber(yyjson_val *object, const char *key, int64_t *out);
int UniqueSidecarObject(yyjson_val *value);
