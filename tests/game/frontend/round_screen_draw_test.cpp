// The round screen and the result headings queued into a frame context and
// read back through the ordering-table walker: text is read back glyph by
// glyph from the fonts' cells, sprites by place, size and palette. Expected
// places, prizes and levels are worked by hand from the screen's layout.
#include "game/car/car_state.h"
#include "game/data/round_screen_data.h"
#include "game/draw/draw_2d.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/race/result_headings.h"
#include "game/race/round_screen.h"
#include "game/scene/scene_state.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/frontend/frame_record.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zvtest::DecodedPrim;
using zvtest::PrimKind;

// One glyph read back: its place, the character its cell is and how far
// the font moves on after it.
struct Glyph {
    // Left edge of the glyph's sprite in screen pixels; TextAt sorts glyphs by it and counts the
    // gaps from it.
    int32_t x;
    char c;
    // How far the reader moves past the glyph before it looks for the next cell. This is the word
    // font's own advance, 60 for the raised "v", 12 for the proportional font and 8 for the 8x8
    // font.
    int32_t advance;
};

// The 12-pixel font's glyphs at row y (the raised "v" sits 4 rows lower).
bool PropGlyph(const DecodedPrim &p, int32_t y, Glyph *glyph)
{
    // Only sprites 12 pixels high can be glyphs of this font; any other primitive is rejected
    // before its cell is looked up.
    if (p.kind != PrimKind::Sprite || p.h != 12) {
        return false;
    }
    // The raised "v" is checked before the row test because its sprite sits at y + 4, so requiring
    // p.y == y would miss it. Its cell is matched by texture place and width.
    if (p.y == y + 4 && p.u == g_HighFontCell.u && p.v == g_HighFontCell.v && p.w == g_HighFontCell.width) {
        *glyph = {p.x, 'v', 60};
        return true;
    }
    // Every glyph other than the raised "v" must lie exactly on the asked row.
    if (p.y != y) {
        return false;
    }
    // Word-font cells are tried first and read back as lowercase letters by index, 'a' for cell 0
    // and 'b' for cell 1. Expected strings such as "hci" therefore spell cell indexes.
    for (int32_t i = 0; i < kWordFontGlyphs; i++) {
        const WordGlyph &cell = g_WordFontCells[i];
        if (p.u == cell.u && p.v == cell.v && p.w == cell.width) {
            *glyph = {p.x, (char)('a' + i), cell.advance};
            return true;
        }
    }
    // The loop starts at 1, so cell 0 is never read back. Only 12-pixel-wide sprites match here,
    // and each one advances a fixed 12.
    for (int32_t i = 1; i < kPropFontChars; i++) {
        if (p.w == 12 && p.u == g_PropFontCells[i].u && p.v == g_PropFontCells[i].v) {
            *glyph = {p.x, (char)(kFontCharFirst + i), 12};
            return true;
        }
    }
    return false;
}

// Reads one 8x8 glyph on row y by comparing the sprite's texture place with each cell's column and
// row times 8. Cell 0 is skipped, as in PropGlyph.
bool Glyph8x8(const DecodedPrim &p, int32_t y, Glyph *glyph)
{
    if (p.kind != PrimKind::Sprite || p.w != 8 || p.h != 8 || p.y != y) {
        return false;
    }
    // The first matching cell wins, so characters that share a cell read back as the one with the
    // lowest index.
    for (int32_t i = 1; i < kFont8x8Chars; i++) {
        if (p.u == g_Font8x8Cells[i].column * 8 && p.v == g_Font8x8Cells[i].row * 8) {
            *glyph = {p.x, (char)(kFontCharFirst + i), 8};
            return true;
        }
    }
    return false;
}

