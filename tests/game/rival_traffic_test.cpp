// Rivals in traffic: the lane step of the avoidance rule worked by hand for
// each branch, the alternate frames of rivals 4..10, and contact between two
// rivals' footprints.
#include "game/car/car_state.h"
#include "tests/game/rival_fixture.h"

namespace {

class RivalTraffic : public RivalTest {
protected:
    void SetUp() override
    {
        RivalTest::SetUp();
        InstallRivalOval();
        m_length = g_TrackLength;
    }
    int32_t m_length = 0;
};

struct Other {
    int32_t ahead; // 0: not there
    int32_t lateral;
    int32_t speed;
};

TEST_F(RivalTraffic, AvoidanceStepsTowardTheFreeLane)
{
    struct Case {
        const char *name;
        int32_t rival, lateral, speed;
        int16_t blockedIn;
        Other others[3]; // rivals 6, 7, 8
        Other player;
        int withPlayer;
        int16_t step, blocked, carsAhead, thrust;
    };
    // Own speed 1000: range 5072. A slower car in the lane 1000 ahead bins
    // 4072 and cuts the thrust (total above 1000) to 30 %.
    const Case k_Cases[] = {
        {"empty road", 0, 0, 1000, 1, {}, {}, 1, 0, 0, 0, 100},
        {"slower car in the lane", 0, 0, 1000, 0, {{1000, 0, 500}}, {}, 1, -8, 1, 1, 30},
        {"faster car in the lane", 0, 0, 1000, 0, {{1000, 0, 1500}}, {}, 1, 0, 0, 1, 100},
        {"faster car while blocked", 0, 0, 1000, 1, {{1000, 0, 1500}}, {}, 1, -8, 1, 1, 30},
        {"far in the lane: total 500", 0, 0, 1000, 0, {{4572, 0, 500}}, {}, 1, -8, 1, 1, 100},
        {"beyond range", 0, 0, 1000, 0, {{6000, 0, 500}}, {}, 1, 0, 0, 0, 100},
        {"just behind counts ahead", 0, 0, 1000, 0, {{-500, 0, 500}}, {}, 1, 0, 0, 1, 100},
        {"right of centre", 0, 100, 1000, 0, {{1000, 100, 500}}, {}, 1, -10, 1, 1, 30},
        // A near-negative car 300 ahead: the centre rule steps positive.
        {"right of centre, car near left", 0, 100, 1000, 0, {{1000, 100, 500}, {300, 30, 500}}, {}, 1, 8, 1, 2, 30},
        {"left of centre", 0, -100, 1000, 0, {{1000, -100, 500}}, {}, 1, 10, 1, 1, 30},
        {"car near right, left lane free", 0, 0, 1000, 0, {{1000, 0, 500}, {300, 70, 500}}, {}, 1, -8, 1, 2, 30},
        {"car near right, left lane taken", 0, 0, 1000, 0, {{1000, 0, 500}, {300, 70, 500}, {2000, -40, 500}}, {},
         1, 0, 1, 3, 30},
        {"left lane taken", 0, 0, 1000, 0, {{1000, -40, 500}}, {}, 1, 8, 1, 1, 30},
        {"both side lanes taken", 0, 0, 1000, 0, {{1000, -40, 500}, {1000, 40, 500}}, {}, 1, 0, 1, 2, 30},
        {"centre and left taken", 0, 0, 1000, 0, {{1000, 0, 500}, {2000, -40, 500}}, {}, 1, 8, 1, 2, 30},
        {"centre and right taken", 0, 0, 1000, 0, {{1000, 0, 500}, {2000, 40, 500}}, {}, 1, -8, 1, 2, 30},
        // The player: range 6144 - 2 x speed; lane value 3072 - ahead, not
        // compared by speed for rivals 0..3.
        {"faster player ahead, contender", 0, 0, 1000, 0, {}, {1000, 0, 1500}, 1, -8, 1, 1, 30},
        {"faster player ahead, rival 5", 5, 0, 1000, 0, {}, {1000, 0, 1500}, 1, 0, 0, 1, 100},
        {"slower player ahead, rival 5", 5, 0, 1000, 0, {}, {1000, 0, 500}, 1, -8, 1, 1, 30},
        {"player far ahead bins 3072", 0, 0, 1000, 0, {}, {4000, 0, 0}, 1, -8, 1, 1, 30},
        {"player beyond its range", 0, 0, 1000, 0, {}, {4000, 0, 1500}, 1, 0, 0, 0, 100},
        {"background ignores the player", 0, 0, 1000, 0, {}, {1000, 0, 500}, 0, 0, 0, 0, 100},
        {"background slower car", 5, 0, 1000, 0, {{1000, 0, 500}}, {}, 0, -8, 1, 1, 30},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        ResetRivalGlobals();
        CarState &car = g_Cars[c.rival];
        car.route = 0;
        car.lapPosition = 1000;
        car.lateralOffset = c.lateral;
        car.speed = c.speed;
        car.rival.targetLateral = (int16_t)c.lateral;
        car.rival.blocked = c.blockedIn;
        car.rival.targetThrust = 100;
        for (int32_t n = 0; n < 3; n++) {
            if (c.others[n].ahead == 0) {
                continue;
            }
            CarState &other = g_Cars[6 + n];
            other.route = 0;
            other.lapPosition = (1000 + c.others[n].ahead + m_length) % m_length;
            other.lateralOffset = c.others[n].lateral;
            other.speed = c.others[n].speed;
        }
        if (c.player.ahead != 0) {
            g_PlayerCar.lapPosition = 1000 + c.player.ahead;
            g_PlayerCar.lateralOffset = c.player.lateral;
            g_PlayerCar.speed = c.player.speed;
        } else {
            g_PlayerCar.lapPosition = 1000 + m_length / 2;
            g_PlayerCar.speed = 5000; // its range is negative: never seen
        }
        UpdateCarTrafficAvoidance(&car, c.rival, c.withPlayer);
        EXPECT_EQ(car.rival.lateralStep, c.step);
        EXPECT_EQ(car.rival.targetLateral, c.lateral + c.step);
        EXPECT_EQ(car.rival.blocked, c.blocked);
        EXPECT_EQ(car.rival.carsAhead, c.carsAhead);
        EXPECT_EQ(car.rival.targetThrust, c.thrust);
    }
}

TEST_F(RivalTraffic, RivalsFourToTenLookAroundOnAlternateFrames)
{
    g_SceneId = kRivalRaceEntryScene;
    BuildStartingGrid();
    g_RacePhase = 2;
    for (int32_t frame = 0; frame < 2; frame++) {
        g_AnimTimer = frame;
        for (CarState &car : g_Cars) {
            car.rival.carsAhead = 99; // the grid is full of cars: any look counts them
        }
        UpdateRaceCars();
        for (int32_t i = 0; i < kRivalCarCount; i++) {
            const int looked = i < 4 || i % 2 == frame;
            EXPECT_EQ(g_Cars[i].rival.carsAhead != 99, looked) << "frame " << frame << " rival " << i;
        }
    }
}

// Two cars facing along +z (heading 0) or +x (heading 1024), the second
// placed at (x, z); footprints reach 128 ahead, 32 behind, 24 to each side.
TEST_F(RivalTraffic, ContactOfTwoFootprints)
{
    struct Case {
        const char *name;
        int32_t heading;
        int32_t x, z; // car 1 relative to car 0
        int32_t along; // car 1's lap position minus car 0's
        int32_t lateral; // lateral offset difference
        int16_t hop1;
        int hit;
        int16_t knock0x, knock0z, knock1x, knock1z;
        int32_t thrust0, thrust1;
    };
    // Car 0 moves at velocity z 3200, car 1 at 0: (0 - 3200) / 32 = -100
    // (halved by the knockback) in car 1's favour.
    const Case k_Cases[] = {
        {"car 1 in front", 0, 0, 100, 100, 0, 0, 1, 0, 0, 0, -50, 900, 1000},
        {"car 1 in front, offset", 0, 30, 140, 140, 30, 0, 1, 0, 0, 0, -50, 900, 1000},
        {"car 1 behind", 0, 0, -100, -100, 0, 0, 1, 0, 50, 0, 0, 1000, 900},
        {"facing +x, car 1 in front", 1024, 100, 0, 100, 0, 0, 1, 0, 0, 0, -50, 900, 1000},
        {"clear of each other", 0, 0, 300, 199, 0, 0, 0, 0, 0, 0, 0, 1000, 1000},
        {"lateral 100 apart", 0, 0, 100, 100, 100, 0, 0, 0, 0, 0, 0, 1000, 1000},
        {"lateral 99 apart", 0, 0, 100, 100, -99, 0, 1, 0, 0, 0, -50, 900, 1000},
        {"200 apart on the lap", 0, 0, 100, 200, 0, 0, 0, 0, 0, 0, 0, 1000, 1000},
        {"200 behind on the lap", 0, 0, -100, -200, 0, 0, 0, 0, 0, 0, 0, 1000, 1000},
        {"one hopping", 0, 0, 100, 100, 0, 1, 0, 0, 0, 0, 0, 1000, 1000},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        ResetRivalGlobals();
        for (int32_t n = 0; n < 2; n++) {
            CarState &car = g_Cars[n];
            car.route = 0;
            car.heading = c.heading;
            car.thrust = 1000;
            car.lapPosition = (5000 + (n ? c.along : 0)) % m_length;
            car.lateralOffset = n ? c.lateral : 0;
        }
        g_Cars[1].x = c.x;
        g_Cars[1].z = c.z;
        g_Cars[1].hopState = c.hop1;
        // Car 0 moves along its heading at 3200: the speed of 3200 along z,
        // or along x when facing +x (then the knock is along x).
        if (c.heading == 0) {
            g_Cars[0].rival.velocityZ = 3200;
        } else {
            g_Cars[0].rival.velocityX = 3200;
        }
        CollideRivalCars(0);
        const int32_t knock1x = c.heading == 0 ? c.knock1x : c.knock1z;
        const int32_t knock1z = c.heading == 0 ? c.knock1z : c.knock1x;
        EXPECT_EQ(g_Cars[0].contact, c.hit);
        EXPECT_EQ(g_Cars[1].contact, c.hit);
        EXPECT_EQ(g_Cars[0].knockbackActive, c.hit);
        EXPECT_EQ(g_Cars[1].knockbackActive, c.hit);
        EXPECT_EQ(g_Cars[0].knockbackX, c.knock0x);
        EXPECT_EQ(g_Cars[0].knockbackZ, c.knock0z);
        EXPECT_EQ(g_Cars[1].knockbackX, knock1x);
        EXPECT_EQ(g_Cars[1].knockbackZ, knock1z);
        EXPECT_EQ(g_Cars[0].thrust, c.thrust0);
        EXPECT_EQ(g_Cars[1].thrust, c.thrust1);
        EXPECT_EQ(g_Cars[1].knockbackFrames, c.hit ? 15 : 0);
    }
}

TEST_F(RivalTraffic, FirstContactEndsTheTest)
{
    for (int32_t n = 0; n < 3; n++) {
        CarState &car = g_Cars[n];
        car.route = 0;
        car.lapPosition = 5000 + 100 * n;
        car.z = 100 * n;
    }
    g_Cars[2].z = 90; // car 2 overlaps car 0 too, and car 1
    g_Cars[2].lapPosition = 5090;
    CollideRivalCars(0);
    EXPECT_EQ(g_Cars[0].contact, 1);
    EXPECT_EQ(g_Cars[1].contact, 1);
    EXPECT_EQ(g_Cars[2].contact, 0);
    // Rival 10 has nobody after it; an absent rival 0 tests nothing.
    CollideRivalCars(10);
    g_Cars[0].route = -1;
    g_Cars[1].contact = 0;
    CollideRivalCars(0);
    EXPECT_EQ(g_Cars[1].contact, 0);
}

} // namespace
