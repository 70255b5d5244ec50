// The record entry screen after a time-attack run (scenes 20 and 21): the
// run's fastest lap goes into the lap records and its total into the
// race-time records of its course and direction, both tables are shown and
// each new entry is named, starting from the team name.
#pragma once

#include "game/race/race_records.h"

#include <stdint.h>

struct RecordEntrySceneState;

enum {
    kSceneRecordEntryStart = 20,
    kSceneRecordEntry = 21,
    kRecordNameCodeCount = 42, // "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ.-!?@"
    kRecordNameCodeSpace = 10,
    kRecordNameComplete = 6,   // cursor past the last character
    kRecordPanelSlideEnd = -320,
    kRecordPanelSlideStep = 8,
    kRecordEntryConfirm = 0x0860,
    kRecordEntryBack = 0x0090,
};

// The screen's states.
enum RecordEntryState : int32_t {
    kRecordEntryFadeIn = 0,
    kRecordEntryLapName = 1,
    kRecordEntryRanking = 2,
    kRecordEntrySlide = 3,
    kRecordEntryTimeName = 4,
    kRecordEntryTimes = 5,
    kRecordEntryFadeOut = 6,
};

// The name codes of the lap entry and of the race-time entry.
extern uint8_t g_RankingNameCodes[kRecordNameLength];
extern uint8_t g_TimeRecordNameCodes[kRecordNameLength];
// "1ST" .. "5TH".
extern const char *const g_PlaceSuffixNames[kRecordEntryCount];

// One frame of name entry on the codes: LEFT/RIGHT (repeating) choose the
// character, a confirm moves on, a back press moves back. 1 once the name is
// complete.
int32_t UpdateRecordNameEntry(RecordEntrySceneState *state, uint8_t *codes);
// The six characters of the codes into the record's name (a code of 42 or
// more gives 'A'), then two zero bytes.
void WriteRecordDriverName(RaceRecord *record, const uint8_t *codes);

// The tables this run's records go into: null for a direction above 1.
RaceRecord *RecordEntryLapTable(void);
RaceRecord *RecordEntryTimeTable(void);

// Drawing.
void DrawNameEntryCursor(int32_t position, int32_t row);
void DrawRankingPanel(const RecordEntrySceneState *state, int32_t offset);
void DrawTimeRecordPanel(const RecordEntrySceneState *state, int32_t offset);
void DrawRecordRows(int32_t offset, const RaceRecord *records, int32_t highlight);

// Scenes 20 and 21.
void EnterRecordEntry(void);
void UpdateRecordEntry(void);