// The text of one row from x up to end: glyphs in order of place, a space
// for each empty cell between them. Only entry 0 of table 0 (the fonts').
template <typename Reader>
std::string TextAt(const std::vector<DecodedPrim> &frame, int32_t x, int32_t y, int32_t end, int32_t space,
                   Reader read)
{
    // Glyphs are only taken from table 0, entry 0, and only from x up to end. A sprite of another
    // entry on the same row never becomes text.
    std::vector<Glyph> glyphs;
    for (const DecodedPrim &p : frame) {
        Glyph g;
        if (p.table == 0 && p.entry == 0 && read(p, y, &g) && g.x >= x && g.x < end) {
            glyphs.push_back(g);
        }
    }
    // The frame lists primitives in the walker's order, not by screen place; sorting by x lets the
    // loop build the row from left to right.
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph &a, const Glyph &b) { return a.x < b.x; });
    std::string text;
    int32_t at = x;
    for (const Glyph &g : glyphs) {
        // Because the glyphs are sorted, one can only start before at when it overlaps the
        // previous glyph's advance.
        if (g.x < at) {
            break; // another text further right on the same row
        }
        // Each gap becomes spaces of the font's cell width. With space 8, a glyph at 40 following
        // one that ended at 24 adds two spaces, for 24 and 32. A gap that is not a multiple of
        // space rounds up: a 5-pixel gap still adds one space.
        while (at < g.x) {
            text += ' ';
            at += space;
        }
        text += g.c;
        // The next gap is measured from the end of this glyph's advance, not from its sprite
        // width.
        at = g.x + g.advance;
    }
    return text;
}

// Reads the 12-pixel fonts with 12-pixel spaces. end defaults to 320, so glyphs at x 320 or more
// are dropped unless a wider end is passed.
std::string PropText(const std::vector<DecodedPrim> &frame, int32_t x, int32_t y, int32_t end = 320)
{
    return TextAt(frame, x, y, end, 12, PropGlyph);
}

// Reads the 8x8 font with 8-pixel spaces, cut off at end in the same way.
std::string Text8x8(const std::vector<DecodedPrim> &frame, int32_t x, int32_t y, int32_t end = 320)
{
    return TextAt(frame, x, y, end, 8, Glyph8x8);
}

// The sprites of a size at a row, in order of place.
std::vector<DecodedPrim> SpritesAt(const std::vector<DecodedPrim> &frame, int32_t y, int32_t w, int32_t h)
{
    // A w of 0 matches any width, but the height must match exactly. The result is sorted by x so
    // tests can index sprites from left to right.
    std::vector<DecodedPrim> out;
    for (const DecodedPrim &p : frame) {
        if (p.kind == PrimKind::Sprite && p.y == y && (w == 0 || p.w == w) && p.h == h) {
            out.push_back(p);
        }
    }
    std::sort(out.begin(), out.end(), [](const DecodedPrim &a, const DecodedPrim &b) { return a.x < b.x; });
    return out;
}

// Each test runs in the round screen's scene with the grand-prix globals at 0 and round 1. The
// fixture saves the scene, timer, fade level, best-time tables and custom course names before each
// test and restores them after it, so tests may overwrite those globals.
class RoundScreenDrawTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        m_sceneId = g_SceneId;
        m_sceneTimer = g_SceneTimer;
        m_fade = g_FadeLevel;
        memcpy(m_totals, g_BestTotalTimes, sizeof m_totals);
        memcpy(m_laps, g_BestLapTimes, sizeof m_laps);
        memcpy(m_names, g_RaceSession.customCourseNames, sizeof m_names);
        g_GrandPrixMode = 0;
        g_GrandPrixSeries = 0;
        g_GrandPrixClass = 0;
        g_CourseIndex = 0;
        g_GrandPrixRound = 1;
        g_SceneId = kRoundScreenScene;
        g_SceneTimer = 100; // every level at its top
    }
    void TearDown() override
    {
        g_SceneId = m_sceneId;
        g_SceneTimer = m_sceneTimer;
        g_FadeLevel = m_fade;
        memcpy(g_BestTotalTimes, m_totals, sizeof m_totals);
        memcpy(g_BestLapTimes, m_laps, sizeof m_laps);
        memcpy(g_RaceSession.customCourseNames, m_names, sizeof m_names);
        g_GrandPrixMode = 0;
        // The grade place and race position are zeroed here rather than restored, since SetUp
        // never saves them.
        g_ClassResultPlace = 0;
        g_PlayerCar.racePosition = 0;
        FrameContextTest::TearDown();
    }
    static std::vector<DecodedPrim> Frame(void)
    {
        // Walks both ordering tables of the current draw buffer and decodes what was queued, in
        // the walker's order, which the order checks below rely on.
        return zvtest::RecordFrame(g_DrawBuffer->ot0, g_DrawBuffer->ot1, kOrderingTableEntries);
    }

