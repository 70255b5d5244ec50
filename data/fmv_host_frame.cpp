// Movie frames from the movie file's sectors: assembly of a frame's video
// chunks, its decode into the picture, the movie table's row lookup and the
// zoom rectangle.
#include "data/fmv_local.h"

#include "tesk/src/tesk/libpress.h"

#include <string.h>

namespace {

// Compared with sector bytes 24 to 27 read little-endian.
const uint32_t kVideoMagic = 0x80010160u;
const uint8_t kSubmodeAudio = 0x04;

uint32_t Little16(const uint8_t *p)
{
    return (uint32_t)(p[0] | p[1] << 8);
}

uint32_t Little32(const uint8_t *p)
{
    return Little16(p) | Little16(p + 2) << 16;
}

} // namespace

int HostFmvAssembleStrFrame(const uint8_t *sectors, uint64_t count, uint64_t *cursor, uint8_t *bitstream,
                            uint64_t capacity, FmvAssembledFrame *out)
{
    if (sectors == nullptr || cursor == nullptr || bitstream == nullptr || out == nullptr) {
        return 0;
    }
    int started = 0;
    uint32_t chunkCount = 0, expected = 0, width = 0, height = 0;
    uint64_t size = 0;
    while (*cursor < count) {
        // Raw 2352-byte sectors: submode at 18, chunk number and count at 28 and 30, frame size at
        // 40 and 42, and chunk data from 56.
        const uint8_t *sector = sectors + *cursor * kFmvSectorBytes;
        ++*cursor;
        // Audio sectors never belong to a frame, whatever their data hold.
        if ((sector[18] & kSubmodeAudio) || Little32(sector + 24) != kVideoMagic) {
            continue;
        }
        const uint32_t chunk = Little16(sector + 28);
        const uint32_t chunks = Little16(sector + 30);
        // Chunk 0 restarts the frame and drops any partial one.
        if (chunk == 0) {
            started = 1;
            chunkCount = chunks;
            width = Little16(sector + 40);
            height = Little16(sector + 42);
            size = 0;
            expected = 0;
        } else if (!started) {
            continue;
        } else if (chunk != expected || chunks != chunkCount) {
            started = 0; // the partial frame is dropped with this sector
            continue;
        }
        // Capacity 131072 holds 65 chunks (131040 bytes), so a 66th fails.
        if (capacity - size < kFmvChunkBytes) {
            return 0;
        }
        memcpy(bitstream + size, sector + 56, kFmvChunkBytes);
        size += kFmvChunkBytes;
        expected++;
        if (expected == chunkCount) {
            // The bitstream's first u16 gives its length in 4-byte words plus 8. For example,
            // 0x1000 gives 16392 bytes, and any part of that not delivered by chunks is zeroed.
            const uint64_t own = (uint64_t)Little16(bitstream) * 4 + 8;
            if (own > capacity) {
                return 0;
            }
            if (own > size) {
                memset(bitstream + size, 0, own - size);
            }
            out->size = own > size ? own : size;
            out->width = width;
            out->height = height;
            return 1;
        }
    }
    // Sectors ran out before a whole frame; the cursor is left at count.
    return 0;
}

int ZorvDecodeFmvFrame(void)
{
    FmvHost *host = &g_fmvHost;
    if (host->sectors == nullptr || host->bitstream == nullptr || host->codes == nullptr ||
        host->pixels == nullptr) {
        return 0;
    }
    FmvAssembledFrame frame = {};
    if (!HostFmvAssembleStrFrame(host->sectors, host->sectorCount, &host->sectorCursor, host->bitstream,
                                 kFmvBitstreamBytes, &frame)) {
        return 0;
    }
    // The frame must fit inside the picture StartFmvPlayback allocated.
    if (frame.width == 0 || frame.width > (uint32_t)host->width || frame.height == 0 ||
        frame.height > (uint32_t)host->height) {
        return 0;
    }
    DecDCTReset(0);
    // The codes buffer's own size, whatever limit was set before.
    DecDCTvlcSize((kFmvCodeBytes - 4) / 4);
    if (DecDCTvlc(host->bitstream, host->codes) < 0) {
        return 0;
    }
    DecDCTin(host->codes, 3);
    uint8_t macroblock[16 * 16 * 3];
    const int32_t width = (int32_t)frame.width, height = (int32_t)frame.height;
    // Macroblocks are taken column by column, each 16×16 block 48 bytes a row, 192 words in all.
    for (int32_t mx = 0; mx < width; mx += 16) {
        for (int32_t my = 0; my < height; my += 16) {
            DecDCTout((uint32_t *)macroblock, 192);
            // A partial right edge copies fewer columns; width 312 leaves 8 in the last column.
            const int32_t columns = width - mx < 16 ? width - mx : 16;
            for (int32_t y = 0; y < 16 && my + y < height; y++) {
                memcpy(host->pixels + ((int64_t)(my + y) * host->width + mx) * 3, macroblock + y * 48,
                       (size_t)columns * 3);
            }
        }
    }
    return 1;
}

int32_t HostFmvStreamIndex(const void *table, uint64_t count, const void *entry)
{
    if (table == nullptr || entry == nullptr || count > INT32_MAX) {
        return -1;
    }
    const uintptr_t base = (uintptr_t)table, at = (uintptr_t)entry;
    // For example, an entry at base + 24 is row 3; base + 20 falls between rows.
    if (at < base || (at - base) % 8 != 0 || (at - base) / 8 >= count) {
        return -1;
    }
    return (int32_t)((at - base) / 8);
}

int FmvZoomCrop(int32_t width, int32_t height, int32_t y, int32_t targetWidth, int32_t targetHeight,
                FmvCropRect *out)
{
    // Pictures taller than the 240-line display are refused.
    if (out == nullptr || width <= 0 || height <= 0 || height > 240 || y < 0 || targetWidth <= 0 ||
        targetHeight <= 0) {
        return 0;
    }
    // The picture is centred vertically; 192 lines start at y + 24.
    int64_t x = 0, top = (int64_t)y + (240 - height) / 2, w = width, h = height;
    const int64_t across = (int64_t)width * targetHeight;
    const int64_t down = (int64_t)height * targetWidth;
    // Rounded half up: floor(a / b + 1/2).
    if (across < down) {
        // Narrower than the target: keep the width, take a band of rows.
        h = (2 * across + targetWidth) / (2 * (int64_t)targetWidth);
        h = h < 1 ? 1 : h;
        top += (height - h) / 2;
    } else if (across > down) {
        // For 320×192 into 640×480, across 153600 exceeds down 122880. So w = (245760 + 480) / 960
        // = 256, and x = 32.
        w = (2 * down + targetHeight) / (2 * (int64_t)targetHeight);
        w = w < 1 ? 1 : w;
        x = (width - w) / 2;
    }
    // A large y can push top past 32 bits.
    if (top > INT32_MAX) {
        return 0;
    }
    FmvCropRect rect = {(int32_t)x, (int32_t)top, (int32_t)w, (int32_t)h};
    *out = rect;
    return 1;
}
