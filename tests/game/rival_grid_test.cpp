// The starting grid on the builder's oval: who is placed where, facing the
// race direction, with the AI row of its slot; the duel; the speed key seed.
#include "game/car/car_state.h"
#include "tests/game/rival_fixture.h"

#include <math.h>

namespace {

const int32_t kLane = 200 / 3; // the builder's lanes at a third of the width

// How far behind the line the builder put start record r, and its lane.
int32_t RecordBack(int32_t r)
{
    return r == 0 || r == 11 ? kOvalRivalGridFront : kOvalRivalGridFront + kOvalRivalGridStep * r;
}

int32_t RecordLane(int32_t r)
{
    return r == 0 ? -kLane : (r == 11 || r % 2 == 1 ? kLane : -kLane);
}

class RivalGrid : public RivalTest {
protected:
    // The car stands on the road where the builder put record r and faces
    // the way the race runs along the centre line there.
    void ExpectAtRecord(const CarState &car, int32_t r, int32_t series)
    {
        const int32_t length = g_TrackLength;
        EXPECT_NEAR(car.lapPosition, length - RecordBack(r), 8);
        EXPECT_LT(car.lapBase, 0); // behind the line
        EXPECT_NEAR(car.lateralOffset, RecordLane(r), 4);
        EXPECT_EQ(car.rival.targetLateral, car.lateralOffset);
        // The centre line runs toward increasing indices, forward races the
        // other way; the heading is the start point's, up to an arc step
        // (22.5 degrees) off the tangent at the car.
        // The car's spot on the line is the place nearest to it.
        const double pi = 3.14159265358979323846;
        const double h = car.heading * 2 * pi / 4096;
        double best = 0, bestD = 1e18;
        for (double d = 0; d < length; d += 4) {
            const TrackOvalPlace p = TrackOvalCentreLine(m_spec, m_built, d);
            const double e = (p.x - car.x) * (p.x - car.x) + (p.z - car.z) * (p.z - car.z);
            if (e < bestD) {
                bestD = e;
                best = d;
            }
        }
        const TrackOvalPlace a = TrackOvalCentreLine(m_spec, m_built, best - 20);
        const TrackOvalPlace b = TrackOvalCentreLine(m_spec, m_built, best + 20);
        double dx = b.x - a.x, dz = b.z - a.z;
        if (series == 0) {
            dx = -dx;
            dz = -dz;
        }
        const double norm = sqrt(dx * dx + dz * dz);
        EXPECT_GT((sin(h) * dx + cos(h) * dz) / norm, 0.92) << "heading " << car.heading;
        EXPECT_EQ(car.travelHeading, car.heading);
        EXPECT_EQ(car.rival.baseHeading, car.heading);
        EXPECT_EQ(car.rival.steerHeading, car.heading);
        EXPECT_EQ(car.previousHeading, car.heading);
        EXPECT_EQ(car.previousY, car.y);
        EXPECT_EQ(car.backwards, series);
    }
};

TEST_F(RivalGrid, PlacesEachRivalFromItsRecord)
{
    enum Patch { kNone, kNoEvents, kDuelRecordEmpty, kKeysFromBack };
    struct Case {
        const char *name;
        int32_t series;
        int32_t scene;
        int32_t duel; // duel rival, -1 no duel
        int32_t raceSlots[11];
        Patch patch;
        int32_t record[11]; // start record of each rival, -1 absent
        int32_t closestRank;
        int32_t duelActive;
        int32_t playerPosition;
    };
    const Case k_Cases[] = {
        {"all slots", 0, 11, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, kNone,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 3, 0, 1},
        {"reverse", 1, 11, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, kNone,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 3, 0, 1},
        {"empty slots", 0, 11, -1, {0, 1, 2, -1, 4, 5, 6, -1, 8, 9, -7}, kNone,
         {1, 2, 3, -1, 5, 6, 7, -1, 9, 10, -1}, 3, 0, 1},
        // Outside the race the attract slots count (all present here).
        {"attract slots", 0, 20, -1, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, kNone,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 3, 0, 1},
        {"duel beside the player", 0, 11, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, kNone,
         {-1, -1, -1, -1, 11, -1, -1, -1, -1, -1, -1}, 0, 1, 2},
        {"duel in reverse", 1, 11, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, kNone,
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, 11, -1}, 0, 1, 2},
        {"duel record empty", 0, 11, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, kDuelRecordEmpty,
         {-1, -1, -1, -1, 5, -1, -1, -1, -1, -1, -1}, 0, 1, 2},
        {"duel rival absent", 0, 11, 2, {0, 1, -1, 3, 4, 5, 6, 7, 8, 9, 10}, kNone,
         {1, 2, -1, 4, 5, 6, 7, 8, 9, 10, 11}, 3, 0, 1},
        // The duel needs the race scene.
        {"duel outside races", 0, 20, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, kNone,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 3, 0, 1},
        {"no event data", 1, 11, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, kNoEvents,
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 3, 0, 1},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        ResetRivalGlobals();
        InstallRivalOval();
        g_PlayerCar.racePosition = 1;
        g_GrandPrixSeries = (int16_t)(c.series + 2); // only bit 0 is the direction
        g_SceneId = c.scene;
        g_DuelEnabled = c.duel >= 0;
        g_DuelRivalCar = c.duel >= 0 ? c.duel : 0;
        for (int32_t i = 0; i < 11; i++) {
            g_RaceGridSlots[i] = c.raceSlots[i];
            g_AttractGridSlots[i] = 10 - i;
        }
        if (c.patch == kNoEvents) {
            UninstallTrackData();
        } else if (c.patch == kDuelRecordEmpty) {
            Patch16(kOvalEventStartForward + 12 * 11 + 10, -1);
        }
        g_Cars[3].x = 12345; // a leftover of the last race
        BuildStartingGrid();
        EXPECT_EQ(g_RaceSeries, c.series);
        EXPECT_EQ(g_ClosestRivalRank, c.closestRank);
        EXPECT_EQ(g_DuelRaceActive, c.duelActive);
        EXPECT_EQ(g_PlayerCar.racePosition, c.playerPosition);
        for (int32_t i = 0; i < 11; i++) {
            SCOPED_TRACE(i);
            const CarState &car = g_Cars[i];
            if (c.record[i] < 0) {
                EXPECT_EQ(car.route, -1);
                EXPECT_EQ(car.active, 0);
                EXPECT_EQ(car.rival.placed, 0);
                EXPECT_EQ(car.backwards, c.series);
                EXPECT_EQ(car.x, 0);
                continue;
            }
            ASSERT_EQ(car.route, 0);
            EXPECT_EQ(car.active, 1);
            EXPECT_EQ(car.rival.placed, 1);
            const int32_t model = c.scene == 11 ? c.raceSlots[i] : 10 - i;
            EXPECT_EQ(car.model, model);
            EXPECT_EQ(car.rival.modelCopy, model);
            ExpectAtRecord(car, c.record[i], c.series);
            // AI row of the slot: 150 + 5 x slot km/h, thrust step 12, coast 5,
            // recovery 30 frames at step 4; every start lies before key 0 = 0.
            const int32_t kmh = 150 + 5 * model;
            EXPECT_EQ(car.rival.topSpeed, kmh * 1168 / 160);
            EXPECT_EQ(car.rival.targetThrust, kmh * 1168 / 160 * 6 / 100);
            EXPECT_EQ(car.rival.thrustStep, 12);
            EXPECT_EQ(car.rival.coastFrames, 5);
            EXPECT_EQ(car.rival.recoveryFrames, 30);
            EXPECT_EQ(car.rival.recoveryStep, 4);
            EXPECT_EQ(car.rival.speedKey, 0);
            EXPECT_EQ(car.rival.slideFlag, 1);
        }
    }
}

