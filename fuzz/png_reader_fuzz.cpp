// The PNG reader on arbitrary bytes; the first two bytes choose the size
// the picture must have. The same bytes go through the renderer's loader
// over a memory stream, with the larger of the two as its limit; when both
// decode, their pixels must agree.
#include "data/png_reader.h"
#include "fuzz/fuzz_seeds.h"
#include "modern/modern_png.h"
#include "tests/data/png_fixture.h"

#include <stdlib.h>
#include <string.h>

#include <string>

// Seeds: RGBA, RGB and palette pictures (the palette one with
// transparency), each row with its own filter, led by their own size.
static void MakeSeeds(FuzzSeedSink *sink)
{
    static const struct {
        uint32_t width, height;
        uint8_t colourType;
    } kPictures[] = {{4, 4, 6}, {3, 5, 2}, {6, 2, 3}};
    for (const auto &picture : kPictures) {
        zvtest::PngFixture png;
        png.width = picture.width;
        png.height = picture.height;
        png.colourType = picture.colourType;
        const uint32_t channels = picture.colourType == 6 ? 4 : picture.colourType == 2 ? 3 : 1;
        for (uint32_t i = 0; i < picture.width * picture.height * channels; i++) {
            png.pixels.push_back(picture.colourType == 3 ? (uint8_t)(i % 4) : (uint8_t)(i * 37));
        }
        if (picture.colourType == 3) {
            png.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
            png.alphas = {255, 128, 0};
        }
        for (uint32_t row = 0; row < picture.height; row++) {
            png.filters.push_back((uint8_t)(row % 5));
        }
        std::string seed = std::string(1, (char)(picture.width - 1)) + (char)(picture.height - 1) + zvtest::EncodePng(png);
        FuzzSeedAdd(sink, seed.data(), seed.size());
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const uint32_t width = 1 + data[0] % 64;
    const uint32_t height = 1 + data[1] % 64;
    uint8_t *rgba = nullptr;
    const char *reason = nullptr;
    const int fixed = PngDecodeRgba(data + 2, size - 2, width, height, &rgba, &reason);
    SDL_Surface *surface =
        ModernLoadPNG(SDL_IOFromConstMem(data + 2, size - 2), width > height ? width : height);
    if (fixed && surface != nullptr) {
        if (surface->w != (int)width || surface->h != (int)height) {
            abort();
        }
        for (uint32_t y = 0; y < height; y++) {
            if (memcmp((const uint8_t *)surface->pixels + (size_t)y * surface->pitch, rgba + y * width * 4,
                       width * 4) != 0) {
                abort();
            }
        }
    }
    SDL_DestroySurface(surface);
    free(rgba);
    return 0;
}
