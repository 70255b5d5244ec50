/*
 * Tests the conversion between the saved game globals and one flat little-endian state block,
 * along with the header-row checksum, the reset helpers and the play-time text. Each fixture test
 * starts and ends from zvtest::ResetSavedState. Most tests fill the globals with
 * zvtest::FillDistinctState and call StoreSaveStateBlock. They then either read bytes at fixed
 * offsets or pass the block to LoadSaveStateBlock, sometimes altered and with its checksum at 4092
 * rewritten. A load either returns 1 and rewrites the globals, or returns 0 and leaves them as
 * they were, and the tests tell which by comparing zvtest::SavedGlobals snapshots.
 */
#include "data/le_read.h"
#include "game/save/save_data.h"
#include "game/scene/scene_state.h"
#include "tests/game/save_snapshot.h"

#include <gtest/gtest.h>

#include <string.h>

#include <array>
#include <random>

namespace {

using Block = std::array<uint8_t, kSaveStateBlockSize>;

class SaveBlockTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps globals written by one test from reaching the next, because
    // every function under test works on process-wide state.
    void SetUp() override { zvtest::ResetSavedState(); }
    void TearDown() override { zvtest::ResetSavedState(); }
};

// The sum of the 16-bit words, worked by hand: 0x0201 + 0xFFFF = 0x10200.
TEST_F(SaveBlockTest, ChecksumsAreTheComplementOfTheWordSum)
{
    Block block{};
    // An all-zero block sums to 0, so its checksum is the complement of zero.
    EXPECT_EQ(CalculateSaveBlockChecksum(block.data()), 0xFFFFFFFFu);
    block[0] = 0x01;
    block[1] = 0x02;
    block[4090] = 0xFF;
    block[4091] = 0xFF;
    block[4092] = 0x55; // the checksum's own bytes are not summed
    // The words are summed in 32 bits with no folding, so 0x10200 keeps its carry, and ~0x00010200
    // is 0xFFFEFDFF.
    EXPECT_EQ(CalculateSaveBlockChecksum(block.data()), 0xFFFEFDFFu);

    SaveHeaderRow row{};
    EXPECT_EQ(CalculateSaveHeaderChecksum(&row), 0xFFFFFFFFu);
    // Words 0x0105 0x0302 0x0504 0x0000 0x4BC0 0x0003 sum to 0x54CE.
    row.nameLength = 5;
    const uint8_t codes[7] = {1, 2, 3, 4, 5, 0, 0};
    memcpy(row.nameChars, codes, sizeof(codes));
    // 216000 ticks is one hour at 60 ticks a second, as the elapsed-time text test shows.
    row.ticks = 216000;
    // A nonzero checksum field that leaves the result at ~0x54CE = 0xFFFFAB31 shows that the row's
    // last four bytes are not summed.
    row.checksum = 0x12345678;
    EXPECT_EQ(CalculateSaveHeaderChecksum(&row), 0xFFFFAB31u);
}

