// What the team module puts into video memory, through a recording double
// of the GPU library's transfer queue: the sample logos composed from the
// builder's sample block, the team-name texture, the blank palette and the
// editor's faded palette, whose place no loaded image may share.
#include "data/asset_containers.h"
#include "data/asset_install.h"
#include "game/data/design_mode_data.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/team_logo.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/upload_recorder.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/team_logo_samples.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

using zvtest::RecordUpload;
using zvtest::Upload;

// Fixture that routes the GPU call table's addque2 entry into the shared recorder, so every
// transfer the team code issues is captured as an Upload. It also snapshots the logo canvas, its
// palette and the sample-block pointer, so each test can overwrite those globals freely.
class TeamLogoUploadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole table is saved before addque2 is replaced, so TearDown can put back every
        // entry as it was.
        m_saved = _gpucb;
        _gpucb.addque2 = RecordUpload;
        zvtest::RecordedUploads().clear();
        // These copies are written back in TearDown, so writes a test makes to the canvas, palette
        // or sample pointer never leak into the next test.
        memcpy(m_canvas, g_TeamLogoCanvas, sizeof m_canvas);
        memcpy(m_clut, g_TeamLogoClut, sizeof m_clut);
        m_samples = g_TeamLogoSampleData;
    }
    void TearDown() override
    {
        _gpucb = m_saved;
        zvtest::RecordedUploads().clear();
        memcpy(g_TeamLogoCanvas, m_canvas, sizeof m_canvas);
        memcpy(g_TeamLogoClut, m_clut, sizeof m_clut);
        g_TeamLogoSampleData = m_samples;
    }
    // The recorder list is shared by all tests; tests that count uploads clear it just before the
    // calls they check.
    static std::vector<Upload> &Uploads(void) { return zvtest::RecordedUploads(); }
    // Each field is checked on its own, so a failure names the coordinate that differs and carries
    // the caller's label.
    static void ExpectRect(const Upload &u, int x, int y, int w, int h, const std::string &what)
    {
        EXPECT_EQ(u.rect.x, x) << what;
        EXPECT_EQ(u.rect.y, y) << what;
        EXPECT_EQ(u.rect.w, w) << what;
        EXPECT_EQ(u.rect.h, h) << what;
    }
    GpuCallTable m_saved;
    uint32_t m_canvas[kTeamLogoWordCount];
    uint16_t m_clut[kTeamLogoColourCount];
    const uint8_t *m_samples = nullptr;
};

TEST_F(TeamLogoUploadsTest, SampleLogoIsTheEmblemOverTheBackground)
{
    // The block must stay alive through both compose calls, because only its data pointer is
    // stored in g_TeamLogoSampleData.
    const AssetBytes block = AssetBuildTeamLogoSamples();
    g_TeamLogoSampleData = block.data();
    // A marker in entry 0 shows that composing never writes that entry.
    g_TeamLogoClut[0] = 0x1234;
    TeamLogoEditorState editor{};
    ComposeSampleTeamLogo(&editor, kAssetSampleEmblem, kAssetSampleBackground);
    EXPECT_EQ(g_TeamLogoClut[0], 0x1234) << "entry 0 is kept";
    // Entries 1 to 11 come from the emblem and 12 to 15 from the background. The editor's
    // paletteCopy leaves out entry 0, so palette entry i sits at paletteCopy[i - 1].
    for (int32_t i = 1; i <= 15; i++) {
        const uint16_t expected = i <= 11 ? AssetSampleEmblemColour(i) : AssetSampleBackgroundColour(i);
        EXPECT_EQ(g_TeamLogoClut[i], expected) << "entry " << i;
        EXPECT_EQ(editor.paletteCopy[i - 1], expected) << "the editor's copy of " << i;
    }
    for (int32_t y = 0; y < kTeamLogoSize; y++) {
        for (int32_t x = 0; x < kTeamLogoSize; x++) {
            // The expected image is a 24×24 square, 20 to 43 inclusive, in colour 5 over bands
            // four rows tall that alternate between 12 and 13. For example, row 5 gives 5 / 4 = 1,
            // which is odd, so the band colour is 13.
            const bool square = x >= 20 && x <= 43 && y >= 20 && y <= 43;
            const int32_t stripe = y / 4 % 2 == 0 ? 12 : 13;
            ASSERT_EQ(TeamLogoPixel(g_TeamLogoCanvas, x, y), square ? 5 : stripe) << x << "," << y;
        }
    }
    // The partners of both samples share their images but not palettes.
    ComposeSampleTeamLogo(nullptr, kAssetSampleEmblem - 1, kAssetSampleBackground - 1);
    // A null editor is accepted here. The point (30, 30) lies inside the square, so it is still 5
    // with the partner samples.
    EXPECT_EQ(TeamLogoPixel(g_TeamLogoCanvas, 30, 30), 5);
    for (int32_t i = 1; i <= 15; i++) {
        EXPECT_EQ(g_TeamLogoClut[i], 0) << "the partners' palettes are empty, entry " << i;
    }
}

