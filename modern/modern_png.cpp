/*
 * Loads PNG images from an SDL stream or from memory, and checks the header before any pixel is
 * decoded. The check reads the signature, skips "CgBI" chunks, and requires an IHDR whose sides
 * fit the limit. Only after that passes are the remaining bytes read whole and given to the
 * program's PNG reader, whose tightly packed RGBA is then copied row by row into a surface or
 * handed to the caller. Each failure is carried as a pointer to a reason text, which is turned
 * into the final message and either set as SDL's error or copied into the caller's buffer.
 * ModernLoadPNG closes any stream it is given, on success and on failure.
 */
#include "modern/modern_png.h"

#include "data/png_reader.h"

#include <SDL3/SDL_error.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// These texts are recognised by address in ModernPngReasonText, so the pointers, not their
// contents, mark a reason as this file's own.
const char kModernPngBadHeader[] = "Invalid or truncated PNG header";
const char kModernPngBadSize[] = "PNG dimensions exceed texture limit or are zero";

// A chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC. A length above the signed
// 32-bit maximum is refused.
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

// A short read counts as failure, so a truncated stream never leaves a partly filled buffer in
// use.
static int ModernPngRead(SDL_IOStream *stream, void *out, size_t length)
{
    return SDL_ReadIO(stream, out, length) == length;
}

// Signature, then chunk heads up to the first chunk that is not "CgBI",
// which must be a 13-byte IHDR of a size within the limit (its sides are
// given either way). Each chunk with its CRC must fit in the stream; sizes
// are worked in 64 bits.
static ModernPngCheck ModernPngCheckHeader(SDL_IOStream *stream, int64_t start, int64_t size, uint32_t limit,
                                          uint32_t *width, uint32_t *height)
{
    uint8_t head[kModernPngChunkHead];
    static_assert(sizeof(head) == kPngSignatureLength, "the signature and a chunk head are read alike");
    if (size - start < kPngSignatureLength || !ModernPngRead(stream, head, sizeof(head)) ||
        !PngHasSignature(head, sizeof(head))) {
        return kModernPngCheckHeader;
    }
    // The absolute stream offset of the next chunk head, checked against the stream's size before
    // each read.
    int64_t at = start + kPngSignatureLength;
    for (;;) {
        if (size - at < kModernPngChunkHead || !ModernPngRead(stream, head, sizeof(head))) {
            return kModernPngCheckHeader;
        }
        int64_t length = PngRead32(head);
        // Both sides are 64-bit, so adding the CRC cannot wrap. Example: with 100 bytes left, the
        // head takes 8, and a length of 88 fits (88 + 4 = 92) while 89 does not.
        if (length > kModernPngChunkMax || length + kModernPngChunkCrc > size - at - kModernPngChunkHead) {
            return kModernPngCheckHeader;
        }
        at += kModernPngChunkHead + length + kModernPngChunkCrc;
        if (memcmp(head + 4, "CgBI", 4) == 0) {
            // A skipped chunk's data and CRC are seeked past, so the next read lands on the
            // following chunk head.
            if (SDL_SeekIO(stream, at, SDL_IO_SEEK_SET) != at) {
                return kModernPngCheckHeader;
            }
            continue;
        }
        uint8_t body[kModernPngHeaderLength];
        // The first chunk that is not "CgBI" must be IHDR, exactly 13 bytes long, with its body
        // fully readable.
        if (memcmp(head + 4, "IHDR", 4) != 0 || length != kModernPngHeaderLength ||
            !ModernPngRead(stream, body, sizeof(body))) {
            return kModernPngCheckHeader;
        }
        *width = PngRead32(body);
        *height = PngRead32(body + 4);
        // The sides are written before the limit test so that ModernPngReadSize can report them
        // even when they are out of range.
        return *width == 0 || *height == 0 || *width > limit || *height > limit ? kModernPngCheckSize
                                                                                : kModernPngCheckOk;
    }
}

// The stream's header from its position to its end; *start and *size are
// where the image lies.
static ModernPngCheck ModernPngCheckStream(SDL_IOStream *stream, uint32_t limit, int64_t *start, int64_t *size,
                                           uint32_t *width, uint32_t *height)
{
    *start = SDL_TellIO(stream);
    *size = SDL_GetIOSize(stream);
    *width = *height = 0;
    // A negative position or size means SDL could not tell them. A position past the end leaves no
    // image to read.
    if (*start < 0 || *size < 0 || *start > *size) {
        return kModernPngCheckHeader;
    }
    // A limit of 0 fails every image on size without reading a byte.
    return limit == 0 ? kModernPngCheckSize : ModernPngCheckHeader(stream, *start, *size, limit, width, height);
}

