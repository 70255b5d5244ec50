// Draw scripts: the checks of a script image, the conversion, playback and
// motion, each step kind's packets read back through the ordering-table
// walker, the menu rows' highlight, the search of a boot executable and the
// small accessors. Images are laid out by the image builder from scripts
// written here; expected packets are worked out by hand from the formats.
#include "data/le_read.h"
#include "game/draw/draw_scripts.h"
#include "game/draw/ui_image_builder.h"
#include "game/render/render_state.h"
#include "tesk/src/tesk/libsnd.h"
#include "tesk/src/tesk/libsnd_local.h"
#include "tests/game/frame_context_fixture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zvtest::Colour;
using zvtest::DrawModeWords;
using zvtest::OtPacket;
using zvtest::UvClut;
using zvtest::Xy;

// Address at which byte 0 of the script image stands. Each row's table address and each record's
// reference is kBase plus a byte offset into the image. So kBase - 1 lies below the image, and
// kBase + 12828 lies just past its last byte.
constexpr uint32_t kBase = 0x8007FB50u;

// Fixture over the game's global image g_UiScriptData, its conversion rows s_nativeUiScripts and
// their output tables. Cases patch either the row copy in m_rows or bytes of the image, never the
// game's rows.
class DrawScriptsTest : public zvtest::FrameContextTest {
protected:
    // A copy of the game's table that a case may patch.
    void CopyRows() { memcpy(m_rows, s_nativeUiScripts, sizeof(m_rows)); }
    // Every output table filled with a marker byte.
    static void MarkOutputs()
    {
        // Fills through the rows' own out pointers, so the marker lands in the game's output
        // tables themselves; any entry a convert writes then differs from it.
        for (const UiScriptTableRow &row : s_nativeUiScripts) {
            memset((void *)row.out, 0x5A, row.count * sizeof(DrawScriptEntry));
        }
    }
    // True only while every byte of every output table still holds the marker; one changed byte
    // anywhere makes it false.
    static bool OutputsMarked()
    {
        for (const UiScriptTableRow &row : s_nativeUiScripts) {
            const uint8_t *bytes = (const uint8_t *)row.out;
            for (size_t i = 0; i < row.count * sizeof(DrawScriptEntry); i++) {
                if (bytes[i] != 0x5A) {
                    return false;
                }
            }
        }
        return true;
    }
    // Address in the global image of record index of the table at byte offset tableOffset. Records
    // are 12 bytes apart: the grand-prix course table of 10 records at 7248 ends at 7368, where
    // the next table starts.
    static uint8_t *Record(uint32_t tableOffset, uint32_t index)
    {
        return g_UiScriptData + tableOffset + index * kUiScriptRecordBytes;
    }

    // Patchable copy of the conversion table. Its out pointers are the game's, so converting
    // through the copy still writes the game's output tables.
    UiScriptTableRow m_rows[kUiScriptTableCount];
};

// Offsets in the authored image: the grand-prix course select's records are
// two triangles, a sprite, two lines and a quad; the empty script; the hint
// bar's last record.
constexpr uint32_t kCourseTable = 7248;
// Record indices within the grand-prix course table: 0 and 1 are the triangles, 2 the sprite, 3
// and 4 the lines, 5 the quad.
constexpr uint32_t kTriangleRecord = 0, kSpriteRecord = 2, kLineRecord = 3, kQuadRecord = 5;
// The empty script's single record follows the menu rows' 6 records at 10704: 10704 + 6 * 12 =
// 10776.
constexpr uint32_t kEmptyTable = 10776;

