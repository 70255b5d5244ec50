#include "modern/modern_png.h"

#include "data/png_reader.h"

#include <SDL3/SDL_error.h>

#include <stdlib.h>
#include <string.h>

static const char kModernPngBadHeader[] = "Invalid or truncated PNG header";
static const char kModernPngBadSize[] = "PNG dimensions exceed texture limit or are zero";

enum {
    kModernPngChunkHead = 8, // length and type
    kModernPngChunkCrc = 4,
    kModernPngHeaderLength = 13,
    kModernPngChunkMax = 0x7FFFFFFF,
};

enum ModernPngCheck {
    kModernPngCheckOk,
    kModernPngCheckHeader,
    kModernPngCheckSize,
};

static int ModernPngRead(SDL_IOStream *stream, void *out, size_t length)
{
    return SDL_ReadIO(stream, out, length) == length;
}

// Signature, then chunk heads up to the first chunk that is not "CgBI",
// which must be a 13-byte IHDR of a size within the limit. Each chunk with
// its CRC must fit in the stream; sizes are worked in 64 bits.
static ModernPngCheck ModernPngCheckHeader(SDL_IOStream *stream, int64_t start, int64_t size, uint32_t limit)
{
    uint8_t head[kModernPngChunkHead];
    static_assert(sizeof(head) == kPngSignatureLength, "the signature and a chunk head are read alike");
    if (size - start < kPngSignatureLength || !ModernPngRead(stream, head, sizeof(head)) ||
        !PngHasSignature(head, sizeof(head))) {
        return kModernPngCheckHeader;
    }
    int64_t at = start + kPngSignatureLength;
    for (;;) {
        if (size - at < kModernPngChunkHead || !ModernPngRead(stream, head, sizeof(head))) {
            return kModernPngCheckHeader;
        }
        int64_t length = PngRead32(head);
        if (length > kModernPngChunkMax || length + kModernPngChunkCrc > size - at - kModernPngChunkHead) {
            return kModernPngCheckHeader;
        }
        at += kModernPngChunkHead + length + kModernPngChunkCrc;
        if (memcmp(head + 4, "CgBI", 4) == 0) {
            if (SDL_SeekIO(stream, at, SDL_IO_SEEK_SET) != at) {
                return kModernPngCheckHeader;
            }
            continue;
        }
        uint8_t body[kModernPngHeaderLength];
        if (memcmp(head + 4, "IHDR", 4) != 0 || length != kModernPngHeaderLength ||
            !ModernPngRead(stream, body, sizeof(body))) {
            return kModernPngCheckHeader;
        }
        uint32_t width = PngRead32(body);
        uint32_t height = PngRead32(body + 4);
        return width == 0 || height == 0 || width > limit || height > limit ? kModernPngCheckSize : kModernPngCheckOk;
    }
}

static SDL_Surface *ModernPngSurface(const uint8_t *rgba, uint32_t width, uint32_t height)
{
    SDL_Surface *surface = SDL_CreateSurface((int)width, (int)height, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return nullptr;
    }
    for (uint32_t y = 0; y < height; y++) {
        memcpy((uint8_t *)surface->pixels + (size_t)y * (size_t)surface->pitch, rgba + (size_t)y * width * 4,
               (size_t)width * 4);
    }
    return surface;
}

// The stream from start to its end, decoded by the program's PNG reader;
// on failure *reason says why (null when SDL's own call failed).
static SDL_Surface *ModernPngDecode(SDL_IOStream *stream, int64_t start, int64_t size, uint32_t limit,
                                    const char **reason)
{
    size_t length = (size_t)(size - start);
    uint8_t *bytes = (uint8_t *)malloc(length > 0 ? length : 1);
    if (bytes == nullptr || SDL_SeekIO(stream, start, SDL_IO_SEEK_SET) != start ||
        !ModernPngRead(stream, bytes, length)) {
        free(bytes);
        *reason = kModernPngBadHeader;
        return nullptr;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t *rgba = nullptr;
    const char *why = nullptr;
    int decoded = PngDecodeRgbaWithin(bytes, length, limit, &width, &height, &rgba, &why);
    free(bytes);
    if (!decoded) {
        *reason = why;
        return nullptr;
    }
    SDL_Surface *surface = ModernPngSurface(rgba, width, height);
    free(rgba);
    return surface;
}

SDL_Surface *ModernLoadPNG(SDL_IOStream *stream, uint32_t limit)
{
    if (stream == nullptr) {
        SDL_SetError("%s", kModernPngBadHeader);
        return nullptr;
    }
    const int64_t start = SDL_TellIO(stream);
    const int64_t size = SDL_GetIOSize(stream);
    ModernPngCheck check = kModernPngCheckHeader;
    if (start >= 0 && size >= 0 && start <= size) {
        check = limit == 0 ? kModernPngCheckSize : ModernPngCheckHeader(stream, start, size, limit);
    }
    const char *reason = check == kModernPngCheckSize ? kModernPngBadSize : kModernPngBadHeader;
    SDL_Surface *surface = nullptr;
    if (check == kModernPngCheckOk) {
        reason = nullptr;
        surface = ModernPngDecode(stream, start, size, limit, &reason);
    }
    SDL_CloseIO(stream);
    if (reason == kModernPngBadHeader || reason == kModernPngBadSize) {
        SDL_SetError("%s", reason);
    } else if (reason != nullptr) {
        SDL_SetError("PNG %s", reason); // a form the reader does not decode
    }
    return surface;
}