TEST_F(RivalGrid, AiRowValuesAreClampedAndSaturated)
{
    struct Case {
        const char *name;
        int32_t slot;
        int32_t series;
        int16_t row[5]; // top speed km/h, thrust step, coast, recovery frames, recovery step
        int16_t topSpeed, targetThrust, thrustStep, coast, recoveryFrames, recoveryStep;
    };
    const Case k_Cases[] = {
        {"plain", 3, 0, {300, 7, 4, 20, 9}, 2190, 131, 7, 4, 20, 9},
        {"saturated top speed", 3, 0, {5000, 7, 4, 20, 9}, 32767, 1966, 7, 4, 20, 9},
        {"negative values", 3, 0, {-10, -5, -3, -1, -2}, 0, 0, 0, 0, 0, 0},
        {"above the clamps", 3, 0, {160, 40, 20, 90, 99}, 1168, 70, 40, 10, 90, 15},
        {"slot 12 uses row 0", 12, 0, {200, 1, 2, 3, 4}, 1460, 87, 1, 2, 3, 4},
        {"negative slot uses row 0", -4, 0, {200, 1, 2, 3, 4}, 1460, 87, 1, 2, 3, 4},
        {"reverse rows follow", 3, 1, {240, 1, 2, 3, 4}, 1752, 105, 1, 2, 3, 4},
    };
    InstallRivalOval();
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        const int32_t slot = c.slot >= 0 && c.slot < 12 ? c.slot : 0;
        const size_t at = kOvalEventAiRows + 16 * (size_t)(c.series * 12 + slot);
        for (size_t f = 0; f < 5; f++) {
            Patch16(at + 2 * f, c.row[f]);
        }
        g_RaceSeries = c.series;
        int32_t slots[12] = {};
        slots[2] = c.slot;
        CarState car = {};
        car.rival.recoveryCountdown = 9;
        InitRivalCarAi(&car, 2, slots);
        EXPECT_EQ(car.rival.topSpeed, c.topSpeed);
        EXPECT_EQ(car.rival.targetThrust, c.targetThrust);
        EXPECT_EQ(car.rival.thrustStep, c.thrustStep);
        EXPECT_EQ(car.rival.coastFrames, c.coast);
        EXPECT_EQ(car.rival.recoveryFrames, c.recoveryFrames);
        EXPECT_EQ(car.rival.recoveryStep, c.recoveryStep);
        EXPECT_EQ(car.rival.recoveryCountdown, 0);
    }
}

TEST_F(RivalGrid, SpeedKeySeedTakesTheFirstKeyAtOrBeforeTheCar)
{
    InstallRivalOval();
    // Every start lies near the lap's end (p about 600..640).
    struct Case {
        const char *name;
        int32_t keys[4];
        int16_t expected;
    };
    const Case k_Cases[] = {
        {"first key", {0, 100, 200, -1}, 0},
        {"first key at or before", {700, 650, 300, -1}, 2},
        {"ended before any fits", {700, -1, 10, -1}, 0},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        for (int32_t k = 0; k < 4; k++) {
            PutKey(k, c.keys[k], 0, 100);
        }
        BuildStartingGrid();
        for (const CarState &car : g_Cars) {
            EXPECT_EQ(car.rival.speedKey, c.expected);
            EXPECT_EQ(car.rival.slideFlag, 1);
        }
    }
}

} // namespace