// Every row of the conversion table in its order: the output table, its
// record count (the table's length) and the image offset of its records.
TEST(DrawScriptTable, EveryRowNamesItsTableCountAndOffset)
{
    struct Row {
        const char *name;
        const DrawScriptEntry *out;
        uint32_t count;
        uint32_t offset;
    };
    // Offsets and counts fit end to end. The hint bar's 61 records at 12096 end at 12096 + 732 =
    // 12828, the image's end, and no table reaches past it.
    const Row rows[] = {
        {"course select, grand prix", g_CourseSelectGpScript, 10, 7248},
        {"course select, time attack", g_CourseSelectTimeAttackScript, 10, 7368},
        {"chrome", g_UiChromeScript, 16, 10512},
        {"menu rows", g_MenuRowScript, 6, 10704},
        {"empty", g_UiEmptyScript, 1, 10776},
        {"hint bar", g_MenuHintBarScript, 61, 12096},
        {"car select, grand prix", g_CarSelectMenuScriptGp, 18, 7548},
        {"car select, time attack", g_CarSelectMenuScriptTimeAttack, 12, 7764},
        {"chrome 2", g_UiChromeScript2, 9, 11328},
        {"ranking panel", g_NativeRankingPanelScript, 5, 7488},
        {"customise, grand prix", g_NativeCustomizeMenuScriptGp, 13, 7908},
        {"customise, time attack", g_NativeCustomizeMenuScriptTimeAttack, 11, 8064},
        {"design mode", g_NativeDesignModeScript, 16, 8196},
        {"team logo", g_NativeTeamLogoScreenScript, 12, 8388},
        {"logo sample", g_NativeLogoSampleScreenScript, 12, 8532},
        {"team name", g_NativeTeamNameScreenScript, 61, 8676},
        {"paint colour", g_NativePaintColorScreenScript, 15, 9408},
        {"car shop", g_NativeCarShopScreenScript, 9, 9588},
        {"engineer shop", g_NativeEngineerShopScreenScript, 68, 9696},
        {"dialog panel, upper", g_NativeMenuDialogPanelUpperScript, 4, 10788},
        {"dialog panel, lower", g_NativeMenuDialogPanelLowerScript, 8, 10836},
        {"save prompt", g_NativeCourseSelectSavePromptScript, 4, 10932},
        {"save prompt banner", g_NativeCourseSelectSavePromptBanner, 2, 11436},
        {"row 0 marker", g_NativeMenuRow0MarkerScript, 4, 10980},
        {"row 1 marker", g_NativeMenuRow1MarkerScript, 16, 11028},
        {"ranking menu", g_NativeRankingMenuScript, 9, 11220},
        {"transmission unavailable", g_NativeTransmissionUnavailableScript, 4, 11460},
        {"team logo 2", g_NativeTeamLogoScreenScript2, 2, 11508},
        {"car shop unavailable", g_NativeCarShopUnavailableScript, 2, 11532},
        {"engineer shop unavailable", g_NativeEngineerShopUnavailableScript, 3, 11556},
        {"engineer shop, no funds", g_NativeEngineerShopNoFundsScript, 2, 11592},
        {"car shop, no funds", g_NativeCarShopNoFundsScript, 5, 11616},
        {"design mode denied", g_NativeDesignModeDeniedScript, 2, 11676},
        {"buy prompt 0", g_NativeCarShopBuyPromptScripts[0], 7, 11700},
        {"buy prompt 1", g_NativeCarShopBuyPromptScripts[1], 7, 11784},
        {"buy prompt 2", g_NativeCarShopBuyPromptScripts[2], 7, 11868},
        {"buy prompt 3", g_NativeCarShopBuyPromptScripts[3], 7, 11952},
        {"tune-up prompt", g_NativeEngineerShopTuneUpPromptScript, 5, 12036},
    };
    // Keeps this list and the game's table the same length, so the loop below checks every row.
    static_assert(sizeof(rows) / sizeof(rows[0]) == kUiScriptTableCount, "one row per table");
    for (int r = 0; r < kUiScriptTableCount; r++) {
        SCOPED_TRACE(rows[r].name);
        EXPECT_EQ(s_nativeUiScripts[r].out, rows[r].out);
        EXPECT_EQ(s_nativeUiScripts[r].count, rows[r].count);
        // A row stores an address, not an offset: the table's image offset plus kBase.
        EXPECT_EQ(s_nativeUiScripts[r].address, kBase + rows[r].offset);
    }
}

