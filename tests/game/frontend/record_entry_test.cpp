// Record entry after a time-attack run (scenes 20 and 21): where the run
// lands in the default record tables (worked by hand from their times),
// the name entry's steps, the driver names written into the tables, and
// what the screen draws, read back from the frame's packets. The screen
// runs through real main-loop passes on a builder disc.
#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/cd/cd_audio.h"
#include "game/data/game_data.h"
#include "game/draw/draw_2d.h"
#include "game/menu/menu_text.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/race/race_records.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/race/record_entry.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_state.h"
#include "tests/game/frontend/frontend_harness.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

using zvtest::DecodedPrim;
using zvtest::FrontendHarness;
using zvtest::PrimKind;

// Default tables of course 1, normal direction: laps 146,765 + 2 s per
// rank, totals 448,765 + 10 s per rank.
constexpr int32_t kCourse = 1;

std::string Name(const RaceRecord &record)
{
    return std::string((const char *)record.name, kRecordNameLength);
}

std::string Codes(const uint8_t *codes)
{
    std::string text;
    for (int32_t k = 0; k < kRecordNameLength; k++) {
        text += std::to_string(codes[k]) + (k + 1 < kRecordNameLength ? "," : "");
    }
    return text;
}

// The line of 8 x 8 text whose first cell is at (x, y), read back through
// the font's cells (up to 30 cells; a cell without a glyph is a space).
std::string Text8x8At(const std::vector<DecodedPrim> &frame, int32_t x, int32_t y, int32_t *clut = nullptr,
                      int32_t cells = 30)
{
    std::string text((size_t)cells, ' ');
    size_t last = 0;
    for (const DecodedPrim &prim : frame) {
        if (prim.kind != PrimKind::Sprite || prim.y != y || prim.w != 8 || prim.h != 8 || prim.x < x ||
            prim.x >= x + 8 * cells || (prim.x - x) % 8 != 0) {
            continue;
        }
        for (int32_t c = 33; c < 128; c++) {
            const Font8x8Cell &cell = g_Font8x8Cells[c - kFontCharFirst];
            if (cell.column * 8 == prim.u && cell.row * 8 == prim.v) {
                const size_t at = (size_t)((prim.x - x) / 8);
                text[at] = (char)c;
                last = at + 1 > last ? at + 1 : last;
                if (clut != nullptr) {
                    *clut = prim.clut;
                }
                break;
            }
        }
    }
    return text.substr(0, last);
}

// The text as the 8 x 8 font shows it: each character replaced by the
// first character drawn with the same cell (letters may share theirs).
std::string AsDrawn(const std::string &text)
{
    std::string drawn = text;
    for (char &c : drawn) {
        const uint8_t code = (uint8_t)c;
        if (code <= 32 || code >= 128) {
            continue;
        }
        const Font8x8Cell &own = g_Font8x8Cells[code - kFontCharFirst];
        for (int32_t other = 33; other < 128; other++) {
            const Font8x8Cell &cell = g_Font8x8Cells[other - kFontCharFirst];
            if (cell.column == own.column && cell.row == own.row) {
                c = (char)other;
                break;
            }
        }
    }
    return drawn.substr(0, 30);
}

std::string ClassName(int32_t car)
{
    return g_NativeCarClassNames[car] != nullptr ? g_NativeCarClassNames[car] : "";
}

std::string CarName(int32_t car)
{
    return g_NativeCarNames[car] != nullptr ? g_NativeCarNames[car] : "";
}

class RecordEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_harness.Start(zvtest::FrontendDisc().cuePath);
        m_savedCar = g_PlayerCar;
        memcpy(m_savedTeam, g_TeamNameChars, sizeof(m_savedTeam));
        m_savedTeamLength = g_TeamNameLength;
        InitRecordTables();
        g_RaceSeries = 0;
        g_CourseIndex = kCourse;
        g_PlayerCarIndex = 5;
        g_LapCount = 3;
        SetTeam({11, 12, 13}); // "ABC"
    }
    void TearDown() override
    {
        g_PlayerCar = m_savedCar;
        memcpy(g_TeamNameChars, m_savedTeam, sizeof(m_savedTeam));
        g_TeamNameLength = m_savedTeamLength;
        InitRecordTables();
        g_RaceSeries = 0;
        g_CourseIndex = 0;
        g_RaceTotalTime = 0;
    }

    static void SetTeam(std::vector<uint8_t> chars)
    {
        memset(g_TeamNameChars, 0, sizeof(g_TeamNameChars));
        for (size_t k = 0; k < chars.size(); k++) {
            g_TeamNameChars[k] = chars[k];
        }
        g_TeamNameLength = (uint8_t)chars.size();
    }

    static void SetRun(int32_t lap0, int32_t lap1, int32_t lap2, int32_t total)
    {
        const int32_t laps[kCarLapSlots] = {lap0, lap1, lap2, 1000, 1000, 1000}; // 3..5 never run
        memcpy(g_PlayerCar.lapTimes, laps, sizeof(laps));
        g_RaceTotalTime = total;
    }

    // Scene 20, then the fade-in until the state leaves 0. The number of
    // passes in state 0; playedMusic tells whether the record music was
    // started on the pass that left it.
    int32_t EnterAndFadeIn(bool *playedMusic)
    {
        g_SceneId = kSceneRecordEntryStart;
        m_harness.Pass(0);
        EXPECT_EQ(g_SceneId, kSceneRecordEntry);
        g_Cd.playRequest = kCdRequestNone;
        int32_t passes = m_harness.RunUntil([] { return SceneRuntimeRecordEntry()->state != kRecordEntryFadeIn; }, 60);
        *playedMusic = g_Cd.playRequest == kCdRequestPlay;
        return passes;
    }

    // One new press of the buttons: held for a pass, released for a pass
    // (the scene sees it on the second).
    void Press(uint16_t buttons) { m_harness.Run({{1, buttons}, {1, 0}}); }

    FrontendHarness m_harness;
    CarState m_savedCar{};
    uint8_t m_savedTeam[kTeamNameCapacity] = {};
    uint8_t m_savedTeamLength = 0;
};

TEST_F(RecordEntryTest, WhereTheRunIsPlaced)
{
    struct Case {
        const char *name;
        int32_t direction, course;
        int32_t laps[3], total;
        int32_t lapRank, timeRank, fastest;
        int32_t stateAfterFade;
        bool music;
    };
    const Case cases[] = {
        {"slower than every entry", 0, kCourse, {200000, 200000, 200000}, 599999, 5, 5, 0, kRecordEntryRanking, false},
        {"lap only", 0, kCourse, {150000, 147000, 149000}, 599999, 1, 5, 1, kRecordEntryLapName, true},
        {"race time only", 0, kCourse, {200000, 200000, 200000}, 450000, 5, 1, 0, kRecordEntryRanking, true},
        {"both", 0, kCourse, {146000, 140000, 141000}, 440000, 0, 0, 1, kRecordEntryLapName, true},
        {"reverse", 1, kCourse, {135000, 136000, 137000}, 414000, 0, 0, 0, kRecordEntryLapName, true},
        {"custom course uses course 0", 0, 8 + 3, {99000, 99000, 99000}, 300000, 0, 0, 0, kRecordEntryLapName, true},
        {"direction above 1", 2, kCourse, {100000, 100000, 100000}, 300000, 5, 5, 0, kRecordEntryRanking, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InitRecordTables();
        g_RaceSeries = c.direction;
        g_CourseIndex = c.course;
        SetRun(c.laps[0], c.laps[1], c.laps[2], c.total);
        RaceRecord before[2][kRecordCourseCount][kRecordEntryCount];
        memcpy(before, g_RankingRecords, sizeof(before));
        bool music = false;
        const int32_t fadePasses = EnterAndFadeIn(&music);
        const RecordEntrySceneState *s = SceneRuntimeRecordEntry();
        EXPECT_EQ(s->lapRank, c.lapRank);
        EXPECT_EQ(s->timeRank, c.timeRank);
        EXPECT_EQ(s->fastestLap, c.fastest);
        EXPECT_EQ(fadePasses, 32) << "256 down to 0 by 8";
        EXPECT_EQ(s->state, c.stateAfterFade);
        EXPECT_EQ(music, c.music);
        if (c.direction > 1) {
            EXPECT_EQ(memcmp(before, g_RankingRecords, sizeof(before)), 0);
            continue;
        }
        const int32_t course = c.course >= 8 ? 0 : c.course;
        if (c.lapRank < 5) {
            const RaceRecord &entry = g_RankingRecords[c.direction][course][c.lapRank];
            EXPECT_EQ(entry.time, c.laps[c.fastest]);
            EXPECT_EQ(entry.car, 5);
            EXPECT_EQ(Name(entry), "ABC   ");
            EXPECT_EQ(entry.name[6], 0);
            EXPECT_EQ(entry.name[7], 0);
        }
        if (c.timeRank < 5) {
            const RaceRecord &entry = g_TimeRecords[c.direction][course][c.timeRank];
            EXPECT_EQ(entry.time, c.total);
            EXPECT_EQ(Name(entry), "ABC   ");
        }
    }
}

TEST_F(RecordEntryTest, TheTeamNameStartsTheDriverName)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> team;
        uint8_t length; // what the save says
        const char *codes, *driver;
    };
    const Case cases[] = {
        {"three characters", {11, 12, 13}, 3, "11,12,13,10,10,10", "ABC   "},
        {"a character of 50", {11, 50, 13}, 3, "11,10,13,10,10,10", "A C   "},
        {"six with the at sign", {41, 0, 9, 36, 37, 40}, 6, "41,0,9,36,37,40", "@09Z.?"},
        {"a length past six", {11, 12, 13, 14, 15, 16, 17, 18}, 9, "11,12,13,14,15,16", "ABCDEF"},
        {"empty", {}, 0, "10,10,10,10,10,10", "      "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InitRecordTables();
        SetTeam(c.team);
        g_TeamNameLength = c.length;
        SetRun(140000, 141000, 142000, 440000);
        g_SceneId = kSceneRecordEntryStart;
        m_harness.Pass(0);
        EXPECT_EQ(Codes(g_RankingNameCodes), c.codes);
        EXPECT_EQ(Codes(g_TimeRecordNameCodes), c.codes);
        EXPECT_EQ(Name(g_RankingRecords[0][kCourse][0]), c.driver);
        EXPECT_EQ(Name(g_TimeRecords[0][kCourse][0]), c.driver);
    }
}

