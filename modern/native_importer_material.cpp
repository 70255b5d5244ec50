// Materials from video memory: one console texture (page, CLUT, window) of
// an imported mesh decoded from the importer's snapshot into a 256 x 256
// image, with the car's paint entries repainted in the instance's colours.
// A window is sampled the way the console's GPU samples it (the masked
// bits of the coordinate replaced by the offset), not as a plain modulo,
// which differs for masks with low bits set.
#include "modern/native_importer_local.h"
#include "modern/native_importer_textures.h"

#include "game/car/car_paint.h"
#include "game/track/track_texture_swap.h"
#include "modern/asset_kind.h"
#include "modern/car_paint_texture.h"
#include "modern/modern_assets.h"
#include "modern/render_material.h"
#include "render/render_world.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Video memory x bounds and palette rows of the car's paint entries, and the decoded image's texel
// count.
enum : uint32_t {
    kCarImageEnd = 768, // the car image: x 704..767
    kPaintFirstX = 753,
    kPaintRowFirst = 224,
    kPaintRowLast = 240,
    kPaintRunMax = 5,
    kImageTexels = kImportImageSide * kImportImageSide,
};

// The runs of one palette row: the first paint's codes from x 753, then
// the second's right behind them.
struct PaintRow {
    uint8_t first[kPaintRunMax];
    uint8_t second[kPaintRunMax];
};
// Each run lists the paint codes of consecutive CLUT entries; a 0 ends a run early.
constexpr PaintRow kRowThree = {{1, 4, 7}, {8, 11, 14}};
constexpr PaintRow kRowFour = {{1, 3, 5, 7}, {8, 10, 12, 14}};
constexpr PaintRow kRowFive = {{1, 2, 4, 6, 7}, {8, 9, 11, 13, 14}};
constexpr PaintRow kRowFirstOnly = {{1, 4, 7}, {}};
// Row 226 holds the one entry the classic paint writes the light colour to.
constexpr PaintRow kRowLight = {{1}, {}};
constexpr PaintRow kRowNone = {};
// Indexed by CLUT row - 224 over rows 224..240; rows 238 and 239 hold no paint entries.
constexpr PaintRow kPaintRows[kPaintRowLast - kPaintRowFirst + 1] = {
    kRowThree, kRowThree, kRowLight, kRowThree, kRowFirstOnly, kRowFour, kRowThree, kRowFour, kRowFour,
    kRowThree, kRowThree, kRowFive,  kRowThree, kRowThree,     kRowNone, kRowNone,  kRowFour,
};

// Codes are never 0, so the first 0, or kPaintRunMax, ends the run.
uint32_t RunLength(const uint8_t *run)
{
    uint32_t n = 0;
    while (n < kPaintRunMax && run[n] != 0) {
        n++;
    }
    return n;
}

struct KindProperties {
    float roughness;
    float metallic; // below 0: the default
};
constexpr KindProperties kPaintedCar = {0.22f, 0.18f};
// Indexed by asset kind; a negative metallic keeps RenderMaterialDefault's value.
constexpr KindProperties kKindProperties[kAssetKindCount] = {
    {0.42f, 0.05f}, {0.82f, -1.0f}, {0.96f, -1.0f}, {0.35f, 0.08f}, {0.35f, 0.08f},
};
constexpr float kTranslucentGlow[3] = {0.35f, 0.28f, 0.16f};

void MaterialProperties(uint32_t kind, const MaterialKey &key, int32_t painted, RenderMaterial *material)
{
    RenderMaterialDefault(material);
    // Painted car models take kPaintedCar in place of their kind's row.
    const KindProperties &p = kind == kAssetKindModel && painted ? kPaintedCar : kKindProperties[kind];
    material->roughness = p.roughness;
    if (p.metallic >= 0.0f) {
        material->metallic = p.metallic;
    }
    // Translucent course materials glow and skip lighting.
    if (kind == kAssetKindCourse && key.translucent) {
        memcpy(material->emissive, kTranslucentGlow, sizeof(kTranslucentGlow));
        material->lighting = kMaterialLightingUnlit;
    }
}

// The CLUT word after the variant byte, and the snapshot page to read.
void KindSource(uint32_t kind, const MaterialKey &key, uint8_t variant, uint32_t *clut, int32_t *page)
{
    *clut = key.clut;
    *page = kind == kAssetKindModel ? -1 : (g_TrackTexturePageWanted ? 1 : 0);
    // The variant picks CLUT and page: track model 1 adds variant mod 3; course adds bits 0-1 and
    // reads bit 2 as the page, so variant 6 gives CLUT + 2, page 1; terrain adds bit 0 only on
    // clutVariant-1 keys and reads bit 1 as the page.
    if (kind == kAssetKindTrackModel1) {
        *clut += variant % 3u;
    } else if (kind == kAssetKindCourse) {
        *clut += variant & 3u;
        *page = variant >> 2 & 1;
    } else if (kind == kAssetKindTerrain) {
        *clut += (variant & 1u) && key.clutVariant == 1 ? 1u : 0u;
        *page = variant >> 1 & 1;
    }
}

uint32_t PaintIndex(uint32_t paint)
{
    // Paint numbers out of range fall back to paint 0.
    return paint < kCarPaintCount ? paint : 0;
}

} // namespace

uint16_t ImportVramTexel(const uint16_t *vram, uint32_t x, uint32_t y)
{
    // Coordinates outside video memory read as 0.
    return x < kVramWidthPixels && y < kVramHeightPixels ? vram[(size_t)y * kVramWidthPixels + x] : 0;
}

