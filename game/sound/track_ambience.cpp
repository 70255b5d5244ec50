/*
 * Turns the track event data, read as little-endian records at fixed offsets, into per-frame
 * ambience volumes and race cues, using the camera and the player car. Zone ambience drives stereo
 * cue 0 or 1. Point ambience drives cue 2 or 3 with a pan toward the source. The event sound sets
 * the panned voice's targets from the car's sideways offset and speed. Record lists end at a first
 * field of -1. TriggerRaceCues plays the final-lap and speed-gate cues once each, remembered in
 * g_RaceCueFlags.
 */
#include "game/sound/track_ambience.h"

#include "data/le_read.h"
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/sound/effect_voices.h"
#include "game/sound/sound_cues.h"
#include "game/track/environment.h"
#include "game/track/track_events.h"
#include "game/track/track_points.h"
#include "tesk/src/tesk/libgte.h"

enum {
    kZoneAmbienceFull = 96,
    kZoneAmbienceFade = 800,
    kPointLevelFull = 48,
    kPointBaseFull = 80,
    kPointRangeFull = 3072,
    kPointBaseOffset = 32,
    kPointRangeScale = 64,
    kStereoCueNear = 2,
    kStereoCueFar = 3,
    kEventSoundDeadZone = 256,
    kEventSoundSpeedScale = 12775,
    kAngleQuarterBack = 3072,
};

void UpdateZoneAmbience(int32_t position)
{
    // Classes with remainder 3 or 4 mod 5 use stereo cue 1 and the others use cue 0; remainder 0
    // keeps the zone silent.
    const int32_t k = g_GrandPrixClass % 5;
    const int32_t cue = k > 2 ? 1 : 0;
    int32_t volume = 0;
    if (g_TrackEventData != nullptr) {
        const int64_t p = TrackEventPosition(position);
        for (int32_t i = 0; i < kTrackZoneAmbienceCount; i++) {
            const uint8_t *record = g_TrackEventData + kTrackZoneAmbience + i * kTrackZoneAmbienceSize;
            const int64_t start = LeReadS32(record), end = LeReadS32(record + 4);
            if (start == -1) {
                break;
            }
            // The first zone holding the position sets the volume; outside every zone the volume
            // stays 0, so the cue is silenced.
            if (start <= p && p <= end) {
                const uint8_t flags = record[10];
                // Flag bit 1 fades in over the zone's first 800 units and bit 2 fades out over its
                // last 800, with fade-in taken first. At 200 units past the start with bit 1 set,
                // the volume is 200 * 96 / 800 = 24.
                volume = k <= 0                                            ? 0
                         : (flags & 1) && p - start < kZoneAmbienceFade ? (int32_t)((p - start) * kZoneAmbienceFull /
                                                                                      kZoneAmbienceFade)
                         : (flags & 2) && end - p < kZoneAmbienceFade
                             ? (int32_t)((end - p) * kZoneAmbienceFull / kZoneAmbienceFade)
                             : kZoneAmbienceFull;
                break;
            }
        }
    }
    SetStereoSoundCue(cue, volume, volume);
}

// The first of the two point sources whose stretch holds the position.
static const uint8_t *PointSourceAt(int64_t p)
{
    for (int32_t i = 0; i < kTrackPointAmbienceCount; i++) {
        const uint8_t *record = g_TrackEventData + kTrackPointAmbience + i * kTrackPointAmbienceSize;
        const int64_t start = LeReadS32(record), end = LeReadS32(record + 4);
        if (start == -1) {
            return nullptr; // the list ends here
        }
        if (start <= p && p <= end) {
            return record;
        }
    }
    return nullptr;
}

static void SetStereoMirrored(int32_t cue, int32_t left, int32_t right)
{
    if (g_MirrorMode) {
        SetStereoSoundCue(cue, right, left);
    } else {
        SetStereoSoundCue(cue, left, right);
    }
}

void UpdatePointAmbience(const GameCamera *camera, int32_t position)
{
    const int64_t p = TrackEventPosition(position);
    const uint8_t *record = g_TrackEventData != nullptr ? PointSourceAt(p) : nullptr;
    // Without a source or a camera, only cue 3 is silenced.
    if (record == nullptr || camera == nullptr) {
        SetStereoSoundCue(kStereoCueFar, 0, 0);
        return;
    }
    const int64_t start = LeReadS32(record), end = LeReadS32(record + 4);
    const int64_t fadeIn = LeReadS16(record + 8), fadeOut = LeReadS16(record + 10);
    const int32_t sourceX = LeReadS32(record + 12), sourceZ = LeReadS32(record + 16);
    const int32_t kind = LeReadS32(record + 20);
    // At full level f is 48, base 80 and range 3072, which equal f + 32 and 64 * f; a fade derives
    // all three from a smaller f.
    int64_t f = kPointLevelFull, base = kPointBaseFull, range = kPointRangeFull;
    const bool fadingIn = fadeIn > 0 && p - start < fadeIn;
    const bool fadingOut = !fadingIn && fadeOut > 0 && end - p < fadeOut;
    if (fadingIn || fadingOut) {
        // Fading in with fadeIn 400 at 100 units past the start gives f = 100 * 48 / 400 = 12, so
        // base is 44 and range is 768.
        f = fadingIn ? (p - start) * kPointLevelFull / fadeIn : (end - p) * kPointLevelFull / fadeOut;
        if (f == 0) {
            SetStereoSoundCue(kStereoCueFar, 0, 0);
            return;
        }
        base = f + kPointBaseOffset;
        range = kPointRangeScale * f;
    }
    int64_t left = base, right = base;
    const int64_t dx = camera->x > sourceX ? (int64_t)camera->x - sourceX : (int64_t)sourceX - camera->x;
    const int64_t dz = camera->z > sourceZ ? (int64_t)camera->z - sourceZ : (int64_t)sourceZ - camera->z;
    // Each axis is tested against the range before the squared distance. Outside the range, both
    // channels stay at base.
    if (dx < range && dz < range && dx * dx + dz * dz < range * range) {
        const int64_t distance = SquareRoot12((dx * dx + dz * dz) / 4) >> 11;
        // The pan shrinks to 0 as the distance nears f. It is scaled by rsin, out of 4096, of an
        // angle built from the bearing to the source and the camera yaw.
        if (distance < f) {
            const int32_t towards =
                Atan2((int32_t)((int64_t)sourceX - camera->x), (int32_t)((int64_t)sourceZ - camera->z));
            const int64_t pan = (f - distance) * rsin((towards + camera->yaw - kAngleQuarterBack) & kAngleMask) / 4096;
            left = base - pan;
            right = base + pan;
        }
    }
    // Kind 1 or -1 goes to the near cue 2, and any other kind goes to cue 3; the mirror swap is
    // applied last.
    SetStereoMirrored(kind == 1 || kind == -1 ? kStereoCueNear : kStereoCueFar, (int32_t)left, (int32_t)right);
}

