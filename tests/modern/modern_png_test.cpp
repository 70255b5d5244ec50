// PNG images through an SDL stream: the header check with its two error
// texts, the pixels decoded, and the stream closed once whatever happens.
#include "modern/modern_png.h"
#include "tests/data/png_fixture.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_error.h>

#include <string.h>

#include <string>

namespace {

// Both texts are compared exactly with SDL_GetError, so rewording the loader's messages fails
// every case that uses them.
const char kBadHeader[] = "Invalid or truncated PNG header";
const char kBadSize[] = "PNG dimensions exceed texture limit or are zero";

// A stream over bytes that counts its closes and can hide its size.
struct CountingStream {
    std::string bytes;
    int64_t at = 0;
    int closes = 0;
    bool sizeKnown = true;
};

// Returning -1 when sizeKnown is false lets a case check that a stream of unknown size is refused
// with the header error.
Sint64 SDLCALL CountingSize(void *userdata)
{
    CountingStream *s = (CountingStream *)userdata;
    return s->sizeKnown ? (Sint64)s->bytes.size() : -1;
}

Sint64 SDLCALL CountingSeek(void *userdata, Sint64 offset, SDL_IOWhence whence)
{
    CountingStream *s = (CountingStream *)userdata;
    // SET counts from 0, CUR from the read position, and any other whence from the end. A target
    // before 0 fails and leaves the position alone. A target past the end is kept, and later reads
    // from there return nothing.
    int64_t base = whence == SDL_IO_SEEK_SET ? 0 : whence == SDL_IO_SEEK_CUR ? s->at : (int64_t)s->bytes.size();
    if (base + offset < 0) {
        return -1;
    }
    s->at = base + offset;
    return s->at;
}

size_t SDLCALL CountingRead(void *userdata, void *ptr, size_t size, SDL_IOStatus *status)
{
    CountingStream *s = (CountingStream *)userdata;
    // left is 0 once the position reaches or passes the end, which keeps the size_t subtraction
    // from wrapping.
    size_t left = s->at < (int64_t)s->bytes.size() ? s->bytes.size() - (size_t)s->at : 0;
    size_t n = size < left ? size : left;
    memcpy(ptr, s->bytes.data() + s->at, n);
    s->at += (int64_t)n;
    // Only a short read reports end of file; a full read leaves the status as the caller set it.
    if (n < size) {
        *status = SDL_IO_STATUS_EOF;
    }
    return n;
}

bool SDLCALL CountingClose(void *userdata)
{
    ((CountingStream *)userdata)->closes++;
    return true;
}

// SDL_INIT_INTERFACE zeroes the interface and sets its version before the four callbacks are
// filled in; no write callback is given. stream is the userdata and must outlive the returned
// SDL_IOStream.
SDL_IOStream *OpenCounting(CountingStream *stream)
{
    SDL_IOStreamInterface iface;
    SDL_INIT_INTERFACE(&iface);
    iface.size = CountingSize;
    iface.seek = CountingSeek;
    iface.read = CountingRead;
    iface.close = CountingClose;
    return SDL_OpenIO(&iface, stream);
}

zvtest::PngFixture Rgba2x2()
{
    zvtest::PngFixture png;
    png.width = 2;
    png.height = 2;
    png.pixels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    png.filters = {1, 4};
    return png;
}

// The pixel count is computed in size_t, so width times height times 4 is not first multiplied in
// 32 bits.
zvtest::PngFixture Sized(uint32_t width, uint32_t height)
{
    zvtest::PngFixture png;
    png.width = width;
    png.height = height;
    png.pixels.assign((size_t)width * height * 4, 7);
    return png;
}

// The signature and IHDR chunk take bytes 0..32; byte 8 starts IHDR's length.
std::string WithIhdrLength(uint32_t length)
{
    std::string bytes = zvtest::EncodePng(Rgba2x2());
    std::string field;
    zvtest::PngPut32(field, length);
    return bytes.replace(8, 4, field);
}

std::string WithCgbiFirst()
{
    // The CgBI chunk goes in at offset 8, right after the signature, so the loader meets it before
    // IHDR.
    std::string bytes = zvtest::EncodePng(Rgba2x2());
    std::string chunk;
    zvtest::PngChunk(chunk, "CgBI", std::string("\x50\x00\x20\x02", 4));
    return bytes.insert(8, chunk);
}

// Each case opens a fresh counting stream at its own start position. Error cases compare the error
// text, and the others compare RGBA32 pixels. The limit bounds each side: 112 passes and 113 fails
// under 112, and even 2 x 2 fails under 0. A start of 4 skips the four bytes of junk.
TEST(ModernPng, Files)
{
    const std::string rgba(
        "\x0a\x14\x1e\x28\x32\x3c\x46\x50\x5a\x64\x6e\x78\x82\x8c\x96\xa0", 16);
    zvtest::PngFixture palette;
    palette.width = 2;
    palette.height = 2;
    palette.colourType = 3;
    palette.pixels = {0, 1, 2, 1};
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    palette.alphas = {255, 128};
    zvtest::PngFixture interlaced = Rgba2x2();
    interlaced.interlace = 1;
    zvtest::PngFixture grey = Sized(2, 2);
    grey.colourType = 0;
    grey.pixels.resize(4);
    zvtest::PngFixture deep = Rgba2x2();
    deep.bitDepth = 16;
    deep.pixels.resize(32, 9);
    std::string badSignature = zvtest::EncodePng(Rgba2x2());
    badSignature[1] = 'Q';

    struct Case {
        const char *name;
        std::string bytes;
        uint32_t limit;
        const char *error; // null: decodes to the pixels
        std::string pixels;
        uint32_t width = 2, height = 2;
        bool sizeKnown = true;
        int64_t start = 0;
    } cases[] = {
        {"RGBA 2 x 2", zvtest::EncodePng(Rgba2x2()), 16384, nullptr, rgba},
        {"palette 2 x 2",
         zvtest::EncodePng(palette),
         16,
         nullptr,
         std::string("\xff\0\0\xff\0\xff\0\x80\0\0\xff\xff\0\xff\0\x80", 16)},
        {"CgBI before IHDR is skipped", WithCgbiFirst(), 2, nullptr, rgba},
        {"read from the stream's position", "junk" + zvtest::EncodePng(Rgba2x2()), 2, nullptr, rgba, 2, 2, true, 4},
        {"112 wide under 112", zvtest::EncodePng(Sized(112, 16)), 112, nullptr, std::string(112 * 16 * 4, 7), 112,
         16},
        {"bad signature", badSignature, 16384, kBadHeader, ""},
        {"truncated IHDR", zvtest::EncodePng(Rgba2x2()).substr(0, 21), 16384, kBadHeader, ""},
        {"signature only", zvtest::EncodePng(Rgba2x2()).substr(0, 8), 16384, kBadHeader, ""},
        {"chunk length 0xFFFFFFF4", WithIhdrLength(0xFFFFFFF4u), 16384, kBadHeader, ""},
        {"chunk length 2^31", WithIhdrLength(0x80000000u), 16384, kBadHeader, ""},
        {"IHDR of 12 bytes", WithIhdrLength(12), 16384, kBadHeader, ""},
        {"unknown stream size", zvtest::EncodePng(Rgba2x2()), 16384, kBadHeader, "", 2, 2, false},
        {"IHDR 0 x 0", zvtest::EncodePng(Sized(0, 0)), 16384, kBadSize, ""},
        {"16385 wide under 16384", zvtest::EncodePng(Sized(16385, 1)), 16384, kBadSize, ""},
        {"113 wide under 112", zvtest::EncodePng(Sized(113, 16)), 112, kBadSize, ""},
        {"limit 0", zvtest::EncodePng(Rgba2x2()), 0, kBadSize, ""},
        {"interlaced", zvtest::EncodePng(interlaced), 16384, "PNG is interlaced", ""},
        {"grey", zvtest::EncodePng(grey), 16384, "PNG is not RGB, RGBA or palette colour", ""},
        {"16-bit channels", zvtest::EncodePng(deep), 16384, "PNG is not 8 bits per channel", ""},
        {"image data cut short", zvtest::EncodePng(Rgba2x2()).substr(0, 60), 16384,
         "PNG has image data that cannot be decompressed", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CountingStream stream;
        stream.bytes = c.bytes;
        stream.sizeKnown = c.sizeKnown;
        stream.at = c.start;
        SDL_IOStream *io = OpenCounting(&stream);
        ASSERT_NE(io, nullptr);
        // Clearing first means an error case passes only if the loader sets its own text.
        SDL_ClearError();
        SDL_Surface *surface = ModernLoadPNG(io, c.limit);
        // This is checked before the branch, so failure paths must also close the stream exactly
        // once.
        EXPECT_EQ(stream.closes, 1) << "the stream is closed once";
        if (c.error != nullptr) {
            EXPECT_EQ(surface, nullptr);
            EXPECT_STREQ(SDL_GetError(), c.error);
            SDL_DestroySurface(surface);
            continue;
        }
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        EXPECT_EQ(surface->format, SDL_PIXELFORMAT_RGBA32);
        ASSERT_EQ(surface->w, (int)c.width);
        ASSERT_EQ(surface->h, (int)c.height);
        std::string pixels;
        for (int y = 0; y < surface->h; y++) {
            // pitch may be wider than w × 4, so only the first w × 4 bytes of each row are kept.
            pixels.append((const char *)surface->pixels + (size_t)y * surface->pitch, (size_t)surface->w * 4);
        }
        EXPECT_EQ(pixels, c.pixels);
        SDL_DestroySurface(surface);
    }
}

// With no stream at all, the loader still returns null and sets the header text.
TEST(ModernPng, NoStream)
{
    EXPECT_EQ(ModernLoadPNG(nullptr, 16384), nullptr);
    EXPECT_STREQ(SDL_GetError(), kBadHeader);
}

} // namespace