uint32_t ImportPaletteIndex(const uint16_t *vram, uint32_t page, uint32_t u, uint32_t v)
{
    // Page bits 0-3 give x in 64-texel steps, bit 4 adds 256 to y, bits 7-8 the depth: 0 packs
    // four 4-bit indices per texel, 1 two 8-bit ones, others read 0. At 4 bits, u 5 is nibble 1 of
    // texel x + 1.
    const uint32_t x = 64 * (page & 15), y = v + (page & 16 ? 256 : 0);
    switch (page >> 7 & 3) {
    case 0:
        return ImportVramTexel(vram, x + u / 4, y) >> 4 * (u & 3) & 15;
    case 1:
        return ImportVramTexel(vram, x + u / 2, y) >> 8 * (u & 1) & 255;
    default:
        return 0;
    }
}

uint32_t ImportCarPaintCode(uint32_t clutX, uint32_t clutY)
{
    // Only CLUT entries inside the paint area have a code.
    if (clutX < kPaintFirstX || clutX >= kCarImageEnd || clutY < kPaintRowFirst || clutY > kPaintRowLast) {
        return 0;
    }
    const PaintRow &row = kPaintRows[clutY - kPaintRowFirst];
    // The offset walks the first run, then the second: in a four-entry row, x 757 is offset 4,
    // past the first run, so its code is second[0], 8.
    const uint32_t at = clutX - kPaintFirstX, firstLength = RunLength(row.first);
    if (at < firstLength) {
        return row.first[at];
    }
    return at - firstLength < RunLength(row.second) ? row.second[at - firstLength] : 0;
}

void ImportDecodePage(const uint16_t *vram, uint32_t page, uint32_t clut, const MaterialKey *window, uint8_t *rgba,
                      uint8_t *codes)
{
    // The mask comes back from the width: width 32 gives 32 - 4 = 28, and a full width of 256
    // gives 0, no masking.
    const uint32_t maskU = window ? (32u - window->windowWidthU / 8u) & 31u : 0;
    const uint32_t maskV = window ? (32u - window->windowWidthV / 8u) & 31u : 0;
    const uint32_t offsetU = window ? window->windowOffsetU : 0, offsetV = window ? window->windowOffsetV : 0;
    const uint32_t pageX = 64 * (page & 15), pageY = page & 16 ? 256 : 0;
    const uint32_t clutX = (clut & 63) * 16, clutY = clut >> 6;
    // With page bit 8 set, 16-bit texels are read directly, skipping the CLUT.
    const int32_t direct = (page & 0x100) != 0;
    for (uint32_t v = 0; v < kImportImageSide; v++) {
        // The masked bits of v are replaced by the offset: mask 28 clears bits 5-7 (224), so v 200
        // becomes 8 | offset.
        const uint32_t row = (v & ~(maskV * 8)) | offsetV;
        for (uint32_t u = 0; u < kImportImageSide; u++) {
            const uint32_t column = (u & ~(maskU * 8)) | offsetU;
            const size_t at = (size_t)v * kImportImageSide + u;
            uint16_t texel;
            if (direct) {
                texel = ImportVramTexel(vram, pageX + column, pageY + row);
            } else {
                const uint32_t index = ImportPaletteIndex(vram, page, column, row);
                texel = ImportVramTexel(vram, clutX + index, clutY);
                // Each texel's code comes from the CLUT entry it reads, 0 outside the paint area.
                if (codes) {
                    codes[at] = (uint8_t)ImportCarPaintCode(clutX + index, clutY);
                }
            }
            ImportTexelRgba(texel, rgba + 4 * at);
        }
    }
}

int32_t NativeAssetImporterLoadMaterial(const RenderInstance *instance, uint32_t material, uint8_t variant,
                                        RenderMaterial *outMaterial, RgbaImage *outImage)
{
    if (!NativeAssetImporterReady() || !instance || !outMaterial || !outImage) {
        return 0;
    }
    // Cleared first so every failure leaves an empty image.
    memset(outImage, 0, sizeof(*outImage));
    MaterialKey key;
    // Find imports the mesh when needed, so its keys exist for the lookup.
    if (!NativeAssetImporterFind(instance) || !NativeAssetImporterMaterialKey(instance, material, &key)) {
        return 0;
    }
    uint32_t clut;
    int32_t page;
    KindSource(instance->kind, key, variant, &clut, &page);
    // Car models read the base snapshot, reread after a car image upload.
    const uint16_t *acquired = ImporterTexturesAcquire(page, instance->kind == kAssetKindModel);
    TrackTextureGeneration *generation = acquired ? ImporterTexturesRetain() : nullptr;
    const uint16_t *vram = TrackTextureGenerationPixels(generation, page);
    const int32_t painted = instance->hasPaint != 0;
    uint8_t *pixels = vram ? (uint8_t *)malloc(kImportImageBytes) : nullptr;
    // Zeroed, so a direct-colour page, which writes no codes, leaves every texel without paint.
    uint8_t *codes = pixels && painted ? (uint8_t *)calloc(kImageTexels, 1) : nullptr;
    if (!pixels || (painted && !codes)) {
        TrackTextureGenerationRelease(generation);
        free(pixels);
        return 0;
    }
    ImportDecodePage(vram, key.page, clut, key.windowPresent ? &key : nullptr, pixels, codes);
    // The decode has copied what it needs, so the generation is released before painting.
    TrackTextureGenerationRelease(generation);
    MaterialProperties(instance->kind, key, painted, outMaterial);
    // Instances without paint skip the repaint; otherwise CarPaintApply gets the codes and both
    // paint indices.
    const int32_t paintOk = !painted || CarPaintApply(pixels, codes, kImageTexels, PaintIndex(instance->paint0),
                                                      PaintIndex(instance->paint1));
    free(codes);
    if (!paintOk) {
        free(pixels);
        return 0;
    }
    *outImage = RgbaImage{pixels, kImportImageBytes, kImportImageSide, kImportImageSide};
    return 1;
}
