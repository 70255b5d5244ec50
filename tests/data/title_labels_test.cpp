// The title-menu labels: the font labels' plates, letters, centring and
// shadow (measured on the pictures), a mod's pictures with their size check
// and retry rules, and the built-in pictures and palettes.
#include "data/mod_assets.h"
#include "data/title_labels.h"
#include "port/base/runtime_config.h"
#include "tests/data/png_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string.h>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

Rgb At(const uint8_t *picture, int x, int y)
{
    const uint8_t *p = picture + y * kTitleLabelRgbRowBytes + x * 3;
    return {p[0], p[1], p[2]};
}

struct Look {
    const char *name;
    int selected;
    Rgb first, plate, last, shadow, text;
};

const Look kLooks[] = {
    {"normal", 0, {152, 152, 152}, {120, 120, 120}, {72, 72, 72}, {48, 48, 48}, {8, 8, 8}},
    {"selected", 1, {248, 112, 112}, {208, 80, 72}, {144, 32, 32}, {88, 8, 8}, {8, 0, 0}},
};

TEST(TitleLabels, FontPlatesLettersAndShadow)
{
    for (const Look &look : kLooks) {
        // Solid letter pixels and solid shadow pixels of all seven labels,
        // to find the offset between the two.
        std::vector<std::array<int, 3>> letters, shadows; // label, x, y
        for (int label = 0; label < kTitleLabelCount; label++) {
            SCOPED_TRACE(std::string(look.name) + " label " + std::to_string(label));
            const uint8_t *picture = MenuLabelFontPixels(label, look.selected);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(MenuLabelFontPixels(label, look.selected), picture) << "drawn once, then kept";
            int left = kTitleLabelWidth, right = -1, solid = 0;
            for (int y = 0; y < kTitleLabelHeight; y++) {
                // The plate's edge columns are never drawn on.
                EXPECT_TRUE(At(picture, 0, y) == look.first) << y;
                EXPECT_TRUE(At(picture, kTitleLabelWidth - 1, y) == look.last) << y;
                for (int x = 1; x < kTitleLabelWidth - 1; x++) {
                    Rgb p = At(picture, x, y);
                    if (p == look.text) {
                        solid++;
                        letters.push_back({label, x, y});
                        left = std::min(left, x);
                        right = std::max(right, x);
                    } else if (p == look.shadow) {
                        shadows.push_back({label, x, y});
                    }
                }
            }
            // The drawer takes pixel 2 of row 0 as the plate's colour.
            EXPECT_TRUE(At(picture, 2, 0) == look.plate);
            EXPECT_GT(solid, 40);
            // Centred: the solid letters stand as far from one edge as from
            // the other, within a pixel each way.
            EXPECT_LE(std::abs((left - 1) - (kTitleLabelWidth - 2 - right)), 2) << left << ".." << right;
        }
        // Solid shadow pixels are solid letter pixels moved one right and one
        // down (but where the next letter's shadow covers the letter), and no
        // other offset explains as many.
        auto explained = [&](int dx, int dy) {
            int count = 0;
            for (const auto &s : shadows) {
                std::array<int, 3> from = {s[0], s[1] - dx, s[2] - dy};
                count += std::find(letters.begin(), letters.end(), from) != letters.end();
            }
            return count;
        };
        ASSERT_GT(shadows.size(), 20u) << look.name;
        EXPECT_GE(explained(1, 1) * 5, (int)shadows.size() * 4) << look.name;
        for (int dy = -2; dy <= 2; dy++) {
            for (int dx = -2; dx <= 2; dx++) {
                if (dx != 1 || dy != 1) {
                    EXPECT_LT(explained(dx, dy), explained(1, 1)) << look.name << " " << dx << "," << dy;
                }
            }
        }
    }
    EXPECT_EQ(MenuLabelFontPixels(7, 0), nullptr);
    EXPECT_EQ(MenuLabelFontPixels(-1, 1), nullptr);
}

