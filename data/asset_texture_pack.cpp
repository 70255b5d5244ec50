// Track texture packs and custom-course preview packs: five image blocks
// behind a header of five offsets. The track pack's first four blocks build
// the 448 x 256 track texture area, which is read back over the pack's first
// 0x38000 bytes as the game's shadow copy; block 4 lies beyond that copy.
#include "data/asset_install.h"

#include "data/host_state_asset.h"
#include "data/le_read.h"
#include "game/menu/team_logo.h"
#include "game/race/race_state.h"
#include "game/track/track_texture_swap.h"
#include "render/game_render_world.h"

// Validates a pack of five image blocks and uploads them. TexturePackOpen runs first on every
// path: it checks the header's five ascending offsets and each block's image data, and records
// each block's start and size. TexturePackUploadBlock then uses those records. A track install
// uploads blocks 0-3 and reads the texture area back over the start of the pack. It then uploads
// block 4 and keeps the pack as g_TrackTextureShadow, with the load cursor just past the read-back
// bytes. A preview install uploads all five blocks and changes no shared state.
enum {
    // Upper size limit, so that every offset read as a signed 32-bit value can reach anywhere in
    // the pack.
    kTexturePackMaxBytes = 0x7FFFFFFF,
    kTexturePackEntryBlock = 2, // one image entry, not a chain
    // Destination of the palette row's copy when g_GrandPrixSeries is nonzero.
    kTeamLogoClutSecondSeriesX = 1008,
    kTeamLogoClutSecondSeriesY = 226,
};

// The installed track pack, whose first bytes hold the read-back texture area; null after a failed
// install.
uint8_t *g_TrackTextureShadow;

RECT g_TrackTextureRect = {576, 256, 448, 256};
RECT g_TeamLogoClutLoadRect = {80, 485, 16, 1};
RECT g_TeamLogoClutMoveRect = {1008, 236, 16, 1};

// Byte start and length of each block, filled by TexturePackOpen.
struct TexturePackBlocks {
    uint64_t start[kTexturePackBlocks];
    uint64_t size[kTexturePackBlocks];
};

static int TexturePackOpen(const uint8_t *pack, uint64_t size, TexturePackBlocks *blocks)
{
    if (pack == nullptr || size < kTrackTextureAreaBytes || size > kTexturePackMaxBytes) {
        return 0;
    }
    // Starting one below the header size lets the first offset equal the header size. Each later
    // offset must be strictly greater than the previous one, so a repeated offset fails and every
    // block is at least one byte.
    int64_t previous = kTexturePackHeaderBytes - 1;
    for (int i = 0; i < kTexturePackBlocks; i++) {
        const int64_t offset = LeReadS32(pack + 4 * i);
        if (offset <= previous || (uint64_t)offset >= size) {
            return 0;
        }
        blocks->start[i] = (uint64_t)offset;
        previous = offset;
    }
    // The install overwrites the pack's first kTrackTextureAreaBytes bytes before it uploads the
    // last block, so that block must start beyond them.
    if (blocks->start[kTexturePackBlocks - 1] < kTrackTextureAreaBytes) {
        return 0;
    }
    for (int i = 0; i < kTexturePackBlocks; i++) {
        // Each block ends where the next begins; the last ends at the pack's end.
        const uint64_t end = i + 1 < kTexturePackBlocks ? blocks->start[i + 1] : size;
        blocks->size[i] = end - blocks->start[i];
    }
    for (int i = 0; i < kTexturePackBlocks; i++) {
        const uint8_t *block = pack + blocks->start[i];
        const int valid = i == kTexturePackEntryBlock ? IsValidImageEntry(block, blocks->size[i])
                                                      : IsValidImageAsset(block, blocks->size[i]);
        if (!valid) {
            return 0;
        }
    }
    return 1;
}

static void TexturePackUploadBlock(const uint8_t *pack, const TexturePackBlocks *blocks, int i)
{
    const uint8_t *block = pack + blocks->start[i];
    if (i == kTexturePackEntryBlock) {
        UploadImageEntry(block, blocks->size[i]);
    } else {
        UploadImageAsset(block, blocks->size[i]);
    }
}

int IsValidTexturePack(const uint8_t *pack, uint64_t size)
{
    TexturePackBlocks blocks;
    return TexturePackOpen(pack, size, &blocks);
}

void StoreTeamLogoImage(uint8_t *pack)
{
    // The first palette entry is 0x8000 only while the palette loads and the area is read back; it
    // is then reset to zero.
    g_TeamLogoClut[0] = 0x8000;
    LoadImage(&g_TeamLogoClutLoadRect, g_TeamLogoClut);
    if (g_GrandPrixSeries != 0) {
        MoveImage(&g_TeamLogoClutMoveRect, kTeamLogoClutSecondSeriesX, kTeamLogoClutSecondSeriesY);
    }
    // Overwrites the start of pack with the track texture area. DrawSync waits for that transfer
    // before the palette entry is reset.
    StoreImage(&g_TrackTextureRect, pack);
    DrawSync(0);
    g_TeamLogoClut[0] = 0;
}

int InstallTrackTextureAssetPack(uint8_t *pack, uint64_t size)
{
    TexturePackBlocks blocks;
    if (!TexturePackOpen(pack, size, &blocks)) {
        // A rejected pack leaves neither the shadow nor the cursor pointing at it.
        g_TrackTextureShadow = nullptr;
        g_AssetLoadCursor = nullptr;
        return 0;
    }
    for (int i = 0; i < kTexturePackBlocks - 1; i++) {
        TexturePackUploadBlock(pack, &blocks, i);
    }
    // The read-back runs after blocks 0-3 build the area and before block 4 is uploaded.
    StoreTeamLogoImage(pack);
    TexturePackUploadBlock(pack, &blocks, kTexturePackBlocks - 1);
    g_TrackTextureShadow = pack;
    ResetTrackTextureSwap();
    g_AssetLoadCursor = pack + kTrackTextureAreaBytes;
    TrackAssetIdentityInvalidate();
    return 1;
}

// Uploads all five blocks in order and leaves the shadow, the cursor and the swap state as they
// were.
int InstallTrackPreviewTexturePack(const uint8_t *pack, uint64_t size)
{
    TexturePackBlocks blocks;
    if (!TexturePackOpen(pack, size, &blocks)) {
        return 0;
    }
    for (int i = 0; i < kTexturePackBlocks; i++) {
        TexturePackUploadBlock(pack, &blocks, i);
    }
    return 1;
}