TEST(RecordNameEntry, StepsOfTheCursorAndTheCode)
{
    struct Step {
        uint16_t repeat, pressed;
        int32_t code, cursor, done, cue; // cue -1: none played
    };
    // Codes start as "05" then three spaces: 0, 5, 7, 10, 10, 10.
    const Step steps[] = {
        {kPadLeft, 0, 41, 0, 0, 1},            // below 0 wraps to the at sign
        {kPadRight, 0, 0, 0, 0, 1},            // past the at sign wraps to 0
        {kPadRight, 0, 1, 0, 0, 1},
        {0, kPadTriangle, 1, 0, 0, -1},        // back at the first character: nothing
        {0, kPadCross, 5, 1, 0, 2},            // on to the stored 5
        {0, kPadStart, 7, 2, 0, 2},
        {0, kPadSquare, 5, 1, 0, 3},           // back: the stored code again
        {kPadRight | kPadLeft, 0, 4, 1, 0, 1}, // LEFT wins
        {0, kPadCircle, 7, 2, 0, 2},
        {0, kPadCross, 10, 3, 0, 2},
        {0, kPadCross, 10, 4, 0, 2},
        {0, kPadCross, 10, 5, 0, 2},
        {kPadRight, kPadCross, 11, 6, 1, 2},   // the last character, then done
        {kPadRight, kPadCross, 11, 6, 1, -1},  // done stays done
    };
    RecordEntrySceneState state{};
    uint8_t codes[kRecordNameLength] = {0, 5, 7, 10, 10, 10};
    const uint16_t savedRepeat = g_PadPressedRepeat, savedPressed = g_PadPressed;
    int32_t n = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(n++);
        g_PadPressedRepeat = step.repeat;
        g_PadPressed = step.pressed;
        const int32_t cues = g_SoundCueLog.count;
        EXPECT_EQ(UpdateRecordNameEntry(&state, codes), step.done);
        EXPECT_EQ(state.code, step.code);
        EXPECT_EQ(state.cursor, step.cursor);
        if (step.cue < 0) {
            EXPECT_EQ(g_SoundCueLog.count, cues);
        } else {
            EXPECT_GT(g_SoundCueLog.count, cues);
            EXPECT_EQ(SoundCueLogLast(), step.cue);
        }
    }
    EXPECT_EQ(Codes(codes), "1,4,7,10,10,11");
    // A cursor past the name starts over at the first character.
    state.cursor = 9;
    g_PadPressedRepeat = kPadRight;
    g_PadPressed = 0;
    EXPECT_EQ(UpdateRecordNameEntry(&state, codes), 0);
    EXPECT_EQ(state.cursor, 0);
    EXPECT_EQ(state.code, 12);
    EXPECT_EQ(codes[0], 12);
    g_PadPressedRepeat = savedRepeat;
    g_PadPressed = savedPressed;
}

