// The game's saves: the state block that holds the whole saved game, the
// header row with the team name and play time, and the memory-card file of
// up to three slots that carries them.
#pragma once

#include "game/car/car_tables.h"
#include "game/race/race_records.h"
#include "tesk/src/platform/plat_unix.h"

#include <stddef.h>
#include <stdint.h>

enum {
    kSaveSlotCount = 3,
    kSaveIconBlockSize = 512,
    kSaveHeaderRowSize = 128,
    kSaveStateBlockSize = 4096,
    kSaveHeaderOffset = kSaveIconBlockSize,                             // 512
    kSaveStateOffset = kSaveHeaderOffset + kSaveHeaderRowSize,          // 640
    kSaveHeaderCopyOffset = kSaveStateOffset + kSaveStateBlockSize,     // 4736
    kSaveFileSize = kSaveHeaderCopyOffset + kSaveHeaderRowSize,         // 4864
    kSaveFilePathSize = 26,
    kSaveTitleRowSize = 70,
    kSaveTitleTextSize = 56, // 28 full-width characters in Shift-JIS
    kSaveHeaderNameCodes = 7,
    kSaveHeaderReservedSize = 112,
    kSaveScanBadShift = 16, // bit 16 + slot: the file is there, its headers bad
    kSaveTimeTextSize = 16,
    kSaveCardListMax = 15,
    kSaveTicksPerSecond = 60,
};

static_assert(kSaveFileSize == 4864, "a save file is one 4,864-byte card file");

// A header row as the game holds it; its file form is 128 little-endian
// bytes in this order, the checksum covering bytes 0..123.
struct SaveHeaderRow {
    uint8_t nameLength; // 0..7
    uint8_t nameChars[kSaveHeaderNameCodes];
    uint32_t ticks; // play time, 60 a second
    uint8_t reserved[kSaveHeaderReservedSize];
    uint32_t checksum;
};
static_assert(sizeof(SaveHeaderRow) == kSaveHeaderRowSize, "a header row is 128 bytes");

// "bu00:BESQXV-04417 ZORV000" and on: slot k's card file.
extern const char g_SaveFilePath[kSaveSlotCount][kSaveFilePathSize];
// Slot k's title, Shift-JIS, NUL-padded.
extern const uint8_t g_SaveTitleSjis[kSaveSlotCount][kSaveTitleRowSize];
// Play time of the running game.
extern uint32_t g_SaveElapsedTicks;

// Checksums: NOT of the 32-bit sum of the little-endian 16-bit words of the
// state block's bytes 0..4091 and of the row's bytes 0..123.
uint32_t CalculateSaveBlockChecksum(const uint8_t *block);
uint32_t CalculateSaveHeaderChecksum(const SaveHeaderRow *row);
// The row's file form, and back (the checksum travels as it is).
void PackSaveHeaderRow(const SaveHeaderRow *row, uint8_t *bytes);
void UnpackSaveHeaderRow(const uint8_t *bytes, SaveHeaderRow *row);

// Fills the row from the team name and play time, zeroes bytes 12..123 and
// stores the checksum.
void WriteSaveHeaderRow(SaveHeaderRow *row);
// Magic, title (at most 91 characters and a NUL), icon palette and icon
// image from video memory into a 512-byte block the caller zeroed.
void BuildSaveIconBlock(uint8_t *block, const uint8_t *title);
// Zeroes the 4096-byte block, packs the game state into it and stores its
// checksum.
void StoreSaveStateBlock(uint8_t *block);
// 0 with nothing changed when the checksum does not match; else unpacks
// with every range clamp and returns 1.
int LoadSaveStateBlock(const uint8_t *block);

// The slot's whole file replaces the old one or nothing changes; 1 when the
// file was written.
int WriteMemoryCardSaveSlot(int32_t slot, SaveHeaderRow *row);
// 1 when the header copy at 4736, else the one at 512, read with a
// matching checksum; it is then in row.
int ReadVerifiedSaveHeader(int fd, SaveHeaderRow *row);
// Bit i: slot i has a valid header (in rows[i]); bit 16 + i: slot i's file
// opens but both headers fail.
uint32_t ScanMemoryCardSaveHeaders(SaveHeaderRow *rows);
// 1 when the slot's game state, team name and play time were loaded; 0 with
// nothing changed otherwise.
int LoadMemoryCardSaveSlot(int32_t slot, SaveHeaderRow *row);
// Files listed on a card, into at most 15 entries.
int32_t CountMemoryCardFiles(int32_t port, int32_t card, CardDirEntry *entries);
// "hhh:mm:ss" (hours right-aligned), at most 999:59:59; points into buffer.
const char *FormatSaveElapsedTime(char *buffer, uint32_t ticks);

// New-game values of the saved state.
void InitSaveDefaults(void);
void ResetProgressSlot(CarSlotTable *table, ProgressRecord *record);
void ResetCourseProgressState(CourseProgress *progress, int32_t classIndex);
void ClearSaveHeaderRows(SaveHeaderRow *rows);
// Name characters outside 32..126 become "?", the seventh byte 0, the car
// 0..12, for all 40 records of a table.
void NormalizeRaceRecords(RaceRecord *records);

// Play time: back to 0 at game start; one tick per display field.
void RestartMemoryCard(void);
void AdvanceSaveHeaderCounter(void);

// The console's file calls on the cards.
int32_t BiosFileOpen(const char *name, uint32_t mode);
int32_t BiosFileSeek(int32_t fd, int32_t offset, int32_t origin);
int32_t BiosFileRead(int32_t fd, void *buffer, int32_t size);
int32_t BiosFileWrite(int32_t fd, const void *buffer, int32_t size);
int32_t BiosFileClose(int32_t fd);
CardDirEntry *BiosFirstFile(const char *pattern, CardDirEntry *entry);
CardDirEntry *BiosNextFile(CardDirEntry *entry);
int32_t BiosFormatDevice(const char *device);
