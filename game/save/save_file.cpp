// The save file on the memory card: header rows, the icon block, writing a
// slot whole, and reading headers and game state back defensively.
#include "game/menu/team_logo.h"
#include "game/save/save_codec.h"
#include "game/save/save_data.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>
#include <string.h>

// The icon block is laid out from these offsets: the magic word at 0, at most 91 title bytes from
// 4 (so the title ends by byte 94), 16 palette halfwords in bytes 96..127, then 64 image halfwords
// in bytes 128..255. The header checksum covers the first 124 packed bytes of a row.
enum {
    kIconMagic = 0x01114353, // "S", "C", one icon frame, one block
    kIconTitleAt = 4,
    kIconTitleMax = 91,
    kIconPaletteAt = 96,
    kIconImageAt = 128,
    kIconPaletteColours = 16,
    kIconImageHalfwords = 4 * 16,
    kHeaderChecksumAt = 124,
    kHeaderTicksAt = 8,
    kOpenRead = kCardOpenRead,
    kSeekStart = 0,
    kLoadOpenTries = 2,
    kWriteTries = 2,
    kTicksPerHour = 216000,
    kTicksPerMinute = 3600,
    kElapsedHoursMax = 999,
};

// One fixed card path per slot, indexed by slot number. Writing, scanning and loading all use this
// table, so a slot's file is always found under the same name.
const char g_SaveFilePath[kSaveSlotCount][kSaveFilePathSize] = {
    "bu00:BESQXV-04417 ZORV000",
    "bu00:BESQXV-04417 ZORV001",
    "bu00:BESQXV-04417 ZORV002",
};

// "ＺＯＲＶ　ＶＥＫＡＮ　　ＲＥＣＯＲＤ　ＤＡＴＡ　Ｎｏ．" and the slot's full-width digit.
#define ZV_SAVE_TITLE(digit)                                                                                       \
    {0x82, 0x79, 0x82, 0x6E, 0x82, 0x71, 0x82, 0x75, 0x81, 0x40, 0x82, 0x75, 0x82, 0x64, 0x82, 0x6A,             \
     0x82, 0x60, 0x82, 0x6D, 0x81, 0x40, 0x81, 0x40, 0x82, 0x71, 0x82, 0x64, 0x82, 0x62, 0x82, 0x6E,             \
     0x82, 0x71, 0x82, 0x63, 0x81, 0x40, 0x82, 0x63, 0x82, 0x60, 0x82, 0x73, 0x82, 0x60, 0x81, 0x40,             \
     0x82, 0x6D, 0x82, 0x8F, 0x81, 0x44, 0x82, (digit)}
// One title row per slot. The rows differ only in the byte passed to the macro. BuildSaveIconBlock
// copies a row until it reaches a zero byte or 91 bytes.
const uint8_t g_SaveTitleSjis[kSaveSlotCount][kSaveTitleRowSize] = {
    ZV_SAVE_TITLE(0x50),
    ZV_SAVE_TITLE(0x51),
    ZV_SAVE_TITLE(0x52),
};
#undef ZV_SAVE_TITLE

// The areas of video memory that are read back into the icon. Palette: 16×1 halfwords, matching
// kIconPaletteColours. Image: 4×16 halfwords, which is 64, matching kIconImageHalfwords.
static const RECT kIconPaletteRect = {96, 507, 16, 1};
static const RECT kIconImageRect = {960, 496, 4, 16};

// ---- Card file calls ----

int32_t BiosFileOpen(const char *name, uint32_t mode)
{
    // A null name is reported as a failed open, so callers that test fd < 0 skip the slot.
    if (name == nullptr) {
        return -1;
    }
    // The console's truncate bit would empty a save before it is rewritten.
    return tesk_open(name, mode & ~(uint32_t)kCardOpenTruncate);
}

int32_t BiosFileSeek(int32_t fd, int32_t offset, int32_t origin)
{
    return (int32_t)tesk_lseek(fd, offset, origin);
}