static SDL_Surface *ModernPngSurface(const uint8_t *rgba, uint32_t width, uint32_t height)
{
    // Rows are copied one by one because the surface pitch may be wider than width * 4.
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

// The bytes decoded by the program's PNG reader into image; null, or why not.
static const char *ModernPngDecodeRgba(const uint8_t *bytes, size_t length, uint32_t limit, RgbaImage *image)
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t *rgba = nullptr;
    const char *why = nullptr;
    // On failure the reader's own reason pointer is passed up unchanged.
    if (!PngDecodeRgbaWithin(bytes, length, limit, &width, &height, &rgba, &why)) {
        return why;
    }
    *image = {rgba, (uint64_t)width * height * 4, width, height};
    return nullptr;
}

// The stream from start to its end, decoded; null, or why not.
static const char *ModernPngDecode(SDL_IOStream *stream, int64_t start, int64_t size, uint32_t limit,
                                   SDL_Surface **surface)
{
    // The header check moved the stream's position, so the whole image is reread from its start.
    // Allocating at least 1 byte keeps malloc off a zero size.
    size_t length = (size_t)(size - start);
    uint8_t *bytes = (uint8_t *)malloc(length > 0 ? length : 1);
    if (bytes == nullptr || SDL_SeekIO(stream, start, SDL_IO_SEEK_SET) != start ||
        !ModernPngRead(stream, bytes, length)) {
        free(bytes);
        // A failed allocation, seek or read is reported as a bad header.
        return kModernPngBadHeader;
    }
    RgbaImage image = {};
    const char *why = ModernPngDecodeRgba(bytes, length, limit, &image);
    free(bytes);
    if (why == nullptr) {
        *surface = ModernPngSurface(image.pixels, image.width, image.height);
        // The RGBA buffer is freed once its rows are copied into the surface.
        free(image.pixels);
    }
    return why;
}

// The reader's own texts are prefixed: they name a form it does not decode.
static void ModernPngReasonText(const char *reason, char *text, size_t textSize)
{
    // Compares pointers, not strings. Any other text is the reader's, and a reader text R becomes
    // "PNG R", cut to the buffer's size.
    const int own = reason == kModernPngBadHeader || reason == kModernPngBadSize;
    snprintf(text, textSize, "%s%s", own ? "" : "PNG ", reason);
}

static const char *ModernPngCheckReason(ModernPngCheck check)
{
    return check == kModernPngCheckSize ? kModernPngBadSize : kModernPngBadHeader;
}

SDL_Surface *ModernLoadPNG(SDL_IOStream *stream, uint32_t limit)
{
    if (stream == nullptr) {
        SDL_SetError("%s", kModernPngBadHeader);
        return nullptr;
    }
    int64_t start = 0, size = 0;
    uint32_t width = 0, height = 0;
    const ModernPngCheck check = ModernPngCheckStream(stream, limit, &start, &size, &width, &height);
    SDL_Surface *surface = nullptr;
    // Nothing is decoded unless the header check passed; otherwise the check's own reason is used.
    const char *reason =
        check == kModernPngCheckOk ? ModernPngDecode(stream, start, size, limit, &surface) : ModernPngCheckReason(check);
    // The stream is closed before the error is set, on every path after the null check.
    SDL_CloseIO(stream);
    if (reason != nullptr) {
        char text[kModernPngReasonMax];
        ModernPngReasonText(reason, text, sizeof(text));
        SDL_SetError("%s", text);
    }
    return surface;
}

// A memory stream over the bytes; an empty buffer gives none.
static ModernPngCheck ModernPngCheckMemory(const uint8_t *bytes, size_t size, uint32_t limit, uint32_t *width,
                                           uint32_t *height)
{
    *width = *height = 0;
    // A zero-length buffer makes no stream and counts as a bad header.
    SDL_IOStream *stream = size > 0 ? SDL_IOFromConstMem(bytes, size) : nullptr;
    if (stream == nullptr) {
        return kModernPngCheckHeader;
    }
    int64_t start = 0, end = 0;
    const ModernPngCheck check = ModernPngCheckStream(stream, limit, &start, &end, width, height);
    SDL_CloseIO(stream);
    return check;
}

int ModernPngReadSize(const uint8_t *bytes, size_t size, uint32_t *width, uint32_t *height)
{
    // With the largest limit, only a zero side can fail the size test. That still counts as a
    // sound header here, so only header faults return 0.
    return ModernPngCheckMemory(bytes, size, UINT32_MAX, width, height) != kModernPngCheckHeader;
}

int ModernPngDecodeMemory(const uint8_t *bytes, size_t size, uint32_t limit, RgbaImage *image, char *reason,
                          size_t reasonSize)
{
    *image = {};
    uint32_t width = 0, height = 0;
    const ModernPngCheck check = ModernPngCheckMemory(bytes, size, limit, &width, &height);
    // The pixels are decoded straight from the caller's bytes; the memory stream served only the
    // header check.
    const char *why = check == kModernPngCheckOk ? ModernPngDecodeRgba(bytes, size, limit, image)
                                                 : ModernPngCheckReason(check);
    if (why != nullptr) {
        ModernPngReasonText(why, reason, reasonSize);
        return 0;
    }
    return 1;
}
