#include "data/le_read.h"
#include "game/rival/rival_local.h"
#include "game/race/race_state.h"
#include "game/sound/sound_runtime.h"
#include "game/track/track_events.h"

CarState *g_RankedCars[kRivalContenderCount];
int32_t g_ClosestRivalRank;
int32_t g_RivalCueFlags;
int16_t g_RivalCueCooldowns[kRivalCueCooldownCount];
int16_t g_RivalCueEnabled;

namespace {

const uint8_t *Table(int32_t forward, int32_t reverseStride, int32_t index, int32_t stride)
{
    return g_TrackEventData + forward + (g_RaceSeries != 0 ? reverseStride : 0) + (int64_t)index * stride;
}

} // namespace

RivalStartRecord RivalReadStart(int32_t record)
{
    RivalStartRecord r = {};
    if (g_TrackEventData == nullptr || record < 0 || record >= kRivalStartRecordCount) {
        r.side = -1;
        return r;
    }
    const uint8_t *at = Table(kRivalEventStarts, (int32_t)kRivalStartRecordCount * kRivalStartBytes, record, kRivalStartBytes);
    r.x = LeReadS32(at);
    r.z = LeReadS32(at + 4);
    r.point = LeReadS16(at + 8);
    r.side = LeReadS16(at + 10);
    return r;
}

RivalSpeedKey RivalReadKey(int32_t k)
{
    RivalSpeedKey key = {};
    if (g_TrackEventData == nullptr || k < 0 || k >= kRivalSpeedKeyCount) {
        return key;
    }
    const uint8_t *at = Table(kRivalEventKeys, (int32_t)kRivalSpeedKeyCount * kRivalKeyBytes, k, kRivalKeyBytes);
    key.key = LeReadS16(at);
    key.slide = LeReadS16(at + 2);
    for (int32_t c = 0; c < kRivalContenderCount; c++) {
        key.speed[c] = LeReadS16(at + 4 + 2 * c);
    }
    return key;
}

RivalHint RivalReadHint(int32_t h)
{
    RivalHint hint = {};
    if (g_TrackEventData == nullptr || h < 0 || h >= kRivalHintCount) {
        return hint;
    }
    const uint8_t *at = Table(kRivalEventHints, (int32_t)kRivalHintCount * kRivalHintBytes, h, kRivalHintBytes);
    hint.start = LeReadS16(at);
    hint.end = LeReadS16(at + 2);
    hint.minimum = LeReadS16(at + 4);
    hint.maximum = LeReadS16(at + 6);
    hint.shift = LeReadS16(at + 8);
    return hint;
}

RivalAiRow RivalReadAiRow(int32_t row)
{
    RivalAiRow r = {};
    if (g_TrackEventData == nullptr || row < 0 || row >= 2 * kRivalAiRowsPerSeries) {
        return r;
    }
    const uint8_t *at = g_TrackEventData + kRivalEventAiRows + (int64_t)row * kRivalAiRowBytes;
    r.topSpeed = LeReadS16(at);
    r.thrustStep = LeReadS16(at + 2);
    r.coastFrames = LeReadS16(at + 4);
    r.recoveryFrames = LeReadS16(at + 6);
    r.recoveryStep = LeReadS16(at + 8);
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
    return (int64_t)car->lapBase + car->segmentTravel;
}
