// Every walk over a draw-script table stays within the table's size: the
// end record's search, the length, the clock's run and the drawing, over
// tables of each size with their end record first, in the middle, last or
// missing, and over the game's own tables before anything was converted
// (all zero). Each table is a heap block of exactly its size, so
// AddressSanitizer stops a read past it.
#include "game/draw/draw_scripts.h"
#include "tests/game/frame_context_fixture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// One 8 x 8 sprite at (10, 20) that does not move, exactly as large as its
// kind reads: descriptor 8 bytes, motion record 20.
const uint8_t kSpriteDescriptor[kSpriteDescBytes] = {8, 0, 8, 0, 0, 0, 0, 0};
const uint8_t kSpriteMotion[kSpriteMotionBytes] = {0, 0, 0, 0, 10, 0, 20, 0, 0, 0, 128, 128, 128};

struct WalkCase {
    const char *name;
    uint32_t size;
    int32_t end; // index of the end record; -1 none
    uint32_t length;
    int32_t clock, step;
    int expectedResult;
    int32_t expectedClock;
    size_t expectedPackets; // drawn at the clock the run draws at
};

// Step i starts at frame i, so a run drawing at clock c draws steps
// 0..min(c, end - 1). Steps after the end record are sprites too and must
// not be drawn. A table without an end record has length 0 and draws
// nothing (its steps are not taken for converted ones).
const WalkCase kWalkCases[] = {
    {"lone end record", 1, 0, 0, 0, 1, 1, 0, 0},
    {"two records, forward to the end", 2, 1, 25, 20, 10, 1, 25, 1},
    {"five records, forward", 5, 4, 30, 2, 3, 0, 5, 3},
    {"five records, end in the middle", 5, 2, 12, 4, 1, 0, 5, 2},
    {"61 records, past the end", 61, 60, 40, 70, 1, 1, 40, 60},
    {"68 records, standing", 68, 67, 33, 10, 0, 0, 10, 11},
    {"68 records, rewinding", 68, 67, 33, 10, -4, 0, 6, 7},
    {"one record, no end", 1, -1, 0, 5, 3, 1, 0, 0},
    {"two records, no end", 2, -1, 0, 0, 0, 1, 0, 0},
    {"61 records, no end, rewinding", 61, -1, 0, 10, -4, 0, 6, 0},
    {"68 records, no end", 68, -1, 0, 3, 2, 1, 0, 0},
};

class DrawScriptWalkTest : public zvtest::FrameContextTest,
                           public ::testing::WithParamInterface<WalkCase> {};

TEST_P(DrawScriptWalkTest, WalksStayInsideTheTable)
{
    const WalkCase &c = GetParam();
    std::vector<DrawScriptEntry> table(c.size);
    for (uint32_t i = 0; i < c.size; i++) {
        DrawScriptEntry &entry = table[i];
        if ((int32_t)i == c.end) {
            entry.startFrame = -1;
            entry.length = c.length;
            continue;
        }
        entry.startFrame = (int16_t)i;
        entry.kind = kScriptSprite;
        entry.descriptor = kSpriteDescriptor;
        entry.motion = kSpriteMotion;
    }
    const DrawScript script = {table.data(), c.size};
    EXPECT_EQ(DrawScriptEnd(script), c.end);
    EXPECT_EQ(DrawScriptLength(script), (int64_t)c.length);

    UseContext(1);
    int32_t clock = c.clock;
    EXPECT_EQ(RunTimedDrawScript(script, &clock, c.step), c.expectedResult);
    EXPECT_EQ(clock, c.expectedClock);
    EXPECT_EQ(Packets().size(), c.expectedPackets);

    const int32_t drawnAt = c.step < 0 ? c.expectedClock : c.clock;
    UseContext(1);
    DrawTimedDrawScript(script, drawnAt);
    EXPECT_EQ(Packets().size(), c.expectedPackets) << "drawn alone at " << drawnAt;
}

INSTANTIATE_TEST_SUITE_P(Tables, DrawScriptWalkTest, ::testing::ValuesIn(kWalkCases),
                         [](const ::testing::TestParamInfo<WalkCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p != '\0'; p++) {
                                 name += (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ? *p : '_';
                             }
                             return name;
                         });

// The game's 38 tables before the scripts are converted, as a screen that
// runs first finds them: every run reaches length 0 at once and nothing is
// drawn, the menu rows included.
class UnconvertedScriptsTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        for (const UiScriptTableRow &row : s_nativeUiScripts) {
            std::vector<DrawScriptEntry> saved(row.out, row.out + row.count);
            m_saved.push_back(saved);
            memset((void *)row.out, 0, row.count * sizeof(DrawScriptEntry));
        }
    }
    void TearDown() override
    {
        for (size_t r = 0; r < m_saved.size(); r++) {
            memcpy((void *)s_nativeUiScripts[r].out, m_saved[r].data(), m_saved[r].size() * sizeof(DrawScriptEntry));
        }
        FrameContextTest::TearDown();
    }

private:
    std::vector<std::vector<DrawScriptEntry>> m_saved;
};

TEST_F(UnconvertedScriptsTest, RunAndDrawNothingWithinTheirTables)
{
    const struct {
        const char *name;
        DrawScript script;
    } screens[] = {
        {"team name", ScriptOf(g_NativeTeamNameScreenScript)},
        {"empty", ScriptOf(g_UiEmptyScript)},
        {"engineer shop", ScriptOf(g_NativeEngineerShopScreenScript)},
        {"buy prompt 3", CarShopPrompt(3)},
    };
    for (const auto &s : screens) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(DrawScriptEnd(s.script), -1);
        UseContext(1);
        int32_t clock = 5;
        EXPECT_EQ(RunTimedDrawScript(s.script, &clock, 3), 1);
        EXPECT_EQ(clock, 0);
        EXPECT_TRUE(Packets().empty());
    }
    for (const UiScriptTableRow &row : s_nativeUiScripts) {
        SCOPED_TRACE(row.count);
        const DrawScript script = {row.out, row.count};
        EXPECT_EQ(DrawScriptLength(script), 0);
        UseContext(1);
        int32_t clock = 9;
        EXPECT_EQ(RunTimedDrawScript(script, &clock, -2), 0);
        EXPECT_EQ(clock, 7);
        DrawTimedDrawScript(script, 7);
        EXPECT_TRUE(Packets().empty());
    }
    UseContext(1);
    DrawFadingMenuSprites(10, 4, 0);
    EXPECT_TRUE(Packets().empty());
}

} // namespace
