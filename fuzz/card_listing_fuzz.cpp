// The memory card's folder listing over hostile host files. The input is a
// list of up to 16 files, each a name-length byte and the name (a length
// of 0 and a slot byte instead name one of the game's three save files,
// which start with a valid save), then its size in 5 bytes, little-endian
// (up to 1 TiB: the files are sparse). A '/' or NUL in a name becomes '_'.
// The files are made in slot 0's card folder, in the target's private
// temporary folder; the card is listed as the menu lists it, the free
// blocks counted and the save headers scanned.
//
// Checked: the listing holds every file whose name does not start with a
// dot, 15 at most, each name ending inside its field; a listed name that
// fits its field is a file's, with that file's size (a size past 2^31 - 1
// reads as 2^31 - 1, so a card with such a file is full); with no more
// than 15 files the free blocks are 15 less the whole 8 KiB blocks their
// sizes take (0 once they take more than the card), else 0..15; the scan
// marks only slots whose file is there.
//
// Bound: 16 files an input, each one open, write and truncate; two
// listings and one scan of three headers.
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"
#include "game/menu/memory_card_menu.h"
#include "game/save/host_save_storage.h"
#include "game/save/save_data.h"
#include "tesk/src/platform/plat_unix.h"
#include "tesk/src/tesk/tesk_log.h"

#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

enum {
    kFilesMax = 16,
    kSizeBytes = 5,
    kBlockBytes = 8192,
    kCardBlocks = 15,
    kCardFullBytes = 0x1DFFF,
};

std::string s_card;
std::vector<uint8_t> s_save;

const char *SlotName(int32_t slot)
{
    return g_SaveFilePath[slot] + 5; // past "bu00:"
}

void AppendFile(std::vector<uint8_t> &input, const std::string &name, uint64_t size)
{
    input.push_back((uint8_t)name.size());
    input.insert(input.end(), name.begin(), name.end());
    for (int32_t i = 0; i < kSizeBytes; i++) {
        input.push_back((uint8_t)(size >> (8 * i)));
    }
}

void AppendSlot(std::vector<uint8_t> &input, int32_t slot, uint64_t size)
{
    input.push_back(0);
    input.push_back((uint8_t)slot);
    for (int32_t i = 0; i < kSizeBytes; i++) {
        input.push_back((uint8_t)(size >> (8 * i)));
    }
}

// Seeds: a save in slot 0 beside another game's one-block file; all three
// saves with a two-block file and a hidden one; fifteen one-block files and
// a sixteenth; a name too long for its field; a file past 4 GiB; an empty
// card folder.
void MakeSeeds(FuzzSeedSink *sink)
{
    std::vector<uint8_t> input;
    AppendSlot(input, 0, kSaveFileSize);
    AppendFile(input, "BESLES-01234OTHER", 8192);
    FuzzSeedAdd(sink, input);
    input.clear();
    for (int32_t slot = 0; slot < kSaveSlotCount; slot++) {
        AppendSlot(input, slot, kSaveFileSize);
    }
    AppendFile(input, "BESCES-00001DATA", 8193);
    AppendFile(input, ".hidden", 100000);
    FuzzSeedAdd(sink, input);
    input.clear();
    for (int32_t i = 0; i < kFilesMax; i++) {
        AppendFile(input, "FILE" + std::to_string(i), 100);
    }
    FuzzSeedAdd(sink, input);
    input.clear();
    AppendFile(input, std::string(40, 'L'), 3 * 8192);
    AppendFile(input, "HUGE", (1ull << 32) + 8192);
    FuzzSeedAdd(sink, input);
    FuzzSeedAdd(sink, std::vector<uint8_t>{});
}

void Fail(const char *what)
{
    fprintf(stderr, "card_listing: %s\n", what);
    abort();
}

struct HostFile {
    uint64_t size;
    int slot; // -1 another file
};