int32_t BiosFileRead(int32_t fd, void *buffer, int32_t size)
{
    // A negative size is rejected with the same -1 as a failed read, so the callers' comparisons
    // with the expected size fail.
    if (size < 0) {
        return -1;
    }
    return (int32_t)tesk_read(fd, buffer, size);
}

int32_t BiosFileWrite(int32_t fd, const void *buffer, int32_t size)
{
    if (size < 0) {
        return -1;
    }
    return (int32_t)tesk_write(fd, buffer, size);
}

int32_t BiosFileClose(int32_t fd)
{
    return tesk_close(fd);
}

CardDirEntry *BiosFirstFile(const char *pattern, CardDirEntry *entry)
{
    return firstfile(pattern, entry);
}

CardDirEntry *BiosNextFile(CardDirEntry *entry)
{
    return nextfile(entry);
}

int32_t BiosFormatDevice(const char *device)
{
    return format(device);
}

// ---- Header rows and the icon block ----

void PackSaveHeaderRow(const SaveHeaderRow *row, uint8_t *bytes)
{
    // Fields go out in a fixed order: length, name codes, ticks, reserved bytes, checksum.
    // UnpackSaveHeaderRow must read them back in the same order.
    SaveWriter w = {bytes, kSaveHeaderRowSize, 0, 1};
    SavePut8(&w, row->nameLength);
    for (uint8_t code : row->nameChars) {
        SavePut8(&w, code);
    }
    SavePut32(&w, row->ticks);
    for (uint8_t byte : row->reserved) {
        SavePut8(&w, byte);
    }
    SavePut32(&w, row->checksum);
}

void UnpackSaveHeaderRow(const uint8_t *bytes, SaveHeaderRow *row)
{
    SaveReader r = {bytes, kSaveHeaderRowSize, 0, 1};
    row->nameLength = SaveGet8(&r);
    for (uint8_t &code : row->nameChars) {
        code = SaveGet8(&r);
    }
    row->ticks = SaveGet32(&r);
    for (uint8_t &byte : row->reserved) {
        byte = SaveGet8(&r);
    }
    row->checksum = SaveGet32(&r);
}

// The checksum is taken over the packed bytes, not the struct, so struct padding never enters it.
// ReadHeaderCopy checks the same 124-byte span.
uint32_t CalculateSaveHeaderChecksum(const SaveHeaderRow *row)
{
    uint8_t bytes[kSaveHeaderRowSize];
    PackSaveHeaderRow(row, bytes);
    return SaveWordChecksum(bytes, kHeaderChecksumAt);
}

// The name and play time come from the current globals. The checksum is computed last because it
// covers the fields set before it.
void WriteSaveHeaderRow(SaveHeaderRow *row)
{
    row->nameLength = g_TeamNameLength;
    memcpy(row->nameChars, g_TeamNameChars, sizeof(row->nameChars));
    row->ticks = g_SaveElapsedTicks;
    memset(row->reserved, 0, sizeof(row->reserved));
    row->checksum = CalculateSaveHeaderChecksum(row);
}

// Only the magic, title, palette and image bytes are written. The caller must hand in a zeroed
// block so that the title's tail and bytes 95 and up to 96 stay zero.
void BuildSaveIconBlock(uint8_t *block, const uint8_t *title)
{
    LeWrite32(block, kIconMagic);
    for (int32_t i = 0; title != nullptr && i < kIconTitleMax && title[i] != 0; i++) {
        block[kIconTitleAt + i] = title[i];
    }
    uint16_t palette[kIconPaletteColours] = {};
    uint16_t image[kIconImageHalfwords] = {};
    RECT rect = kIconPaletteRect;
    // Each StoreImage is followed by DrawSync(0), so the transfer has finished before the buffer
    // is read. The rect is copied first because StoreImage takes a non-const pointer.
    StoreImage(&rect, palette);
    DrawSync(0);
    rect = kIconImageRect;
    StoreImage(&rect, image);
    DrawSync(0);
    for (int32_t i = 0; i < kIconPaletteColours; i++) {
        LeWrite16(block + kIconPaletteAt + 2 * i, palette[i]);
    }
    for (int32_t i = 0; i < kIconImageHalfwords; i++) {
        LeWrite16(block + kIconImageAt + 2 * i, image[i]);
    }
}