// The canvas and palette are filled with marker values, so any write by a rejected call shows up
// as a changed word or colour.
TEST_F(TeamLogoUploadsTest, SampleOutsideTheRangeOrWithoutTheBlockChangesNothing)
{
    const AssetBytes block = AssetBuildTeamLogoSamples();
    for (uint32_t &word : g_TeamLogoCanvas) {
        word = 0x9ABCDEF1u;
    }
    for (uint16_t &colour : g_TeamLogoClut) {
        colour = 0x4321;
    }
    // Emblem 20 and -1 and background 20 and -7 lie outside the range. The last case has valid
    // indices but no sample block. Every case must leave both globals untouched.
    const struct {
        const uint8_t *block;
        int32_t emblem, background;
    } cases[] = {{block.data(), 20, 0}, {block.data(), -1, 0}, {block.data(), 3, 20}, {block.data(), 3, -7},
                 {nullptr, 3, 7}};
    for (const auto &c : cases) {
        g_TeamLogoSampleData = c.block;
        ComposeSampleTeamLogo(nullptr, c.emblem, c.background);
        for (uint32_t word : g_TeamLogoCanvas) {
            ASSERT_EQ(word, 0x9ABCDEF1u) << c.emblem << "/" << c.background;
        }
        for (uint16_t colour : g_TeamLogoClut) {
            ASSERT_EQ(colour, 0x4321) << c.emblem << "/" << c.background;
        }
    }
}

TEST_F(TeamLogoUploadsTest, TeamNameTextureIsCentredGlyphsOnACleanArea)
{
    // The codes 84 and 200 are at or above the point where the test expects the blank tile in
    // place of a font glyph.
    const uint8_t codes[6] = {11, 10, 41, 84, 200, 0};
    const struct {
        int32_t length;
        int32_t shown;
    } cases[] = {{0, 0}, {3, 3}, {6, 6}, {9, 6}, {-2, 0}};
    for (const auto &c : cases) {
        Uploads().clear();
        UploadTeamNameTexture(codes, c.length);
        const std::string what = "length " + std::to_string(c.length);
        // The first upload clears the whole area; then one upload follows for each glyph shown, in
        // order.
        ASSERT_EQ(Uploads().size(), (size_t)(1 + c.shown)) << what;
        ExpectRect(Uploads()[0], 642, 55, 12, 8, what + ": the area cleared first");
        EXPECT_EQ(Uploads()[0].pixels, g_TeamNameBlankTile);
        for (int32_t i = 0; i < c.shown; i++) {
            const Upload &u = Uploads()[1 + i];
            // Glyphs are 2 wide and placed side by side starting at 648 - shown. For example,
            // shown = 3 gives x = 645, 647 and 649, covering 645..650, which is centred in the
            // cleared 642..653.
            ExpectRect(u, 648 - c.shown + 2 * i, 55, 2, 8, what + " glyph " + std::to_string(i));
            const void *glyph = codes[i] >= 84 ? (const void *)g_TeamNameBlankTile
                                               : (const void *)g_TeamNameFontGlyphs[codes[i]].texels;
            EXPECT_EQ(u.pixels, glyph) << what << " glyph " << i;
        }
    }
    Uploads().clear();
    // Clearing sends only the single blank-area upload.
    ClearTeamNameTexture();
    ASSERT_EQ(Uploads().size(), 1u);
    ExpectRect(Uploads()[0], 642, 55, 12, 8, "clear");
}

TEST_F(TeamLogoUploadsTest, FontGlyphsAreDistinctAndRepeat)
{
    // Entries 42..83 must match entries 0..41 byte for byte.
    for (int32_t c = 0; c < 42; c++) {
        EXPECT_EQ(memcmp(g_TeamNameFontGlyphs[c].texels, g_TeamNameFontGlyphs[c + 42].texels, 32), 0) << c;
        // Glyph 10 is the only one of the first 42 that must be entirely zero.
        const bool blank = c == 10;
        bool any = false;
        for (uint8_t byte : g_TeamNameFontGlyphs[c].texels) {
            any |= byte != 0;
            // Each byte packs two 4-bit texels. Masking with 0xEE leaves only bit 0 of each nibble
            // free, so every texel is 0 or 1.
            EXPECT_EQ(byte & 0xEE, 0) << "only colour 1 is used, glyph " << c;
        }
        EXPECT_EQ(any, !blank) << "glyph " << c;
        // The first 42 glyphs must differ from one another pairwise.
        for (int32_t d = 0; d < c; d++) {
            EXPECT_NE(memcmp(g_TeamNameFontGlyphs[c].texels, g_TeamNameFontGlyphs[d].texels, 32), 0)
                << c << " and " << d;
        }
    }
    // The 1 is a centred stem: column 3 of rows 2..5.
    for (int32_t y = 2; y <= 5; y++) {
        // A glyph row is 4 bytes. Byte 1 of a row holds columns 2 and 3, and 0x10 sets only the
        // high nibble: column 3 on, column 2 off.
        EXPECT_EQ(g_TeamNameFontGlyphs[1].texels[y * 4 + 1], 0x10) << y;
    }
    for (uint16_t texel : g_TeamNameBlankTile) {
        EXPECT_EQ(texel, 0);
    }
}

