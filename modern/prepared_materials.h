// The prepared-materials table: decoded materials kept between frames under
// their full key (asset, kind, material number, variant, paint flag and
// both paints), bounded by count and by image bytes. The table owns the
// images it holds; everything it hands out is the caller's own copy.
#pragma once

#include "modern/modern_assets.h"
#include "modern/render_material.h"
#include "modern/rgba_image.h"

#include <stdint.h>

struct RenderInstance;

enum : uint32_t {
    kPreparedMaterialsMax = 128,
    kPreparedMaterialsBudget = 0x2000000, // 32 MiB of image data
};

struct PreparedMaterialKey {
    uint32_t asset, kind, material;
    uint8_t variant, hasPaint, paint0, paint1;
};

struct PreparedMaterial {
    PreparedMaterialKey key;
    RenderMaterial material; // paths point into the entry's buffer
    char paths[kModernMaterialPathBytes];
    RgbaImage image;
};

struct PreparedMaterials {
    PreparedMaterial entries[kPreparedMaterialsMax];
    uint32_t count;
    uint64_t bytes;
    int32_t budgetReached; // set until the next clearing
    // Keys whose image did not fit in what was left of the budget: not
    // prepared again, while the others still are.
    PreparedMaterialKey passed[kPreparedMaterialsMax];
    uint32_t passedCount;
};

PreparedMaterialKey PreparedMaterialKeyOf(const RenderInstance *instance, uint32_t material, uint8_t variant);
int32_t PreparedMaterialKeySame(const PreparedMaterialKey &a, const PreparedMaterialKey &b);

void ModernPreparedMaterialsClear(PreparedMaterials *table);
int32_t ModernPreparedMaterialsContains(const PreparedMaterials *table, const RenderInstance *instance,
                                        uint32_t material, uint8_t variant);
// 1 with a fresh copy of the entry's image and its material and paths in
// the caller's buffer; 0 when absent or the copy fails.
int32_t ModernPreparedMaterialsCopy(const PreparedMaterials *table, const RenderInstance *instance, uint32_t material,
                                    uint8_t variant, RenderMaterial *outMaterial, RgbaImage *outImage,
                                    char paths[kModernMaterialPathBytes]);
// Keeps the image when count and budget allow (the caller's image is then
// replaced by a fresh copy; when that copy fails, nothing is kept). A full
// table sets the budget flag; an image larger than what is left of the
// budget is only passed over (the flag would stop every other material of
// the track). The caller's image is left alone when nothing is kept. 1 in
// every case but a material whose paths do not fit.
int32_t ModernPreparedMaterialsStore(PreparedMaterials *table, const RenderInstance *instance, uint32_t material,
                                     uint8_t variant, const RenderMaterial *sourceMaterial, RgbaImage *image);
int32_t ModernPreparedMaterialsBudgetReached(const PreparedMaterials *table);
// 1 when the key's image was passed over for its size since the clearing.
int32_t ModernPreparedMaterialsPassed(const PreparedMaterials *table, const RenderInstance *instance,
                                      uint32_t material, uint8_t variant);
