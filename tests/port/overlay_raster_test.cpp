// The overlay's software raster (run under AddressSanitizer with the rest
// of the suite): blending and its rounding, the coverage of rectangle and
// stroke edges, clipping on tiny surfaces and the untouched extra row,
// text alignment and oversized glyphs against the font's own metrics from
// stb_truetype, the PPM dump and the painted panel's frame. Expected pixels
// are worked by hand from the blend rule (old x (1 - a) + colour x a x 255,
// + 0.5 truncated).
#include "port/overlay_raster.h"

#include "port/base/embedded_fonts.h"
#include "tests/support/temp_dir.h"

#include <stb_truetype.h>

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string.h>
#include <string>
#include <vector>

namespace {

using Pixel = std::array<uint8_t, 4>;

// A surface of width x (height + 1) that frees itself.
struct Canvas {
    OverlaySurface s = {nullptr, 0, 0};
    Canvas(int32_t width, int32_t height) { EXPECT_EQ(OverlaySurfaceResize(&s, width, height), 1); }
    ~Canvas() { OverlaySurfaceRelease(&s); }
    Pixel at(int32_t x, int32_t y) const
    {
        const uint8_t *p = s.pixels + ((size_t)y * (size_t)s.width + (size_t)x) * 4u;
        return {p[0], p[1], p[2], p[3]};
    }
    void put(int32_t x, int32_t y, Pixel v) { memcpy(s.pixels + ((size_t)y * (size_t)s.width + (size_t)x) * 4u, v.data(), 4); }
    std::vector<uint8_t> bytes() const
    {
        return std::vector<uint8_t>(s.pixels, s.pixels + (size_t)s.width * (size_t)s.height * 4u);
    }
    bool extraRowIsZero() const
    {
        for (int32_t x = 0; x < s.width; x++) {
            if (at(x, s.height - 1) != Pixel{0, 0, 0, 0}) {
                return false;
            }
        }
        return true;
    }
};

const OverlayColour kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
const OverlayColour kBlack = {0.0f, 0.0f, 0.0f, 1.0f};

TEST(OverlayRaster, BlendRoundsHalfUp)
{
    struct Case {
        const char *what;
        Pixel old;
        OverlayColour colour;
        float cover;
        Pixel want;
    } cases[] = {
        {"white at half over nothing: 127.5 rounds up", {0, 0, 0, 0}, kWhite, 0.5f, {128, 128, 128, 128}},
        {"black at half over white", {255, 255, 255, 255}, kBlack, 0.5f, {128, 128, 128, 255}},
        // a = 0.5: 5 + 25.5, 5 + 51, 5 + 76.5; alpha 5 + 127.5.
        {"colour alpha times cover", {10, 10, 10, 10}, {0.2f, 0.4f, 0.6f, 0.5f}, 1.0f, {31, 56, 82, 133}},
        // a = 0.01: 100 x 0.99 + 2.55 = 101.55.
        {"a faint touch", {100, 100, 100, 100}, {1.0f, 1.0f, 1.0f, 0.1f}, 0.1f, {102, 102, 102, 102}},
        {"no cover", {7, 8, 9, 10}, kWhite, 0.0f, {7, 8, 9, 10}},
        {"no alpha", {7, 8, 9, 10}, {1.0f, 1.0f, 1.0f, 0.0f}, 1.0f, {7, 8, 9, 10}},
        {"full cover replaces", {7, 8, 9, 10}, {0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, {0, 0, 255, 255}},
    };
    for (const Case &c : cases) {
        Canvas canvas(2, 2);
        canvas.put(1, 1, c.old);
        BlendPixel(&canvas.s, 1, 1, c.colour, c.cover);
        EXPECT_EQ(canvas.at(1, 1), c.want) << c.what;
    }
}

TEST(OverlayRaster, BlendSkipsPixelsOutsideAndTheExtraRow)
{
    Canvas canvas(3, 2); // rows 0..1 painted, row 2 is the extra row
    const std::vector<uint8_t> before = canvas.bytes();
    for (const auto &p : std::vector<std::array<int32_t, 2>>{{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {2, 3}, {100000, 5}}) {
        BlendPixel(&canvas.s, p[0], p[1], kWhite, 1.0f);
    }
    EXPECT_EQ(canvas.bytes(), before);
}

TEST(OverlayRaster, RectangleEdgesGetHalfCover)
{
    // x 1.5 .. 5.5, y 0 .. 3: pixel centres on the left and right edges are
    // half covered, the ones a pixel away not at all; the top edge lies on
    // the pixel boundary, so row 0 is fully covered.
    Canvas canvas(8, 4);
    FillRoundRect(&canvas.s, 1.5f, 0.0f, 4.0f, 3.0f, 0.0f, kWhite);
    const uint8_t want[] = {0, 128, 255, 255, 255, 128, 0, 0};
    for (int32_t y = 0; y < 4; y++) {
        for (int32_t x = 0; x < 8; x++) {
            const uint8_t v = y < 3 ? want[x] : 0;
            EXPECT_EQ(canvas.at(x, y), (Pixel{v, v, v, v})) << x << ", " << y;
        }
    }
    EXPECT_TRUE(canvas.extraRowIsZero());
}

TEST(OverlayRaster, RoundedCornerFollowsTheCircle)
{
    // A 10 x 10 square with radius 5 is a disc around (5, 5).
    Canvas canvas(10, 10);
    FillRoundRect(&canvas.s, 0.0f, 0.0f, 10.0f, 10.0f, 5.0f, kWhite);
    struct Case {
        int32_t x, y;
        uint8_t v;
    } cases[] = {
        {0, 0, 0},   // centre 6.36 from the middle
        {1, 1, 140}, // 4.95: cover 0.55
        {2, 0, 90},  // 5.15: cover 0.35
        {5, 5, 255},
        {0, 5, 248}, // 4.53: cover 0.97
    };
    for (const Case &c : cases) {
        EXPECT_EQ(canvas.at(c.x, c.y)[3], c.v) << c.x << ", " << c.y;
    }
}

TEST(OverlayRaster, SegmentCoverFallsOffWithDistance)
{
    // A stroke 2 thick along y = 5.25 from x 2 to 8.
    Canvas canvas(12, 10);
    DrawSegment(&canvas.s, 2.0f, 5.25f, 8.0f, 5.25f, 2.0f, kWhite);
    EXPECT_EQ(canvas.at(5, 3)[3], 0);   // 1.75 away
    EXPECT_EQ(canvas.at(5, 4)[3], 191); // 0.75 away: cover 0.75
    EXPECT_EQ(canvas.at(5, 5)[3], 255);
    EXPECT_EQ(canvas.at(5, 6)[3], 64);  // 1.25 away: cover 0.25
    EXPECT_EQ(canvas.at(8, 5)[3], 240); // round cap: 0.559 from the end
    EXPECT_EQ(canvas.at(9, 5)[3], 0);   // 1.52 from the end

    Canvas dot(10, 10);
    DrawSegment(&dot.s, 5.0f, 5.0f, 5.0f, 5.0f, 2.0f, kWhite);
    EXPECT_EQ(dot.at(4, 4)[3], 202); // 0.707 from the point: cover 0.793
    EXPECT_EQ(dot.at(5, 5)[3], 202);
    EXPECT_EQ(dot.at(3, 4)[3], 0);
    EXPECT_EQ(dot.at(4, 3)[3], 0);
}

TEST(OverlayRaster, TinySurfacesClipEverything)
{
    // Each draws far past the one or two pixels there are; AddressSanitizer
    // watches the writes, and the extra row stays untouched.
    for (const auto &size : std::vector<std::array<int32_t, 2>>{{1, 1}, {2, 1}, {1, 3}}) {
        Canvas canvas(size[0], size[1]);
        FillRoundRect(&canvas.s, -50.0f, -50.0f, 200.0f, 200.0f, 10.0f, kWhite);
        DrawSegment(&canvas.s, -100.0f, -100.0f, 100.0f, 100.0f, 30.0f, kWhite);
        DrawSegment(&canvas.s, 1.0e6f, 1.0e6f, 1.0e6f, 1.0e6f, 3.0f, kWhite);
        DrawText(&canvas.s, "Settings", kOverlayAlignCentre, 0.0f, 10.0f, 60.0f, kWhite);
        DrawText(&canvas.s, "W", kOverlayAlignLeft, -3.0f, 2.0f, 200.0f, kWhite);
        // Nonsense positions draw nothing (and convert nothing out of range).
        const float nan = std::numeric_limits<float>::quiet_NaN();
        FillRoundRect(&canvas.s, nan, 0.0f, 4.0f, 4.0f, 1.0f, kBlack);
        DrawSegment(&canvas.s, nan, nan, 1.0f, 1.0f, 1.0f, kBlack);
        DrawText(&canvas.s, "W", kOverlayAlignLeft, 1.0e30f, 0.0f, 20.0f, kBlack);
        DrawText(&canvas.s, "W", kOverlayAlignLeft, 0.0f, 5.0f, 1.0e30f, kBlack);
        EXPECT_EQ(canvas.at(0, 0), (Pixel{255, 255, 255, 255}));
        EXPECT_TRUE(canvas.extraRowIsZero());
    }
    OverlaySurface none = {nullptr, 0, 0};
    EXPECT_EQ(OverlaySurfaceResize(&none, 0, 10), 0);
    EXPECT_EQ(OverlaySurfaceResize(&none, 10, 0), 0);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}

TEST(OverlayRaster, ResizeKeepsOnlyASurfaceOfTheSameSize)
{
    Canvas canvas(4, 3);
    EXPECT_EQ(canvas.s.height, 4);
    canvas.put(1, 1, {9, 9, 9, 9});
    ASSERT_EQ(OverlaySurfaceResize(&canvas.s, 4, 3), 1);
    EXPECT_EQ(canvas.at(1, 1), (Pixel{9, 9, 9, 9})) << "kept";
    // Same pixel count, other shape: a fresh, zeroed surface.
    ASSERT_EQ(OverlaySurfaceResize(&canvas.s, 8, 1), 1);
    EXPECT_EQ(canvas.s.width, 8);
    EXPECT_EQ(canvas.s.height, 2);
    for (int32_t x = 0; x < 8; x++) {
        EXPECT_EQ(canvas.at(x, 0), (Pixel{0, 0, 0, 0}));
    }
}

// The font's own advance sum for a text at a size, from stb_truetype.
float AdvanceSum(const char *text, float size)
{
    stbtt_fontinfo font;
    EXPECT_NE(stbtt_InitFont(&font, ibm_plex_sans_ttf, stbtt_GetFontOffsetForIndex(ibm_plex_sans_ttf, 0)), 0);
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, size);
    float sum = 0.0f;
    for (const unsigned char *c = (const unsigned char *)text; *c != 0; c++) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, *c, &advance, &bearing);
        sum += (float)advance * scale;
    }
    return sum;
}