TEST(TitleLabels, BuiltInPicturesAndPalettes)
{
    for (int picture = 0; picture < kTitlePictureCount; picture++) {
        int plate = 0, letters = 0;
        for (int y = 0; y < kTitleLabelHeight; y++) {
            for (int x = 0; x < kTitleLabelWidth; x++) {
                int32_t index = TitleImageIndex(picture, x, y);
                ASSERT_GE(index, 0);
                ASSERT_LE(index, 15);
                plate += index == kTitlePicturePlate;
                letters += index == 15;
            }
        }
        EXPECT_GT(plate, kTitleLabelWidth * kTitleLabelHeight / 2) << picture;
        EXPECT_GT(letters, 20) << picture;
        // The edges: light on the left, dark on the right.
        EXPECT_EQ(TitleImageIndex(picture, 0, 8), 1) << picture;
        EXPECT_EQ(TitleImageIndex(picture, 111, 8), 12) << picture;
    }
    // Each picture is its own.
    for (int a = 0; a < kTitlePictureCount; a++) {
        for (int b = a + 1; b < kTitlePictureCount; b++) {
            int differ = 0;
            for (int y = 0; y < kTitleLabelHeight; y++) {
                for (int x = 0; x < kTitleLabelWidth; x++) {
                    differ += TitleImageIndex(a, x, y) != TitleImageIndex(b, x, y);
                }
            }
            EXPECT_GT(differ, 0) << a << " and " << b;
        }
    }
    const struct {
        int32_t picture, x, y;
    } outside[] = {{6, 50, 8}, {-1, 50, 8}, {0, 112, 8}, {0, -1, 8}, {0, 50, 16}, {0, 50, -1}};
    for (const auto &o : outside) {
        EXPECT_EQ(TitleImageIndex(o.picture, o.x, o.y), kTitlePicturePlate) << o.picture << " " << o.x << "," << o.y;
    }
    for (int y = 0; y < kTitleLabelHeight; y++) {
        for (int x = 0; x < kTitleLabelWidth; x++) {
            ASSERT_EQ(TitleImageIndex(6, x, y), kTitlePicturePlate);
        }
    }
    const struct {
        int32_t selected, index;
        uint16_t colour;
    } colours[] = {{0, 0, 0x8000}, {0, 4, 0xBDEF}, {0, 15, 0x8421}, {1, 1, 0xB9DF}, {1, 4, 0xA55A},
                   {1, 15, 0x8000}, {5, 14, 0x8001}, {0, 16 + 4, 0xBDEF}, {1, -1, 0x8000}};
    for (const auto &c : colours) {
        EXPECT_EQ(TitleImageColor(c.selected, c.index), c.colour) << c.selected << " " << c.index;
    }
}

class TitleModLabels : public zvtest::HermeticTest {
protected:
    void SetUp() override
    {
        HermeticTest::SetUp();
        RuntimeConfigReset();
        ModAssetsShutdown();
        m_mods = root() + "/mods";
        zvtest::MakeDirectories(m_mods + "/textures");
        zvtest::WriteFile(m_mods + "/mod.toml", "[mod]\nid = \"labels\"\n[textures]\n"
                                                "\"ui.title.grand-prix\" = \"textures/gp.png\"\n"
                                                "\"ui.title.grand-prix.selected\" = \"textures/gp-on.png\"\n");
        Store("mods.directory", m_mods.c_str());
    }
    void TearDown() override
    {
        ModAssetsShutdown();
        RuntimeConfigReset();
        HermeticTest::TearDown();
    }

    static std::string Png(uint32_t width, uint32_t height, std::vector<uint8_t> *pixels)
    {
        zvtest::PngFixture png;
        png.width = width;
        png.height = height;
        png.colourType = 6;
        for (uint32_t i = 0; i < width * height; i++) {
            png.pixels.insert(png.pixels.end(), {(uint8_t)i, (uint8_t)(i >> 8), 77, (uint8_t)(i * 3)});
        }
        *pixels = png.pixels;
        return zvtest::EncodePng(png);
    }

    std::string m_mods;
};

TEST_F(TitleModLabels, SizeCheckAndRetries)
{
    std::vector<uint8_t> pixels;
    zvtest::WriteFile(m_mods + "/textures/gp.png", Png(112, 17, &pixels));
    zvtest::StderrCapture capture;
    EXPECT_EQ(MenuImage(0, 0), nullptr);
    EXPECT_NE(capture.take().find("zorv-port: ui.title.grand-prix must be a valid 112x16 PNG\n"), std::string::npos);
    // The font label stands in; the same key is not tried again, not even
    // when the file is mended, until the mods change.
    EXPECT_NE(MenuLabelFontPixels(0, 0), nullptr);
    std::vector<uint8_t> good;
    zvtest::WriteFile(m_mods + "/textures/gp.png", Png(112, 16, &good));
    zvtest::StderrCapture again;
    EXPECT_EQ(MenuImage(0, 0), nullptr);
    EXPECT_EQ(again.take(), "");
    // A key whose file is missing says nothing; an entry without a key in
    // the manifest, and label 7, give none.
    zvtest::StderrCapture quiet;
    EXPECT_EQ(MenuImage(0, 1), nullptr);
    EXPECT_EQ(MenuImage(2, 0), nullptr);
    EXPECT_EQ(MenuImage(7, 0), nullptr);
    EXPECT_EQ(quiet.take(), "");

    ModAssetsShutdown();
    const uint8_t *picture = MenuImage(0, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(memcmp(picture, good.data(), kTitleLabelRgbaBytes), 0);
    EXPECT_EQ(MenuImage(0, 0), picture);
}

} // namespace