private:
    int32_t m_sceneId = 0, m_sceneTimer = 0, m_fade = 0;
    // Saved copies of g_BestTotalTimes and g_BestLapTimes, with the same shape, put back in
    // TearDown.
    int32_t m_totals[kRecordDirectionCount][kRecordCourseCount][kBestTimeSlotCount];
    int32_t m_laps[kRecordDirectionCount][kRecordCourseCount][kBestTimeSlotCount];
    char m_names[kCustomCourseCount][kCustomCourseNameSize];
};

// Two digits move the number and both arrows 4 pixels apart.
TEST_F(RoundScreenDrawTest, ChooserMakesRoomForTen)
{
    // A single digit puts the number at 120 with arrows at 112 and 128. Two digits move the number
    // to 116 and each arrow 4 pixels further out, to 108 and 132.
    const struct {
        int32_t selection, numberX, leftX, rightX;
        const char *number;
    } cases[] = {{9, 120, 112, 128, "9"}, {10, 116, 108, 132, "10"}, {0, 120, 112, 128, "0"}};
    for (const auto &c : cases) {
        UseContext(1);
        DrawRoundBgmChooser(c.selection);
        const std::vector<DecodedPrim> frame = Frame();
        EXPECT_EQ(Text8x8(frame, c.numberX, 206, 144), c.number) << c.selection;
        // The track name is read from x 144 to the edge. The number's read stops at 144, so the
        // two texts never run together.
        EXPECT_EQ(Text8x8(frame, 144, 206), g_BgmTrackNames[c.selection]) << c.selection;
        int32_t left = -1, right = -1, label = 0, tiles = 0;
        for (const DecodedPrim &p : frame) {
            // Only table 0, entry 1 is counted: the arrows by texture place, the label by place,
            // size and texture, and every tile.
            if (p.table != 0 || p.entry != 1) {
                continue;
            }
            if (p.kind == PrimKind::Sprite && p.u == 132 && p.v == 196) {
                left = p.x;
            } else if (p.kind == PrimKind::Sprite && p.u == 140 && p.v == 196) {
                right = p.x;
            } else if (p.kind == PrimKind::Sprite && p.x == 20 && p.w == 88 && p.u == 168 && p.v == 224) {
                label++;
            } else if (p.kind == PrimKind::Tile) {
                tiles++;
            }
        }
        EXPECT_EQ(left, c.leftX) << c.selection;
        EXPECT_EQ(right, c.rightX) << c.selection;
        EXPECT_EQ(label, 1);
        // Each selection draws exactly four tiles in that entry.
        EXPECT_EQ(tiles, 4);
    }
}

