/*
 * Tests the files that hold each save slot on the host, kept in a hermetic state folder under
 * zorv-vekan/bu00. A slot file is 4864 bytes: a 4-byte magic, a 56-byte Shift-JIS title and its
 * terminator, a 128-byte header row at 512, the state block from 640, and a copy of the header at
 * 4736. WriteMemoryCardSaveSlot must leave no dot-prefixed .tmp file behind.
 * ScanMemoryCardSaveHeaders reports slots as bits. LoadMemoryCardSaveSlot either restores every
 * global or returns 0 and leaves them as they were.
 */
#include "data/le_read.h"
#include "game/save/host_save_storage.h"
#include "game/save/save_data.h"
#include "tests/game/save_snapshot.h"
#include "tests/support/child_process.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

namespace {

class SaveFileTest : public zvtest::HermeticTest {
protected:
    void SetUp() override
    {
        HermeticTest::SetUp();
        zvtest::ResetSavedState();
        // Storage must initialise under the hermetic home before any slot call can run.
        ASSERT_EQ(HostInitStorage(), 1);
    }
    void TearDown() override
    {
        zvtest::ResetSavedState();
        Tesk_AdjustPathCB(nullptr);
        HermeticTest::TearDown();
    }
    std::string card() const { return stateHome() + "/zorv-vekan/bu00"; }
    // Adding 5 skips the five-character device prefix "bu00:" of g_SaveFilePath, leaving the file
    // name inside the card folder.
    std::string slotPath(int slot) const { return card() + "/" + (g_SaveFilePath[slot] + 5); }
    std::string temporaryPath(int slot) const { return card() + "/." + (g_SaveFilePath[slot] + 5) + ".tmp"; }