void UpdateTrackEventSound(const GameCamera *camera, int32_t section)
{
    const uint8_t *range = nullptr;
    if (g_TrackEventData != nullptr) {
        for (int32_t i = 0; i < kTrackSoundRangeCount; i++) {
            const uint8_t *record = g_TrackEventData + kTrackSoundRanges + i * kTrackSoundRangeSize;
            // A range record holds the first and last section, with the side bits at offset 4; the
            // first matching record wins.
            const int32_t first = LeReadS16(record), last = LeReadS16(record + 2);
            if (first == -1) {
                break;
            }
            if (first <= section && section <= last) {
                range = record;
                break;
            }
        }
    }
    const int32_t sides = range != nullptr ? LeReadS16(range + 4) : 0;
    if (sides == 0 || g_TrackPoints == nullptr || g_TrackPointCount <= 0 || camera == nullptr) {
        SetPanVoiceTargetVolume(0, 0);
        return;
    }
    const int64_t lateral = g_PlayerCar.lateralFraction;
    // Inside +-256 the sound is off. Lateral 300 gives excess 44, and at speed 12775 that gives h
    // = 44 * 12775 / 12775 = 44.
    const int64_t excess = lateral >= kEventSoundDeadZone    ? lateral - kEventSoundDeadZone
                           : lateral <= -kEventSoundDeadZone ? lateral + kEventSoundDeadZone
                                                             : 0;
    const int64_t h = excess * g_PlayerCar.speed / kEventSoundSpeedScale;
    const int32_t heading = TrackPointAt(g_PlayerCar.trackPoint).heading;
    const int64_t s = h * rcos((camera->yaw + heading - kAngleQuarterBack) & kAngleMask) / 4096;
    int64_t left = 0, right = 0;
    // Bit 1 of the sides allows sound for a positive excess and bit 2 for a negative one; s shifts
    // volume from one channel to the other.
    if (h > 0 && (sides & 1)) {
        left = h - s;
        right = h + s;
    } else if (h < 0 && (sides & 2)) {
        left = -h - s;
        right = -h + s;
    }
    if (g_MirrorMode) {
        SetPanVoiceTargetVolume((int32_t)right, (int32_t)left);
    } else {
        SetPanVoiceTargetVolume((int32_t)left, (int32_t)right);
    }
}

void TriggerRaceCues(void)
{
    // Only series 0 and 1 are handled; the final-lap and gate tables are indexed by series.
    if (g_TrackEventData == nullptr || (g_RaceSeries != 0 && g_RaceSeries != 1)) {
        return;
    }
    const int32_t section = g_PlayerCar.trackSection;
    if (!(g_RaceCueFlags & kRaceCueFinalLap) &&
        section == LeReadS16(g_TrackEventData + kTrackFinalLapCue + 4 * g_RaceSeries) &&
        g_PlayerCar.lap == g_LapCount) {
        // Announced once, in the frame the last lap reaches the section.
        g_RaceCueFlags |= kRaceCueFinalLap;
        // The flag is already set, so with the wrong-way timer above 9 the final-lap cue is
        // skipped for the rest of the race.
        if (g_WrongWayTimer > 9) {
            return;
        }
        PlaySoundCue(kSoundCueFinalLap);
    }
    if (g_WrongWayTimer != 0) {
        return;
    }
    // Played gates are skipped. The loop stops at the list end or at the first unplayed gate on
    // the car's section, so at most one gate is judged per frame.
    for (int32_t k = 0; k < kTrackSpeedGates; k++) {
        const int32_t flag = kRaceCueFirstGate << k;
        if (g_RaceCueFlags & flag) {
            continue;
        }
        const uint8_t *gate = g_TrackEventData + kTrackSpeedCues + 12 * g_RaceSeries + 4 * k;
        const int32_t gateSection = LeReadS16(gate);
        if (gateSection == -1) {
            return;
        }
        if (gateSection != section) {
            continue;
        }
        const int64_t percent = LeReadS16(gate + 2);
        // The cue needs more speed than the gate's percentage of top speed, with no kick: at top
        // speed 2000 and 90 percent, the speed must exceed 1800. A gate missed this way stays
        // unplayed and can play on a later pass.
        if ((int64_t)g_PlayerCar.player.topSpeed * percent / 100 < g_PlayerCar.speed && g_PlayerCar.kickKind == 0) {
            g_RaceCueFlags |= flag;
            PlaySoundCue(kSoundCueSpeedGate);
        }
        return;
    }
}