// Each case rebuilds the image, patches the row copy or one record, and expects the validity check
// and the converter to agree. A refused image must leave every output table untouched, so nothing
// is half converted.
TEST_F(DrawScriptsTest, EachRuleRejectsTheWholeImageAndChangesNothing)
{
    struct Case {
        const char *name;
        std::function<void(UiScriptTableRow *)> patch;
        bool accepted;
    };
    // Writes address as the little-endian 32-bit reference number which of a record: reference 1
    // sits 4 bytes in, reference 2 sits 8 bytes in.
    auto ref = [](uint32_t table, uint32_t record, int which, uint32_t address) {
        LeWrite32(g_UiScriptData + table + record * kUiScriptRecordBytes + 4 * which, address);
    };
    // The accepted and refused pairs pin each read's size. A quad descriptor needs 15 bytes, since
    // 12828 - 15 fits and 12828 - 14 does not. A sprite motion record needs 20. Row 5 is the hint
    // bar, which already fills the image to 12828, so a 62nd record runs past it.
    const Case cases[] = {
        {"the image as built", [](UiScriptTableRow *) {}, true},
        {"count 0", [](UiScriptTableRow *rows) { rows[4].count = 0; }, false},
        {"count 1,070", [](UiScriptTableRow *rows) { rows[0].count = 1070; }, false},
        {"address below the base", [](UiScriptTableRow *rows) { rows[4].address = kBase - 12; }, false},
        {"offset 12,828", [](UiScriptTableRow *rows) { rows[4].address = kBase + 12828; }, false},
        {"a table one record too long", [](UiScriptTableRow *rows) { rows[5].count = 62; }, false},
        {"reference 1 at offset 12,828", [&](UiScriptTableRow *) { ref(kCourseTable, kLineRecord, 1, kBase + 12828); },
         false},
        {"reference 2 below the base", [&](UiScriptTableRow *) { ref(kCourseTable, kLineRecord, 2, kBase - 1); },
         false},
        {"a quad descriptor straddling the end",
         [&](UiScriptTableRow *) { ref(kCourseTable, kQuadRecord, 1, kBase + 12828 - 14); }, false},
        {"a quad descriptor ending at the end",
         [&](UiScriptTableRow *) { ref(kCourseTable, kQuadRecord, 1, kBase + 12828 - 15); }, true},
        {"a sprite motion record straddling the end",
         [&](UiScriptTableRow *) { ref(kCourseTable, kSpriteRecord, 2, kBase + 12828 - 19); }, false},
        {"a sprite motion record ending at the end",
         [&](UiScriptTableRow *) { ref(kCourseTable, kSpriteRecord, 2, kBase + 12828 - 20); }, true},
        {"a triangle motion record straddling the end",
         [&](UiScriptTableRow *) { ref(kCourseTable, kTriangleRecord, 2, kBase + 12828 - 11); }, false},
        {"a line descriptor straddling the end",
         [&](UiScriptTableRow *) { ref(kCourseTable, kLineRecord, 1, kBase + 12828 - 3); }, false},
        {"a kind that draws nothing needs its references' first byte only",
         [&](UiScriptTableRow *) {
             // Kind 7 draws nothing, so the quad record's two references need only their first
             // byte inside the image; 12827 is the image's last byte.
             LeWrite16(Record(kCourseTable, kQuadRecord) + 2, 7);
             ref(kCourseTable, kQuadRecord, 1, kBase + 12827);
             ref(kCourseTable, kQuadRecord, 2, kBase + 12827);
         },
         true},
        {"a kind that draws nothing, reference at the end",
         [&](UiScriptTableRow *) {
             // Same kind, but reference 2 at 12828 has no byte inside the image, so the whole
             // image is refused.
             LeWrite16(Record(kCourseTable, kQuadRecord) + 2, 7);
             ref(kCourseTable, kQuadRecord, 2, kBase + 12828);
         },
         false},
        {"no end record within the count", [](UiScriptTableRow *rows) { rows[3].count = 5; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt on every pass so one case's patch never carries into the next.
        ASSERT_EQ(UiImageBuildAuthored(g_UiScriptData), 1);
        CopyRows();
        c.patch(m_rows);
        // Marked after the patch and before both calls, so a write by either call shows.
        MarkOutputs();
        // Both calls read the same patched row copy and must give the same verdict.
        EXPECT_EQ(UiScriptImageValid(g_UiScriptData, m_rows, kUiScriptTableCount), c.accepted ? 1 : 0);
        EXPECT_EQ(UiScriptConvert(m_rows, kUiScriptTableCount), c.accepted ? 1 : 0);
        if (!c.accepted) {
            EXPECT_TRUE(OutputsMarked()) << "a refused image changed a table";
        } else {
            // An accepted image has to write at least one byte of some output table.
            EXPECT_FALSE(OutputsMarked());
        }
    }
}

// An end record is known by its negative start frame alone. Its kind is kept raw, the word at +4
// becomes endValue1 and the word at +8 becomes length, and it gets neither a descriptor nor a
// motion pointer.
TEST_F(DrawScriptsTest, ALoneEndRecordConvertsWithItsRawValues)
{
    ASSERT_EQ(UiImageBuildAuthored(g_UiScriptData), 1);
    uint8_t *record = Record(kEmptyTable, 0);
    LeWrite16(record, 0xFFFB); // start frame -5
    LeWrite16(record + 2, 3);
    LeWrite32(record + 4, 0xDEADBEEF);
    LeWrite32(record + 8, 77);
    ASSERT_EQ(UiScriptConvert(s_nativeUiScripts, kUiScriptTableCount), 1);
    EXPECT_EQ(g_UiEmptyScript[0].startFrame, -5);
    EXPECT_EQ(g_UiEmptyScript[0].kind, 3);
    EXPECT_EQ(g_UiEmptyScript[0].endValue1, 0xDEADBEEFu);
    EXPECT_EQ(g_UiEmptyScript[0].length, 77u);
    EXPECT_EQ(g_UiEmptyScript[0].descriptor, nullptr);
    EXPECT_EQ(g_UiEmptyScript[0].motion, nullptr);
}

TEST_F(DrawScriptsTest, TheAuthoredImageConvertsAndEveryScriptEnds)
{
    ASSERT_EQ(UiImageBuildAuthored(g_UiScriptData), 1);
    EXPECT_EQ(UiScriptWindowMatches(g_UiScriptData), 1);
    ASSERT_EQ(UiScriptConvert(s_nativeUiScripts, kUiScriptTableCount), 1);
    for (int r = 0; r < kUiScriptTableCount; r++) {
        SCOPED_TRACE(r);
        const UiScriptTableRow &row = s_nativeUiScripts[r];
        uint32_t end = 0;
        // The end record is the first one whose start frame is negative.
        while (end < row.count && row.out[end].startFrame >= 0) {
            end++;
        }
        ASSERT_LT(end, row.count) << "no end record";
        // The empty script is only its end record, with length 0.
        if (row.out == g_UiEmptyScript) {
            EXPECT_EQ(row.out[0].length, 0u);
            continue;
        }
        EXPECT_GE(end, 1u) << "a script that draws nothing";
        // Every other script plays for between 16 and 40 frames.
        EXPECT_GE(row.out[end].length, 16u);
        EXPECT_LE(row.out[end].length, 40u);
    }
    for (int row = 0; row < kMenuRowCount; row++) {
        const int16_t kind = g_MenuRowScript[row].kind;
        // Menu rows are steps, not end records, and each uses kind 0, 1 or 9.
        EXPECT_TRUE(g_MenuRowScript[row].startFrame >= 0 && (kind == 0 || kind == 1 || kind == 9)) << row;
    }
    // Every buy prompt and the bad maker indexes.
    const struct {
        int32_t maker, prompt;
    } prompts[] = {{0, 0}, {2, 2}, {3, 3}, {7, 0}, {-1, 0}};
    // Makers 0 to 3 pick their own prompt, while 7 and -1 fall back to prompt 0; every prompt has
    // 7 records.
    for (const auto &p : prompts) {
        EXPECT_EQ(CarShopPrompt(p.maker).entries, g_NativeCarShopBuyPromptScripts[p.prompt]) << p.maker;
        EXPECT_EQ(CarShopPrompt(p.maker).count, 7u) << p.maker;
    }
}

// The rule traced by the cases: start + floor(min(elapsed, duration) * velocity / 32), kept in 16
// bits. For example, 100 + 5 * 64 / 32 = 110, and in the last case 40 + (-2 * 320) / 32 = 20.
TEST(DrawScriptMotion, CoordinatesMoveByFloorOfVelocityOver32AsSixteenBits)
{
    struct Case {
        int32_t start, elapsed, duration, velocity;
        int16_t expected;
    };
    const Case cases[] = {
        {100, 5, 10, 64, 110},       // 2 pixels a frame
        {100, 50, 10, 64, 120},      // past the duration: stays at its end
        {0, 1, 10, -1, -1},          // rounds toward minus infinity
        {0, 31, 10, 1, 0},           // 10 / 32
        {32767, 1, 10, 32, -32768},  // 16-bit wrap
        {0, 2000000, 2000000, 32767, 3036},   // 65,534,000,000 >> 5, low 16 bits
        {0, 2000000, 2000000, -32767, -3036},
        {40, 3, -2, 320, 20},        // a negative duration caps t at -2
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ScriptMotionCoordinate(c.start, c.elapsed, c.duration, c.velocity), c.expected)
            << c.start << " " << c.elapsed << " " << c.duration << " " << c.velocity;
    }
}

// A test table of its own at the end of the image.
constexpr uint32_t kTestTableOffset = 12000;
// Ten slots hold the longest script written here, 7 steps plus its end record. 12000 + 120 = 12120
// stays inside the image.
constexpr uint32_t kTestTableCount = 10;

class DrawScriptPlayTest : public DrawScriptsTest {
protected:
    // Lays out steps and an end record with the given length at offset 12000 and points m_row at
    // m_table. A test that patches image bytes must do it between Build and Convert.
    void Build(const std::vector<UiAuthoredStep> &steps, int32_t length)
    {
        const UiAuthoredScript script = {steps.data(), (int32_t)steps.size(), length};
        m_row = {m_table, kTestTableCount, kBase + kTestTableOffset};
        ASSERT_EQ(UiImageBuild(g_UiScriptData, &script, &m_row, 1), 1);
    }
    void Convert() { ASSERT_EQ(UiScriptConvert(&m_row, 1), 1); }

    DrawScriptEntry m_table[kTestTableCount];
    UiScriptTableRow m_row;
};

// A kind-0 sprite, 8 x 8, at (x, 10) and coloured 1, 2, 3. From frame start it moves vx / 32
// pixels a frame for duration frames.
UiAuthoredStep SpriteAt(int16_t start, int16_t x, int16_t vx, int16_t duration)
{
    return {start, 0, duration, {x, 10, 0, 0}, {vx, 0, 0, 0}, {8, 8, 0, 0}, 0, 0, 1, 2, 3, 0, 0, 0};
}

TEST_F(DrawScriptPlayTest, ForwardDrawsAtTheOldClockAndRewindDrawsAtTheNewOne)
{
    Build({SpriteAt(0, 0, 32, 100)}, 25); // one pixel a frame, 25 frames long
    Convert();
    struct Case {
        int32_t clock, step;
        int expectedResult;
        int32_t expectedClock;
        int32_t drawnX;
    };
    // Forward from 20 by 10 stops at the length 25, returns 1 and draws at 20. Rewinding from 25
    // by 30 stops at 0, returns 0 and draws at 0. From 10 by -4 the clock and the drawing both
    // land at 6.
    const Case cases[] = {
        {20, 10, 1, 25, 20}, {25, -30, 0, 0, 0}, {5, 3, 0, 8, 5}, {22, 3, 1, 25, 22}, {10, -4, 0, 6, 6},
        {-7, 0, 0, -7, -1}, // a clock before the first step draws nothing
    };
    for (const Case &c : cases) {
        // Packs clock and step into one number: clock 20 with step 10 gives 20010.
        SCOPED_TRACE(c.clock * 1000 + c.step);
        UseContext(1);
        int32_t clock = c.clock;
        EXPECT_EQ(RunTimedDrawScript(ScriptOf(m_table), &clock, c.step), c.expectedResult);
        EXPECT_EQ(clock, c.expectedClock);
        const std::vector<OtPacket> packets = Packets();
        if (c.drawnX < 0) {
            EXPECT_TRUE(packets.empty());
            continue;
        }
        ASSERT_EQ(packets.size(), 1u);
        // Word 1 is the sprite's position word; at one pixel a frame its x equals the clock it was
        // drawn at.
        EXPECT_EQ(packets[0].words[1], Xy(c.drawnX, 10));
    }
}

TEST_F(DrawScriptPlayTest, EachKindQueuesItsPacketsInTheEntryItsFlagsChoose)
{
    Build(
        {
            // Sprite without draw mode: entry 3, unmodulated; semi-transparency needs the draw mode.
            {0, 0, 10, {100, 50, 0, 0}, {64, -32, 0, 0}, {16, 8, 0, 0}, 32, 48, 0x11, 0x22, 0x33, 0x0D, 0x45, 580},
            // Sprite with draw mode: entry 5, semi-transparent, page 0xC5 & 0x7F.
            {0, 9, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {4, 4, 0, 0}, 1, 2, 1, 2, 3, 0x06, 0xC5, 0},
            // Line: entry 702, semi-transparent with blend 0x20; t = min(2, 3).
            {2, 19, 3, {0, 0, 10, 10}, {32, 0, 0, -64}, {0, 0, 0, 0}, 0, 0, 0x40, 0x50, 0x60, 0x27, 0, 0},
            // Triangle: entry 0, opaque, -1/32 pixel a frame.
            {0, 20, 100, {20, 30, 0, 0}, {-1, 0, 0, 0}, {10, 0, 0, 12}, 0, 0, 7, 8, 9, 0x00, 0, 0},
            // Quad: entry 0, semi-transparent and unmodulated, growing; t = min(3, 2).
            {1, 39, 2, {50, 60, 16, 8}, {0, 0, 32, 64}, {16, 8, 0, 0}, 0x10, 0x20, 0x80, 0x80, 0x80, 0x0C, 0x2A, 21},
            // A copy of the triangle whose kind is patched to 7 below: draws nothing.
            {0, 20, 100, {20, 30, 0, 0}, {-1, 0, 0, 0}, {10, 0, 0, 12}, 0, 0, 7, 8, 9, 0x00, 0, 0},
            // Starts after the clock.
            {5, 20, 100, {20, 30, 0, 0}, {0, 0, 0, 0}, {10, 0, 0, 12}, 0, 0, 7, 8, 9, 0x00, 0, 0},
        },
        30);
    // Record 5 of the test table is the triangle's copy; its kind at +2 becomes 7, so it converts
    // but draws nothing.
    LeWrite16(g_UiScriptData + kTestTableOffset + 5 * kUiScriptRecordBytes + 2, 7);
    Convert();
    // At clock 4 the last step, which starts at 5, is skipped. The first sprite has moved 4 * 64 /
    // 32 = 8 right and 4 * -32 / 32 = 4 up, to (108, 46).
    DrawTimedDrawScript(ScriptOf(m_table), 4);
    const std::vector<OtPacket> packets = Packets();
    // Two packets each for the line and the sprite with a draw mode, and one each for the plain
    // sprite, the quad and the triangle.
    ASSERT_EQ(packets.size(), 7u);
    // Quad at clock 4: t = min(3, 2) = 2, so width 16 + 2 = 18 and height 8 + 4 = 12 put the far
    // corners at x 68 and y 72. The triangle moves floor(-4 / 32) = -1, to x 19.
    const struct {
        int32_t entry;
        std::vector<uint32_t> words;
    } expected[] = {
        {702, DrawModeWords(0x20)},
        {702, {Colour(0x42, 0x40, 0x50, 0x60), Xy(2, 0), Xy(10, 6)}},
        {5, DrawModeWords(0x45)},
        {5, {Colour(0x66, 1, 2, 3), Xy(0, 0), UvClut(1, 2, 0x7800), Xy(4, 4)}},
        {3, {Colour(0x65, 0x11, 0x22, 0x33), Xy(108, 46), UvClut(32, 48, 0x7F40), Xy(16, 8)}},
        {0,
         {Colour(0x2F, 0x80, 0x80, 0x80), Xy(50, 60), UvClut(0x10, 0x20, 0x7841), Xy(68, 60), UvClut(0x1F, 0x20, 0x2A),
          Xy(50, 72), UvClut(0x10, 0x27, 0), Xy(68, 72), UvClut(0x1F, 0x27, 0)}},
        {0, {Colour(0x20, 7, 8, 9), Xy(19, 30), Xy(29, 30), Xy(19, 42)}},
    };
    for (size_t i = 0; i < packets.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packets[i].entry, expected[i].entry);
        EXPECT_EQ(packets[i].words, expected[i].words);
    }
}