TEST_F(SaveBlockTest, EveryFieldLandsAtItsOffset)
{
    // Seed 0 gives pad preset 1, twist preset 7, rest I 101, maximum twist 1, music 1 and volumes
    // 0 and 15, which the expected table relies on. The assignments that follow put values at the
    // far ends of their arrays.
    zvtest::FillDistinctState(0);
    g_TorvaneSteerNeutral = -100;
    g_ClassRecords[10] = ClassRecord{2, 77};
    g_TeamLogoClut[15] = 0x7FFF;
    g_TeamLogoCanvas[511] = 0x12345678;
    g_BestLapTimes[1][3][1] = 111111;
    g_BestTotalTimes[0][1][0] = 222222;
    RaceRecord &ranked = g_RankingRecords[1][2][4];
    memcpy(ranked.name, "ABCDEF\0\0", 8);
    ranked.time = 123456;
    ranked.car = 9;
    g_TimeRecords[0][0][0].time = 333333;
    g_BestSectorTimes[1][3][2] = 444444;
    // Bytes 6 and 7 of this slot hold 0xAA and 0xBB, yet the table expects zeros there, so the
    // store writes only the six named fields of a slot.
    g_GrandPrixCars.cars[5] = CarSlot{2, 3, 1, 15, 16, 1, {0xAA, 0xBB}};
    g_ExtraGrandPrixCars.cars[12] = CarSlot{0, 4, 0, 12, 17, 1, {}};
    g_TimeAttackCars.cars[0] = CarSlot{3, 2, 1, 5, 6, 0, {}};

    Block block;
    // The block is filled with 0xEE first, so a checked byte can match only if the store wrote it,
    // including zero padding.
    block.fill(0xEE);
    StoreSaveStateBlock(block.data());
    struct Field {
        size_t offset;
        size_t size;
        uint32_t value;
    };
    // Offsets follow the packing: 13 cars of 8 bytes from 88, 192 and 296; 11 class records of 4
    // bytes from 400; 16 colours from 444; 512 logo words from 476; 16 words each of best laps and
    // totals; 40 records of 16 bytes for rankings and for time records; and 24 sector words ending
    // at 4028. Slot bytes 02 03 01 0F read little-endian as 0x0F010302.
    const Field fields[] = {
        {0, 2, 1},                 // pad preset
        {2, 2, 7},                 // twist-controller preset
        {4, 2, 0xFF9C},            // steer centre -100
        {6, 2, 0},                 // steer play
        {8, 2, 101},               // rest I
        {10, 2, 102},              // rest II
        {12, 2, 103},              // rest L
        {14, 2, 1},                // maximum twist
        {16, 4, 1},                // grand prix: course
        {20, 4, 2},                // car
        {24, 4, 3},                // class
        {28, 4, 4},                // class reached
        {32, 4, 123456789},        // money
        {36, 4, 2},                // extra grand prix: course
        {40, 4, 5},                // car
        {52, 4, 777},              // money
        {56, 4, 3},                // time attack: course
        {60, 4, 12},               // car
        {68, 4, 2},                // class reached
        {72, 4, 1},                // direction
        {76, 2, 1},                // music
        {78, 2, 1},                // extra grand prix unlocked
        {80, 4, 4},                // highest class, series 0
        {84, 4, 2},                // series 1
        {88 + 5 * 8, 4, 0x0F010302}, // grand-prix car 5: stage, tire, gearbox, colour
        {88 + 5 * 8 + 4, 4, 0x00000110}, // second colour, owned, two zero bytes
        {192 + 12 * 8, 4, 0x0C000400},   // extra car 12
        {192 + 12 * 8 + 4, 4, 0x00000111},
        {296, 4, 0x05010203},            // time-attack car 0
        {296 + 4, 4, 0x00000006},
        {400 + 10 * 4, 2, 2},            // class record 10: grade
        {400 + 10 * 4 + 2, 2, 77},       // clears
        {444 + 15 * 2, 2, 0x7FFF},       // logo colour 15
        {476 + 511 * 4, 4, 0x12345678},  // last logo word
        {2524 + 60, 4, 111111},          // best lap [1][3][1]
        {2588 + 8, 4, 222222},           // best total [0][1][0]
        {2652 + 34 * 16, 4, 0x44434241}, // ranking [1][2][4]: "ABCD"
        {2652 + 34 * 16 + 4, 4, 0x00004645}, // "EF", two zero bytes
        {2652 + 34 * 16 + 8, 4, 123456},
        {2652 + 34 * 16 + 12, 4, 9},     // car, two zero bytes
        {3292 + 8, 4, 333333},           // time record [0][0][0]
        {3932 + 92, 4, 444444},          // sector [1][3][2]
        {4028, 4, 0},                    // music volume
        {4032, 4, 15},                   // effects volume
        {4036, 4, 0},
        {4040, 4, 0xFF030201},           // grand-prix places
        {4044, 4, 0x00040001},           // flag, retries 4
        {4048, 4, 0x01020003},           // extra places
        {4052, 4, 0x00000000},
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.offset);
        // A two-byte field is read alone, so the steer centre -100 compares as its unsigned form
        // 0xFF9C.
        uint32_t stored = f.size == 2 ? LeRead16(block.data() + f.offset) : LeRead32(block.data() + f.offset);
        EXPECT_EQ(stored, f.value);
    }
    // Bytes 4056 to 4091 carry no field, and the store writes them as zero over the 0xEE fill.
    for (size_t i = 4056; i < 4092; i++) {
        EXPECT_EQ(block[i], 0) << i;
    }
    // The stored checksum must equal the one computed over the finished block, so this block would
    // pass a load's check.
    EXPECT_EQ(LeRead32(block.data() + 4092), CalculateSaveBlockChecksum(block.data()));
}