// The title and details of each mode: a grand-prix round's prizes (course
// 0, class 0: column 13 gives prize row 0), a class without a table row,
// and time attack's best total and lap (slot 0, never slot 1).
TEST_F(RoundScreenDrawTest, TitleAndDetailsOfEachMode)
{
    struct Row {
        int32_t x, y;
        const char *text;
    };
    const struct {
        const char *name;
        int16_t grandPrix, series;
        int32_t classIndex, course, nameY, nameV;
        std::vector<Row> rows;
    } cases[] = {
        {"grand prix, course 0, class 0",
         1, 0, 0, 0, 120, 156,
         {{94, 104, "R O U N D 3"}, {128, 136, "hci"}, {86, 152, "1ST/    400v"}, {86, 164, "2ND/    160v"},
          {86, 176, "3RD/     80v"}}},
        {"grand prix, class 6 has no prizes; course 2 of the reverse series",
         1, 0, 6, 6, 120, 180,
         {{128, 136, "hci"}, {86, 152, ""}}},
        {"time attack, course 1 reverse",
         0, 1, 0, 5, 104, 168,
         {{98, 124, "hedi"}, {106, 140, "1'23\"456"}, {106, 156, "hfdi"}, {106, 172, "0'27\"890"}}},
    };
    // Slot 1 of each table holds a different time, so reading 1'23"456 and 0'27"890 proves slot 0
    // is shown. 83456 is 83 s 456 ms, shown as 1'23"456. The time-attack case, series 1, reads
    // these [1][1] entries.
    g_BestTotalTimes[1][1][0] = 83456;
    g_BestTotalTimes[1][1][1] = 70000;
    g_BestLapTimes[1][1][0] = 27890;
    g_BestLapTimes[1][1][1] = 20000;
    g_GrandPrixRound = 3;
    for (const auto &c : cases) {
        g_GrandPrixMode = c.grandPrix;
        g_GrandPrixSeries = c.series;
        g_GrandPrixClass = c.classIndex;
        g_CourseIndex = c.course;
        UseContext(1);
        DrawRoundScreen();
        const std::vector<DecodedPrim> frame = Frame();
        for (const Row &row : c.rows) {
            EXPECT_EQ(PropText(frame, row.x, row.y), row.text) << c.name << " at " << row.x << ", " << row.y;
        }
        // The course's name sprite, at the title's level 127.
        const std::vector<DecodedPrim> names = SpritesAt(frame, c.nameY, 132, 12);
        // There must be exactly one 132 x 12 sprite on the name's row. Its v selects the course's
        // row in the texture, and colour 0x7F7F7F is level 127 in each channel.
        ASSERT_EQ(names.size(), 1u) << c.name;
        EXPECT_EQ(names[0].x, 94) << c.name;
        EXPECT_EQ(names[0].u, 0) << c.name;
        EXPECT_EQ(names[0].v, c.nameV) << c.name;
        EXPECT_EQ(names[0].colour, 0x7F7F7Fu) << c.name;
    }
}

// A custom course prints its name (31 characters at most) or a stand-in.
TEST_F(RoundScreenDrawTest, CustomCourseNames)
{
    const struct {
        const char *name, *shown;
    } cases[] = {
        {"", "CUSTOM COURSE"},
        {"DUNE RUN", "DUNE RUN"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
    };
    // Uses custom slot 3, so every case writes and reads customCourseNames[3].
    g_CourseIndex = kFirstCustomCourseValue + 3;
    for (const auto &c : cases) {
        memset(g_RaceSession.customCourseNames[3], 0, kCustomCourseNameSize);
        // The copy is capped at the buffer size, and the rest stays zero from the memset. The
        // longest case expects only its first 31 characters shown.
        memcpy(g_RaceSession.customCourseNames[3], c.name, std::min(strlen(c.name), (size_t)kCustomCourseNameSize));
        UseContext(1);
        DrawRoundScreen();
        // A long name runs past the screen's edge: read the glyphs there too.
        EXPECT_EQ(PropText(Frame(), 94, 104, 1024), c.shown) << c.name;
        UseContext(1);
        DrawResultBackdrop();
        // The result backdrop prints the same name in the 8x8 font on row 57.
        EXPECT_EQ(Text8x8(Frame(), 96, 57, 1024), c.shown) << c.name;
    }
}

// Outside scene 10 each of the three levels takes one off the fade: the
// race's 60 frames from 128 end at 0.
TEST_F(RoundScreenDrawTest, RaceFadeLowersTheLevelThreeTimesAFrame)
{
    // Outside the round screen's scene the fade level is lowered by the draw itself.
    g_SceneId = kSceneRace;
    g_FadeLevel = 128;
    DrawRoundScreen();
    const std::vector<DecodedPrim> frame = Frame();
    const std::vector<DecodedPrim> pictures = SpritesAt(frame, 20, 88, 56);
    ASSERT_EQ(pictures.size(), 1u);
    // From 128 the pictures take 127 and the title 126, and the third level leaves the fade at
    // 125.
    EXPECT_EQ(pictures[0].colour, 0x7F7F7Fu) << "pictures first: 127";
    EXPECT_TRUE(pictures[0].semiTransparent);
    const std::vector<DecodedPrim> names = SpritesAt(frame, 104, 132, 12);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].colour, 0x7E7E7Eu) << "the title second: 126";
    EXPECT_EQ(g_FadeLevel, 125);
    // Sixty calls would take 180 off 128. The expected 0 shows the level stops at 0 rather than
    // going negative, and the pictures end up black.
    for (int32_t call = 1; call < 60; call++) {
        UseContext(1);
        DrawRoundScreen();
    }
    EXPECT_EQ(g_FadeLevel, 0);
    EXPECT_EQ(SpritesAt(Frame(), 20, 88, 56)[0].colour, 0u);
}

