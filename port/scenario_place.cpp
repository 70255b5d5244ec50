// The scenario's race start: the player and rivals put on chosen track
// points, or the player on an exact position, facing along the race, with
// their track state rebuilt and their previous-frame fields matching, so
// that nothing interpolates from the grid place. Frozen starts are placed
// again every race frame.
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "game/track/track_texture_swap.h"
#include "port/scenario_local.h"

#include <stdio.h>

namespace {

enum {
    kHeadingMask = 0xFFF,
    kFacingBase = 3072,    // a point's heading turned to the car's facing
    kFacingReverse = 2048, // half a turn more for the reverse series
};

// The new place is also the previous frame's.
void MatchPreviousFrame(CarState *car)
{
    CarKeepPreviousPose(car);
    car->previousLapPosition = car->lapPosition;
}

// The rivals that have a start point and a car; with report, each one's
// line. Answers how many were placed.
int32_t PlaceRivals(int report)
{
    int32_t placed = 0;
    const ScenarioState *s = &g_ScenarioState;
    for (int32_t i = 0; i < s->rivalStartCount && i < kScenarioRivalCount; i++) {
        const int32_t point = s->rivalStartPoints[i];
        CarState *car = &g_Cars[i];
        if (point < 0 || car->route == -1) {
            continue;
        }
        const int ok = ScenarioPlaceCar(car, point);
        if (!report) {
            continue;
        }
        if (ok) {
            placed++;
            fprintf(stderr,
                    "zorv-port: scenario-start rival=%d point=%d pos=%d,%d progress=%d section=%d model=%d active=%d\n",
                    (int)i, (int)point, (int)car->x, (int)car->z, (int)car->lapPosition, (int)car->trackSection,
                    (int)car->model, (int)car->active);
        } else {
            fprintf(stderr, "zorv-port: rival %d track point %d outside 0..%d\n", (int)i, (int)point,
                    (int)(g_TrackPointCount - 1));
        }
    }
    return placed;
}

} // namespace

int ScenarioPlaceCar(CarState *car, int32_t point)
{
    if (point < 0) {
        return 1;
    }
    if (car == nullptr || point >= g_TrackPointCount) {
        return 0;
    }
    const TrackPoint p = TrackPointAt(point);
    car->x = p.x;
    car->y = 0;
    car->z = p.z;
    car->pitch = 0;
    car->roll = 0;
    const int32_t heading = (int32_t)(((int64_t)kFacingBase - (int64_t)kFacingReverse * g_RaceSeries - p.heading) &
                                      kHeadingMask);
    car->heading = heading;
    car->travelHeading = heading;
    const int32_t found = FindTrackSegment(car, point);
    car->trackPoint = IntModNonNeg(found >= 0 ? found : point, g_TrackPointCount);
    SeedCarLapProgress(car, 0);
    UpdateCarTrackState(car, car->trackPoint, &kRivalFrameMargins);
    MatchPreviousFrame(car);
    return 1;
}

void ScenarioPlaceExact(void)
{
    ScenarioState *s = &g_ScenarioState;
    if (!s->exactStartSet || g_TrackPointCount <= 0) {
        return;
    }
    CarState *car = &g_PlayerCar;
    const int32_t oldX = car->x;
    const int32_t oldZ = car->z;
    car->x = s->exactX;
    car->z = s->exactZ;
    const int32_t found = FindTrackSegment(car, IntModNonNeg(car->trackPoint, g_TrackPointCount));
    if (found < 0) {
        car->x = oldX;
        car->z = oldZ;
        if (!s->exactStartReported) {
            s->exactStartReported = 1;
            fprintf(stderr, "zorv-port: exact start %d,%d is not on the track\n", (int)s->exactX, (int)s->exactZ);
        }
        return;
    }
    if (s->exactHeading >= 0) {
        car->heading = s->exactHeading & kHeadingMask;
        car->travelHeading = car->heading;
    }
    car->trackPoint = IntModNonNeg(found, g_TrackPointCount);
    UpdateCarTrackState(car, car->trackPoint, &kRivalFrameMargins);
    MatchPreviousFrame(car);
}

void ScenarioApplyRaceStart(void)
{
    ScenarioState *s = &g_ScenarioState;
    const int32_t point = s->playerStartPoint;
    if (point >= 0) {
        CarState *car = &g_PlayerCar;
        if (ScenarioPlaceCar(car, point)) {
            fprintf(stderr, "zorv-port: scenario-start player point=%d pos=%d,%d progress=%d section=%d\n", (int)point,
                    (int)car->x, (int)car->z, (int)car->lapPosition, (int)car->trackSection);
        } else {
            fprintf(stderr, "zorv-port: player track point %d outside 0..%d\n", (int)point,
                    (int)(g_TrackPointCount - 1));
        }
    }
    const int32_t placed = PlaceRivals(1);
    ScenarioPlaceExact();
    if (s->startCamera >= 0) {
        g_Camera.view = s->startCamera;
    }
    SetTrackTexturePageNow(g_PlayerCar.trackSection);
    s->startsApplied = 1;
    fprintf(stderr, "zorv-port: custom track start applied player=%d rivals=%d points=%d\n", (int)point,
            (int)placed, (int)g_TrackPointCount);
}

void ScenarioFreezeStarts(void)
{
    const ScenarioState *s = &g_ScenarioState;
    if (s->exactStartSet) {
        ScenarioPlaceExact();
        return;
    }
    ScenarioPlaceCar(&g_PlayerCar, s->playerStartPoint);
    PlaceRivals(0);
}
