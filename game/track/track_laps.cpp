// Each car's distance along the lap: seeding from the start line, carrying
// the lap base from segment to segment, and rebuilding the track fields of
// a replayed car.
#include "data/le_read.h"
#include "game/car/car_state.h"
#include "game/math/int_wrap.h"
#include "game/track/env_script.h"
#include "game/track/track_cameras.h"
#include "game/track/track_events.h"
#include "game/track/track_model.h"
#include "game/track/track_model_local.h"

// A segment length as the lap sums count it: below 0 as 0.
static int64_t LapLength(int64_t index)
{
    const int32_t length = TrackModelPoint(index).segmentLength;
    return length > 0 ? length : 0;
}

void SeedCarLapProgress(CarState *car, int32_t side)
{
    if (car == nullptr) {
        return;
    }
    if (!TrackModelHasTrack() || g_TrackEventData == nullptr) {
        car->lapBase = 0;
        return;
    }
    const int32_t count = g_TrackPointCount;
    // s is the start-line point, the i32 at offset 0 of the event image. Both points are taken
    // modulo the point count so the walks below can meet b.
    const int32_t s = IntModNonNeg(LeReadS32(g_TrackEventData), count);
    const int32_t b = IntModNonNeg(car->trackPoint, count);
    int64_t sum = 0;
    // lapBase is a signed distance from the start line, positive ahead and negative behind. Series
    // 0 runs its points the other way, so its ahead walk goes down: s 10 and b 7 sum points 10, 9
    // and 8.
    if (g_RaceSeries == 0 && side != 0) {
        // Ahead: points s, s - 1, ..., b + 1.
        for (int32_t j = s; j != b; j = IntModNonNeg((int64_t)j - 1, count)) {
            sum += LapLength(j);
        }
    } else if (g_RaceSeries == 0) {
        // Behind: minus points s + 1, ..., b.
        int32_t j = s;
        do {
            j = IntModNonNeg((int64_t)j + 1, count);
            sum -= LapLength(j);
        } while (j != b);
    } else if (side == 1) {
        // Ahead: points s + 1, ..., b - 1.
        for (int32_t j = IntModNonNeg((int64_t)s + 1, count); j != b; j = IntModNonNeg((int64_t)j + 1, count)) {
            sum += LapLength(j);
        }
    } else {
        // Behind: minus points s, s - 1, ..., b.
        int32_t j = IntModNonNeg((int64_t)s + 1, count);
        do {
            j = IntModNonNeg((int64_t)j - 1, count);
            sum -= LapLength(j);
        } while (j != b);
    }
    car->lapBase = IntWrap32(sum);
}

int32_t AccumulateLapProgress(CarState *car)
{
    if (car == nullptr) {
        return -1;
    }
    // Without a track, the segment search starts from point 0.
    const int32_t a = TrackModelHasTrack() ? IntModNonNeg(car->trackPoint, g_TrackPointCount) : 0;
    const int32_t f = FindTrackSegment(car, a);
    // A failed search marks the car off route with -1 and leaves lapBase and trackPoint as they
    // were.
    if (f < 0) {
        car->route = -1;
        return -1;
    }
    if (f == a) {
        return f;
    }
    const int32_t count = g_TrackPointCount;
    // The shorter way round the ring decides the direction: with 100 points, from a 98 to f 2, up
    // is 4 and down is 96, so the car moved up.
    const int32_t up = IntModNonNeg((int64_t)f - a, count);
    const int32_t down = IntModNonNeg((int64_t)a - f, count);
    // A tie counts as moving up only outside series 0.
    const int movedUp = up < down || (up == down && g_RaceSeries != 0);
    int64_t change = 0;
    // Series 0 counts with the opposite sign: moving up subtracts points a + 1 through a + up, and
    // moving down adds a through a - down + 1. Other series add a through a + up - 1 going up and
    // subtract a - 1 through a - down going down.
    if (g_RaceSeries == 0) {
        if (movedUp) {
            for (int64_t k = 1; k <= up; k++) {
                change -= LapLength((int64_t)a + k);
            }
        } else {
            for (int64_t k = 0; k < down; k++) {
                change += LapLength((int64_t)a - k);
            }
        }
    } else {
        if (movedUp) {
            for (int64_t k = 0; k < up; k++) {
                change += LapLength((int64_t)a + k);
            }
        } else {
            for (int64_t k = 1; k <= down; k++) {
                change -= LapLength((int64_t)a - k);
            }
        }
    }
    // trackPoint changes only together with lapBase, so the next call measures from the new point.
    car->lapBase = IntWrap32((int64_t)car->lapBase + change);
    car->trackPoint = f;
    return f;
}

void ReconstructReplayCarTrackState(CarState *car)
{
    if (car == nullptr || !TrackModelHasTrack() || g_TrackLength <= 0) {
        return;
    }
    TrackSegmentFrame f;
    TrackModelSegmentFrame(car, car->trackPoint, &f);
    const int32_t n = f.n;
    // The segment position is clamped into 0..n before the widths and grade are interpolated
    // between the frame's two points.
    const int32_t g = IntClamp(f.t, 0, n);
    const int32_t wNeg = InterpolateCarTrackValue(f.p.negativeWidth, f.q.negativeWidth, g, n);
    const int32_t wPos = InterpolateCarTrackValue(f.p.positiveWidth, f.q.positiveWidth, g, n);
    const int32_t grade = InterpolateCarTrackValue(f.p.grade, f.q.grade, g, n);
    const int32_t bankAngle = TrackModelBankAngle(&f, IntWrap32((int64_t)wPos + wNeg), g);
    // Pitch and roll come from the car's heading against the track heading, the grade and the bank
    // angle of the summed widths. They are written into the previous-frame fields, alongside
    // previousHeading.
    TrackModelPitchRoll(car->heading, f.h, grade, bankAngle, &car->previousPitch, &car->previousRoll);
    car->previousHeading = car->heading;
    car->trackHeading = f.h;
    TrackModelLapFields(car, g, n);
}

// Clears the installed track data. The event data is cleared through its installer, whose null
// image fails validation and nulls all six event pointers; the cameras and script fields are
// cleared directly. As with a rejected SetEnvironmentScript the script is disabled, but here the
// script clock is left as it was.
void UninstallTrackData(void)
{
    InstallTrackPoints(nullptr, 0);
    InstallTrackEventData(nullptr, 0);
    g_TrackCameras = nullptr;
    g_SkyRowBase = 0;
    g_EnvScriptLength = 0;
    g_EnvScriptCues = nullptr;
    g_EnvScriptCursor = nullptr;
    g_EnvScriptEnabled = 0;
}