// In scene 10 the pictures rise from frame 4 and the title from frame 65.
TEST_F(RoundScreenDrawTest, SceneTenLevelsFollowTheTimer)
{
    const struct {
        int32_t timer;
        uint32_t pictures, title;
    } cases[] = {{4, 0x010101u, 0}, {40, 0x7F7F7Fu, 0}, {70, 0x7F7F7Fu, 0x181818u}, {96, 0x7F7F7Fu, 0x7F7F7Fu}};
    for (const auto &c : cases) {
        g_SceneTimer = c.timer;
        // The fade is set to 77 before each draw so the check after it shows the draw left it
        // unchanged.
        g_FadeLevel = 77;
        UseContext(1);
        DrawRoundScreen();
        const std::vector<DecodedPrim> frame = Frame();
        EXPECT_EQ(SpritesAt(frame, 20, 88, 56)[0].colour, c.pictures) << c.timer;
        EXPECT_EQ(SpritesAt(frame, 104, 132, 12)[0].colour, c.title) << c.timer;
        EXPECT_EQ(g_FadeLevel, 77) << "scene 10 leaves the fade alone";
    }
}

// Grades 1 to 3 draw four 8-pixel-high sprites on row 28. The second one, the bar, grows from 24
// to 28 to 36 wide, and the third starts 2 pixels after it ends (76 + 24 + 2 = 102). The bar's v
// drops by 8 per grade.
TEST_F(RoundScreenDrawTest, GrandPrixIntroPlacesTheGradeBar)
{
    const struct {
        int32_t grade;
        std::vector<int32_t> xs, widths;
        int32_t barV;
    } cases[] = {
        {1, {20, 76, 102, 148}, {56, 24, 48, 32}, 184},
        {2, {20, 76, 106, 152}, {56, 28, 48, 32}, 176},
        {3, {20, 76, 114, 160}, {56, 36, 48, 32}, 168},
    };
    g_GrandPrixMode = 1;
    for (const auto &c : cases) {
        g_ClassResultPlace = c.grade;
        UseContext(1);
        DrawGrandPrixIntro(1);
        const std::vector<DecodedPrim> sprites = SpritesAt(Frame(), 28, 0, 8);
        ASSERT_EQ(sprites.size(), 4u) << c.grade;
        for (size_t i = 0; i < 4; i++) {
            EXPECT_EQ(sprites[i].x, c.xs[i]) << c.grade << " sprite " << i;
            EXPECT_EQ(sprites[i].w, c.widths[i]) << c.grade << " sprite " << i;
            EXPECT_EQ(sprites[i].clut, 30923);
        }
        EXPECT_EQ(sprites[1].u, 132);
        EXPECT_EQ(sprites[1].v, c.barV);
    }
    UseContext(1);
    DrawGrandPrixIntro(0);
    EXPECT_TRUE(SpritesAt(Frame(), 28, 0, 8).empty()) << "not asked for the grade";
    // Grade 4 has no layout, so nothing is drawn on that row.
    g_ClassResultPlace = 4;
    UseContext(1);
    DrawGrandPrixIntro(1);
    EXPECT_TRUE(SpritesAt(Frame(), 28, 0, 8).empty()) << "no grade 4";
}