TEST_F(TeamLogoUploadsTest, ShopsGetABlankPaletteInTheLogosPlace)
{
    // The blank palette is sent to the logo palette's rectangle, 16 entries wide and one row high,
    // with every entry zero.
    RestoreTeamLogoClut();
    ASSERT_EQ(Uploads().size(), 1u);
    ExpectRect(Uploads()[0], 16, 480, 16, 1, "blank palette");
    const uint16_t *colours = static_cast<const uint16_t *>(Uploads()[0].pixels);
    for (int32_t i = 0; i < 16; i++) {
        EXPECT_EQ(colours[i], 0) << i;
    }
}

TEST_F(TeamLogoUploadsTest, FadedPaletteScalesEveryChannel)
{
    const struct {
        int32_t fade;
        // The values truncate: 31 × 64 / 256 = 7.75 gives 7, and 9 × 64 / 256 = 2.25 gives 2. A
        // fade of 256 leaves the channels as they are, so white with bit 15 becomes 0xFFFF.
        uint16_t white, mixed;
    } cases[] = {
        // (31, 31, 31) and (1, 20, 9) times fade / 256, bit 15 set.
        {64, 0x8000 | 7 | 7 << 5 | 7 << 10, 0x8000 | 0 | 5 << 5 | 2 << 10},
        {128, 0x8000 | 15 | 15 << 5 | 15 << 10, 0x8000 | 0 | 10 << 5 | 4 << 10},
        {256, 0xFFFF, 0x8000 | 1 | 20 << 5 | 9 << 10},
    };
    for (const auto &c : cases) {
        TeamLogoEditorState editor{};
        // The editor is reset before fade is set, so every other field starts from its reset
        // value.
        ResetTeamLogoEditor(&editor);
        editor.fade = c.fade;
        // Neither source colour has bit 15 set; the faded copies must have it set.
        g_TeamLogoClut[3] = 0x7FFF;
        g_TeamLogoClut[4] = 1 | 20 << 5 | 9 << 10;
        Uploads().clear();
        // A single draw must send exactly three uploads, in the order canvas, palette, faded
        // palette.
        DrawTeamLogoCanvas(&editor, 1, 1);
        ASSERT_EQ(Uploads().size(), 3u) << "canvas, palette, faded palette";
        ExpectRect(Uploads()[0], 656, 48, 16, 64, "canvas");
        ExpectRect(Uploads()[1], 16, 480, 16, 1, "palette");
        ExpectRect(Uploads()[2], 304, 511, 16, 1, "faded palette");
        EXPECT_EQ(editor.fadedPalette[3], c.white) << c.fade;
        EXPECT_EQ(editor.fadedPalette[4], c.mixed) << c.fade;
        EXPECT_EQ(g_TeamLogoClut[0] & 0x8000, 0x8000) << "colour 0 pulses, marked";
    }
}

// Edges are half-open, so rectangles that only touch do not overlap. For example, x = 0 with w =
// 16 does not overlap a rectangle starting at x = 16.
bool Overlaps(RECT a, RECT b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(TeamLogoUploadsTest, FadedPalettePlaceIsFree)
{
    const RECT faded = g_TeamLogoFadedClutRect;
    EXPECT_EQ(faded.w, 16);
    EXPECT_EQ(faded.h, 1);
    // These are the logo canvas, its palette and the team-name area from the earlier test.
    const RECT own[] = {g_TeamLogoRect, g_TeamLogoClutRect, RECT{642, 55, 12, 8}};
    for (const RECT &r : own) {
        EXPECT_FALSE(Overlaps(faded, r)) << r.x << "," << r.y;
    }
    // Every image the builder's archive uploads, containers included.
    for (int32_t n = 0; n <= 134; n++) {
        const std::string kind = AssetArchiveEntryKind(n);
        AssetBytes bytes = AssetBuildArchiveEntry(n);
        if (kind == "image") {
            ASSERT_EQ(UploadImageAsset(bytes.data(), bytes.size()), 1) << n;
        } else if (kind == "car-select") {
            CarSelectContainer c{};
            ASSERT_EQ(CarSelectContainerOpen(bytes.data(), bytes.size(), &c), 1);
            ASSERT_EQ(UploadImageAsset(c.image.bytes, c.image.size), 1);
        } else if (kind == "option-screen") {
            OptionScreenContainer c{};
            ASSERT_EQ(OptionScreenContainerOpen(bytes.data(), bytes.size(), &c), 1);
            ASSERT_EQ(UploadImageAsset(c.image.bytes, c.image.size), 1);
        }
    }
    // This guards against a pass with nothing checked if the loop uploaded little or nothing.
    ASSERT_GT(Uploads().size(), 10u);
    for (const Upload &u : Uploads()) {
        EXPECT_FALSE(Overlaps(faded, u.rect)) << u.rect.x << "," << u.rect.y << " " << u.rect.w << "x" << u.rect.h;
    }
}

} // namespace