TEST_F(SaveBlockTest, StoreLoadStoreGivesTheSameBytes)
{
    // The fixed seed makes the two random picks the same on every run while still reaching seeds
    // the fixed list does not.
    std::mt19937 random(27);
    for (uint32_t seed : {0u, 1u, 5u, (uint32_t)random(), (uint32_t)random()}) {
        SCOPED_TRACE(seed);
        zvtest::ResetSavedState();
        // Seed 0 is left as the reset state, so the defaults themselves must also round-trip.
        if (seed != 0) {
            zvtest::FillDistinctState(seed);
        }
        Block first;
        StoreSaveStateBlock(first.data());
        // Capture(false) leaves out the team name and play time, which the block does not carry
        // and the reset below sets back.
        zvtest::SavedGlobals before = zvtest::SavedGlobals::Capture(false);
        zvtest::ResetSavedState();
        // ASSERT ends this seed's checks if the block is refused, since the comparisons after it
        // would mean nothing.
        ASSERT_EQ(LoadSaveStateBlock(first.data()), 1);
        Block second;
        StoreSaveStateBlock(second.data());
        // Equal bytes from the second store show the load kept every stored value unchanged.
        EXPECT_EQ(first, second);
        EXPECT_TRUE(zvtest::SavedGlobals::Capture(false) == before);
    }
}

TEST_F(SaveBlockTest, OneChangedByteIsRejectedAndChangesNothing)
{
    zvtest::FillDistinctState(3);
    Block block;
    StoreSaveStateBlock(block.data());
    // The state is reset after storing, so a refused load that wrote any field anyway would no
    // longer match the captured reset state.
    zvtest::ResetSavedState();
    zvtest::SavedGlobals before = zvtest::SavedGlobals::Capture();
    // Offsets 0 and 4091 are the first and last summed bytes, and 4092 is a checksum byte.
    // Flipping bit 2 changes one word by 0x04 or 0x400, so the 32-bit sum and its complement
    // always change.
    for (size_t offset : {(size_t)0, (size_t)1000, (size_t)4091, (size_t)4092}) {
        Block damaged = block;
        damaged[offset] ^= 0x04;
        EXPECT_EQ(LoadSaveStateBlock(damaged.data()), 0) << offset;
    }
    EXPECT_TRUE(zvtest::SavedGlobals::Capture() == before);
}