TEST_F(RoundScreenDrawTest, GrandPrixIntroTextAndPlacePanel)
{
    // Places 1 to 3 draw a panel at x 180 and a text sprite at v 204, each with its own clut and
    // texture place. Places 4 and 0 draw neither.
    const struct {
        int32_t position;
        int32_t panelClut, textX, textW, textU, textClut;
    } cases[] = {
        {1, 30803, 36, 48, 0, 30739},
        {2, 30795, 26, 64, 48, 30926},
        {3, 30859, 28, 56, 112, 30925},
        {4, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
    };
    g_GrandPrixMode = 1;
    g_GrandPrixSeries = 1;
    g_GrandPrixClass = 4;
    g_GrandPrixRound = 2;
    g_CourseIndex = 7;
    for (const auto &c : cases) {
        g_PlayerCar.racePosition = (int16_t)c.position;
        UseContext(1);
        DrawGrandPrixIntro(0);
        const std::vector<DecodedPrim> frame = Frame();
        // With series 1, class 4 and course 7 the heading shows CLASS5 and names taken from
        // g_GrandPrixNames[10] and g_CourseNames[3].
        EXPECT_EQ(Text8x8(frame, 16, 52), std::string("CLASS5 ") + g_GrandPrixNames[10] + " GRANDPRIX");
        // The read stops at x 96, where the course name starts on the same row.
        EXPECT_EQ(Text8x8(frame, 16, 60, 96), "ROUND2 IN");
        EXPECT_EQ(Text8x8(frame, 96, 60), g_CourseNames[3]);
        EXPECT_EQ(PropText(frame, 16, 80), "hai");
        EXPECT_EQ(PropText(frame, 220, 28), "RESULT");
        const std::vector<DecodedPrim> panels = SpritesAt(frame, 96, 88, 56);
        const std::vector<DecodedPrim> texts = SpritesAt(frame, 92, 0, 28);
        if (c.panelClut == 0) {
            EXPECT_TRUE(panels.empty()) << c.position;
            EXPECT_TRUE(texts.empty()) << c.position;
            continue;
        }
        ASSERT_EQ(panels.size(), 1u) << c.position;
        EXPECT_EQ(panels[0].x, 180);
        EXPECT_EQ(panels[0].clut, c.panelClut);
        ASSERT_EQ(texts.size(), 1u) << c.position;
        EXPECT_EQ(texts[0].x, c.textX);
        EXPECT_EQ(texts[0].w, c.textW);
        EXPECT_EQ(texts[0].u, c.textU);
        EXPECT_EQ(texts[0].v, 204);
        EXPECT_EQ(texts[0].clut, c.textClut);
    }
    // A class without a grand-prix name prints none, and class 0.
    g_GrandPrixClass = 5;
    UseContext(1);
    DrawGrandPrixIntro(0);
    EXPECT_EQ(Text8x8(Frame(), 16, 52), "CLASS0  GRANDPRIX");
}

// The backdrop's band and strip lie under the heading's text: the text is
// drawn after them.
TEST_F(RoundScreenDrawTest, CourseIntroOverTheBackdrop)
{
    // Only the index of the first sprite is kept; both backdrop tiles must come before it in the
    // frame, so they lie under every glyph.
    g_CourseIndex = 2;
    DrawCourseIntro();
    const std::vector<DecodedPrim> frame = Frame();
    EXPECT_EQ(PropText(frame, 16, 28, 220), "TIME ATTACK");
    EXPECT_EQ(PropText(frame, 220, 28), "RESULT");
    EXPECT_EQ(Text8x8(frame, 16, 57, 96), "COURSE IN");
    EXPECT_EQ(Text8x8(frame, 96, 57), g_CourseNames[2]);
    int32_t band = -1, strip = -1, firstGlyph = -1;
    for (size_t i = 0; i < frame.size(); i++) {
        const DecodedPrim &p = frame[i];
        if (p.kind == PrimKind::Tile && p.x == 0 && p.y == 0 && p.w == 320 && p.h == 48) {
            band = (int32_t)i;
            // The band is a 320 x 48 tile at the top, and the strip a 320 x 24 tile just below it
            // at y 48, each with a fixed colour.
            EXPECT_EQ(p.colour, 0x0E1585u);
        } else if (p.kind == PrimKind::Tile && p.x == 0 && p.y == 48 && p.w == 320 && p.h == 24) {
            strip = (int32_t)i;
            EXPECT_EQ(p.colour, 0xF0F0F0u);
        } else if (p.kind == PrimKind::Sprite && firstGlyph < 0) {
            firstGlyph = (int32_t)i;
        }
    }
    ASSERT_GE(band, 0);
    ASSERT_GE(strip, 0);
    EXPECT_LT(band, firstGlyph);
    EXPECT_LT(strip, firstGlyph);
}

} // namespace
