// The path object: two sequences of the track event image's path blocks,
// one of positions and one of rotations, each with its own clock. At each
// record's key the sequence moves on to the next record and eases from it
// to the one after over the record's duration (half a cosine), then rests
// until the clock reaches the next key; a terminator (key -1) loops back to
// its loop index. It sounds like an engine near the player.
//
// The image's validation guarantees each sequence rising keys, a terminator
// inside its block and a loop index below the sequence's length; the
// record reads here also stay inside the block should the state be changed
// from outside.
#include "data/le_read.h"
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery_local.h"
#include "game/sound/effect_voices.h"
#include "game/track/track_events.h"

#include <initializer_list>
#include <stdint.h>

enum {
    kPathHeader = 4, // two i16 sequence starts: forward, reverse
    kPathKeyEnd = -1,
    kDurationMax = 32767,
    kEaseHalfTurn = 2048,
    kEaseQuarterTurn = 1024,
    kSequencePosition = 0,
    kSequenceRotation = 1,

    kPathBank = 1,
    kPathModel = 35,
    kPathTopModel = 36, // turned about y by the scene timer
    kPathTopTurn = 331,

    kPathHearXZ = 4095,
    kPathReachXZ = 3199,
    kPathReachY = 4799,
    kPathReachSquare = 2559999,
    kPathVolumeMax = 100,
    kPathPitchNote = 60,
    kPathPitchStep = 128,
    kPathSwellMax = 20,
    kLastSoundPhase = 2,
};

// The layout of one kind of record and the cursors of its sequence.
struct PathSequence {
    int32_t kind; // kSequencePosition or kSequenceRotation
    const uint8_t *first;
    const uint8_t *end; // the block's end
    int32_t size, axisSize, loopField, keyField, durationField;
    int32_t counter, target, duration, record; // cursor slots
};

static PathSequence Sequence(int32_t kind)
{
    if (kind == kSequencePosition) {
        return {kind,
                g_PathSceneryPosKeys,
                g_PathSceneryRotData,
                20,
                4,
                12,
                16,
                18,
                kPathCursorPositionCounter,
                kPathCursorPositionTarget,
                kPathCursorPositionDuration,
                kPathCursorPositionRecord};
    }
    const uint8_t *regionEnd =
        g_TrackEventData != nullptr ? g_TrackEventData + kTrackEventMotionRegion + kTrackEventMotionSize : nullptr;
    return {kind,
            g_PathSceneryRotKeys,
            regionEnd,
            12,
            2,
            6,
            8,
            10,
            kPathCursorRotationCounter,
            kPathCursorRotationTarget,
            kPathCursorRotationDuration,
            kPathCursorRotationRecord};
}

// Record index when it and count - 1 records after it lie inside the
// block, else null.
static const uint8_t *Records(const PathSequence *s, int32_t index, int32_t count)
{
    if (s->first == nullptr || s->end == nullptr || index < 0 ||
        s->first + (int64_t)s->size * ((int64_t)index + count) > s->end) {
        return nullptr;
    }
    return s->first + (int64_t)s->size * index;
}

// Record index and the one after it, which the ease reads.
static const uint8_t *Record(const PathSequence *s, int32_t index)
{
    return Records(s, index, 2);
}

static int16_t Key(const PathSequence *s, const uint8_t *record)
{
    return LeReadS16(record + s->keyField);
}

static int32_t Axis(const PathSequence *s, const uint8_t *record, int32_t axis)
{
    return s->axisSize == 4 ? LeReadS32(record + 4 * axis) : LeReadS16(record + 2 * axis);
}

// The absolute value as a signed 16-bit number; 0x8000 is 32767, 0 is 1.
static int16_t Duration(const PathSequence *s, const uint8_t *record)
{
    const int32_t v = LeReadS16(record + s->durationField);
    if (v == INT16_MIN) {
        return kDurationMax;
    }
    return (int16_t)(v == 0 ? 1 : (v < 0 ? -v : v));
}