TEST(OverlayText, AlignmentShiftsThePenByTheAdvanceWidth)
{
    ASSERT_EQ(OverlayFontReady(), 1);
    const char text[] = "Render resolution";
    const float size = 17.0f;
    const float width = AdvanceSum(text, size);
    EXPECT_FLOAT_EQ(OverlayTextWidth(text, size), width);
    ASSERT_GT(width, 100.0f);

    Canvas left(300, 40), centred(300, 40), right(300, 40);
    DrawText(&left.s, text, kOverlayAlignLeft, 20.0f, 30.0f, size, kWhite);
    DrawText(&centred.s, text, kOverlayAlignCentre, 20.0f + width * 0.5f, 30.0f, size, kWhite);
    DrawText(&right.s, text, kOverlayAlignRight, 20.0f + width, 30.0f, size, kWhite);
    EXPECT_EQ(centred.bytes(), left.bytes());
    EXPECT_EQ(right.bytes(), left.bytes());

    // The ink spans the advance width, give or take the side bearings.
    int32_t leftmost = 300, rightmost = -1;
    for (int32_t y = 0; y < 40; y++) {
        for (int32_t x = 0; x < 300; x++) {
            if (left.at(x, y)[3] != 0) {
                leftmost = x < leftmost ? x : leftmost;
                rightmost = x > rightmost ? x : rightmost;
            }
        }
    }
    EXPECT_GE(leftmost, 20);
    EXPECT_LE(leftmost, 23);
    EXPECT_LE(rightmost, 20 + (int32_t)width);
    EXPECT_GE(rightmost, 20 + (int32_t)width - 4);
}

