// The lap and race-time record tables and the best times: defaults, repair
// after a load, insertion of a new time, and the time as text.
#include "game/car/car_tables.h"
#include "game/data/game_data.h"
#include "game/race/race_records.h"

#include <stdio.h>
#include <string.h>

enum {
    kLastCarIndex = kCarModelCount - 1,
    kRecordLapStep = 2000,    // each lower lap-record entry is 2 s slower
    kRecordTotalStep = 10000, // each lower race-time entry 10 s
    kMsPerMinute = 60000,
    kMsPerSecond = 1000,
};

static_assert((int)kDefaultRecordNameCount == (int)kRecordEntryCount, "one default name per record entry");
static_assert((int)kDefaultRecordNameLength == (int)kRecordNameLength, "default names fill the record name");

// The car of each default entry, by rank.
static const int16_t kDefaultRecordCars[kRecordEntryCount] = {0, 3, 4, 7, 3};

// Negative times become 0, and times above kRaceTimeMax become kRaceTimeMax.
static int32_t LimitTime(int32_t time)
{
    return time < 0 ? 0 : time > kRaceTimeMax ? kRaceTimeMax : time;
}

// A time of 0 or less, or one above kRaceTimeMax, counts as missing.
static int IsValidTime(int32_t time)
{
    return time >= 1 && time <= kRaceTimeMax;
}

// The whole entry is zeroed first, so every byte after the copied name is 0.
static void SetDefaultEntry(RaceRecord *entry, int32_t k, int32_t time)
{
    memset(entry, 0, sizeof(*entry));
    memcpy(entry->name, g_DefaultRecordNames[k], kRecordNameLength);
    entry->car = kDefaultRecordCars[k];
    entry->time = LimitTime(time);
}

// A default lap of 60000 ms gives lap entries of 60000, 62000, 64000, 66000 and 68000, each kept
// within kRaceTimeMax. Every best slot and sector takes the default lap or total.
void InitRecordTables(void)
{
    for (int32_t d = 0; d < kRecordDirectionCount; d++) {
        for (int32_t c = 0; c < kRecordCourseCount; c++) {
            int32_t lap = g_DefaultLapTimes[d][c];
            int32_t total = g_DefaultTotalTimes[d][c];
            for (int32_t s = 0; s < kBestTimeSlotCount; s++) {
                g_BestLapTimes[d][c][s] = lap;
                g_BestTotalTimes[d][c][s] = total;
            }
            for (int32_t s = 0; s < kBestSectorCount; s++) {
                g_BestSectorTimes[d][c][s] = lap;
            }
            for (int32_t k = 0; k < kRecordEntryCount; k++) {
                SetDefaultEntry(&g_RankingRecords[d][c][k], k, lap + kRecordLapStep * k);
                SetDefaultEntry(&g_TimeRecords[d][c][k], k, total + kRecordTotalStep * k);
            }
        }
    }
}

static void RepairTime(int32_t *time, int32_t fallback)
{
    if (!IsValidTime(*time)) {
        *time = LimitTime(fallback);
    }
}

// Only invalid times are touched. An entry with a bad time is rewritten whole as the default for
// its rank, while entries with valid times keep their names and cars.
void RepairRecordTimes(void)
{
    for (int32_t d = 0; d < kRecordDirectionCount; d++) {
        for (int32_t c = 0; c < kRecordCourseCount; c++) {
            int32_t lap = g_DefaultLapTimes[d][c];
            int32_t total = g_DefaultTotalTimes[d][c];
            for (int32_t s = 0; s < kBestTimeSlotCount; s++) {
                RepairTime(&g_BestLapTimes[d][c][s], lap);
                RepairTime(&g_BestTotalTimes[d][c][s], total);
            }
            for (int32_t s = 0; s < kBestSectorCount; s++) {
                RepairTime(&g_BestSectorTimes[d][c][s], lap);
            }
            for (int32_t k = 0; k < kRecordEntryCount; k++) {
                if (!IsValidTime(g_RankingRecords[d][c][k].time)) {
                    SetDefaultEntry(&g_RankingRecords[d][c][k], k, lap + kRecordLapStep * k);
                }
                if (!IsValidTime(g_TimeRecords[d][c][k].time)) {
                    SetDefaultEntry(&g_TimeRecords[d][c][k], k, total + kRecordTotalStep * k);
                }
            }
        }
    }
}

// A new time goes below every equal time: with 60000, 62000, 64000, 66000 and 68000 in the table,
// a new 62000 gets rank 2, 64000 and 66000 shift down and 68000 drops off. Returns the rank or
// kRaceRecordNotInserted.
int32_t InsertRaceRecord(RaceRecord *list, int32_t time, int16_t car, uint8_t *codes)
{
    // A time of 0 is refused too: the next load would replace it.
    if (list == nullptr || codes == nullptr || !IsValidTime(time) || (uint16_t)car > kLastCarIndex) {
        return kRaceRecordNotInserted;
    }
    int32_t rank = 0;
    while (rank < kRecordEntryCount && list[rank].time <= time) {
        rank++;
    }
    if (rank == kRecordEntryCount) {
        return kRaceRecordNotInserted;
    }
    // Moves the entries from the rank down one place, dropping the last; at rank 4 nothing moves.
    memmove(&list[rank + 1], &list[rank], sizeof(RaceRecord) * (size_t)(kRecordEntryCount - 1 - rank));
    RaceRecord *entry = &list[rank];
    memset(entry, 0, sizeof(*entry));
    entry->time = time;
    entry->car = car;
    // The new name starts as all 'A', and the caller's codes are reset to match.
    memset(entry->name, 'A', kRecordNameLength);
    memset(codes, kRecordNameEntryCodeA, kRecordNameLength);
    return rank;
}

// Scans at most kFastestLapScanCount laps, and a tie keeps the earlier lap. Null laps or a count
// of 0 or less give index -1 and time -1.
FastestLap FindFastestLap(const int32_t *laps, int32_t count)
{
    FastestLap best = {-1, -1};
    if (laps == nullptr || count <= 0) {
        return best;
    }
    int32_t n = count < kFastestLapScanCount ? count : kFastestLapScanCount;
    best = {0, laps[0]};
    for (int32_t i = 1; i < n; i++) {
        if (laps[i] < best.time) {
            best = {i, laps[i]};
        }
    }
    return best;
}

// The time is clamped first, then written as minutes'seconds"milliseconds: 83456 ms gives
// 1'23"456, and snprintf cuts the text to kLapTimeTextSize.
void FormatLapTime(char *buffer, int32_t ms)
{
    if (buffer == nullptr) {
        return;
    }
    int32_t t = LimitTime(ms);
    snprintf(buffer, kLapTimeTextSize, "%1d'%02d\"%03d", (int)(t / kMsPerMinute),
             (int)(t % kMsPerMinute / kMsPerSecond), (int)(t % kMsPerSecond));
}