TEST_F(DrawScriptsTest, MenuRowsFlashAndFadeBySixtyAFrame)
{
    ASSERT_EQ(UiImageBuildAuthored(g_UiScriptData), 1);
    ASSERT_EQ(UiScriptConvert(s_nativeUiScripts, kUiScriptTableCount), 1);
    // Levels persist in s_rowFlashLevels across calls, so they are zeroed first.
    memset(s_rowFlashLevels, 0, sizeof(s_rowFlashLevels));
    // The authored rows: 8 x 8 sprites at (-16, 64 + 24 row), the first
    // gliding 7 pixels a frame for 8 frames: x = -16 + 56 = 40. Page byte
    // 0x87: bit 7 set, opaque without a draw-mode primitive.
    auto rowWords = [](int32_t row, uint32_t grey) {
        // Colour, position, texture coordinates with CLUT, and size, in that order.
        return std::vector<uint32_t>{Colour(0x64, grey, grey, grey), Xy(40, 64 + 24 * row), UvClut(0, 0, 0x7800),
                                     Xy(8, 8)};
    };
    struct Frame {
        int32_t chosen;
        uint32_t greys[5];
        int32_t levelsAfter[5];
    };
    // The table shows the pattern. The chosen row is set to 448 and drawn at grey 127. Every other
    // lit row drops 60 a frame and draws at a quarter of its level before the drop: 448 gives 112,
    // 388 gives 97. Rows at 0 stay at 0.
    const Frame frames[] = {
        {2, {0, 0, 127, 0, 0}, {0, 0, 448, 0, 0}},
        {0, {127, 0, 112, 0, 0}, {448, 0, 388, 0, 0}},
        {0, {127, 0, 97, 0, 0}, {448, 0, 328, 0, 0}},
        {4, {112, 0, 82, 0, 127}, {388, 0, 268, 0, 448}},
    };
    for (const Frame &f : frames) {
        SCOPED_TRACE(f.chosen);
        UseContext(1);
        DrawFadingMenuSprites(100, 4, f.chosen);
        const std::vector<OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 5u);
        for (int32_t row = 0; row < 5; row++) {
            // The rows come back from entry 2 last to first, so row r is packet 4 - r.
            EXPECT_EQ(packets[4 - row].entry, 2);
            EXPECT_EQ(packets[4 - row].words, rowWords(row, f.greys[row])) << row;
            EXPECT_EQ(s_rowFlashLevels[row], f.levelsAfter[row]) << row;
        }
    }
    // Nothing drawn and nothing changed: a row above 4, a clock before the
    // first step, a first record that is not a sprite.
    const int32_t levels[5] = {388, 0, 268, 0, 448};
    const struct {
        int32_t clock, last, chosen;
    } none[] = {{100, 4, 5}, {100, 5, 0}, {100, -1, 0}, {-1, 4, 0}};
    for (const auto &n : none) {
        UseContext(1);
        DrawFadingMenuSprites(n.clock, n.last, n.chosen);
        EXPECT_TRUE(Packets().empty());
        EXPECT_EQ(memcmp(s_rowFlashLevels, levels, sizeof(levels)), 0);
    }
    UseContext(1);
    // Kind 10 makes the first record not a sprite, and the drawer then queues nothing.
    g_MenuRowScript[0].kind = 10;
    DrawFadingMenuSprites(100, 4, 0);
    EXPECT_TRUE(Packets().empty());
    // Only the first rows: last row 1 draws rows 0 and 1.
    g_MenuRowScript[0].kind = 1;
    UseContext(1);
    DrawFadingMenuSprites(100, 1, 1);
    EXPECT_EQ(Packets().size(), 2u);
}