    // Writes the slot from a distinct state; that state is what a load
    // must give back.
    zvtest::SavedGlobals writeSlot(int slot, uint32_t seed)
    {
        zvtest::FillDistinctState(seed);
        SaveHeaderRow row{};
        EXPECT_EQ(WriteMemoryCardSaveSlot(slot, &row), 1);
        // The capture includes the team name and play time the file now carries, and is taken
        // before the reset so a later load has to bring them back.
        zvtest::SavedGlobals written = zvtest::SavedGlobals::Capture();
        zvtest::ResetSavedState();
        return written;
    }
    void damage(int slot, size_t offset)
    {
        std::string bytes = zvtest::ReadFile(slotPath(slot));
        ASSERT_GT(bytes.size(), offset);
        // Flipping bit 4 of one byte on disk relies on the checksum of the region it falls in to
        // catch the change.
        bytes[offset] ^= 0x10;
        zvtest::WriteFile(slotPath(slot), bytes);
    }
};

static bool HeaderValid(const std::string &file, size_t at)
{
    // Recomputes a header checksum the way the block tests show: 62 little-endian words from the
    // row's first 124 bytes, summed in 32 bits and complemented, then compared with the word at
    // 124.
    const uint8_t *row = (const uint8_t *)file.data() + at;
    uint32_t sum = 0;
    for (size_t i = 0; i < 124; i += 2) {
        sum += LeRead16(row + i);
    }
    return LeRead32(row + 124) == ~sum;
}

TEST_F(SaveFileTest, ThreeSlotsAreWrittenScannedAndLoaded)
{
    zvtest::SavedGlobals written[3];
    for (int slot = 0; slot < 3; slot++) {
        // The seeds are 2, 13 and 24, so each slot holds a different state.
        written[slot] = writeSlot(slot, 11u * (uint32_t)slot + 2);
    }
    EXPECT_EQ(std::string(g_SaveFilePath[0]), "bu00:BESQXV-04417 ZORV000");
    for (int slot = 0; slot < 3; slot++) {
        SCOPED_TRACE(slot);
        std::string file = zvtest::ReadFile(slotPath(slot));
        ASSERT_EQ(file.size(), 4864u);
        EXPECT_EQ(LeRead32((const uint8_t *)file.data()), 0x01114353u);
        EXPECT_EQ(memcmp(file.data() + 4, g_SaveTitleSjis[slot], 56), 0);
        EXPECT_EQ(file[4 + 56], '\0');
        EXPECT_TRUE(HeaderValid(file, 512));
        EXPECT_TRUE(HeaderValid(file, 4736));
        // Both header copies must be equal byte for byte.
        EXPECT_EQ(file.substr(512, 128), file.substr(4736, 128));
        EXPECT_FALSE(zvtest::PathExists(temporaryPath(slot)));
    }

    SaveHeaderRow rows[3] = {};
    // 0x7 sets one bit for each of the three slots with a valid header.
    EXPECT_EQ(ScanMemoryCardSaveHeaders(rows), 0x7u);
    // Slot 1 was written from seed 13, giving ticks of 216000 + 13 % 1000.
    EXPECT_EQ(rows[1].ticks, 216000u + 13u);

    CardDirEntry entries[kSaveCardListMax];
    EXPECT_EQ(CountMemoryCardFiles(0, 0, entries), 3) << "the temporaries are gone and unlisted";
    EXPECT_STREQ(entries[0].name, "BESQXV-04417 ZORV00") << "the listing cuts names at 19";
    EXPECT_EQ(entries[2].size, 4864);

    // Loading out of order shows that each slot's own file alone decides the restored state.
    for (int slot : {2, 0, 1}) {
        SCOPED_TRACE(slot);
        SaveHeaderRow row{};
        ASSERT_EQ(LoadMemoryCardSaveSlot(slot, &row), 1);
        EXPECT_TRUE(zvtest::SavedGlobals::Capture() == written[slot]);
        zvtest::ResetSavedState();
    }
}

TEST_F(SaveFileTest, DamagedAndShortFilesLoadFromTheFirstHeaderOrNotAtAll)
{
    struct Case {
        const char *what;
        size_t damageAt; // 0: none
        size_t keep;     // bytes kept, 4864 whole
        uint32_t scan;   // bits for slot 0
        int loads;
    };
    // Scan bit 0 means slot 0 has a usable header. 0x10000 appears when the file exists but has
    // none, as when both copies are damaged or the file is empty. The copy at 512 is enough, so
    // cuts at 4736 and 4863 still load. A cut at 640 keeps the header but loses the block, and a
    // trailing extra byte is ignored.
    const Case cases[] = {
        {"copy at 4736 damaged", 4736 + 3, 4864, 0x1, 1},
        {"both copies damaged", 512 + 3, 4864, 0x10000, 0},
        {"one state byte flipped", 640 + 100, 4864, 0x1, 0},
        {"empty", 0, 0, 0x10000, 0},
        {"cut at 640", 0, 640, 0x1, 0},
        {"cut at 4736", 0, 4736, 0x1, 1},
        {"cut at 4863", 0, 4863, 0x1, 1},
        {"one byte longer", 0, 4865, 0x1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::SavedGlobals written = writeSlot(0, 5);
        if (c.damageAt == 512 + 3) {
            // Damaging both copies takes two flips, and the copy at 4736 is flipped first.
            damage(0, 4736 + 3);
        }
        if (c.damageAt != 0) {
            damage(0, c.damageAt);
        }
        std::string bytes = zvtest::ReadFile(slotPath(0));
        // resize truncates the file, or pads it with 0x7F in the one-byte-longer case.
        bytes.resize(c.keep, '\x7F');
        zvtest::WriteFile(slotPath(0), bytes);

        SaveHeaderRow rows[3] = {};
        EXPECT_EQ(ScanMemoryCardSaveHeaders(rows), c.scan);
        zvtest::SavedGlobals before = zvtest::SavedGlobals::Capture();
        SaveHeaderRow row{};
        ASSERT_EQ(LoadMemoryCardSaveSlot(0, &row), c.loads);
        // A failed load must leave the state captured just before it, and a successful one must
        // give exactly the state written.
        EXPECT_TRUE(zvtest::SavedGlobals::Capture() == (c.loads ? written : before));
        zvtest::ResetSavedState();
    }
}

// A header whose checksum holds but whose name says more than the editor
// allows: the name loads as six characters at most, codes above 41 ("@")
// as 40 ("?"); the header row keeps what the file says.
TEST_F(SaveFileTest, TheTeamNameIsClampedOnLoad)
{
    // The seventh character is loaded too and clamped like the others, so 99 becomes 40. The
    // length byte as written, 7 or 255, stays in the header row that the load returns.
    const struct {
        uint8_t length, lengthLoaded;
        uint8_t chars[7], charsLoaded[7];
    } cases[] = {
        {6, 6, {11, 12, 13, 14, 15, 16, 0}, {11, 12, 13, 14, 15, 16, 0}},
        {7, 6, {11, 12, 13, 14, 15, 16, 17}, {11, 12, 13, 14, 15, 16, 17}},
        {255, 6, {41, 42, 255, 0, 40, 1, 99}, {41, 40, 40, 0, 40, 1, 40}},
        {0, 0, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((int)c.length);
        zvtest::FillDistinctState(9);
        // These are set after FillDistinctState so they, not the seed's values, are what gets
        // written.
        g_TeamNameLength = c.length;
        memcpy(g_TeamNameChars, c.chars, sizeof c.chars);
        SaveHeaderRow written{};
        ASSERT_EQ(WriteMemoryCardSaveSlot(0, &written), 1);
        zvtest::ResetSavedState();
        SaveHeaderRow rows[3] = {};
        EXPECT_EQ(ScanMemoryCardSaveHeaders(rows), 0x1u) << "the checksum holds";
        SaveHeaderRow row{};
        ASSERT_EQ(LoadMemoryCardSaveSlot(0, &row), 1);
        EXPECT_EQ(row.nameLength, c.length);
        EXPECT_EQ(g_TeamNameLength, c.lengthLoaded);
        EXPECT_EQ(memcmp(g_TeamNameChars, c.charsLoaded, sizeof c.charsLoaded), 0);
    }
}

TEST_F(SaveFileTest, ADirectoryOrFifoAtTheSaveNameIsNoSave)
{
    // A child entry keeps the directory from being empty. A FIFO with no writer blocks a reader
    // that opens it, so a load opening it that way would hang the test.
    zvtest::MakeDirectories(slotPath(0) + "/inside");
    ASSERT_EQ(mkfifo(slotPath(1).c_str(), 0644), 0);
    SaveHeaderRow rows[3] = {};
    EXPECT_EQ(ScanMemoryCardSaveHeaders(rows), 0u);
    zvtest::SavedGlobals before = zvtest::SavedGlobals::Capture();
    for (int slot : {0, 1, 2}) {
        SaveHeaderRow row{};
        EXPECT_EQ(LoadMemoryCardSaveSlot(slot, &row), 0) << slot;
    }
    EXPECT_TRUE(zvtest::SavedGlobals::Capture() == before);
}

TEST_F(SaveFileTest, AFailedWriteLeavesTheOldSaveAndNoTemporary)
{
    struct Case {
        const char *what;
        int oldSave;
        void (*prepare)(const std::string &target, const std::string &temporary);
        bool inChild; // file size limited below a whole save
    };
    // The file-size case runs in a child so that the limit and the ignored SIGXFSZ do not affect
    // this process. The folder-at-target case has no old save, so only its result and the
    // temporary are checked.
    const Case cases[] = {
        {"file size limit", 1, [](const std::string &, const std::string &) {}, true},
        {"temporary name taken by a folder", 1,
         [](const std::string &, const std::string &temporary) { zvtest::MakeDirectories(temporary + "/x"); },
         false},
        {"target is a folder", 0,
         [](const std::string &target, const std::string &) { zvtest::MakeDirectories(target + "/x"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty card folder.
        zvtest::RemoveTree(card());
        zvtest::MakeDirectories(card());
        zvtest::SavedGlobals old;
        std::string oldBytes;
        if (c.oldSave) {
            old = writeSlot(0, 21);
            oldBytes = zvtest::ReadFile(slotPath(0));
        }
        // prepare runs after the old save is written, so it can only block the new write.
        c.prepare(slotPath(0), temporaryPath(0));
        zvtest::FillDistinctState(40);
        int result = -1;
        if (c.inChild) {
            zvtest::ChildResult child = zvtest::RunFunctionInChild([] {
                // With SIGXFSZ ignored, a write past the 4000-byte limit fails with an error
                // instead of ending the process, and 4000 is below the 4864 a whole file needs.
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit = {4000, 4000};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                    return 99;
                }
                SaveHeaderRow row{};
                // Adding 10 keeps the write's 0 or 1 apart from 99, the failed-setrlimit code,
                // which turns into 89 and fails the check.
                return 10 + WriteMemoryCardSaveSlot(0, &row);
            });
            result = child.status - 10;
        } else {
            SaveHeaderRow row{};
            result = WriteMemoryCardSaveSlot(0, &row);
        }
        EXPECT_EQ(result, 0);
        struct stat info;
        // The folder case leaves the folder that took the temporary name, so only a leftover that
        // is not a directory counts.
        EXPECT_TRUE(lstat(temporaryPath(0).c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            << "no temporary file left behind";
        zvtest::ResetSavedState();
        if (c.oldSave) {
            // The old file must be unchanged byte for byte and still load as the seed-21 state,
            // not the seed-40 one.
            EXPECT_EQ(zvtest::ReadFile(slotPath(0)), oldBytes);
            SaveHeaderRow row{};
            ASSERT_EQ(LoadMemoryCardSaveSlot(0, &row), 1);
            EXPECT_TRUE(zvtest::SavedGlobals::Capture() == old);
        }
    }
}

TEST_F(SaveFileTest, AStaleTemporaryIsReplacedAndFormatRemovesIt)
{
    // A stale temporary must not stop the write. Afterwards it is gone and the real file is whole.
    zvtest::WriteFile(temporaryPath(2), "stale");
    writeSlot(2, 1);
    EXPECT_FALSE(zvtest::PathExists(temporaryPath(2)));
    EXPECT_EQ(zvtest::ReadFile(slotPath(2)).size(), 4864u);

    zvtest::WriteFile(temporaryPath(1), "stale");
    // Formatting removes both leftover temporaries and slot files, so the scan then finds nothing.
    EXPECT_EQ(BiosFormatDevice("bu00:"), 1);
    EXPECT_FALSE(zvtest::PathExists(temporaryPath(1)));
    EXPECT_FALSE(zvtest::PathExists(slotPath(2)));
    SaveHeaderRow rows[3] = {};
    EXPECT_EQ(ScanMemoryCardSaveHeaders(rows), 0u);
}

TEST_F(SaveFileTest, CardListingStopsAtFifteen)
{
    // Seventeen files are written, two more than the listing holds.
    for (int i = 0; i < 17; i++) {
        zvtest::WriteFile(card() + "/F" + std::to_string(100 + i), "x");
    }
    CardDirEntry entries[kSaveCardListMax + 1];
    // The 0xAB fill marks the entry past the limit, so any write there would show.
    memset(entries, 0xAB, sizeof(entries));
    EXPECT_EQ(CountMemoryCardFiles(0, 0, entries), 15);
    EXPECT_STREQ(entries[14].name, "F114");
    EXPECT_EQ(entries[15].name[0], (char)0xAB) << "nothing past the fifteenth entry";
    EXPECT_EQ(CountMemoryCardFiles(1, 0, entries), 0) << "the second card is empty";
    EXPECT_EQ(CountMemoryCardFiles(0, 0, entries), 15) << "the first listing was closed";
}

// The titles against glibc's own Shift-JIS encoder.
TEST(SaveTitle, MatchesShiftJis)
{
    const char *digits[3] = {"１", "２", "３"};
    for (int slot = 0; slot < 3; slot++) {
        SCOPED_TRACE(slot);
        // Twenty-eight full-width characters, each two bytes in Shift-JIS, give the 56 bytes the
        // title holds.
        std::string text = std::string("ＺＯＲＶ　ＶＥＫＡＮ　　ＲＥＣＯＲＤ　ＤＡＴＡ　Ｎｏ．") + digits[slot];
        iconv_t convert = iconv_open("SHIFT_JIS", "UTF-8");
        ASSERT_NE(convert, (iconv_t)-1);
        char out[128] = {};
        char *in = text.data();
        size_t inLeft = text.size();
        char *outPointer = out;
        size_t outLeft = sizeof(out);
        ASSERT_NE(iconv(convert, &in, &inLeft, &outPointer, &outLeft), (size_t)-1);
        iconv_close(convert);
        ASSERT_EQ(sizeof(out) - outLeft, 56u);
        EXPECT_EQ(memcmp(out, g_SaveTitleSjis[slot], 56), 0);
        // The rest of the title row must be zero.
        for (int i = 56; i < kSaveTitleRowSize; i++) {
            EXPECT_EQ(g_SaveTitleSjis[slot][i], 0);
        }
    }
}

} // namespace