// Each row puts one raw value into a valid block, fixes the checksum and
// reads back what the load made of it.
TEST_F(SaveBlockTest, LoadClampsEachFieldToItsRange)
{
    // read is a captureless lambda stored as a plain function pointer. int64_t holds both unsigned
    // 32-bit raw values and negative results.
    struct Row {
        const char *field;
        size_t offset;
        size_t size;
        uint32_t raw;
        int64_t (*read)();
        int64_t expected;
    };
    // The rows show two policies. Some fields are pulled to the nearest bound: presets, course,
    // class, money, volumes, retries. Others fall back to 0: a steer offset of 128 or -128 (while
    // -127 is kept), rest values above 106, a tune-up stage not below the car's variant count, and
    // places 4 and 254 (while 255 is kept). Raw values are read unsigned where the results show
    // it: pad preset 0xFFFF clamps to 7 and clears 0xFFFF to 99.
    const Row rows[] = {
        {"pad preset 8", 0, 2, 8, [] { return (int64_t)g_PadMappingIndex; }, 7},
        {"pad preset -1", 0, 2, 0xFFFF, [] { return (int64_t)g_PadMappingIndex; }, 7},
        {"twist preset 9", 2, 2, 9, [] { return (int64_t)g_TorvaneMappingIndex; }, 7},
        {"steer offset 128", 4, 2, 128, [] { return (int64_t)g_TorvaneSteerNeutral; }, 0},
        {"steer offset -128", 4, 2, 0xFF80, [] { return (int64_t)g_TorvaneSteerNeutral; }, 0},
        {"steer offset -127", 4, 2, 0xFF81, [] { return (int64_t)g_TorvaneSteerNeutral; }, -127},
        {"play 9", 6, 2, 9, [] { return (int64_t)g_TorvaneSteerPlay; }, 3},
        {"rest I 106", 8, 2, 106, [] { return (int64_t)g_TorvaneNeutralI; }, 106},
        {"rest I 107", 8, 2, 107, [] { return (int64_t)g_TorvaneNeutralI; }, 0},
        {"rest II 107", 10, 2, 107, [] { return (int64_t)g_TorvaneNeutralII; }, 0},
        {"rest L 500", 12, 2, 500, [] { return (int64_t)g_TorvaneNeutralL; }, 0},
        {"max twist 4", 14, 2, 4, [] { return (int64_t)g_TorvaneMaxTwist; }, 3},
        {"course 4", 16, 4, 4, [] { return (int64_t)g_GrandPrixSave.course; }, 3},
        {"course -1", 16, 4, 0xFFFFFFFF, [] { return (int64_t)g_GrandPrixSave.course; }, 0},
        {"car 13", 20, 4, 13, [] { return (int64_t)g_GrandPrixSave.car; }, 12},
        {"class 6", 24, 4, 6, [] { return (int64_t)g_GrandPrixSave.classIndex; }, 5},
        {"class reached -2", 28, 4, 0xFFFFFFFE, [] { return (int64_t)g_GrandPrixSave.classReached; }, -1},
        {"class reached 6", 28, 4, 6, [] { return (int64_t)g_GrandPrixSave.classReached; }, 5},
        {"money -5", 32, 4, 0xFFFFFFFB, [] { return (int64_t)g_GrandPrixSave.moneyOrDirection; }, 0},
        {"money 1e9", 52, 4, 1000000000, [] { return (int64_t)g_ExtraGrandPrixSave.moneyOrDirection; }, 999999999},
        {"direction -3", 72, 4, 0xFFFFFFFD, [] { return (int64_t)g_TimeAttackSave.moneyOrDirection; }, 0},
        {"direction 7", 72, 4, 7, [] { return (int64_t)g_TimeAttackSave.moneyOrDirection; }, 1},
        {"music 11", 76, 2, 11, [] { return (int64_t)g_BgmSelection; }, 10},
        {"music -1", 76, 2, 0xFFFF, [] { return (int64_t)g_BgmSelection; }, 0},
        {"extra unlocked 5", 78, 2, 5, [] { return (int64_t)g_ExtraGrandPrixUnlocked; }, 1},
        {"highest class 6", 80, 4, 6, [] { return (int64_t)g_MaxClassReached[0]; }, 5},
        {"highest class -1", 84, 4, 0xFFFFFFFF, [] { return (int64_t)g_MaxClassReached[1]; }, 0},
        {"car 0 stage 3 of 4", 88, 1, 3, [] { return (int64_t)g_GrandPrixCars.cars[0].tuneUpStage; }, 3},
        {"car 0 stage 4 of 4", 88, 1, 4, [] { return (int64_t)g_GrandPrixCars.cars[0].tuneUpStage; }, 0},
        {"car 9 stage 1 of 1", 88 + 72, 1, 1, [] { return (int64_t)g_GrandPrixCars.cars[9].tuneUpStage; }, 0},
        {"car 3 stage 5 of 5", 192 + 24, 1, 5, [] { return (int64_t)g_ExtraGrandPrixCars.cars[3].tuneUpStage; }, 0},
        {"tire 5", 89, 1, 5, [] { return (int64_t)g_GrandPrixCars.cars[0].tireCompound; }, 4},
        {"gearbox 2", 298, 1, 2, [] { return (int64_t)g_TimeAttackCars.cars[0].transmission; }, 1},
        {"colour 18", 91, 1, 18, [] { return (int64_t)g_GrandPrixCars.cars[0].bodyColour; }, 17},
        {"second colour 200", 92, 1, 200, [] { return (int64_t)g_GrandPrixCars.cars[0].secondColour; }, 17},
        {"owned 9", 93, 1, 9, [] { return (int64_t)g_GrandPrixCars.cars[0].owned; }, 1},
        {"grade -5", 400, 2, 0xFFFB, [] { return (int64_t)g_ClassRecords[0].grade; }, -1},
        {"grade 4", 404, 2, 4, [] { return (int64_t)g_ClassRecords[1].grade; }, 3},
        {"clears 100", 402, 2, 100, [] { return (int64_t)g_ClassRecords[0].clears; }, 99},
        {"clears -1 read unsigned", 406, 2, 0xFFFF, [] { return (int64_t)g_ClassRecords[1].clears; }, 99},
        {"best lap 0 repaired", 2524, 4, 0, [] { return (int64_t)g_BestLapTimes[0][0][0]; }, 100765},
        {"record name 0x1F", 2652, 1, 0x1F, [] { return (int64_t)g_RankingRecords[0][0][0].name[0]; }, '?'},
        {"record name 0x7F", 3292 + 5, 1, 0x7F, [] { return (int64_t)g_TimeRecords[0][0][0].name[5]; }, '?'},
        {"record seventh byte", 2652 + 6, 1, 'Z', [] { return (int64_t)g_RankingRecords[0][0][0].name[6]; }, 0},
        {"record car 13", 2652 + 12, 2, 13, [] { return (int64_t)g_RankingRecords[0][0][0].car; }, 12},
        {"record car -1", 3292 + 12, 2, 0xFFFF, [] { return (int64_t)g_TimeRecords[0][0][0].car; }, 0},
        {"music volume 16", 4028, 4, 16, [] { return (int64_t)g_BgmVolumeSetting; }, 15},
        {"effects volume -1", 4032, 4, 0xFFFFFFFF, [] { return (int64_t)g_SfxVolumeSetting; }, 0},
        {"place 3", 4040, 1, 3, [] { return (int64_t)g_GrandPrixCourseProgress.place[0]; }, 3},
        {"place 255", 4041, 1, 255, [] { return (int64_t)g_GrandPrixCourseProgress.place[1]; }, 255},
        {"place 4", 4042, 1, 4, [] { return (int64_t)g_GrandPrixCourseProgress.place[2]; }, 0},
        {"place 254", 4051, 1, 254, [] { return (int64_t)g_ExtraGrandPrixCourseProgress.place[3]; }, 0},
        {"flag high byte", 4044, 2, 0x0100, [] { return (int64_t)g_GrandPrixCourseProgress.overClass; }, 1},
        {"retries 9", 4046, 2, 9, [] { return (int64_t)g_GrandPrixCourseProgress.retriesLeft; }, 5},
        {"retries -1", 4054, 2, 0xFFFF, [] { return (int64_t)g_ExtraGrandPrixCourseProgress.retriesLeft; }, 0},
    };
    // A valid block is stored once from the reset state, and each row changes only its own field
    // in a copy of it.
    Block valid;
    StoreSaveStateBlock(valid.data());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.field);
        zvtest::ResetSavedState();
        Block block = valid;
        if (row.size == 1) {
            block[row.offset] = (uint8_t)row.raw;
        } else if (row.size == 2) {
            LeWrite16(block.data() + row.offset, row.raw);
        } else {
            LeWrite32(block.data() + row.offset, row.raw);
        }
        // The checksum is recomputed after the change so the load does not refuse the block,
        // leaving only the range checks to act on the raw value.
        LeWrite32(block.data() + 4092, CalculateSaveBlockChecksum(block.data()));
        ASSERT_EQ(LoadSaveStateBlock(block.data()), 1);
        EXPECT_EQ(row.read(), row.expected);
    }
}