// Mutations of valid images: whatever the converter accepts draws at any
// clock without reading outside the image (AddressSanitizer watches the
// image's bounds).
TEST_F(DrawScriptsTest, MutatedImagesEitherConvertAndDrawOrAreRefused)
{
    // Pristine copy on the stack, copied back into the global image before each iteration.
    uint8_t authored[kUiScriptImageBytes];
    ASSERT_EQ(UiImageBuildAuthored(authored), 1);
    // A fixed seed makes every run apply the same 1,500 mutations, so a failure repeats.
    uint64_t seed = 0x2545F4914F6CDD1Dull;
    auto next = [&seed]() {
        // A 64-bit linear congruential step; only the state's high 31 bits are returned.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t)(seed >> 33);
    };
    // Kinds tried: those the authored steps use, values beside them, the kind 7 that draws
    // nothing, and -1.
    const int16_t kinds[] = {0, 1, 9, 10, 19, 20, 29, 30, 39, 7, -1};
    // Clocks before the first step, at it, within a script, past every length, and the largest
    // int32_t.
    const int32_t clocks[] = {-3, 0, 5, 17, 40, 1000, 0x7FFFFFFF};
    int accepted = 0;
    int refused = 0;
    for (int iteration = 0; iteration < 1500; iteration++) {
        memcpy(g_UiScriptData, authored, sizeof(authored));
        // Each iteration applies one to four mutations.
        for (int m = 0, count = 1 + (int)(next() % 4); m < count; m++) {
            // A record boundary among the (12828 - 7248) / 12 = 465 twelve-byte slots up to the
            // image's end.
            uint32_t record = 7248 + (next() % ((12828 - 7248) / 12)) * 12;
            switch (next() % 4) {
            case 0:
                LeWrite16(g_UiScriptData + record + 2, (uint16_t)kinds[next() % 11]);
                break;
            case 1:
                // Reference 1 or 2 set to offsets 12804 to 12829, so the read it leads to ends
                // inside the image, at its end or past it.
                LeWrite32(g_UiScriptData + record + 4 + 4 * (next() % 2), kBase + 12828 - 24 + next() % 26);
                break;
            case 2:
                // Start frame from -20 to 59; a negative one turns a step into an end record.
                LeWrite16(g_UiScriptData + record, (uint16_t)(int16_t)((int32_t)(next() % 80) - 20));
                break;
            default:
                // One random byte anywhere in the image, whether in a record or not.
                g_UiScriptData[next() % kUiScriptImageBytes] = (uint8_t)next();
                break;
            }
        }
        // The converter's verdict alone decides; a refused image is never drawn.
        if (UiScriptConvert(s_nativeUiScripts, kUiScriptTableCount) == 0) {
            refused++;
            continue;
        }
        accepted++;
        for (const UiScriptTableRow &row : s_nativeUiScripts) {
            for (int32_t clock : clocks) {
                UseContext(1);
                int32_t c = clock;
                // Every table is run and drawn at each clock. No result is checked here;
                // AddressSanitizer judges the reads.
                RunTimedDrawScript({row.out, row.count}, &c, 7);
                DrawTimedDrawScript({row.out, row.count}, clock);
            }
        }
        UseContext(1);
        DrawFadingMenuSprites(12, 4, (int32_t)(next() % 5));
    }
    // More than 100 of each shows the mutations reach both outcomes.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
}

