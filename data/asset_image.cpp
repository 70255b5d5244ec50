// Image assets: console TIM entries and chains of them, checked whole and then
// uploaded to video memory one transfer at a time.
#include "data/asset_install.h"

#include "data/host_state_asset.h"
#include "data/le_read.h"

// One block of an entry (palette or picture): where it goes and its pixels.
struct ImageBlock {
    RECT rect;
    const uint8_t *pixels;
};

struct ImageEntryView {
    int hasPalette;
    ImageBlock palette;
    ImageBlock picture;
};

// A rectangle's side fits video memory when it is empty or ends inside.
static int ImageSideFits(uint32_t start, uint32_t length, uint32_t limit)
{
    return length == 0 || (uint64_t)start + length <= limit;
}

static ImageBlock ImageBlockAt(const uint8_t *header)
{
    ImageBlock block;
    block.rect.x = (int16_t)LeRead16(header + 4);
    block.rect.y = (int16_t)LeRead16(header + 6);
    block.rect.w = (int16_t)LeRead16(header + 8);
    block.rect.h = (int16_t)LeRead16(header + 10);
    block.pixels = header + kImageBlockHeaderBytes;
    return block;
}

// The block's rectangle and pixel bytes against the room it has.
static int ImageBlockFits(const uint8_t *header, uint64_t room)
{
    const uint32_t x = LeRead16(header + 4);
    const uint32_t y = LeRead16(header + 6);
    const uint32_t w = LeRead16(header + 8);
    const uint32_t h = LeRead16(header + 10);
    return (uint64_t)w * h * 2 <= room && ImageSideFits(x, w, kVramWidthPixels) &&
           ImageSideFits(y, h, kVramHeightPixels);
}

static int ImageEntryOpen(const uint8_t *entry, uint64_t size, ImageEntryView *view)
{
    if (entry == nullptr || size < kImageEntryMinBytes) {
        return 0;
    }
    uint64_t picture = 8;
    view->hasPalette = (LeRead32(entry + 4) & kImageFlagPalette) != 0;
    if (view->hasPalette) {
        const uint64_t length = LeRead32(entry + 8);
        if (length < kImageBlockHeaderBytes || length % 4 != 0 || length > size - 8) {
            return 0;
        }
        if (!ImageBlockFits(entry + 8, length - kImageBlockHeaderBytes)) {
            return 0;
        }
        if (size - 8 - length < kImageBlockHeaderBytes) {
            return 0;
        }
        view->palette = ImageBlockAt(entry + 8);
        picture = 8 + length;
    }
    if (!ImageBlockFits(entry + picture, size - picture - kImageBlockHeaderBytes)) {
        return 0;
    }
    view->picture = ImageBlockAt(entry + picture);
    return 1;
}

static void ImageBlockUpload(ImageBlock *block)
{
    LoadImage(&block->rect, block->pixels);
    DrawSync(0);
}

// An empty rectangle transfers nothing, so an empty palette is not sent
// either.
static void ImageEntryUpload(ImageEntryView *view)
{
    if (view->hasPalette && view->palette.rect.w != 0 && view->palette.rect.h != 0) {
        ImageBlockUpload(&view->palette);
    }
    if (view->picture.rect.w != 0 && view->picture.rect.h != 0) {
        ImageBlockUpload(&view->picture);
    }
}

int IsValidImageEntry(const uint8_t *entry, uint64_t size)
{
    ImageEntryView view;
    return ImageEntryOpen(entry, size, &view);
}

int UploadImageEntry(const uint8_t *entry, uint64_t size)
{
    ImageEntryView view;
    if (!ImageEntryOpen(entry, size, &view)) {
        return 0;
    }
    ImageEntryUpload(&view);
    return 1;
}

// Walks the chain; with upload set, uploads each record (only after a
// first walk found the whole chain valid).
static int ImageAssetWalk(const uint8_t *asset, uint64_t size, int upload)
{
    if (asset == nullptr || size < kImageAssetMinBytes) {
        return 0;
    }
    uint64_t at = 4;
    for (;;) {
        const int32_t length = LeReadS32(asset + at);
        if (length <= 0) {
            return 1;
        }
        const uint64_t left = size - at - 4;
        if (length < kImageEntryMinBytes || length % 4 != 0 || (uint64_t)length > left) {
            return 0;
        }
        ImageEntryView view;
        if (!ImageEntryOpen(asset + at + 4, (uint64_t)length, &view)) {
            return 0;
        }
        if (left - (uint64_t)length < 4) {
            return 0;
        }
        if (upload) {
            ImageEntryUpload(&view);
        }
        at += 4 + (uint64_t)length;
    }
}

int IsValidImageAsset(const uint8_t *asset, uint64_t size)
{
    return ImageAssetWalk(asset, size, 0);
}

int UploadImageAsset(const uint8_t *asset, uint64_t size)
{
    if (!ImageAssetWalk(asset, size, 0)) {
        return 0;
    }
    return ImageAssetWalk(asset, size, 1);
}

int UploadLoadBufferImage(void)
{
    if (g_LoadBufferImageSize > sizeof(g_LoadBuffer)) {
        return 0;
    }
    return UploadImageAsset(g_LoadBuffer, g_LoadBufferImageSize);
}