static void SetPose(const PathSequence *s, int32_t axis, int64_t value)
{
    if (s->kind == kSequencePosition) {
        int32_t *pose[3] = {&g_PathSceneryTransform.x, &g_PathSceneryTransform.y, &g_PathSceneryTransform.z};
        *pose[axis] = IntWrap32(value);
        return;
    }
    int16_t *pose[3] = {&g_PathSceneryTransform.pitch, &g_PathSceneryTransform.yaw, &g_PathSceneryTransform.roll};
    *pose[axis] = (int16_t)(uint16_t)(uint64_t)value;
}

static int64_t HalfDelta(const PathSequence *s, int32_t axis)
{
    return s->kind == kSequencePosition ? g_PathSceneryHalfDelta[axis] : g_PathSceneryRotHalfDelta[axis];
}

// Record index becomes the current one: its key, duration, half deltas and
// pose; the counter starts again.
static void EnterRecord(const PathSequence *s, int32_t index, const uint8_t *record)
{
    const uint8_t *next = record + s->size;
    g_PathSceneryCursors[s->record] = (int16_t)index;
    g_PathSceneryCursors[s->target] = Key(s, record);
    g_PathSceneryCursors[s->duration] = Duration(s, record);
    g_PathSceneryCursors[s->counter] = 0;
    for (int32_t axis = 0; axis < 3; axis++) {
        const int64_t half = ((int64_t)Axis(s, next, axis) - Axis(s, record, axis)) / 2;
        if (s->kind == kSequencePosition) {
            g_PathSceneryHalfDelta[axis] = IntWrap32(half);
        } else {
            g_PathSceneryRotHalfDelta[axis] = (int16_t)half;
        }
        SetPose(s, axis, Axis(s, record, axis));
    }
}

// At the target key: on to the next record, or round to the loop index.
static void AdvanceRecord(const PathSequence *s)
{
    int32_t index = g_PathSceneryCursors[s->record] + 1;
    const uint8_t *record = Records(s, index, 1);
    if (record != nullptr && Key(s, record) == kPathKeyEnd) {
        index = LeRead16(record + s->loopField);
        const uint8_t *before = index > 0 ? Records(s, index - 1, 1) : nullptr;
        g_PathSceneryClock[s->kind] = before != nullptr ? Key(s, before) : 0;
    }
    record = Record(s, index);
    if (record == nullptr) {
        index = 0, record = Record(s, 0);
    }
    if (record != nullptr) {
        EnterRecord(s, index, record);
    }
}

// Between keys: the half-cosine ease from the record to the next, then
// rest at the next.
static void EaseRecord(const PathSequence *s)
{
    const uint8_t *record = Record(s, g_PathSceneryCursors[s->record]);
    if (record == nullptr) {
        return;
    }
    const uint8_t *next = record + s->size;
    int16_t &counter = g_PathSceneryCursors[s->counter];
    counter = (int16_t)(counter < INT16_MAX ? counter + 1 : counter);
    const int32_t duration = g_PathSceneryCursors[s->duration] > 0 ? g_PathSceneryCursors[s->duration] : 1;
    for (int32_t axis = 0; axis < 3; axis++) {
        if (counter > duration) {
            SetPose(s, axis, Axis(s, next, axis));
            continue;
        }
        const int32_t j = counter * kEaseHalfTurn / duration;
        const int64_t h = HalfDelta(s, axis);
        if (counter > duration / 2) {
            SetPose(s, axis, Axis(s, record, axis) + h + h * rsin(j - kEaseQuarterTurn) / 4096);
        } else {
            SetPose(s, axis, Axis(s, next, axis) - h - h * rcos(j) / 4096);
        }
    }
}

