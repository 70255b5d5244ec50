// The sky and the player's markings from video memory. The sky page holds
// eight 64 x 128 tiles the game's sky tile map arranges; the modern sky is
// that arrangement as a grey panorama the renderer tints with the sky
// colours, so only the brightest channel of each texel is kept.
#include "modern/native_importer_local.h"
#include "modern/native_importer_textures.h"

#include "game/draw/draw_world.h"
#include "game/track/env_script.h"
#include "game/track/track_texture_swap.h"

#include <stdlib.h>
#include <string.h>

namespace {

enum : uint32_t {
    kSkyTileMax = 7,
    kMarkingTexelsPerWord = 4,
};

// A halfword rectangle of 4-bit texels and where its texels go.
struct Marking {
    uint32_t id;
    uint32_t x, y, words, rows;
    uint32_t pasteX;
};
constexpr Marking kMarkings[] = {
    {30721, 656, 48, 16, 64, 64}, // the team logo
    {15343, 642, 55, 12, 8, 8},   // the team name
};

// Grey from the brightest channel; 1 when any texel is opaque.
int32_t SkyGrey(uint8_t *rgba, size_t texels)
{
    int32_t any = 0;
    for (size_t i = 0; i < texels; i++) {
        uint8_t *t = rgba + 4 * i;
        if (t[3] == 0) {
            memset(t, 0, 4);
            continue;
        }
        const uint8_t grey = t[0] > t[1] ? (t[0] > t[2] ? t[0] : t[2]) : (t[1] > t[2] ? t[1] : t[2]);
        t[0] = t[1] = t[2] = grey;
        any = 1;
    }
    return any;
}

} // namespace

int32_t NativeAssetImporterLoadSky(int32_t asset, const SkyPanoramaLayout *layout, RgbaImage *outImage)
{
    (void)asset;
    if (!NativeAssetImporterReady() || !outImage) {
        return 0;
    }
    memset(outImage, 0, sizeof(*outImage));
    SkyPanoramaLayout captured;
    if (!layout) {
        ZorvSkyCapturePanoramaLayout(&captured, g_SkyTileMap, g_SkyRowBase);
        layout = &captured;
    }
    for (uint8_t tile : layout->entry) {
        if (tile > kSkyTileMax) {
            return 0;
        }
    }
    const int32_t page = g_TrackTexturePageWanted ? 1 : 0;
    const uint16_t *vram = ImporterTexturesAcquire(page, 0);
    uint8_t *source = vram ? (uint8_t *)malloc(kImportImageBytes) : nullptr;
    uint8_t *panorama = source ? (uint8_t *)malloc(kImportSkyBytes) : nullptr;
    int32_t ok = panorama != nullptr;
    if (ok) {
        ImportDecodePage(vram, kImportSkyPage, kImportSkyClut, nullptr, source, nullptr);
        ok = ZorvSkyExpandTexturePageLayout(panorama, kImportSkyBytes, source, kImportImageBytes, layout) &&
             SkyGrey(panorama, kImportSkyBytes / 4);
    }
    free(source);
    if (!ok) {
        free(panorama);
        return 0;
    }
    *outImage = RgbaImage{panorama, kImportSkyBytes, kImportSkyWidth, kImportSkyHeight};
    return 1;
}

int32_t NativeAssetImporterApplyPlayerMarkings(uint32_t textureId, RgbaImage *image)
{
    if (!image || !image->pixels || image->width != kImportImageSide || image->height != kImportImageSide ||
        image->size != kImportImageBytes) {
        return 0;
    }
    const Marking *marking = nullptr;
    for (const Marking &m : kMarkings) {
        marking = m.id == textureId ? &m : marking;
    }
    const uint16_t *vram = marking ? ImporterTexturesAcquire(-1, 1) : nullptr;
    if (!vram) {
        return 0;
    }
    const uint32_t clutX = 16 * (textureId & 63), clutY = textureId >> 6;
    for (uint32_t row = 0; row < marking->rows; row++) {
        for (uint32_t word = 0; word < marking->words; word++) {
            const uint16_t texels = ImportVramTexel(vram, marking->x + word, marking->y + row);
            for (uint32_t n = 0; n < kMarkingTexelsPerWord; n++) {
                const uint32_t column = marking->pasteX + kMarkingTexelsPerWord * word + n;
                uint8_t *out = image->pixels + 4 * ((size_t)(marking->y + row) * kImportImageSide + column);
                ImportTexelRgba(ImportVramTexel(vram, clutX + (texels >> 4 * n & 15), clutY), out);
            }
        }
    }
    return 1;
}
