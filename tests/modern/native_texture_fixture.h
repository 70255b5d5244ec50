// The importer over a crafted video memory: a read callback that copies a
// 1024 x 512 array the test writes and counts its calls, and a track
// texture shadow whose rows all hold page 0 unless a test says otherwise.
#pragma once

#include "data/asset_install.h"
#include "game/track/track_texture_swap.h"
#include "modern/modern_assets.h"
#include "modern/native_importer_textures.h"
#include "modern/render_material.h"
#include "tests/modern/native_importer_fixture.h"

#include <string.h>
#include <vector>

namespace zvtest {

struct CraftedVram {
    std::vector<uint16_t> texels = std::vector<uint16_t>(kImportVramTexels, 0);
    uint32_t reads = 0;
    bool fail = false;
    void put(uint32_t x, uint32_t y, uint16_t t) { texels[(size_t)y * kVramWidthPixels + x] = t; }
    uint16_t at(uint32_t x, uint32_t y) const { return texels[(size_t)y * kVramWidthPixels + x]; }
    static int32_t Read(void *context, uint16_t *destination, uint64_t count)
    {
        CraftedVram *self = static_cast<CraftedVram *>(context);
        self->reads++;
        if (self->fail || count != kImportVramTexels) {
            return 0;
        }
        memcpy(destination, self->texels.data(), count * 2);
        return 1;
    }
};

// A decoded image, freed with the test.
struct DecodedImage {
    RgbaImage image{};
    ~DecodedImage() { ModernAssetsFreeMaterialImage(&image); }
    const uint8_t *at(uint32_t x, uint32_t y) const { return image.pixels + 4 * ((size_t)y * image.width + x); }
};

class TextureTest : public ImporterTest {
protected:
    void SetUp() override
    {
        ImporterTest::SetUp();
        NativeAssetImporterSetTextureRead(CraftedVram::Read, &m_vram);
        m_shadow.assign(kTrackTextureAreaBytes, 0);
        g_TrackTextureShadow = m_shadow.data();
        memset(g_TrackTextureShadowPage, 0, sizeof(g_TrackTextureShadowPage));
        g_TrackTexturePageWanted = 0;
    }
    void TearDown() override
    {
        ImporterTest::TearDown();
        NativeAssetImporterSetTextureRead(nullptr, nullptr);
        g_TrackTextureShadow = nullptr;
        g_TrackTexturePageWanted = 0;
    }
    // Shadow texel of track texture row r at video memory column x.
    void PutShadow(uint32_t x, uint32_t row, uint16_t t)
    {
        const size_t at = 2 * ((size_t)row * kTrackTextureRowPixels + (x - kTrackTextureX));
        m_shadow[at] = (uint8_t)t;
        m_shadow[at + 1] = (uint8_t)(t >> 8);
    }
    int32_t Load(uint32_t asset, uint32_t kind, uint32_t material, uint8_t variant, DecodedImage *out,
                 RenderMaterial *material_out = nullptr, uint8_t paint = 0, uint8_t paint0 = 0, uint8_t paint1 = 0)
    {
        RenderInstance instance = ImporterInstance(asset, kind);
        instance.hasPaint = paint;
        instance.paint0 = paint0;
        instance.paint1 = paint1;
        RenderMaterial scratch;
        return NativeAssetImporterLoadMaterial(&instance, material, variant, material_out ? material_out : &scratch,
                                               &out->image);
    }
    CraftedVram m_vram;
    std::vector<uint8_t> m_shadow;
};

} // namespace zvtest
