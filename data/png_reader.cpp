/*
 * Decodes a PNG held in memory to RGBA8 in stages. PngScan walks the chunks, keeping the header
 * fields and palette and gathering IDAT bodies into one growing buffer. PngDecode checks the
 * result against a PngSizeRule and the supported formats, inflates the data with miniz and undoes
 * the row filters in place with PngUnfilter. Finally it expands each row to four bytes a pixel.
 * Both public decoders share PngDecode and differ only in the size rule, and every failure returns
 * 0 with a fixed reason string after freeing the buffers taken along the way.
 */
#include "data/png_reader.h"

#include <miniz/miniz.h>

#include <stdlib.h>
#include <string.h>

static const uint8_t kPngSignature[kPngSignatureLength] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

enum {
    kPngColourRgb = 2,
    kPngColourPalette = 3,
    kPngColourRgba = 6,
};

int PngHasSignature(const uint8_t *data, size_t size)
{
    return data != nullptr && size >= kPngSignatureLength && memcmp(data, kPngSignature, kPngSignatureLength) == 0;
}

uint32_t PngRead32(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// Filled by PngScan from a zeroed allocation, so a missing chunk leaves zero fields; palette alpha
// defaults to 255 until a tRNS chunk sets it.
struct PngInfo {
    uint32_t width;
    uint32_t height;
    uint8_t bitDepth;
    uint8_t colourType;
    int haveHeader;
    // Four bytes an entry, so a palette pixel expands with one 4-byte copy.
    uint8_t palette[256][4];
    uint32_t paletteCount;
    // Concatenated IDAT bodies, owned here and freed at the end of PngDecode.
    uint8_t *idat;
    size_t idatSize;
    size_t idatCapacity;
};

static int PngFail(const char **reason, const char *text)
{
    *reason = text;
    return 0;
}

// Returns 0 on size overflow or a failed realloc; the old buffer then stays owned by info.
static int PngAppend(PngInfo *info, const uint8_t *data, size_t length)
{
    if (length == 0) {
        return 1;
    }
    if (length > SIZE_MAX - info->idatSize) {
        return 0;
    }
    size_t needed = info->idatSize + length;
    if (needed > info->idatCapacity) {
        // Example: with 4000 bytes held, capacity 4096 and 200 more arriving, needed is 4200 and
        // capacity doubles to 8192.
        size_t capacity = info->idatCapacity > 0 ? info->idatCapacity : 4096;
        while (capacity < needed) {
            // Doubling past SIZE_MAX / 2 would wrap, so capacity jumps straight to the needed
            // size.
            capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
        }
        uint8_t *grown = (uint8_t *)realloc(info->idat, capacity);
        if (grown == nullptr) {
            return 0;
        }
        info->idat = grown;
        info->idatCapacity = capacity;
    }
    memcpy(info->idat + info->idatSize, data, length);
    info->idatSize = needed;
    return 1;
}

// Walks the chunks; CRCs are not checked.
static int PngScan(const uint8_t *data, size_t size, PngInfo *info, const char **reason)
{
    for (uint32_t i = 0; i < 256; i++) {
        info->palette[i][3] = 255;
    }
    // Starts after the signature, which PngDecode has already checked, so at never exceeds size on
    // entry.
    size_t at = kPngSignatureLength;
    // A chunk adds a 4-byte length, a 4-byte type and a trailing 4-byte CRC to its body, hence the
    // 12.
    while (size - at >= 12) {
        uint64_t length = PngRead32(data + at);
        const uint8_t *type = data + at + 4;
        const uint8_t *body = data + at + 8;
        // Compared after subtracting so a huge length cannot overflow a sum. Example: 100 bytes
        // left at at allow a body of at most 88.
        if (length > size - at - 12) {
            break; // the chunk does not fit
        }
        // An IHDR shorter than 13 bytes is skipped, leaving haveHeader 0; body[12] is the
        // interlace method.
        if (memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            info->width = PngRead32(body);
            info->height = PngRead32(body + 4);
            info->bitDepth = body[8];
            info->colourType = body[9];
            info->haveHeader = 1;
            if (body[12] != 0) {
                return PngFail(reason, "is interlaced");
            }
        } else if (memcmp(type, "PLTE", 4) == 0) {
            // Entries beyond 256 and a trailing partial entry are dropped.
            info->paletteCount = (uint32_t)(length / 3 > 256 ? 256 : length / 3);
            for (uint32_t i = 0; i < info->paletteCount; i++) {
                memcpy(info->palette[i], body + i * 3, 3);
            }
        } else if (memcmp(type, "tRNS", 4) == 0) {
            // Alpha values apply in palette order; entries past the chunk keep 255.
            for (uint64_t i = 0; i < length && i < 256; i++) {
                info->palette[i][3] = body[i];
            }
        } else if (memcmp(type, "IDAT", 4) == 0) {
            if (!PngAppend(info, body, (size_t)length)) {
                return PngFail(reason, "is too large");
            }
        } else if (memcmp(type, "IEND", 4) == 0) {
            break;
        }
        // After a break, whatever was gathered goes to PngDecode's checks, which fail when no
        // header or no image data was found.
        at += 12 + (size_t)length;
    }
    return 1;
}

// The neighbour closest to a + b - c, with ties going to a, then b.
static uint8_t PngPaeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = abs(p - a);
    int pb = abs(p - b);
    int pc = abs(p - c);
    if (pa <= pb && pa <= pc) {
        return (uint8_t)a;
    }
    return (uint8_t)(pb <= pc ? b : c);
}

