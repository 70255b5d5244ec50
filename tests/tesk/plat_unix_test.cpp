/*
 * Exercises the Unix memory card layer: how tesk_open maps card flags to host flags on a "bu00"
 * folder under the test's work directory, reads, writes and seeks on the result,
 * firstfile/nextfile listings, erase, format and _bu_init. Each test gets the fixture's fresh card
 * folder and builds host files, folders, FIFOs or symlinks in it before calling the SDK. Log
 * output is caught with SdkLogCapture and matched by level letter, source prefix and message text,
 * so the exact count of lines logged is part of what is checked.
 */
#include "tesk/src/platform/plat_unix.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/tesk.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/sdk_test_state.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class MemoryCardTest : public zvtest::SdkTest {
protected:
    // Host folder that the "bu00:" device maps to; the logged messages show "bu00:F" becoming the
    // relative path "bu00/F".
    std::string card() const { return work() + "/bu00"; }
    void SetUp() override
    {
        SdkTest::SetUp();
        // Made before every test so opens and listings on "bu00:" find a folder; the _bu_init test
        // removes it again to see it recreated.
        zvtest::MakeDirectories(card());
    }
};

// How the host path is prepared before a case: a regular file holding "saved", nothing, a folder,
// or a FIFO.
enum FileState { kExisting, kMissing, kDirectory, kFifo };

// Opens and returns the host flags of the descriptor, or -1.
static int OpenFlags(const char *path, uint32_t flags, int *fd)
{
    *fd = tesk_open(path, flags);
    // F_GETFL is only asked for when the open succeeded, so a failed open gives -1 with *fd still
    // negative.
    return *fd < 0 ? -1 : fcntl(*fd, F_GETFL);
}