TEST(OverlayText, FlatLettersStandOnTheBaseline)
{
    ASSERT_EQ(OverlayFontReady(), 1);
    // y 30.4 rounds to baseline 30: the last ink row is 29; cap height
    // (0.698 em in IBM Plex Sans) at 40 pixels reaches about 28 above.
    Canvas canvas(200, 40);
    DrawText(&canvas.s, "HIT", kOverlayAlignLeft, 5.0f, 30.4f, 40.0f, kWhite);
    int32_t lowest = -1, highest = 40;
    for (int32_t y = 0; y < 40; y++) {
        for (int32_t x = 0; x < 200; x++) {
            if (canvas.at(x, y)[3] != 0) {
                lowest = y > lowest ? y : lowest;
                highest = y < highest ? y : highest;
            }
        }
    }
    EXPECT_EQ(lowest, 29);
    EXPECT_GE(highest, 1);
    EXPECT_LE(highest, 3);
}

TEST(OverlayText, AGlyphTooTallIsSkippedAndTheNextKeepsItsPlace)
{
    ASSERT_EQ(OverlayFontReady(), 1);
    // At 400 pixels per em a capital is taller than 256 pixels; the full
    // stop is not.
    const float size = 400.0f;
    Canvas both(600, 420), alone(600, 420);
    DrawText(&both.s, "H.", kOverlayAlignLeft, 10.0f, 400.0f, size, kWhite);
    DrawText(&alone.s, ".", kOverlayAlignLeft, 10.0f + AdvanceSum("H", size), 400.0f, size, kWhite);
    EXPECT_EQ(both.bytes(), alone.bytes());
    bool inked = false;
    for (uint8_t b : alone.bytes()) {
        inked = inked || b != 0;
    }
    EXPECT_TRUE(inked);
}