TEST(RecordNameEntry, DriverNamesArePrintable)
{
    RaceRecord record;
    memset(&record, 0xFF, sizeof(record));
    const uint8_t codes[kRecordNameLength] = {11, 12, 10, 41, 42, 0};
    WriteRecordDriverName(&record, codes);
    EXPECT_EQ(std::string((const char *)record.name, 6), "AB @A0");
    EXPECT_EQ(record.name[6], 0);
    EXPECT_EQ(record.name[7], 0);
    EXPECT_EQ(record.time, -1) << "only the name is written";
}

// Both placed: the lap name, once confirmed, is the race-time entry's too,
// and editing it there leaves the lap entry alone; the last confirm fades
// the record music and the screen out to the menus.
TEST_F(RecordEntryTest, TheLapNameCarriesOverAndCanBeEdited)
{
    SetRun(146000, 140000, 141000, 440000);
    bool music = false;
    EnterAndFadeIn(&music);
    ASSERT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntryLapName);
    EXPECT_EQ(SceneRuntimeRecordEntry()->code, 11);
    Press(kPadRight); // A -> B
    EXPECT_EQ(Name(g_RankingRecords[0][kCourse][0]), "BBC   ") << "rewritten while edited";
    EXPECT_EQ(Name(g_TimeRecords[0][kCourse][0]), "ABC   ");
    for (int32_t i = 0; i < kRecordNameLength; i++) {
        Press(kPadCross);
    }
    ASSERT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntryRanking);
    EXPECT_EQ(Name(g_TimeRecords[0][kCourse][0]), "BBC   ");
    EXPECT_EQ(Codes(g_TimeRecordNameCodes), "12,12,13,10,10,10");

    Press(kPadCross);
    ASSERT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntrySlide);
    const int32_t slide = m_harness.RunUntil([] { return SceneRuntimeRecordEntry()->state != kRecordEntrySlide; }, 60);
    EXPECT_EQ(slide, 40) << "0 to -320 by 8";
    ASSERT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntryTimeName);
    EXPECT_EQ(SceneRuntimeRecordEntry()->cursor, 0);
    EXPECT_EQ(SceneRuntimeRecordEntry()->code, 12);
    Press(kPadLeft); // B -> A
    for (int32_t i = 0; i < kRecordNameLength; i++) {
        Press(kPadCross);
    }
    ASSERT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntryTimes);
    EXPECT_EQ(Name(g_TimeRecords[0][kCourse][0]), "ABC   ");
    EXPECT_EQ(Name(g_RankingRecords[0][kCourse][0]), "BBC   ");

    g_Cd.fade = 0;
    Press(kPadCross);
    EXPECT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntryFadeOut);
    EXPECT_EQ(g_Cd.fade, 120);
    const int32_t fade = m_harness.RunUntil([] { return g_SceneId != kSceneRecordEntry; }, 200);
    EXPECT_EQ(fade, 128) << "0 up to 256 by 2";
    EXPECT_EQ(g_SceneId, kSceneMenuModeEntry);
    EXPECT_EQ(m_harness.errors().find("scene-unhandled"), std::string::npos);
}

TEST_F(RecordEntryTest, TheRecordMusicFadesOnlyWhenItPlayed)
{
    SetRun(200000, 200000, 200000, 599999);
    bool music = true;
    EnterAndFadeIn(&music);
    EXPECT_FALSE(music);
    ASSERT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntryRanking);
    Press(kPadCross);
    m_harness.RunUntil([] { return SceneRuntimeRecordEntry()->state != kRecordEntrySlide; }, 60);
    ASSERT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntryTimes) << "nothing to name";
    g_Cd.fade = 0;
    m_harness.Run({{1, kPadCross}});
    m_harness.Pass(0);
    EXPECT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntryFadeOut);
    EXPECT_EQ(g_Cd.fade, 0);
}