// Undoes the row filters in place; rows are 1 filter byte + rowBytes.
static int PngUnfilter(uint8_t *raw, uint64_t height, uint64_t rowBytes, uint32_t channels)
{
    // Points at the previous row after it was unfiltered, as the filters need; the first row reads
    // its missing upper neighbours as 0.
    const uint8_t *previous = nullptr;
    for (uint64_t y = 0; y < height; y++) {
        uint8_t *row = raw + y * (rowBytes + 1);
        uint8_t filter = row[0];
        uint8_t *pixels = row + 1;
        if (filter > 4) {
            return 0;
        }
        for (uint64_t i = 0; i < rowBytes; i++) {
            // With 8-bit samples a pixel is channels bytes, so the left neighbour is that far
            // back; the first pixel's bytes see 0.
            int left = i >= channels ? pixels[i - channels] : 0;
            int up = previous != nullptr ? previous[i] : 0;
            int upLeft = previous != nullptr && i >= channels ? previous[i - channels] : 0;
            int add = 0;
            switch (filter) {
            case 1:
                add = left;
                break;
            case 2:
                add = up;
                break;
            case 3:
                // Integer division floors the sum.
                add = (left + up) / 2;
                break;
            case 4:
                add = PngPaeth(left, up, upLeft);
                break;
            default:
                break;
            }
            // The cast wraps the sum modulo 256.
            pixels[i] = (uint8_t)(pixels[i] + add);
        }
        previous = pixels;
    }
    return 1;
}

// The picture's size rule: exactly width x height within video memory, or
// (limit non-zero) any size from 1 x 1 to limit x limit.
struct PngSizeRule {
    int64_t width;
    int64_t height;
    // 0 selects the fixed-size rule.
    uint32_t limit;
};

static const char *PngSizeFault(const PngSizeRule &rule, const PngInfo &info)
{
    if (!info.haveHeader) {
        return rule.limit != 0 ? "has no header" : "has the wrong dimensions; the size is fixed by the texture";
    }
    if (rule.limit != 0) {
        return info.width == 0 || info.height == 0 || info.width > rule.limit || info.height > rule.limit
                   ? "has dimensions of 0 or beyond the texture limit"
                   : nullptr;
    }
    return info.width != rule.width || info.height != rule.height
               ? "has the wrong dimensions; the size is fixed by the texture"
               : nullptr;
}

