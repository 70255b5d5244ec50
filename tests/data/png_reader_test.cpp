// The PNG reader against ffmpeg: the same picture encoded by ffmpeg with
// each of its row predictors, and by our own fixture writer with each
// filter type and a palette, must decode to the pixels ffmpeg reads back.
#include "data/png_reader.h"
#include "tests/data/disc_fixture.h"
#include "tests/data/png_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

namespace {

// Thirteen columns make a row of 39 bytes as RGB and 52 as RGBA, and seven rows give one row for
// each filter the fixture test sets.
const uint32_t kWidth = 13;
const uint32_t kHeight = 7;

// A picture with edges and gradients, so every predictor has work.
std::vector<uint8_t> Picture(uint32_t channels)
{
    // Builds kWidth by kHeight pixels of channels bytes each, keeping the first channels of four
    // values: a horizontal ramp, noise, a vertical ramp, and an alpha that is 0 where (x + y) % 3
    // is 0 and 200 + x elsewhere. The seed restarts at every call, so the RGB and RGBA pictures
    // share their first three bytes per pixel.
    std::vector<uint8_t> pixels;
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < kHeight; y++) {
        for (uint32_t x = 0; x < kWidth; x++) {
            seed = seed * 1103515245 + 12345;
            // The noise byte is bits 16 to 23 of a linear congruential state that wraps modulo
            // 2^32. x * 19 + y * 3 peaks at 246 and 255 - y * 30 bottoms at 75, so neither ramp
            // wraps.
            uint8_t values[4] = {(uint8_t)(x * 19 + y * 3), (uint8_t)(seed >> 16), (uint8_t)(255 - y * 30),
                                 (uint8_t)((x + y) % 3 == 0 ? 0 : 200 + x)};
            pixels.insert(pixels.end(), values, values + channels);
        }
    }
    return pixels;
}