// What the ranking panel draws while the lap entry is named: the laps in
// two rows with the fastest highlighted, the five rows of the lap records
// with the new entry highlighted, and the cursor under the name's first
// character on frames with bit 3 of the animation counter; the fade tile
// of the fade-in is queued before everything, so it is drawn last.
TEST_F(RecordEntryTest, TheRankingPanelAndTheCursor)
{
    SetRun(150000, 140000, 61005, 440000);
    // Records as a damaged save may bring them: a name without its zero
    // bytes, cars outside 0..12 (drawn as car 0).
    RaceRecord *laps = g_RankingRecords[0][kCourse];
    memset(laps[2].name, 'X', sizeof(laps[2].name));
    laps[2].car = -1;
    laps[3].car = 200;
    g_SceneId = kSceneRecordEntryStart;
    m_harness.Run({{3, 0}});
    {
        const std::vector<DecodedPrim> &frame = m_harness.lastFrame();
        int32_t fadeAt = -1, lastGlyph = -1;
        for (size_t i = 0; i < frame.size(); i++) {
            if (frame[i].kind == PrimKind::Tile && frame[i].w == 320 && frame[i].h == 240) {
                fadeAt = (int32_t)i;
            }
            if (frame[i].kind == PrimKind::Sprite && frame[i].table == 0 && frame[i].entry == 0) {
                lastGlyph = (int32_t)i;
            }
        }
        ASSERT_GE(fadeAt, 0);
        ASSERT_GE(lastGlyph, 0);
        EXPECT_GT(fadeAt, lastGlyph) << "the fade tile is drawn over the panel";
    }
    m_harness.RunUntil([] { return SceneRuntimeRecordEntry()->state != kRecordEntryFadeIn; }, 60);
    ASSERT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntryLapName);

    const std::vector<DecodedPrim> &frame = m_harness.lastFrame();
    int32_t clut = 0;
    // A lap column is 12 cells wide.
    EXPECT_EQ(Text8x8At(frame, 20, 88, &clut, 12), "1/2'30\"000");
    EXPECT_EQ(clut, 30924);
    EXPECT_EQ(Text8x8At(frame, 20, 96, &clut, 12), "2/2'20\"000");
    EXPECT_EQ(clut, 30924);
    EXPECT_EQ(Text8x8At(frame, 116, 88, &clut, 12), "3/1'01\"005");
    EXPECT_EQ(clut, 30735) << "the fastest lap";
    EXPECT_EQ(Text8x8At(frame, 116, 96, nullptr, 12), "") << "laps 4..6 were not run";

    const std::string rows[5] = {
        "1ST/1'01\"005/ABC   /" + ClassName(5),
        "2ND/2'26\"765/" + std::string(g_DefaultRecordNames[0]) + "/" + ClassName(0),
        "3RD/2'28\"765/" + std::string(g_DefaultRecordNames[1]) + "/" + ClassName(3),
        "4TH/2'30\"765/XXXXXX/" + ClassName(0),
        "5TH/2'32\"765/" + std::string(g_DefaultRecordNames[3]) + "/" + ClassName(0),
    };
    const int32_t cars[5] = {5, 0, 3, 0, 0};
    for (int32_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text8x8At(frame, 20, 120 + 20 * i, &clut), AsDrawn(rows[i]));
        EXPECT_EQ(clut, i == 0 ? 30735 : 30924);
        EXPECT_EQ(Text8x8At(frame, 44, 130 + 20 * i), AsDrawn("/" + CarName(cars[i])));
    }

    int32_t shown = 0;
    for (int32_t pass = 0; pass < 16; pass++) {
        m_harness.Pass(0);
        bool cursor = false;
        for (const DecodedPrim &prim : m_harness.lastFrame()) {
            if (prim.kind == PrimKind::Tile && prim.w == 9 && prim.h == 2) {
                cursor = true;
                EXPECT_EQ(prim.x, 124);
                EXPECT_EQ(prim.y, 126);
                EXPECT_EQ(prim.colour, 0x4848C0u);
            }
        }
        EXPECT_EQ(cursor, (g_AnimTimer & 8) != 0) << "anim " << g_AnimTimer;
        shown += cursor ? 1 : 0;
    }
    EXPECT_EQ(shown, 8);
}

// The lap records slide out 8 pixels a frame while the race-time records
// slide in 320 pixels behind them, until the lap records are at -320.
TEST_F(RecordEntryTest, ThePanelsSlide)
{
    SetRun(200000, 200000, 200000, 440000);
    bool music = false;
    EnterAndFadeIn(&music);
    ASSERT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntryRanking);
    Press(kPadCross);
    ASSERT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntrySlide);
    ASSERT_EQ(SceneRuntimeRecordEntry()->offset, 0);
    for (int32_t offset = -8; offset >= -320; offset -= 8) {
        m_harness.Pass(0);
        SCOPED_TRACE(offset);
        ASSERT_EQ(SceneRuntimeRecordEntry()->offset, offset);
        const std::vector<DecodedPrim> &frame = m_harness.lastFrame();
        EXPECT_EQ(Text8x8At(frame, offset + 20, 120).substr(0, 4), "1ST/");
        EXPECT_EQ(Text8x8At(frame, offset + 340, 120).substr(0, 13), "1ST/7'20\"000/");
        EXPECT_EQ(Text8x8At(frame, offset + 340, 88), "T/7'20\"000");
    }
    EXPECT_EQ(SceneRuntimeRecordEntry()->state, kRecordEntryTimeName);
}

} // namespace