static int PngDecode(const uint8_t *data, size_t size, const PngSizeRule &rule, uint32_t *outWidth,
                     uint32_t *outHeight, uint8_t **rgba, const char **reason)
{
    *rgba = nullptr;
    *reason = nullptr;
    if (!PngHasSignature(data, size)) {
        return PngFail(reason, "is not a PNG");
    }
    PngInfo *info = (PngInfo *)calloc(1, sizeof(PngInfo));
    if (info == nullptr) {
        return PngFail(reason, "is too large");
    }
    // A failed scan keeps the reason PngScan set; the size fault is reported only after a
    // successful scan.
    int ok = PngScan(data, size, info, reason);
    // Palette images give one index byte per pixel.
    uint32_t channels = info->colourType == kPngColourRgba ? 4 : info->colourType == kPngColourRgb ? 3 : 1;
    const int64_t width = info->width;
    const int64_t height = info->height;
    const char *sizeFault = PngSizeFault(rule, *info);
    if (!ok) {
    } else if (sizeFault != nullptr) {
        ok = PngFail(reason, sizeFault);
    } else if (info->bitDepth != 8) {
        ok = PngFail(reason, "is not 8 bits per channel");
    } else if (info->colourType != kPngColourRgb && info->colourType != kPngColourRgba &&
               info->colourType != kPngColourPalette) {
        ok = PngFail(reason, "is not RGB, RGBA or palette colour");
    } else if (info->colourType == kPngColourPalette && info->paletteCount == 0) {
        ok = PngFail(reason, "has no palette");
    } else if (info->idatSize == 0) {
        ok = PngFail(reason, "has no image data");
    } else if (rule.limit == 0 && (width < 1 || height < 1 || width > kPngWidthMax || height > kPngHeightMax)) {
        ok = PngFail(reason, "is too large");
    }
    uint64_t rowBytes = (uint64_t)width * channels;
    // Each row carries one filter byte. Example: a 64-pixel RGB row is 192 bytes plus 1, so 32
    // rows inflate to exactly 6176 bytes.
    uint64_t rawSize = (uint64_t)height * (rowBytes + 1);
    uint8_t *raw = ok ? (uint8_t *)malloc((size_t)rawSize) : nullptr;
    uint8_t *out = ok ? (uint8_t *)malloc((size_t)((uint64_t)width * (uint64_t)height * 4)) : nullptr;
    if (ok && (raw == nullptr || out == nullptr)) {
        ok = PngFail(reason, "is too large");
    }
    if (ok) {
        mz_ulong produced = (mz_ulong)rawSize;
        int status = mz_uncompress(raw, &produced, info->idat, (mz_ulong)info->idatSize);
        // Anything but exactly rawSize bytes is rejected, so the loops below read only inflated
        // bytes.
        if (status != MZ_OK || produced != rawSize) {
            ok = PngFail(reason, status == MZ_MEM_ERROR ? "is too large"
                                                        : "has image data that cannot be decompressed");
        }
    }
    if (ok && !PngUnfilter(raw, (uint64_t)height, rowBytes, channels)) {
        ok = PngFail(reason, "uses an invalid row filter");
    }
    if (ok) {
        for (uint64_t y = 0; y < (uint64_t)height; y++) {
            const uint8_t *row = raw + y * (rowBytes + 1) + 1;
            for (uint64_t x = 0; x < (uint64_t)width; x++) {
                uint8_t *pixel = out + (y * (uint64_t)width + x) * 4;
                if (channels == 1) {
                    // An index beyond the palette reads entry 0.
                    uint32_t index = row[x] < info->paletteCount ? row[x] : 0;
                    memcpy(pixel, info->palette[index], 4);
                } else {
                    memcpy(pixel, row + x * channels, 3);
                    pixel[3] = channels == 4 ? row[x * 4 + 3] : 255;
                }
            }
        }
        *rgba = out;
        *outWidth = (uint32_t)width;
        *outHeight = (uint32_t)height;
        // The pixels now belong to the caller; nulling out keeps the free below from releasing
        // them.
        out = nullptr;
    }
    free(raw);
    free(out);
    free(info->idat);
    free(info);
    return ok;
}

// The decoded size is dropped, since it must equal width x height.
int PngDecodeRgba(const uint8_t *data, size_t size, int64_t width, int64_t height, uint8_t **rgba,
                  const char **reason)
{
    uint32_t decodedWidth = 0;
    uint32_t decodedHeight = 0;
    return PngDecode(data, size, PngSizeRule{width, height, 0}, &decodedWidth, &decodedHeight, rgba, reason);
}

int PngDecodeRgbaWithin(const uint8_t *data, size_t size, uint32_t limit, uint32_t *width, uint32_t *height,
                        uint8_t **rgba, const char **reason)
{
    *width = 0;
    *height = 0;
    // A limit of 0 would select the fixed-size rule, so it is rejected before PngDecode.
    if (limit == 0) {
        *rgba = nullptr;
        return PngFail(reason, "has dimensions of 0 or beyond the texture limit");
    }
    return PngDecode(data, size, PngSizeRule{0, 0, limit}, width, height, rgba, reason);
}