TEST_F(MemoryCardTest, OpenMapsFlagsAndOpensOnlyRegularFiles)
{
    const std::string file = card() + "/F";
    struct Case {
        uint32_t flags;
        FileState state;
        int accessMode; // -1: the open fails
        bool append;
        const char *contentsAfter; // nullptr: no file afterwards
        std::vector<std::pair<char, const char *>> logged; // level letter, message
    };
    // Reading the table: Create alone or with Read yields a write-only descriptor and truncates,
    // e.g. "saved" becomes "". Append shows as O_APPEND. The OneBlock, Async and NoBlock flags are
    // only logged at debug level as ignored. A missing path, a folder or a FIFO is refused with a
    // warning even when Create is given.
    const Case cases[] = {
        {kCardOpenRead, kExisting, O_RDONLY, false, "saved", {}},
        {kCardOpenWrite, kExisting, O_WRONLY, false, "saved", {}},
        {kCardOpenRead | kCardOpenWrite, kExisting, O_RDWR, false, "saved", {}},
        {kCardOpenWrite | kCardOpenTruncate, kExisting, O_WRONLY, false, "", {}},
        {kCardOpenRead | kCardOpenWrite | kCardOpenAppend, kExisting, O_RDWR, true, "saved", {}},
        {kCardOpenRead | kCardOpenCreate, kExisting, O_WRONLY, false, "", {}},
        {kCardOpenCreate | kCardOpenOneBlock, kMissing, O_WRONLY, false, "", {{'D', "0x10000 ignored for bu00:F"}}},
        {kCardOpenRead | kCardOpenAsync | kCardOpenNoBlock, kExisting, O_RDONLY, false, "saved",
         {{'D', "FNBLOCK ignored for bu00:F"}, {'D', "FASYNC ignored for bu00:F"}}},
        {kCardOpenRead, kMissing, -1, false, nullptr, {{'W', "path 'bu00/F' mapped from 'bu00:F' not found"}}},
        {kCardOpenRead, kDirectory, -1, false, nullptr, {{'W', "path 'bu00/F' mapped from 'bu00:F' is a directory"}}},
        {kCardOpenCreate, kDirectory, -1, false, nullptr, {{'W', "path 'bu00/F' mapped from 'bu00:F' is a directory"}}},
        {kCardOpenRead, kFifo, -1, false, nullptr, {{'W', "path 'bu00/F' mapped from 'bu00:F' is not a regular file"}}},
        {kCardOpenCreate | kCardOpenWrite, kFifo, -1, false, nullptr,
         {{'W', "path 'bu00/F' mapped from 'bu00:F' is not a regular file"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags) + " state " + std::to_string(c.state));
        // Clears whatever the previous case left at the path, be it a file, a folder or a FIFO.
        zvtest::RemoveTree(file);
        if (c.state == kExisting) {
            zvtest::WriteFile(file, "saved");
        } else if (c.state == kDirectory) {
            zvtest::MakeDirectories(file);
        } else if (c.state == kFifo) {
            ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
        }
        // Started after the setup so only the lines logged by this tesk_open count.
        zvtest::SdkLogCapture capture;
        int fd = -1;
        int hostFlags = OpenFlags("bu00:F", c.flags, &fd);
        if (c.accessMode < 0) {
            EXPECT_EQ(fd, -1);
        } else {
            ASSERT_GE(fd, 0);
            EXPECT_EQ(hostFlags & O_ACCMODE, c.accessMode);
            EXPECT_EQ((hostFlags & O_APPEND) != 0, c.append);
            // NoBlock must never reach the host descriptor, in any case.
            EXPECT_EQ(hostFlags & O_NONBLOCK, 0);
            EXPECT_EQ(tesk_close(fd), 0);
        }
        // Failing cases skip this, since they leave no readable file behind.
        if (c.contentsAfter != nullptr) {
            EXPECT_EQ(zvtest::ReadFile(file), c.contentsAfter);
        }
        // An exact count, so any extra or missing log line fails the case.
        ASSERT_EQ(capture.lines().size(), c.logged.size());
        for (size_t i = 0; i < c.logged.size(); i++) {
            const std::string &text = capture.lines()[i].text;
            // Only the level and source prefix are compared at the start; the message is then
            // searched after the "][tesk_open] " tag that follows.
            const std::string prefix = std::string("[") + c.logged[i].first + "][tesk/src/platform/plat_unix:";
            EXPECT_EQ(text.substr(0, prefix.size()), prefix);
            EXPECT_NE(text.find(std::string("][tesk_open] ") + c.logged[i].second), std::string::npos) << text;
        }
    }
}

TEST_F(MemoryCardTest, CreatedFilesAreWriteOnlyAndNamesStayInTheirCard)
{
    // Read together with Create still opens write-only, so the read fails while the write lands in
    // the new file.
    int fd = tesk_open("bu00:NEW", kCardOpenRead | kCardOpenCreate);
    ASSERT_GE(fd, 0);
    char byte;
    EXPECT_EQ(tesk_read(fd, &byte, 1), -1);
    EXPECT_EQ(tesk_write(fd, "x", 1), 1);
    EXPECT_EQ(tesk_close(fd), 0);
    EXPECT_EQ(zvtest::ReadFile(card() + "/NEW"), "x");

    zvtest::WriteFile(work() + "/outside", "keep");
    // A name that climbs out of the card with ".." is refused both when creating and when
    // truncating, and the file outside keeps its contents.
    EXPECT_EQ(tesk_open("bu00:../outside", kCardOpenCreate), -1);
    EXPECT_EQ(tesk_open("bu00:../outside", kCardOpenRead | kCardOpenWrite | kCardOpenTruncate), -1);
    EXPECT_EQ(zvtest::ReadFile(work() + "/outside"), "keep");
    EXPECT_EQ(tesk_open(nullptr, kCardOpenRead), -1);
}

// A save directory far longer than the console's 256-byte paths.
static std::string s_longSaveDirectory;

// Path callback that puts the card folder below s_longSaveDirectory: "bu00:NAME" becomes
// "<dir>/bu00/NAME", with "%.4s" taking the device part of src. A name starting with '*' maps to
// the folder itself with a trailing slash. It returns -1 for non-card paths and when snprintf
// reports that the result did not fit in size.
static int LongDirectoryMapping(char *dst, const char *src, int size)
{
    if (!Tesk_IsCardPath(src)) {
        return -1;
    }
    const char *name = src[5] == '*' ? "" : src + 5;
    int length = snprintf(dst, (size_t)size, "%s/%.4s/%s", s_longSaveDirectory.c_str(), src, name);
    return length < size ? length : -1;
}

TEST_F(MemoryCardTest, ASaveRoundTripsThroughALongSaveDirectory)
{
    // Two components of 200 characters each put the path well past 400 bytes.
    s_longSaveDirectory = work() + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
    zvtest::MakeDirectories(s_longSaveDirectory + "/bu00");
    Tesk_AdjustPathCB(LongDirectoryMapping);

    const int64_t kSaveSize = 4864;
    std::vector<uint8_t> save((size_t)kSaveSize);
    for (size_t i = 0; i < save.size(); i++) {
        // A byte pattern that shifts every 256 bytes, so misplaced data shows; e.g. i = 512 gives
        // (3584 + 2) mod 256 = 2.
        save[i] = (uint8_t)(i * 7 + (i >> 8));
    }
    int fd = tesk_open("bu00:BESQXV-04417 ZORV000", kCardOpenCreate | kCardOpenOneBlock);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(tesk_write(fd, save.data(), kSaveSize), kSaveSize);
    // A negative length is refused rather than written.
    EXPECT_EQ(tesk_write(fd, save.data(), -1), -1);
    EXPECT_EQ(tesk_close(fd), 0);
    EXPECT_EQ(zvtest::ReadFile(s_longSaveDirectory + "/bu00/BESQXV-04417 ZORV000").size(), (size_t)kSaveSize);

    fd = tesk_open("bu00:BESQXV-04417 ZORV000", kCardOpenRead);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> loaded((size_t)kSaveSize);
    EXPECT_EQ(tesk_read(fd, loaded.data(), kSaveSize), kSaveSize);
    EXPECT_EQ(loaded, save);
    // A read at end of file gives 0, not -1.
    EXPECT_EQ(tesk_read(fd, loaded.data(), 1), 0) << "at the end";
    EXPECT_EQ(tesk_read(fd, loaded.data(), -1), -1);
    // lseek returns the new offset, and the read after it must match the saved bytes at 512 and
    // 513.
    EXPECT_EQ(tesk_lseek(fd, 512, SEEK_SET), 512);
    uint8_t two[2];
    EXPECT_EQ(tesk_read(fd, two, 2), 2);
    EXPECT_EQ(two[0], save[512]);
    EXPECT_EQ(two[1], save[513]);
    EXPECT_EQ(tesk_close(fd), 0);

    CardDirEntry entry;
    // The listing also goes through the callback and finds exactly the one save, with its full
    // host size.
    ASSERT_EQ(firstfile("bu00:*", &entry), &entry);
    EXPECT_EQ(entry.size, kSaveSize);
    EXPECT_EQ(nextfile(&entry), nullptr);
}

// Fills entry again on each step until nextfile returns null; sizes, when given, gets one value
// per name in the same order.
static std::vector<std::string> ListCard(const char *pattern, std::vector<int32_t> *sizes = nullptr)
{
    std::vector<std::string> names;
    CardDirEntry entry;
    for (CardDirEntry *found = firstfile(pattern, &entry); found != nullptr; found = nextfile(&entry)) {
        names.push_back(entry.name);
        if (sizes != nullptr) {
            sizes->push_back(entry.size);
        }
    }
    return names;
}

TEST_F(MemoryCardTest, ListingsGiveRegularVisibleFilesInOrder)
{
    zvtest::WriteFile(card() + "/B", "bb");
    zvtest::WriteFile(card() + "/A", "a");
    zvtest::WriteFile(card() + "/.hidden", "h");
    zvtest::MakeDirectories(card() + "/sub");
    ASSERT_EQ(mkfifo((card() + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("A", (card() + "/link").c_str()), 0);

    CardDirEntry entry;
    // The 0xEE fill shows that firstfile writes every field checked below: attribute, a null next
    // and an empty system field.
    memset(&entry, 0xEE, sizeof(entry));
    ASSERT_EQ(firstfile("bu00:*", &entry), &entry);
    // The hidden file, the folder, the FIFO and the symlink are all left out, and names come in
    // sorted order.
    EXPECT_STREQ(entry.name, "A");
    EXPECT_EQ(entry.attribute, (uint32_t)kCardDirAttribute);
    EXPECT_EQ(entry.size, 1);
    EXPECT_EQ(entry.next, nullptr);
    EXPECT_EQ(entry.system[0], 0);
    ASSERT_EQ(nextfile(&entry), &entry);
    EXPECT_STREQ(entry.name, "B");
    EXPECT_EQ(entry.size, 2);
    EXPECT_EQ(nextfile(&entry), nullptr);
    // Once the listing has ended, a further nextfile returns null without writing into the entry.
    memset(&entry, 0xEE, sizeof(entry));
    EXPECT_EQ(nextfile(&entry), nullptr) << "the listing closed at its end";
    EXPECT_EQ((uint8_t)entry.name[0], 0xEE);

    std::vector<int32_t> sizes;
    // A bare device lists the same as "bu00:*".
    EXPECT_EQ(ListCard("bu00:", &sizes), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(sizes, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(ListCard("bu00:A").empty()) << "only whole folders are listed";
    // No bu10 folder is made here, so that listing is empty.
    EXPECT_TRUE(ListCard("bu10:*").empty()) << "an empty card";
    EXPECT_EQ(firstfile(nullptr, &entry), nullptr);
    EXPECT_EQ(firstfile("bu00:*", nullptr), nullptr);
}

// Each long name is said once however often the card is listed (the card
// menu lists it on every visit); a name first seen later is said then.
TEST_F(MemoryCardTest, LongNamesAreCutToNineteenCharactersWithAWarningOnce)
{
    // Nineteen, twenty and twenty characters; both longer names list as the nineteen-character
    // prefix, so duplicates appear.
    const std::string nineteen = "BESQXV-04417 ZORV00";
    const std::string twenty = "BESQXV-04417 ZORV001";
    const std::string other = "BESQXV-04417 ZORV002";
    zvtest::WriteFile(card() + "/" + nineteen, "x");
    zvtest::WriteFile(card() + "/" + twenty, "y");
    zvtest::SdkLogCapture capture;
    for (int listing = 0; listing < 3; listing++) {
        EXPECT_EQ(ListCard("bu00:*"), (std::vector<std::string>{nineteen, nineteen})) << listing;
    }
    zvtest::WriteFile(card() + "/" + other, "z");
    for (int listing = 0; listing < 2; listing++) {
        EXPECT_EQ(ListCard("bu00:*"), (std::vector<std::string>{nineteen, nineteen, nineteen})) << listing;
    }
    // Five listings produce only two warnings, one per long name.
    EXPECT_EQ(capture.count("[W][tesk/src/platform/plat_unix:"), 2);
    EXPECT_EQ(capture.count("dir name '" + twenty + "' will be truncated"), 1);
    EXPECT_EQ(capture.count("dir name '" + other + "' will be truncated"), 1);
}

// Sparse host files of 3 GiB and of 4 GiB and 8 KiB: a size past 2^31 - 1
// lists as 2^31 - 1, not cut to 32 bits (-1,073,741,824 and 8,192).
TEST_F(MemoryCardTest, SizesPastTwoGibListAtTheLargest)
{
    // ftruncate on a fresh file makes sparse files, so gigabyte sizes cost no disk space;
    // INT32_MAX itself and a small size pass through unchanged.
    const struct {
        const char *name;
        off_t size;
        int32_t listed;
    } kFiles[] = {
        {"A", (off_t)3 << 30, INT32_MAX},
        {"B", ((off_t)4 << 30) + 8192, INT32_MAX},
        {"C", INT32_MAX, INT32_MAX},
        {"D", 8192, 8192},
    };
    std::vector<int32_t> expected;
    for (const auto &file : kFiles) {
        const int fd = open((card() + "/" + file.name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, file.size), 0);
        close(fd);
        expected.push_back(file.listed);
    }
    std::vector<int32_t> sizes;
    EXPECT_EQ(ListCard("bu00:*", &sizes), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(sizes, expected);
}

TEST_F(MemoryCardTest, ANewListingReplacesAnUnfinishedOne)
{
    zvtest::WriteFile(card() + "/A", "a");
    zvtest::WriteFile(card() + "/B", "b");
    zvtest::SdkLogCapture capture;
    CardDirEntry entry;
    // The second firstfile starts over while the first listing is still open; the debug counts pin
    // both the "not closed" notice and the two directory opens.
    ASSERT_NE(firstfile("bu00:*", &entry), nullptr);
    ASSERT_NE(firstfile("bu00:*", &entry), nullptr);
    EXPECT_STREQ(entry.name, "A");
    EXPECT_EQ(capture.count("[open_filesearch_handle] previous firstfile at 'bu00/' was not closed"), 1);
    EXPECT_EQ(capture.count("[D][tesk/src/platform/plat_unix:"), 2);
    EXPECT_EQ(capture.count("opendir('bu00/')"), 2);
    // The new listing continues from its own start, so B follows A and then it ends.
    ASSERT_NE(nextfile(&entry), nullptr);
    EXPECT_STREQ(entry.name, "B");
    EXPECT_EQ(nextfile(&entry), nullptr);
}

TEST_F(MemoryCardTest, FormatEmptiesTheCardButKeepsFolders)
{
    for (const char *name : {"A", "B", ".dot"}) {
        zvtest::WriteFile(card() + "/" + name, "x");
    }
    zvtest::MakeDirectories(card() + "/sub");
    zvtest::WriteFile(card() + "/sub/inner", "x");
    zvtest::SdkLogCapture capture;
    // format returns 1 and removes the folder's regular files, dotfiles included, but not
    // subfolders or what they hold.
    EXPECT_EQ(format("bu00:"), 1);
    EXPECT_EQ(capture.count("format('bu00:')"), 1);
    for (const char *name : {"A", "B", ".dot"}) {
        EXPECT_FALSE(zvtest::PathExists(card() + "/" + name)) << name;
    }
    EXPECT_TRUE(zvtest::PathExists(card() + "/sub/inner"));

    // A file where the card folder should be cannot be opened as one.
    zvtest::WriteFile(work() + "/bu10", "not a card");
    capture.clear();
    // A regular file where the card folder should be makes format fail with 0 and one error line.
    EXPECT_EQ(format("bu10:"), 0);
    EXPECT_EQ(capture.count("[E][tesk/src/platform/plat_unix:"), 1);
    EXPECT_EQ(capture.count("failed to open directory 'bu10/'"), 1);
}

TEST_F(MemoryCardTest, EraseAndFormatTakeOnlyCardNames)
{
    zvtest::WriteFile(card() + "/SAVE", "x");
    zvtest::WriteFile(work() + "/outside", "keep");
    zvtest::SdkLogCapture capture;
    // erase returns 1 on success and 0 when the file is already gone.
    EXPECT_EQ(erase("bu00:SAVE"), 1);
    EXPECT_EQ(capture.count("remove('bu00/SAVE')"), 1);
    EXPECT_FALSE(zvtest::PathExists(card() + "/SAVE"));
    EXPECT_EQ(erase("bu00:SAVE"), 0) << "already gone";

    const std::string workDirectory = work();
    // Host paths, bare names, ".." escapes, whole folders, patterns, a device with a bad unit and
    // null are all refused.
    const char *const refusedErase[] = {workDirectory.c_str(), "outside", "bu00:../outside", "bu00:", "bu00:*", "buXY:outside", nullptr};
    for (const char *path : refusedErase) {
        SCOPED_TRACE(path != nullptr ? path : "null");
        EXPECT_EQ(erase(path), 0);
    }
    // format takes only a well-formed device with a colon; KEEP, written just before, must survive
    // every refused call.
    const char *const refusedFormat[] = {workDirectory.c_str(), "bu00:SAVE", "bu00:*", "bu0a:", "bu00", nullptr};
    zvtest::WriteFile(card() + "/KEEP", "x");
    for (const char *device : refusedFormat) {
        SCOPED_TRACE(device != nullptr ? device : "null");
        EXPECT_EQ(format(device), 0);
    }
    EXPECT_EQ(zvtest::ReadFile(work() + "/outside"), "keep");
    EXPECT_TRUE(zvtest::PathExists(card() + "/KEEP"));
}

TEST_F(MemoryCardTest, BuInitMakesBothCardFolders)
{
    zvtest::RemoveTree(card());
    // _bu_init creates both card folders and returns 0; a second call returns -1.
    EXPECT_EQ(_bu_init(), 0);
    EXPECT_TRUE(zvtest::PathExists(work() + "/bu00"));
    EXPECT_TRUE(zvtest::PathExists(work() + "/bu10"));
    EXPECT_EQ(_bu_init(), -1);
}

} // namespace