// ---- Slots ----

int WriteMemoryCardSaveSlot(int32_t slot, SaveHeaderRow *row)
{
    // A bad slot or a null row writes nothing and returns 0.
    if (slot < 0 || slot >= kSaveSlotCount || row == nullptr) {
        return 0;
    }
    // The whole file at once: the card layer puts it in place whole or
    // leaves the old save as it was.
    static uint8_t s_file[kSaveFileSize];
    // The buffer is static, so it still holds the previous save. Clearing it keeps old bytes out
    // of the gaps between blocks.
    memset(s_file, 0, sizeof(s_file));
    BuildSaveIconBlock(s_file, g_SaveTitleSjis[slot]);
    // This updates the caller's row with the current name and time before it is packed. The row
    // keeps these values even when every write attempt fails.
    WriteSaveHeaderRow(row);
    StoreSaveStateBlock(s_file + kSaveStateOffset);
    // Two identical header copies. ReadVerifiedSaveHeader can fall back to either one.
    PackSaveHeaderRow(row, s_file + kSaveHeaderOffset);
    PackSaveHeaderRow(row, s_file + kSaveHeaderCopyOffset);
    // Up to two replace attempts. The first one that returns 0 counts as success.
    for (int32_t attempt = 0; attempt < kWriteTries; attempt++) {
        if (Tesk_CardFileReplace(g_SaveFilePath[slot], s_file, sizeof(s_file)) == 0) {
            return 1;
        }
    }
    return 0;
}

// One header copy at offset: 1 when it reads whole and its checksum holds.
static int ReadHeaderCopy(int fd, int32_t offset, SaveHeaderRow *row)
{
    uint8_t bytes[kSaveHeaderRowSize];
    // The seek must land exactly on offset and the read must return a whole row; a short read
    // fails.
    if (BiosFileSeek(fd, offset, kSeekStart) != offset ||
        BiosFileRead(fd, bytes, kSaveHeaderRowSize) != kSaveHeaderRowSize) {
        return 0;
    }
    // The row is unpacked into a local, so *row is left untouched unless the checksum holds.
    SaveHeaderRow copy;
    UnpackSaveHeaderRow(bytes, &copy);
    if (copy.checksum != SaveWordChecksum(bytes, kHeaderChecksumAt)) {
        return 0;
    }
    *row = copy;
    return 1;
}

int ReadVerifiedSaveHeader(int fd, SaveHeaderRow *row)
{
    // When both copies fail, the function returns 0 and row keeps its old contents.
    if (row == nullptr) {
        return 0;
    }
    // The copy written last first: a damaged or missing one falls back to
    // the copy at 512.
    return ReadHeaderCopy(fd, kSaveHeaderCopyOffset, row) || ReadHeaderCopy(fd, kSaveHeaderOffset, row);
}

// Bit `slot` is set for a verified header. Bit kSaveScanBadShift+slot is set for a file that
// opened but failed the check. A file that is missing sets no bit. For example, slot 0 good and
// slot 2 damaged give 1 | 1 << (kSaveScanBadShift + 2). A null rows pointer returns 0 without
// touching the card.
uint32_t ScanMemoryCardSaveHeaders(SaveHeaderRow *rows)
{
    uint32_t found = 0;
    for (int32_t slot = 0; rows != nullptr && slot < kSaveSlotCount; slot++) {
        int32_t fd = BiosFileOpen(g_SaveFilePath[slot], kOpenRead);
        if (fd < 0) {
            continue;
        }
        found |= ReadVerifiedSaveHeader(fd, &rows[slot]) ? 1u << slot : 1u << (kSaveScanBadShift + slot);
        BiosFileClose(fd);
    }
    return found;
}

