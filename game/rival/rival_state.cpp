/*
 * Reads the rival records out of the installed track event image, as little-endian fields, and
 * holds the shared ranking and voice-cue state. A record read picks the forward or reverse table
 * by g_RaceSeries and returns a zeroed record when the index falls outside its table or no image
 * is loaded. A start record read that way has side -1, so the car reads as absent. Cues pass
 * through a single enable gate.
 */
#include "data/le_read.h"
#include "game/rival/rival_local.h"
#include "game/race/race_state.h"
#include "game/sound/sound_cues.h"
#include "game/track/track_events.h"

CarState *g_RankedCars[kRivalContenderCount];
int32_t g_ClosestRivalRank;
int32_t g_RivalCueFlags;
int16_t g_RivalCueCooldowns[kRivalCueCooldownCount];
int16_t g_RivalCueEnabled;

namespace {

// Record index of a table of count records of the race direction (the
// reverse table follows the forward one), or null outside it or without
// event data.
const uint8_t *Record(int32_t table, int32_t count, int32_t stride, int32_t index)
{
    if (g_TrackEventData == nullptr || index < 0 || index >= count) {
        return nullptr;
    }
    // The reverse table directly follows the forward one: the start records of reverse races begin
    // at 852 + 12 × 12 = 996, and the speed keys at 1140 + 48 × 12 = 1716.
    return g_TrackEventData + table + (g_RaceSeries != 0 ? (int64_t)count * stride : 0) + (int64_t)index * stride;
}

} // namespace

RivalStartRecord RivalReadStart(int32_t record)
{
    RivalStartRecord r = {};
    r.side = -1;
    if (const uint8_t *at = Record(kRivalEventStarts, kRivalStartRecordCount, kRivalStartBytes, record)) {
        r.x = LeReadS32(at);
        r.z = LeReadS32(at + 4);
        r.point = LeReadS16(at + 8);
        r.side = LeReadS16(at + 10);
    }
    return r;
}

RivalSpeedKey RivalReadKey(int32_t k)
{
    RivalSpeedKey key = {};
    if (const uint8_t *at = Record(kRivalEventKeys, kRivalSpeedKeyCount, kRivalKeyBytes, k)) {
        key.key = LeReadS16(at);
        key.slide = LeReadS16(at + 2);
        for (int32_t c = 0; c < kRivalContenderCount; c++) {
            key.speed[c] = LeReadS16(at + 4 + 2 * c);
        }
    }
    return key;
}

RivalHint RivalReadHint(int32_t h)
{
    RivalHint hint = {};
    if (const uint8_t *at = Record(kRivalEventHints, kRivalHintCount, kRivalHintBytes, h)) {
        hint.start = LeReadS16(at);
        hint.end = LeReadS16(at + 2);
        hint.minimum = LeReadS16(at + 4);
        hint.maximum = LeReadS16(at + 6);
        hint.shift = LeReadS16(at + 8);
    }
    return hint;
}

// Both directions' rows lie in one table, reverse rows from 12 on.
RivalAiRow RivalReadAiRow(int32_t row)
{
    RivalAiRow r = {};
    // AI rows ignore the race direction here; the caller adds 12 for reverse races.
    if (g_TrackEventData != nullptr && row >= 0 && row < 2 * kRivalAiRowsPerSeries) {
        const uint8_t *at = g_TrackEventData + kRivalEventAiRows + (int64_t)row * kRivalAiRowBytes;
        r.topSpeed = LeReadS16(at);
        r.thrustStep = LeReadS16(at + 2);
        r.coastFrames = LeReadS16(at + 4);
        r.recoveryFrames = LeReadS16(at + 6);
        r.recoveryStep = LeReadS16(at + 8);
    }
    return r;
}

void RivalPlayCue(int32_t cue)
{
    if (g_RivalCueEnabled != 0) {
        PlaySoundCue(cue);
    }
}

int64_t RivalRaceDistance(const CarState *car)
{
    // The sum is taken in 64 bits so that it cannot overflow.
    return (int64_t)car->lapBase + car->segmentTravel;
}