// Makes the file: the save's bytes for a slot, then the size.
void MakeFile(const std::string &name, const HostFile &file)
{
    const int fd = open((s_card + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail("a file could not be made");
    }
    if (file.slot >= 0) {
        const size_t n = file.size < s_save.size() ? (size_t)file.size : s_save.size();
        if (write(fd, s_save.data(), n) != (ssize_t)n) {
            Fail("a save could not be written");
        }
    }
    if (ftruncate(fd, (off_t)file.size) != 0) {
        Fail("a file could not be sized");
    }
    close(fd);
}

int64_t ListedSize(uint64_t size)
{
    return size > INT32_MAX ? INT32_MAX : (int64_t)size;
}

void CheckListing(const std::map<std::string, HostFile> &files)
{
    int32_t visible = 0;
    int64_t blocks = 0;
    for (const auto &[name, file] : files) {
        if (name[0] == '.') {
            continue;
        }
        visible++;
        const int64_t size = ListedSize(file.size);
        blocks += (size + kBlockBytes - 1) / kBlockBytes;
    }
    CardDirEntry entries[kSaveCardListMax];
    memset(entries, 0x55, sizeof entries);
    const int32_t count = CountMemoryCardFiles(0, 0, entries);
    if (count != (visible < kSaveCardListMax ? visible : kSaveCardListMax)) {
        Fail("the listing does not hold every file");
    }
    for (int32_t i = 0; i < count; i++) {
        const CardDirEntry &entry = entries[i];
        if (memchr(entry.name, '\0', sizeof entry.name) == nullptr) {
            Fail("a listed name runs past its field");
        }
        const auto found = files.find(entry.name);
        if (strlen(entry.name) + 1 < sizeof entry.name &&
            (found == files.end() || entry.size != ListedSize(found->second.size))) {
            Fail("a listed name or size is not its file's");
        }
        if (entry.size < 0) {
            Fail("a listed size below 0");
        }
    }
    const int32_t free = CalculateMemoryCardFreeBlocks(entries, count);
    const int32_t expected = blocks * kBlockBytes > kCardFullBytes ? 0 : kCardBlocks - (int32_t)blocks;
    if (free < 0 || free > kCardBlocks || (visible <= kSaveCardListMax && free != expected)) {
        Fail("the free blocks are not what the files leave");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char folder[4096];
    if (!FuzzTempFolder("card-listing", folder, sizeof(folder))) {
        abort();
    }
    tesk_logLevel = kTeskLogError + 1;
    setenv("XDG_STATE_HOME", folder, 1);
    if (!HostInitStorage()) {
        abort();
    }
    s_card = std::string(HostSaveDirectory()) + "/bu00";
    InitSaveDefaults();
    SaveHeaderRow row{};
    if (!WriteMemoryCardSaveSlot(0, &row)) {
        abort();
    }
    FILE *in = fopen((s_card + "/" + SlotName(0)).c_str(), "rb");
    s_save.resize(kSaveFileSize);
    if (in == nullptr || fread(s_save.data(), 1, s_save.size(), in) != s_save.size()) {
        abort();
    }
    fclose(in);
    remove((s_card + "/" + SlotName(0)).c_str());
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::map<std::string, HostFile> files;
    size_t at = 0;
    while (files.size() < kFilesMax && at < size) {
        const size_t length = data[at++];
        HostFile file = {0, -1};
        std::string name;
        if (length == 0) {
            if (at >= size) {
                break;
            }
            file.slot = data[at++] % kSaveSlotCount;
            name = SlotName(file.slot);
        } else {
            if (size - at < length) {
                break;
            }
            name.assign((const char *)data + at, length);
            at += length;
            for (char &c : name) {
                c = c == '/' || c == '\0' ? '_' : c;
            }
        }
        if (size - at < kSizeBytes || name == "." || name == "..") {
            break;
        }
        for (int32_t i = 0; i < kSizeBytes; i++) {
            file.size |= (uint64_t)data[at + i] << (8 * i);
        }
        at += kSizeBytes;
        files[name] = file;
    }
    for (const auto &[name, file] : files) {
        MakeFile(name, file);
    }
    CheckListing(files);

    SaveHeaderRow rows[kSaveSlotCount];
    int32_t freeBlocks = -1;
    const uint32_t found = RefreshMemoryCardSaveStatus(rows, &freeBlocks);
    uint32_t present = 0;
    for (int32_t slot = 0; slot < kSaveSlotCount; slot++) {
        present |= files.count(SlotName(slot)) != 0 ? 1u << slot : 0;
    }
    if ((found & ~(present | present << kSaveScanBadShift)) != 0 || freeBlocks < 0 || freeBlocks > kCardBlocks) {
        Fail("the scan marks a slot with no file, or the free blocks left their range");
    }
    for (const auto &[name, file] : files) {
        remove((s_card + "/" + name).c_str());
    }
    return 0;
}