// A noise executable with the authored image somewhere in it.
std::vector<uint8_t> Noise(size_t size, uint32_t seed)
{
    // A 32-bit linear congruential generator keeps the top byte of each state, so the same seed
    // always gives the same bytes.
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed;
    for (uint8_t &b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = (uint8_t)(state >> 24);
    }
    return bytes;
}

TEST(DrawScriptScan, FindsTheImageAtAnyOffsetAndNoDecoy)
{
    std::vector<uint8_t> image(kUiScriptImageBytes);
    ASSERT_EQ(UiImageBuildAuthored(image.data()), 1);

    struct Case {
        const char *name;
        std::function<std::vector<uint8_t>()> make;
        bool found;
        uint64_t offset;
    };
    const Case cases[] = {
        {"at an odd offset among noise",
         [&] {
             std::vector<uint8_t> exe = Noise(65536, 7);
             memcpy(exe.data() + 12345, image.data(), image.size());
             return exe;
         },
         true, 12345},
        {"the whole file", [&] { return image; }, true, 0},
        {"after a window of 0xFF bytes",
         [&] {
             std::vector<uint8_t> exe(80000, 0xFF);
             memcpy(exe.data() + 40001, image.data(), image.size());
             return exe;
         },
         true, 40001},
        {"0xFF filler", [] { return std::vector<uint8_t>(40000, 0xFF); }, false, 0},
        {"one reference flipped",
         [&] {
             std::vector<uint8_t> exe = Noise(40000, 9);
             memcpy(exe.data() + 1001, image.data(), image.size());
             // 1001 + 7248 + 5 * 12 + 4 is reference 1 of the course table's quad, and + 3 is its
             // high byte in little-endian order. Flipping bit 7 of that byte moves the address
             // below kBase.
             exe[1001 + 7248 + 5 * 12 + 4 + 3] ^= 0x80; // the quad's descriptor: 0x0007FB..
             return exe;
         },
         false, 0},
        {"cut by the end of the file",
         [&] {
             std::vector<uint8_t> exe = Noise(30000, 11);
             // The file ends with all but the image's last byte, so a match would need one byte
             // past the end of the file.
             exe.insert(exe.end(), image.begin(), image.end() - 1);
             return exe;
         },
         false, 0},
        {"too small", [] { return std::vector<uint8_t>(100, 0); }, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> exe = c.make();
        // Preset so that a found case proves the offset was written.
        uint64_t offset = 0xFFFF;
        EXPECT_EQ(UiScriptFindImage(exe.data(), exe.size(), &offset), c.found ? 1 : 0);
        if (c.found) {
            EXPECT_EQ(offset, c.offset);
        }
    }
}

TEST(DrawScriptData, MemoryCardMessageRows)
{
    const MemoryCardMessageLayout layout = GetMemoryCardMessageLayout();
    const int16_t columns[5] = {0, 0, 96, 120, 180};
    EXPECT_EQ(memcmp(layout.columns, columns, sizeof(columns)), 0);
    const std::string yesNo = std::string(22, ' ') + "Yes" + std::string(7, ' ') + "No";
    struct Row {
        int index;
        // Each line's text and its continuation: 2 where another line of the message follows, 0 on
        // the last line.
        std::vector<std::pair<std::string, int64_t>> lines;
    };
    const Row rows[] = {
        {0, {{"Select file to save.", 0}}},
        {2, {{"No Memory card.", 2}, {"Please insert a Memory card.", 0}}},
        {7, {{"Format Memory card?", 2}, {yesNo, 0}}},
        {13, {{"Overwrite old file?", 2}, {yesNo, 0}}},
        {14, {{"Now accessing Memory card.", 0}}},
        {18, {{"FORMAT DATA OK!", 0}}},
        {19, {{"No file found.", 2}, {"Choose another file.", 0}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.index);
        const MemoryCardMessageLine *lines = layout.rows[row.index];
        // Only the lines listed here are compared for each row.
        for (size_t i = 0; i < row.lines.size(); i++) {
            EXPECT_EQ(std::string(lines[i].text), row.lines[i].first);
            EXPECT_EQ(lines[i].continuation, row.lines[i].second);
        }
    }
}

TEST(DrawScriptData, SoundTableSizesThatFitTheAreaOnly)
{
    struct Case {
        int32_t a, b;
        bool set;
    };
    // 192-byte score records in 480 bytes: two at most.
    const Case cases[] = {{2, 1, true}, {1, 2, true}, {1, 1, true}, {3, 1, false}, {2, 2, false},
                          {0, 1, false}, {33, 1, false}, {1, 0, false}, {-1, -1, false}};
    // (2, 1), (1, 2) and (1, 1) need at most 2 * 192 = 384 bytes. (3, 1) needs 576 and (2, 2)
    // needs 768, both over 480. Zero and negative sizes are refused as well.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a * 100 + c.b);
        // Both sizes are cleared first, since a refused call is expected to leave them at 0.
        SsSetTableSize(nullptr, 0, 0);
        PrepareSoundTable(c.a, c.b);
        EXPECT_EQ(g_SndSeq.sMax, c.set ? c.a : 0);
        EXPECT_EQ(g_SndSeq.tMax, c.set ? c.b : 0);
    }
    // Leaves the sizes cleared for the tests that follow.
    SsSetTableSize(nullptr, 0, 0);
}

} // namespace