int LoadMemoryCardSaveSlot(int32_t slot, SaveHeaderRow *row)
{
    if (slot < 0 || slot >= kSaveSlotCount || row == nullptr) {
        return 0;
    }
    int32_t fd = -1;
    // Up to two opens. The loop stops at the first descriptor that is not negative.
    for (int32_t attempt = 0; attempt < kLoadOpenTries && fd < 0; attempt++) {
        fd = BiosFileOpen(g_SaveFilePath[slot], kOpenRead);
    }
    if (fd < 0) {
        return 0;
    }
    SaveHeaderRow header;
    static uint8_t s_block[kSaveStateBlockSize];
    // The three steps short-circuit, so the state block is read only after a header has verified.
    // The file is closed on every path after opening.
    int read = ReadVerifiedSaveHeader(fd, &header) &&
               BiosFileSeek(fd, kSaveStateOffset, kSeekStart) == kSaveStateOffset &&
               BiosFileRead(fd, s_block, kSaveStateBlockSize) == kSaveStateBlockSize;
    BiosFileClose(fd);
    // On any failure, 0 is returned with row and the name and time globals unchanged.
    if (!read || !LoadSaveStateBlock(s_block)) {
        return 0;
    }
    // The name as the editor and the name texture hold it: six characters of
    // the alphabet at most.
    *row = header;
    // A stored length above kTeamNameMaxLength is cut to it. Codes above kTeamNameCodeMax become
    // kTeamNameCodeUnknown.
    g_TeamNameLength = header.nameLength > kTeamNameMaxLength ? (uint8_t)kTeamNameMaxLength : header.nameLength;
    for (int32_t i = 0; i < kSaveHeaderNameCodes; i++) {
        uint8_t code = header.nameChars[i];
        g_TeamNameChars[i] = code > kTeamNameCodeMax ? (uint8_t)kTeamNameCodeUnknown : code;
    }
    g_SaveElapsedTicks = header.ticks;
    return 1;
}

int32_t CountMemoryCardFiles(int32_t port, int32_t card, CardDirEntry *entries)
{
    // Single digits keep the pattern "buPC:*" at 7 characters plus the terminator, within the
    // 8-byte buffer. entries must hold kSaveCardListMax items.
    if (entries == nullptr || port < 0 || port > 9 || card < 0 || card > 9) {
        return 0;
    }
    char pattern[8];
    snprintf(pattern, sizeof(pattern), "bu%1d%1d:*", (int)port, (int)card);
    if (BiosFirstFile(pattern, &entries[0]) == nullptr) {
        return 0;
    }
    int32_t count = 1;
    while (count < kSaveCardListMax && BiosNextFile(&entries[count]) != nullptr) {
        count++;
    }
    if (count == kSaveCardListMax) {
        // Read the listing to its end so that it closes.
        CardDirEntry rest;
        while (BiosNextFile(&rest) != nullptr) {
        }
    }
    return count;
}

const char *FormatSaveElapsedTime(char *buffer, uint32_t ticks)
{
    // Example: 250000 ticks give 250000/216000 = 1 hour and 250000/3600 = 69, and 69 % 60 = 9
    // minutes. Anything past 999 hours shows as 999:59:59.
    uint32_t hours = ticks / kTicksPerHour;
    uint32_t minutes = ticks / kTicksPerMinute % 60;
    uint32_t seconds = ticks / kSaveTicksPerSecond % 60;
    if (hours > kElapsedHoursMax) {
        hours = kElapsedHoursMax;
        minutes = 59;
        seconds = 59;
    }
    snprintf(buffer, kSaveTimeTextSize, "%5u:%02u:%02u", (unsigned)hours, (unsigned)minutes, (unsigned)seconds);
    // The hours field is 5 wide. Skipping the first 2 characters leaves 3 columns for hours up to
    // 999. For example, "   12:05:09" becomes " 12:05:09".
    return buffer + 2;
}
