// How the diagnostics write their files: names formed with bounded
// formatting (a name that does not fit is a failure, never a shortened
// path), and every file written whole or not at all, replaced through a
// temporary beside it or created exclusively.
#include "modern/modern_local.h"

#include "data/mod_file_policy.h"
#include "tesk/src/platform/plat_unix.h"

#include <miniz/miniz.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

int ModernPathFormat(char *out, size_t size, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(out, size, format, arguments);
    va_end(arguments);
    return length > 0 && (size_t)length < size;
}

int ModernWriteFileBytes(const char *path, const void *data, size_t size, int32_t exclusive)
{
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    return exclusive ? ModFileWriteExclusive(path, data, size) : Tesk_ReplaceFile(path, data, size) == 0;
}

// The first three bytes of each pixel, packed after room for a header of
// headerSize bytes; null when memory ran out. Freed by the caller.
static uint8_t *PackRgb(const uint8_t *pixels, int32_t width, int32_t height, int32_t pixelBytes, size_t headerSize)
{
    const uint64_t count = (uint64_t)width * (uint64_t)height;
    uint8_t *image = (uint8_t *)malloc(headerSize + (size_t)(count * 3));
    if (image == nullptr) {
        return nullptr;
    }
    for (uint64_t i = 0; i < count; i++) {
        memcpy(&image[headerSize + i * 3], &pixels[i * (uint64_t)pixelBytes], 3);
    }
    return image;
}

int ModernWritePpm(const char *path, const uint8_t *pixels, int32_t width, int32_t height, int32_t pixelBytes,
                   int32_t exclusive)
{
    char header[40];
    const int headerSize = snprintf(header, sizeof(header), "P6\n%d %d\n255\n", (int)width, (int)height);
    uint8_t *image = PackRgb(pixels, width, height, pixelBytes, (size_t)headerSize);
    if (image == nullptr) {
        return 0;
    }
    memcpy(image, header, (size_t)headerSize);
    const uint64_t size = (uint64_t)headerSize + (uint64_t)width * (uint64_t)height * 3;
    const int ok = ModernWriteFileBytes(path, image, (size_t)size, exclusive);
    free(image);
    return ok;
}

int ModernWritePng(const char *path, const uint8_t *pixels, int32_t width, int32_t height, int32_t pixelBytes,
                   int32_t exclusive)
{
    uint8_t *rgb = PackRgb(pixels, width, height, pixelBytes, 0);
    if (rgb == nullptr) {
        return 0;
    }
    // miniz forms the whole file in memory: signature, header, the rows
    // (filter 0 each) deflated at its default level, and the end chunk.
    size_t size = 0;
    void *png = tdefl_write_image_to_png_file_in_memory_ex(rgb, (int)width, (int)height, 3, &size,
                                                            MZ_DEFAULT_LEVEL, MZ_FALSE);
    free(rgb);
    if (png == nullptr) {
        return 0;
    }
    const int ok = ModernWriteFileBytes(path, png, size, exclusive);
    mz_free(png);
    return ok;
}

int32_t ModernImageFormatForName(const char *path)
{
    const size_t length = path != nullptr ? strlen(path) : 0;
    return length >= 4 && strcasecmp(path + length - 4, ".png") == 0 ? kModernImagePng : kModernImagePpm;
}

const char *ModernImageFormatName(int32_t format)
{
    return format == kModernImagePng ? "PNG" : "PPM";
}

FILE *ModernTextOpen(ModernText *text)
{
    *text = ModernText{};
    text->file = open_memstream(&text->data, &text->size);
    return text->file;
}

int ModernTextWrite(ModernText *text, const char *path, int32_t exclusive)
{
    int ok = 0;
    if (text->file != nullptr) {
        const bool clean = fflush(text->file) == 0 && !ferror(text->file);
        ok = fclose(text->file) == 0 && clean && ModernWriteFileBytes(path, text->data, text->size, exclusive);
    }
    free(text->data);
    *text = ModernText{};
    return ok;
}

int ModernWriteWorldFile(const char *path, const RenderWorld *world, int32_t exclusive)
{
    RenderWorldSnapshot snapshot = {*world, nullptr};
    if (!exclusive) {
        return RenderWorldSnapshotWrite(path, &snapshot);
    }
    // Written whole beside it, then linked in: link never replaces a file.
    char part[kModernMarkerPathSize + 8];
    if (!ModernPathFormat(part, sizeof(part), "%s.part", path) || !RenderWorldSnapshotWrite(part, &snapshot)) {
        return 0;
    }
    const int linked = link(part, path) == 0;
    unlink(part);
    return linked;
}
