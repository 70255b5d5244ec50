// Writes small PNG files for the tests: 8-bit RGB, RGBA, palette or grey,
// any bit depth byte and interlace flag, each row with a chosen filter type
// applied as the PNG standard defines it.
#pragma once

#include <miniz/miniz.h>

#include <stdint.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace zvtest {

struct PngFixture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t colourType = 6; // 2 RGB, 3 palette, 6 RGBA, 0 grey
    uint8_t bitDepth = 8;
    uint8_t interlace = 0;
    std::vector<uint8_t> pixels;  // unfiltered rows, channels bytes per pixel
    std::vector<uint8_t> palette; // RGB triples
    std::vector<uint8_t> alphas;  // tRNS
    std::vector<uint8_t> filters; // per row; missing rows use filter 0
};

inline void PngPut32(std::string &out, uint32_t v)
{
    for (int i = 3; i >= 0; i--) {
        out += (char)(v >> (8 * i));
    }
}

inline void PngChunk(std::string &out, const char *type, const std::string &body)
{
    PngPut32(out, (uint32_t)body.size());
    std::string typed = std::string(type, 4) + body;
    out += typed;
    PngPut32(out, (uint32_t)mz_crc32(MZ_CRC32_INIT, (const uint8_t *)typed.data(), typed.size()));
}

// The signature and an IHDR declaring the sides (RGBA, 8 bits), nothing
// more: enough for a reader that checks the header before decoding.
inline std::string PngHeader(uint32_t width, uint32_t height)
{
    std::string png("\x89PNG\r\n\x1a\n", 8), body;
    PngPut32(body, width);
    PngPut32(body, height);
    body += std::string("\x08\x06\x00\x00\x00", 5);
    PngChunk(png, "IHDR", body);
    return png;
}

inline uint8_t PngPaethPredict(int a, int b, int c)
{
    int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    return (uint8_t)(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

inline std::string EncodePng(const PngFixture &png)
{
    uint32_t channels = png.colourType == 6 ? 4 : png.colourType == 2 ? 3 : 1;
    size_t rowBytes = (size_t)png.width * channels * (png.bitDepth / 8 > 0 ? png.bitDepth / 8 : 1);
    std::string raw;
    for (uint32_t y = 0; y < png.height; y++) {
        uint8_t filter = y < png.filters.size() ? png.filters[y] : 0;
        raw += (char)filter;
        const uint8_t *row = png.pixels.data() + y * rowBytes;
        const uint8_t *up = y > 0 ? row - rowBytes : nullptr;
        size_t bpp = channels * (png.bitDepth / 8 > 0 ? png.bitDepth / 8 : 1);
        for (size_t i = 0; i < rowBytes; i++) {
            int a = i >= bpp ? row[i - bpp] : 0;
            int b = up != nullptr ? up[i] : 0;
            int c = up != nullptr && i >= bpp ? up[i - bpp] : 0;
            int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? PngPaethPredict(a, b, c) : 0;
            raw += (char)(uint8_t)(row[i] - predicted);
        }
    }
    mz_ulong size = mz_compressBound((mz_ulong)raw.size());
    std::string compressed(size, '\0');
    mz_compress((uint8_t *)compressed.data(), &size, (const uint8_t *)raw.data(), (mz_ulong)raw.size());
    compressed.resize(size);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PngPut32(header, png.width);
    PngPut32(header, png.height);
    header += (char)png.bitDepth;
    header += (char)png.colourType;
    header += std::string("\0\0", 2);
    header += (char)png.interlace;
    PngChunk(out, "IHDR", header);
    if (!png.palette.empty()) {
        PngChunk(out, "PLTE", std::string(png.palette.begin(), png.palette.end()));
    }
    if (!png.alphas.empty()) {
        PngChunk(out, "tRNS", std::string(png.alphas.begin(), png.alphas.end()));
    }
    // Two IDAT chunks: the reader must join them.
    size_t half = compressed.size() / 2;
    PngChunk(out, "IDAT", compressed.substr(0, half));
    PngChunk(out, "IDAT", compressed.substr(half));
    PngChunk(out, "IEND", "");
    return out;
}

} // namespace zvtest