TEST_F(SaveBlockTest, DefaultsAndResets)
{
    // The table must come out equal to the first sizeof(CarSlotTable) bytes of g_SaveDefaults. The
    // record keeps its car 3 while class reached becomes -1 and money 0.
    CarSlotTable table = {};
    ProgressRecord record = {3, 12, 5, 5, 999};
    ResetProgressSlot(&table, &record);
    EXPECT_EQ(memcmp(&table, &g_SaveDefaults, sizeof(table)), 0);
    EXPECT_EQ(record.car, 3);
    EXPECT_EQ(record.classReached, -1);
    EXPECT_EQ(record.moneyOrDirection, 0);

    // Classes 0 and 1 run three rounds, the others four.
    struct Case {
        int32_t classIndex;
        uint8_t fourth;
        uint8_t third;
    };
    // Class indexes outside 0 and 1, including 6 and -1, take the four-round result with 0 in the
    // fourth place.
    const Case cases[] = {{0, 255, 0}, {1, 255, 0}, {2, 0, 0}, {5, 0, 0}, {6, 0, 0}, {-1, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.classIndex);
        // Each checked field starts at a value the reset must overwrite.
        CourseProgress progress = {{1, 2, 3, 1}, 1, 0, 0};
        ResetCourseProgressState(&progress, c.classIndex);
        EXPECT_EQ(progress.place[0], 0);
        EXPECT_EQ(progress.place[2], c.third);
        EXPECT_EQ(progress.place[3], c.fourth);
        EXPECT_EQ(progress.overClass, 0);
        EXPECT_EQ(progress.retriesLeft, 5);
    }

    SaveHeaderRow rows[3];
    // The 0x5A fill shows what is cleared: name length, ticks, reserved[1] and the checksum.
    // reserved[2] onward keeps the fill.
    memset(rows, 0x5A, sizeof(rows));
    ClearSaveHeaderRows(rows);
    for (const SaveHeaderRow &row : rows) {
        EXPECT_EQ(row.nameLength, 0);
        EXPECT_EQ(row.ticks, 0u);
        EXPECT_EQ(row.reserved[1], 0);
        EXPECT_EQ(row.reserved[2], 0x5A) << "bytes past 13 are left";
        EXPECT_EQ(row.checksum, 0u);
    }

    // Setting other values first shows InitSaveDefaults writes the track count 9 and the music
    // volume 15 itself.
    g_BgmTrackCount = 3;
    g_BgmVolumeSetting = 2;
    InitSaveDefaults();
    EXPECT_EQ(g_BgmTrackCount, 9);
    EXPECT_EQ(g_BgmVolumeSetting, 15);
    // The shuffle must be a permutation of 0 to 8: every entry below 9 and none repeated.
    bool seen[9] = {};
    for (int32_t i = 0; i < 9; i++) {
        ASSERT_LT(g_BgmShuffleOrder[i], 9);
        EXPECT_FALSE(seen[g_BgmShuffleOrder[i]]) << "each track once";
        seen[g_BgmShuffleOrder[i]] = true;
    }
    // Class record 0 starts graded 0 and record 10 at -1. The time-attack class reached starts at
    // 0, unlike the -1 that ResetProgressSlot sets.
    EXPECT_EQ(g_ClassRecords[0].grade, 0);
    EXPECT_EQ(g_ClassRecords[10].grade, -1);
    EXPECT_EQ(g_TimeAttackSave.classReached, 0);
    EXPECT_EQ(g_CourseProgress, &g_GrandPrixCourseProgress);
}

