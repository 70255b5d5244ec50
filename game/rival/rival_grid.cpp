// The rivals' places on the grid and their AI parameters.
#include "game/data/game_data.h"
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/rival/rival_local.h"
#include "game/scene/scene_state.h"
#include "game/track/track_events.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"

#include <string.h>

namespace {

// No car: route -1 and both active words 0, facing nothing.
void ClearRival(CarState *car)
{
    // The whole car, rival block included, is zeroed; route -1 makes RivalPresent false for every
    // frame step.
    memset(car, 0, sizeof *car);
    car->route = -1;
    car->backwards = (int16_t)g_RaceSeries;
}

int IsDuelRace(void)
{
    return g_DuelEnabled != 0 && g_SceneId == kRivalRaceEntryScene;
}

} // namespace

void InitRivalCar(CarState *car, int32_t i, const int32_t *slots)
{
    // Car i reads record i + 1. The duel rival takes the last record instead, but only when that
    // record holds a car.
    int32_t record = i + 1;
    if (IsDuelRace() && i == g_DuelRivalCar && RivalReadStart(kRivalStartRecordCount - 1).side != -1) {
        record = kRivalStartRecordCount - 1;
    }
    const RivalStartRecord start = RivalReadStart(record);
    ClearRival(car);
    // A record with side -1, or a track with no points, leaves the car cleared.
    if (start.side == -1 || g_TrackPointCount <= 0) {
        return;
    }
    car->active = 1;
    car->rival.placed = 1;
    car->model = IntWrap16(slots[i]);
    car->rival.modelCopy = car->model;

    car->trackPoint = IntModNonNeg(start.point, g_TrackPointCount);
    car->x = start.x;
    car->z = start.z;
    const int32_t found = FindTrackSegment(car, car->trackPoint);
    // When no segment is found near the recorded spot, the car is moved onto its track point.
    if (found < 0) {
        const TrackPoint point = TrackPointAt(car->trackPoint);
        car->x = point.x;
        car->z = point.z;
    } else {
        car->trackPoint = found;
    }
    // Reverse races add a half turn: a point heading of 0 gives 3072 forward and 1024 in reverse.
    // All four headings start equal, so the first frame has nothing to turn.
    const int32_t heading = (3072 - TrackPointAt(car->trackPoint).heading - 2048 * g_RaceSeries) & 0xFFF;
    car->heading = heading;
    car->travelHeading = heading;
    car->rival.baseHeading = heading;
    car->rival.steerHeading = heading;

    SeedCarLapProgress(car, start.side);
    car->route = start.side;
    UpdateCarTrackState(car, car->trackPoint, &kRivalStartMargins);
    // The previous lap position is set equal to the current one, so the first frame sees no lap
    // change, and the target lane starts at the car's present lateral offset.
    car->previousLapPosition = car->lapPosition;
    CarKeepPreviousPose(car);
    car->rival.targetLateral = IntSat16(car->lateralOffset);
}

void InitRivalCarAi(CarState *car, int32_t i, const int32_t *slots)
{
    const int32_t slot = slots[i];
    const int32_t series = g_RaceSeries != 0 ? 1 : 0;
    // Reverse rows follow forward rows; a slot outside 0..11 uses row 0. A row of slot 3 in
    // reverse reads row 15.
    const RivalAiRow row = RivalReadAiRow(series * kRivalAiRowsPerSeries + (slot >= 0 && slot < kRivalAiRowsPerSeries ? slot : 0));
    CarRivalBlock *r = &car->rival;
    // km/h becomes speed units by × 1168 / 160, and the target thrust is 6% of that: 160 km/h
    // gives 1168 and a thrust of 70.
    r->topSpeed = IntSat16((int64_t)(row.topSpeed > 0 ? row.topSpeed : 0) * 1168 / 160);
    r->thrustStep = row.thrustStep > 0 ? row.thrustStep : 0;
    r->coastFrames = (int16_t)IntClamp(row.coastFrames, 0, 10);
    r->recoveryFrames = row.recoveryFrames > 0 ? row.recoveryFrames : 0;
    r->recoveryStep = (int16_t)IntClamp(row.recoveryStep, 0, 15);
    r->recoveryCountdown = 0;
    r->targetThrust = (int16_t)(r->topSpeed * 6 / 100);
}

void SeedCarAiSpeedKeys(void)
{
    for (CarState &car : g_Cars) {
        if (!RivalPresent(&car)) {
            continue;
        }
        car.rival.speedKey = 0;
        car.rival.slideFlag = 1;
        // The first key at or below the car's position, in position / 16 units, is chosen. A key
        // of -1 ends the table, and then key 0 is kept.
        const int32_t p = car.lapPosition / 16;
        for (int32_t k = 0; k < kRivalSpeedKeyCount; k++) {
            const int32_t key = RivalReadKey(k).key;
            if (key == -1) {
                break;
            }
            if (key <= p) {
                car.rival.speedKey = (int16_t)k;
                break;
            }
        }
    }
}

void BuildStartingGrid(void)
{
    // These are the defaults for a race without a duel; the duel branch below overrides them.
    g_ClosestRivalRank = 3;
    g_DuelRaceActive = 0;
    g_RaceSeries = g_GrandPrixSeries & 1;
    // Without event data or track points, every rival is cleared, so no car is present.
    if (g_TrackEventData == nullptr || g_TrackPointCount <= 0 || g_TrackPoints == nullptr) {
        for (CarState &car : g_Cars) {
            ClearRival(&car);
        }
        SeedCarAiSpeedKeys();
        return;
    }
    const int32_t *slots = g_SceneId == kRivalRaceEntryScene ? g_RaceGridSlots : g_AttractGridSlots;
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        CarState *car = &g_Cars[i];
        if (slots[i] < 0) {
            ClearRival(car);
            continue;
        }
        InitRivalCar(car, i, slots);
        if (RivalPresent(car)) {
            InitRivalCarAi(car, i, slots);
        }
    }
    // In a duel, the duel rival is the only car left, it is counted as the closest contender, and
    // the player starts second.
    if (IsDuelRace() && g_DuelRivalCar >= 0 && g_DuelRivalCar < kRivalCarCount &&
        RivalPresent(&g_Cars[g_DuelRivalCar])) {
        for (int32_t i = 0; i < kRivalCarCount; i++) {
            if (i != g_DuelRivalCar) {
                ClearRival(&g_Cars[i]);
            }
        }
        g_ClosestRivalRank = 0;
        g_PlayerCar.racePosition = 2;
        g_DuelRaceActive = 1;
    }
    SeedCarAiSpeedKeys();
}