// What ffmpeg reads from a PNG, as RGBA.
std::string FfmpegRgba(const std::string &path)
{
    // Converts the file to raw RGBA on standard output. A failed run is reported with EXPECT
    // rather than ASSERT because gtest's ASSERT only works in functions returning void; the
    // caller's comparison then fails on whatever output came back.
    zvtest::ChildResult result = zvtest::RunTool(
        "ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

std::string Decode(const std::string &bytes, int64_t width, int64_t height, std::string *reason)
{
    // The expected width and height go in, and a file whose header disagrees is refused (see
    // Refusals). Callers treat an empty reason as success, and the returned string is empty on any
    // refusal.
    uint8_t *rgba = nullptr;
    const char *why = nullptr;
    int ok = PngDecodeRgba((const uint8_t *)bytes.data(), bytes.size(), width, height, &rgba, &why);
    *reason = why != nullptr ? why : "";
    // On success the buffer holds width * height * 4 bytes, 13 * 7 * 4 = 364 here. It is released
    // with free either way, and free on a null pointer does nothing.
    std::string out = ok ? std::string((char *)rgba, (size_t)(width * height * 4)) : std::string();
    free(rgba);
    return out;
}

// ffmpeg writes each picture with every -pred mode, and our decode must equal ffmpeg's own RGBA
// reading of it. For rgb24 files the reader's alpha must therefore also match what ffmpeg
// supplies.
TEST(PngReader, FfmpegEncodedPicturesWithEachPredictor)
{
    zvtest::TempDir dir;
    for (const char *format : {"rgb24", "rgba"}) {
        uint32_t channels = std::string(format) == "rgba" ? 4 : 3;
        std::vector<uint8_t> pixels = Picture(channels);
        // The raw input is rewritten once per format, before the predictor loop reuses it.
        zvtest::WriteFile(dir.sub("in.raw"), std::string(pixels.begin(), pixels.end()));
        for (const char *pred : {"none", "sub", "up", "avg", "paeth", "mixed"}) {
            SCOPED_TRACE(std::string(format) + " " + pred);
            std::string out = dir.sub(std::string(format) + pred + ".png");
            zvtest::ChildResult made = zvtest::RunTool(
                "ffmpeg", {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", format, "-s",
                           std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i", dir.sub("in.raw"),
                           "-pred", pred, "-pix_fmt", format, out});
            // ASSERT ends the test at once if ffmpeg could not write the file.
            ASSERT_EQ(made.status, 0) << made.err;
            std::string reason;
            std::string ours = Decode(zvtest::ReadFile(out), kWidth, kHeight, &reason);
            ASSERT_EQ(reason, "");
            EXPECT_EQ(ours, FfmpegRgba(out));
        }
    }
}

// Our fixture writer picks each row's filter and adds a palette with tRNS alphas. ffmpeg decodes
// the same file as the reference.
TEST(PngReader, FixtureFiltersAndPalette)
{
    zvtest::TempDir dir;
    struct Case {
        const char *name;
        uint8_t colourType;
    } cases[] = {{"rgb", 2}, {"rgba", 6}, {"palette", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::PngFixture png;
        png.width = kWidth;
        png.height = kHeight;
        png.colourType = c.colourType;
        if (c.colourType == 3) {
            // Indices run i * 7 % 12. Since 7 and 12 share no factor, the 91 pixels cycle through
            // all twelve values: for example, i = 10 gives 70 % 12 = 10 and i = 5 gives 35 % 12 =
            // 11.
            for (uint32_t i = 0; i < kWidth * kHeight; i++) {
                png.pixels.push_back((uint8_t)(i * 7 % 12)); // indices 10 and 11 lie beyond the palette
            }
            // Ten entries of (25i, 250 - 20i, i * i), so entry 0 is (0, 250, 0).
            for (int i = 0; i < 10; i++) {
                png.palette.insert(png.palette.end(), {(uint8_t)(i * 25), (uint8_t)(250 - i * 20), (uint8_t)(i * i)});
            }
            // Only entries 0 to 3 get tRNS alphas; the PNG standard makes entries 4 to 9 opaque.
            png.alphas = {0, 128, 255, 7};
        } else {
            png.pixels = Picture(c.colourType == 6 ? 4 : 3);
        }
        // One filter per row for all seven rows: none, sub, up, average, Paeth twice, then sub.
        png.filters = {0, 1, 2, 3, 4, 4, 1};
        std::string path = dir.sub(std::string(c.name) + ".png");
        std::string bytes = zvtest::EncodePng(png);
        zvtest::WriteFile(path, bytes);
        std::string reason;
        std::string ours = Decode(bytes, kWidth, kHeight, &reason);
        ASSERT_EQ(reason, "");
        std::string expected = FfmpegRgba(path);
        if (c.colourType == 3) {
            // Indices beyond the palette read entry 0 here; ffmpeg reads them
            // as black. Both agree everywhere else.
            for (uint32_t i = 0; i < kWidth * kHeight; i++) {
                if (png.pixels[i] >= 10) {
                    expected.replace(i * 4, 4, std::string("\0\0\0\0", 4));
                    // Entry 0 with its tRNS alpha of 0 is the bytes 0x00 0xFA 0x00 0x00, with 0xFA
                    // being 250. Once that is checked, both sides are zeroed so the final
                    // comparison covers only the other pixels.
                    EXPECT_EQ(ours.substr(i * 4, 4), std::string("\0\xfa\0\0", 4)) << i;
                    ours.replace(i * 4, 4, std::string("\0\0\0\0", 4));
                }
            }
        }
        EXPECT_EQ(ours, expected);
    }
}

TEST(PngReader, Refusals)
{
    zvtest::TempDir dir;
    zvtest::PngFixture good;
    good.width = 4;
    good.height = 2;
    good.colourType = 2;
    // A 4 by 2 RGB picture with every byte 9, the base each refusal changes.
    good.pixels.assign(4 * 2 * 3, 9);
    // Copies good, applies one change and encodes the result, so each such case differs from the
    // valid file in that one field.
    auto with = [&](auto change) {
        zvtest::PngFixture png = good;
        change(png);
        return zvtest::EncodePng(png);
    };
    std::string valid = zvtest::EncodePng(good);
    std::string corrupt = valid;
    // IEND fills the last 12 bytes and the IDAT's CRC the 4 before it. So size - 20 is the fourth
    // data byte from the end, the start of the zlib stream's Adler-32 checksum.
    corrupt[valid.size() - 20] ^= 0x55; // inside the second IDAT's data
    // Filter type 5 lies past the types 0 to 4 that PNG defines; EncodePng writes the byte with no
    // prediction.
    std::string badFilter = with([](zvtest::PngFixture &p) { p.filters = {5}; });

    // 16-bit and grey pictures from ffmpeg.
    auto ffmpegPng = [&](const char *format) {
        std::string out = dir.sub(std::string(format) + ".png");
        // ffmpeg converts 4 by 2 pixels of rgb48be, 6 bytes each and all 0x40, into format. Every
        // call rewrites the same grey.raw input.
        zvtest::WriteFile(dir.sub("grey.raw"), std::string(4 * 2 * 6, '\x40'));
        zvtest::ChildResult made = zvtest::RunTool(
            "ffmpeg", {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb48be", "-s", "4x2", "-i",
                       dir.sub("grey.raw"), "-pix_fmt", format, out});
        EXPECT_EQ(made.status, 0) << made.err;
        return zvtest::ReadFile(out);
    };
    // "short" stops at 7 of the 8 signature bytes. "no image data" keeps 33 bytes: the 8-byte
    // signature plus IHDR's 25 (length, type, 13 body bytes, CRC), so the file ends right after
    // the header. "wrong size" asks for 4 by 3 from a 4 by 2 file.
    struct Case {
        const char *name;
        std::string bytes;
        int64_t width;
        int64_t height;
        const char *reason;
    } cases[] = {
        {"valid", valid, 4, 2, ""},
        {"short", valid.substr(0, 7), 4, 2, "is not a PNG"},
        {"no signature", "GIF89a......", 4, 2, "is not a PNG"},
        {"wrong size", valid, 4, 3, "has the wrong dimensions; the size is fixed by the texture"},
        {"interlaced", with([](zvtest::PngFixture &p) { p.interlace = 1; }), 4, 2, "is interlaced"},
        {"16 bits", ffmpegPng("rgb48be"), 4, 2, "is not 8 bits per channel"},
        {"grey", ffmpegPng("gray"), 4, 2, "is not RGB, RGBA or palette colour"},
        {"palette missing", with([](zvtest::PngFixture &p) { p.colourType = 3; p.pixels.assign(8, 0); }), 4, 2,
         "has no palette"},
        {"no image data", valid.substr(0, 33), 4, 2, "has no image data"},
        {"damaged data", corrupt, 4, 2, "has image data that cannot be decompressed"},
        {"invalid filter", badFilter, 4, 2, "uses an invalid row filter"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        Decode(c.bytes, c.width, c.height, &reason);
        // Only the reason is checked; Decode's pixels are discarded.
        EXPECT_EQ(reason, c.reason);
    }
}

// PngDecodeRgbaWithin takes a bound instead of fixed sides and reports the sides it found.
TEST(PngReader, LimitEntry)
{
    // Any size up to the limit, past the fixed entry's video-memory caps;
    // beyond the limit or 0 refused with the same reason.
    struct Case {
        uint32_t width, height, limit;
        const char *reason;
    } cases[] = {
        {13, 7, 13, ""},
        {4097, 1, 16384, ""},
        {1, 513, 16384, ""},
        {14, 7, 13, "has dimensions of 0 or beyond the texture limit"},
        {13, 14, 13, "has dimensions of 0 or beyond the texture limit"},
        {0, 7, 13, "has dimensions of 0 or beyond the texture limit"},
        {13, 7, 0, "has dimensions of 0 or beyond the texture limit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " under " + std::to_string(c.limit));
        zvtest::PngFixture png;
        png.width = c.width;
        png.height = c.height;
        // The fixture's default colour type is RGBA at 8 bits, so 4 bytes per pixel. For 0 by 7
        // the picture has no bytes, and each row is just its filter byte.
        png.pixels.resize((size_t)c.width * c.height * 4);
        for (size_t i = 0; i < png.pixels.size(); i++) {
            // Bytes i * 13 + 5 wrapped to 8 bits, so neighbouring bytes differ and a misplaced row
            // would show.
            png.pixels[i] = (uint8_t)(i * 13 + 5);
        }
        std::string bytes = zvtest::EncodePng(png);
        // The sides start at 99 and the buffer at null, so the test sees what the call writes: on
        // refusal width must come back 0 and rgba stay null.
        uint32_t width = 99;
        uint32_t height = 99;
        uint8_t *rgba = nullptr;
        const char *reason = nullptr;
        int ok = PngDecodeRgbaWithin((const uint8_t *)bytes.data(), bytes.size(), c.limit, &width, &height, &rgba,
                                     &reason);
        EXPECT_EQ(std::string(reason != nullptr ? reason : ""), c.reason);
        // Success is 1 exactly when the case expects no reason.
        EXPECT_EQ(ok, c.reason[0] == '\0' ? 1 : 0);
        if (ok) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
            EXPECT_EQ(std::string((char *)rgba, png.pixels.size()), std::string(png.pixels.begin(), png.pixels.end()));
        } else {
            EXPECT_EQ(rgba, nullptr);
            EXPECT_EQ(width, 0u);
        }
        free(rgba);
    }
}

} // namespace