TEST_F(SaveBlockTest, PlayTimeTicksPerDisplayField)
{
    g_SaveElapsedTicks = 77;
    // RestartMemoryCard must bring a nonzero count back to zero.
    RestartMemoryCard();
    EXPECT_EQ(g_SaveElapsedTicks, 0u);
    // AdvanceSaveHeaderCounter reads the global g_FrameSyncThreshold. Thresholds 128 and 384
    // together add 3 ticks, and the old value is put back so later tests see it unchanged.
    int32_t threshold = g_FrameSyncThreshold;
    g_FrameSyncThreshold = 128;
    AdvanceSaveHeaderCounter();
    g_FrameSyncThreshold = 384;
    AdvanceSaveHeaderCounter();
    g_FrameSyncThreshold = threshold;
    EXPECT_EQ(g_SaveElapsedTicks, 3u);
}

TEST(SaveText, ElapsedTimeHasThreeHourDigits)
{
    struct Case {
        uint32_t ticks;
        const char *text;
    };
    // At 60 ticks a second, the 59 extra ticks of the third case are dropped rather than rounded,
    // and 215999999 ticks is the last value below 1000 hours. From 216000000 up to UINT32_MAX the
    // text stays at 999:59:59.
    const Case cases[] = {
        {0, "  0:00:00"},
        {216000, "  1:00:00"},
        {(1 * 3600 + 2 * 60 + 3) * 60 + 59, "  1:02:03"},
        {215999999, "999:59:59"},
        {216000000, "999:59:59"},
        {UINT32_MAX, "999:59:59"},
    };
    for (const Case &c : cases) {
        // The buffer must hold the nine characters of "999:59:59" plus the terminator.
        char buffer[kSaveTimeTextSize];
        EXPECT_STREQ(FormatSaveElapsedTime(buffer, c.ticks), c.text) << c.ticks;
    }
}

} // namespace