TEST(OverlayDump, CompositesOverGrey)
{
    zvtest::TempDir dir;
    Canvas canvas(3, 1);
    canvas.put(0, 0, {0, 0, 0, 0});
    canvas.put(1, 0, {200, 100, 50, 255});
    canvas.put(2, 0, {64, 32, 16, 128}); // + (10200 - 5120) / 255 = 19
    canvas.put(0, 1, {255, 255, 255, 255}); // the extra row is not written
    const std::string path = dir.sub("panel.ppm");
    ASSERT_EQ(OverlaySurfaceDump(&canvas.s, path.c_str()), 1);
    const std::string want = std::string("P6\n3 1\n255\n") + std::string("\x28\x28\x28", 3) +
                             std::string("\xC8\x64\x32", 3) + std::string("\x53\x33\x23", 3);
    EXPECT_EQ(zvtest::ReadFile(path), want);
    EXPECT_EQ(OverlaySurfaceDump(&canvas.s, dir.sub("missing/panel.ppm").c_str()), 0);
}

TEST(OverlayPaintTest, FrameBodyHighlightAndTheDimmingTexel)
{
    ASSERT_EQ(OverlayFontReady(), 1);
    OverlayModel model;
    memset(&model, 0, sizeof(model));
    model.config.internal_scale = 1.0f;
    model.config.draw_distance = 1.0f;
    model.open = 1;
    OverlayLayout layout = {1.0f, 0, 0, 600, 814};
    Canvas canvas(600, 814);
    canvas.put(3, 814, {1, 2, 3, 4}); // the extra row is cleared by the paint
    OverlayPaint(&canvas.s, &model, &layout);
    // Outside the rounded corner.
    EXPECT_EQ(canvas.at(0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(canvas.at(599, 813), (Pixel{0, 0, 0, 0}));
    // The border (white at 0.1: 26) only, on the left edge.
    EXPECT_EQ(canvas.at(0, 400), (Pixel{26, 26, 26, 26}));
    // Body at 0.96 over the border: 26 x 0.04 + (0.075, 0.082, 0.102) x
    // 0.96 x 255, alpha 1.04 + 244.8.
    EXPECT_EQ(canvas.at(8, 300), (Pixel{19, 21, 26, 246}));
    // The selected first row's highlight (accent at 0.16) over the body.
    EXPECT_EQ(canvas.at(250, 135), (Pixel{27, 43, 63, 247}));
    // The dimming texel, and nothing else in the extra row.
    EXPECT_EQ(canvas.at(0, 814), (Pixel{0, 0, 0, 255}));
    for (int32_t x = 1; x < 600; x++) {
        ASSERT_EQ(canvas.at(x, 814), (Pixel{0, 0, 0, 0})) << x;
    }
    // The title is inked: some pixel of "Settings" is near the text colour.
    bool title = false;
    for (int32_t y = 15; y < 41 && !title; y++) {
        for (int32_t x = 32; x < 140 && !title; x++) {
            title = canvas.at(x, y)[0] > 200;
        }
    }
    EXPECT_TRUE(title);
}

} // namespace