void InitPathScenery(void)
{
    g_PathSceneryPosKeys = nullptr;
    g_PathSceneryRotKeys = nullptr;
    g_PathSceneryClock[0] = g_PathSceneryClock[1] = 0;
    for (int16_t &cursor : g_PathSceneryCursors) {
        cursor = 0;
    }
    for (int32_t axis = 0; axis < 3; axis++) {
        g_PathSceneryHalfDelta[axis] = 0;
        g_PathSceneryRotHalfDelta[axis] = 0;
    }
    g_PathSceneryTransform = PathSceneryTransform{};
    g_PathSceneryVolume = 0;
    if (g_PathSceneryPosData == nullptr || g_PathSceneryRotData == nullptr) {
        return;
    }
    const int32_t startField = 2 * SceneryDirection();
    g_PathSceneryPosKeys = g_PathSceneryPosData + kPathHeader + 20 * LeReadS16(g_PathSceneryPosData + startField);
    g_PathSceneryRotKeys = g_PathSceneryRotData + kPathHeader + 12 * LeReadS16(g_PathSceneryRotData + startField);
    for (int32_t kind : {kSequencePosition, kSequenceRotation}) {
        const PathSequence s = Sequence(kind);
        const uint8_t *record = Record(&s, 0);
        if (record != nullptr) {
            EnterRecord(&s, 0, record);
        }
    }
}

static int64_t Magnitude(int64_t v)
{
    return v < 0 ? -v : v;
}

// The engine voice near the player: volume 0..100 and a pitch that rises
// while the volume swells and falls while it fades.
static void PathSound(int32_t *pitch, int32_t *volume)
{
    const int64_t dz = (int64_t)g_PlayerCar.z - g_PathSceneryTransform.z;
    const int64_t dx = (int64_t)g_PlayerCar.x - g_PathSceneryTransform.x;
    const int64_t dy = (int64_t)g_PlayerCar.y - g_PathSceneryTransform.y;
    *pitch = 0, *volume = 0;
    if (Magnitude(dz) > kPathHearXZ || Magnitude(dx) > kPathHearXZ) {
        return;
    }
    if (Magnitude(dx) <= kPathReachXZ && Magnitude(dy) <= kPathReachY && Magnitude(dz) <= kPathReachXZ) {
        const int64_t s = dx * dx / 4 + dy * dy / 8 + dz * dz / 4;
        if (s <= kPathReachSquare) {
            *volume = IntClamp(kPathVolumeMax - (SquareRoot12(s) >> 10), 0, kPathVolumeMax);
        }
    }
    const int32_t swell = IntClamp(*volume - g_PathSceneryVolume, -kPathSwellMax, kPathSwellMax);
    *pitch = (kPathPitchNote + swell / 2) * kPathPitchStep;
}

void UpdatePathScenery(void)
{
    if (g_PathSceneryPosKeys == nullptr || g_PathSceneryRotKeys == nullptr) {
        g_PathSceneryVolume = 0;
        SetPitchedSoundCue(0, 0, 0);
        return;
    }
    for (int32_t kind : {kSequencePosition, kSequenceRotation}) {
        const PathSequence s = Sequence(kind);
        if (g_PathSceneryClock[kind] == g_PathSceneryCursors[s.target]) {
            AdvanceRecord(&s);
        } else {
            EaseRecord(&s);
        }
    }
    for (int16_t &clock : g_PathSceneryClock) {
        clock = (int16_t)(uint16_t)(clock + 1);
    }
    int32_t pitch, volume;
    PathSound(&pitch, &volume);
    g_PathSceneryVolume = volume;
    if (g_RacePhase > kLastSoundPhase) {
        pitch = 0, volume = 0;
    }
    SetPitchedSoundCue(0, pitch, volume);
}

void DrawPathScenery(void)
{
    const PathSceneryTransform &t = g_PathSceneryTransform;
    GteMatrix body;
    BuildSceneryObjectMatrix(&body, t.pitch, t.yaw, t.roll);
    SceneryDrawBankModel(kPathBank, kPathModel, t.x, t.y, t.z, &body);
    GteMatrix top{};
    BuildRotMatrixY(&top, (int32_t)(((uint32_t)g_SceneTimer * kPathTopTurn) & kAngleMask));
    MulMatrix2(&body, &top);
    SceneryDrawBankModel(kPathBank, kPathTopModel, t.x, t.y, t.z, &top);
}
