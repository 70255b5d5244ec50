// The rivals' per-car rules as tables of hand-worked cases: ranking, target
// speed from the keys (with the computer chase), racing-line hints and the
// thrust and speed step.
#include "game/car/car_state.h"
#include "tests/game/rival_fixture.h"

namespace {

// Each test runs on a freshly installed default oval, and the cases inside one test patch that
// same event image in place, so a table row written by an earlier case stays until a later case
// overwrites it.
class RivalRules : public RivalTest {
protected:
    void SetUp() override
    {
        RivalTest::SetUp();
        // The base set-up has already reset every rival and race global, so the pack goes onto a
        // clean start; the forward key, hint and AI tables that these tests patch all live in this
        // installed image.
        InstallRivalOval();
    }
};

TEST_F(RivalRules, RankingOrdersContendersByRaceDistance)
{
    struct Case {
        const char *name;
        // Rival 4 gets a distance too, so the tests can show it is never ranked even with the
        // largest distance, as in the 99999 case.
        int32_t distance[5]; // rivals 0..4; INT32_MIN: absent
        int32_t ranked[4]; // rival numbers, -1 null
    };
    const int32_t kAbsent = INT32_MIN;
    const Case k_Cases[] = {
        {"plain order", {300, 100, 200, 400, 0}, {3, 0, 2, 1}},
        {"ties keep the lower number first", {100, 200, 200, 50, 0}, {1, 2, 0, 3}},
        {"all equal", {7, 7, 7, 7, 0}, {0, 1, 2, 3}},
        {"an absent contender leaves a null", {100, 300, kAbsent, 200, 0}, {1, 3, 0, -1}},
        {"none present", {kAbsent, kAbsent, kAbsent, kAbsent, 0}, {-1, -1, -1, -1}},
        {"rival 4 is never ranked", {10, 20, 30, 40, 99999}, {3, 2, 1, 0}},
        {"negative distances behind the line", {-500, -20, -300, 100, 0}, {3, 1, 2, 0}},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        // Every case rebuilds cars 0 to 4 from scratch, so route, lap base and segment travel from
        // the previous case cannot leak into the ranking.
        for (int32_t i = 0; i < 5; i++) {
            g_Cars[i] = CarState{};
            g_Cars[i].route = c.distance[i] == kAbsent ? -1 : 0;
            // Race distance is lap base plus segment travel.
            g_Cars[i].lapBase = c.distance[i] == kAbsent ? 0 : c.distance[i] - 5;
            g_Cars[i].segmentTravel = 5;
        }
        // A stale pointer in rank 2 must be overwritten, so the cases with fewer than four present
        // contenders also show that every unused rank is cleared to null.
        g_RankedCars[2] = &g_Cars[9]; // stale
        RankContenders();
        for (int32_t r = 0; r < 4; r++) {
            EXPECT_EQ(g_RankedCars[r], c.ranked[r] < 0 ? nullptr : &g_Cars[c.ranked[r]]) << "rank " << r;
        }
    }
}

TEST_F(RivalRules, TargetSpeedFollowsTheKeys)
{
    struct Case {
        const char *name;
        // Keys are in lap position / 16, so lap position 2400 is 150, halfway between keys 100 and
        // 200. That gives 100 + 100 x 50 / 100 = 150 km/h, which is 150 x 1168 / 160 = 1095
        // internal and a thrust of 1095 x 6 / 100 = 65.
        int32_t keys[4]; // lap position / 16
        int32_t speeds[4]; // km/h, all four columns
        int32_t rival;
        int32_t lapPosition;
        int16_t keyIn, slideIn;
        int16_t thrust, keyOut, slideOut;
    };
    // A case that expects this value shows a frame that only moved the key index or the slide flag
    // and wrote no thrust.
    const int16_t kOld = 999; // a target thrust left alone
    const Case k_Cases[] = {
        // v = 100 + 50 x 100 / 100 = 150 km/h = 1095 internal; x 6 / 100 = 65.
        {"between keys", {100, 200, 300, -1}, {100, 200, 150, 0}, 0, 2400, 0, 0, 65, 0, 0},
        // Rivals 4..10 take column 3 x (85 - i) / 100: 80 and 160, v = 120.
        {"rival 5 from column 3", {100, 200, 300, -1}, {100, 200, 150, 0}, 5, 2400, 0, 0, 52, 0, 0},
        // 75 and 150: v = 75 + 37 = 112 km/h = 817.
        {"rival 10 from column 3", {100, 200, 300, -1}, {100, 200, 150, 0}, 10, 2400, 0, 0, 49, 0, 0},
        {"at the next key", {100, 200, 300, -1}, {100, 200, 150, 0}, 0, 3200, 0, 0, 87, 0, 0},
        {"past the next key walks on", {100, 200, 300, -1}, {100, 200, 150, 0}, 0, 4000, 0, 0, kOld, 1, 1},
        {"before the key walks back", {100, 200, 300, -1}, {100, 200, 150, 0}, 0, 2400, 1, 0, kOld, 0, 1},
        {"before key 0 stays at 0", {100, 200, 300, -1}, {100, 200, 150, 0}, 0, 800, 0, 0, kOld, 0, 1},
        {"key 47 reads key 0", {100, 200, 300, -1}, {100, 200, 150, 0}, 0, 2400, 47, 0, 65, 47, 0},
        // A single key: the next is -1, so every lap position lies past it.
        {"single key", {100, -1, 0, 0}, {100, 200, 0, 0}, 0, 2400, 0, 0, kOld, 1, 1},
        // Below lap position 512 the stored key resets; this frame uses key 1:
        // 200 + 15 x 100 / 30 = 250 km/h = 1825, x 6 / 100 = 109.
        {"reset below 512", {0, 10, 40, -1}, {100, 200, 300, 0}, 0, 400, 1, 0, 109, 0, 0},
        {"reset below 512 outside the keys", {0, 10, 20, -1}, {100, 200, 300, 0}, 0, 400, 1, 0, kOld, 0, 1},
        // 32,767 km/h = 239,199 internal, thrust 14,351.
        {"fastest key", {100, 200, -1, 0}, {32767, 32767, 0, 0}, 0, 2400, 0, 0, 14351, 0, 0},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        for (int32_t k = 0; k < 4; k++) {
            // The same speed goes into all four columns with slide 0, so the rival number changes
            // the result only through the column-3 scaling of rivals 4 to 10.
            PutKey(k, c.keys[k], 0, c.speeds[k]);
        }
        CarState car = {};
        car.lapPosition = c.lapPosition;
        car.rival.speedKey = c.keyIn;
        car.rival.slideFlag = c.slideIn;
        car.rival.targetThrust = kOld;
        // At 3200, which is key 200, the next key's speed applies directly: 200 km/h = 1460
        // internal, thrust 87.
        UpdateCarAiTargetSpeed(&car, c.rival);
        EXPECT_EQ(car.rival.targetThrust, c.thrust);
        EXPECT_EQ(car.rival.speedKey, c.keyOut);
        EXPECT_EQ(car.rival.slideFlag, c.slideOut);
    }
}

TEST_F(RivalRules, SlideAmountOfTheKeyStartsADrift)
{
    PutKey(0, 100, 40, 100);
    PutKey(1, 200, 0, 200);
    // A key of -1 ends the table, so key 1 is the last one with a following key.
    PutKey(2, -1, 0, 0);
    for (int16_t flag : {0, 1}) {
        CarState car = {};
        car.lapPosition = 2400;
        // The impulse scales with speed: 40 x 1600 / 800 = 80. With the slide flag clear, no
        // impulse is given.
        car.speed = 1600;
        car.rival.slideFlag = flag;
        UpdateCarAiTargetSpeed(&car, 0);
        // An impulse of 40 x 1600 / 800 while the flag is set.
        EXPECT_EQ(car.rival.slideImpulse, flag ? 80 : 0);
    }
}

TEST_F(RivalRules, ComputerChaseRaisesSpeedWithTheGap)
{
    struct Case {
        const char *name;
        int32_t mode, chaseRival, near, far, percent;
        int32_t rival;
        int32_t gap; // player race distance - the rival's
        int16_t thrust;
    };
    // Without the chase v = 150 km/h (thrust 65). near 8 x 32 = 256,
    // far 50 x 32 = 1600. At gap 928: 50 x 672 / 1344 + 100 = 125 %,
    // 187 km/h = 1365, thrust 81. At the far end 150 %: 225 km/h = 1642, 98.
    const Case k_Cases[] = {
        {"off", 0, 0, 8, 50, 150, 0, 2000, 65},
        {"every rival, between", 2, 0, 8, 50, 150, 0, 928, 81},
        {"every rival, far", 2, 0, 8, 50, 150, 0, 2000, 98},
        {"every rival, at far", 2, 0, 8, 50, 150, 0, 1600, 98},
        {"every rival, at near", 2, 0, 8, 50, 150, 0, 256, 65},
        {"every rival, player behind", 2, 0, 8, 50, 150, 0, -500, 65},
        {"the chase rival", 1, 0, 8, 50, 150, 0, 2000, 98},
        {"not the chase rival", 1, 1, 8, 50, 150, 0, 2000, 65},
        // Column 3 x 79 %: 79 and 158, v = 118; x 150 % = 177 km/h = 1292.
        {"rival 6 chases too", 2, 0, 8, 50, 150, 6, 2000, 77},
        {"percent 100", 2, 0, 8, 50, 100, 0, 2000, 65},
        // far <= near: far becomes near + 1 = 1601.
        {"far below near, just beyond", 2, 0, 50, 10, 150, 0, 1601, 98},
        {"far below near, at near", 2, 0, 50, 10, 150, 0, 1600, 65},
        {"negative near", 2, 0, -10, 10, 200, 0, -320, 65},
        {"negative near, halfway", 2, 0, -10, 10, 200, 0, 0, 98}, // 150 %
    };
    PutKey(0, 100, 0, 100);
    PutKey(1, 200, 0, 200);
    PutKey(2, -1, 0, 0);
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        // All five chase globals are set in every case, because the loop does not reset globals
        // between cases.
        g_CpuChaseMode = c.mode;
        g_CpuChaseRivalCar = c.chaseRival;
        g_CpuChaseNearDistance = c.near;
        g_CpuChaseFarDistance = c.far;
        g_CpuChaseSpeedPercent = c.percent;
        CarState car = {};
        car.lapPosition = 2400;
        // Both cars carry segment travel 30, so the gap is exactly the lap-base difference. The
        // rival's lap position of 2400 keeps the unchased speed at 150 km/h.
        car.lapBase = 1000;
        car.segmentTravel = 30;
        g_PlayerCar.lapBase = 1000 + c.gap;
        g_PlayerCar.segmentTravel = 30;
        UpdateCarAiTargetSpeed(&car, c.rival);
        EXPECT_EQ(car.rival.targetThrust, c.thrust);
    }
    // 32,767 km/h at 300 % would be a thrust of 43,055: it saturates.
    PutKey(0, 100, 0, 32767);
    PutKey(1, 200, 0, 32767);
    g_CpuChaseSpeedPercent = 300;
    CarState car = {};
    car.lapPosition = 2400;
    g_PlayerCar.lapBase = 5000;
    UpdateCarAiTargetSpeed(&car, 0);
    // 32767 km/h is 239199 internal, and 300 % of its thrust does not fit in 16 bits, so the test
    // expects the value held at the int16 maximum.
    EXPECT_EQ(car.rival.targetThrust, 32767);
}

TEST_F(RivalRules, RacingLineHintsShiftTheTargetLane)
{
    struct Case {
        const char *name;
        // Hint start and end are in lap position / 16, like the keys: lap position 800 is 50,
        // inside hint 0's range of 40 to 80.
        int32_t hints[2][5]; // start, end, minimum, maximum, shift; record 2 starts -1
        int32_t rival;
        int32_t lapPosition;
        int16_t carsAhead;
        int32_t hintIn;
        int16_t targetIn;
        int32_t hintOut;
        int16_t targetOut;
    };
    const Case k_Cases[] = {
        {"inside hint 0", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 0, 800, 0, 0, 20, 0, 28},
        {"rival 4 ignores hints", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 4, 800, 0, 0, 20, 0, 20},
        {"a car ahead", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 0, 800, 1, 0, 20, 0, 20},
        {"at the maximum", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 0, 800, 0, 0, 100, 0, 100},
        {"at the minimum", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 0, 800, 0, 0, -100, 0, -100},
        {"before the start", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 0, 560, 0, 0, 20, 0, 20},
        {"past the end moves on only", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 0, 1440, 0, 0, 20, 1, 20},
        {"hint 1", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 1, 2000, 0, 1, 20, 1, 16},
        {"past the last goes back to 0", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 0, 3200, 0, 1, 20, 0, 20},
        {"index 29 wraps to 0", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 0, 800, 0, 29, 20, 0, 20},
        {"index 31 reads 0", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 0, 800, 0, 31, 20, 0, 28},
        // Below p 32 the index resets and the test runs with p = 0.
        {"near the line", {{40, 80, -100, 100, 8}, {100, 150, -50, 50, -4}}, 0, 100, 0, 1, 20, 0, 20},
        {"near the line, record 0 ended", {{0, -1, -100, 100, 8}, {0, 10, -100, 100, 5}}, 0, 100, 0, 0, 20, 1, 25},
        {"near the line, none", {{0, -1, -100, 100, 8}, {-1, 10, -100, 100, 5}}, 0, 100, 0, 1, 20, 0, 28},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        for (int32_t h = 0; h < 2; h++) {
            // Only hints 0 and 1 vary. Record 2 always starts at -1 so the table ends there, and
            // "past the last" falls back to index 0.
            PutHint(h, c.hints[h][0], c.hints[h][1], c.hints[h][2], c.hints[h][3], c.hints[h][4]);
        }
        // The -1 start marks the end of the hint table.
        PutHint(2, -1, 0, 0, 0, 0);
        CarState car = {};
        car.lapPosition = c.lapPosition;
        car.rival.carsAhead = c.carsAhead;
        car.rival.hintIndex = c.hintIn;
        car.rival.targetLateral = c.targetIn;
        // In the "inside hint 0" case the shift of 8 takes the target from 20 to 28. Hint 1 at lap
        // position 2000 (125) shifts it by -4 to 16. A target already on the minimum or the
        // maximum stays there even when the shift points inward.
        ApplyCarRacingLineHint(&car, c.rival);
        EXPECT_EQ(car.rival.hintIndex, c.hintOut);
        EXPECT_EQ(car.rival.targetLateral, c.targetOut);
    }
}

TEST_F(RivalRules, ThrustRampsAndSpeedFollows)
{
    struct Case {
        const char *name;
        int attract;
        // Thrust here is a 16-bit-style target compared against the car's live thrust, and step is
        // how much thrust may rise in one frame.
        int32_t speed, thrust, target, step;
        int32_t thrustOut, speedOut;
        int16_t brake;
    };
    const Case k_Cases[] = {
        {"ramps by the step", 0, 1000, 10, 60, 12, 22, 962, 0},
        {"reaching the target steps past it", 0, 1000, 60, 60, 12, 72, 1012, 0},
        {"above the target drops to it", 0, 1000, 80, 60, 12, 60, 1000, 0},
        {"attract: at the target stays", 1, 1000, 60, 60, 12, 60, 1000, 0},
        {"attract: below ramps", 1, 1000, 10, 60, 12, 22, 962, 0},
        // Brake lights: speed x 6 > target x 100 + 100.
        {"brake threshold not passed", 0, 1016, 60, 60, 0, 60, 1015, 0},
        {"brake threshold passed", 0, 1017, 60, 60, 0, 60, 1015, 256},
        {"attract brake", 1, 1017, 60, 60, 0, 60, 1015, 256},
        {"standing still", 0, 0, 0, -10, 0, -10, -10, 0},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        ResetRivalGlobals();
        CarState &car = g_Cars[0];
        car.route = 0;
        car.speed = c.speed;
        car.thrust = c.thrust;
        // The narrowing casts fit because every table value lies well inside the int16 range.
        car.rival.targetThrust = (int16_t)c.target;
        car.rival.thrustStep = (int16_t)c.step;
        car.heading = 100;
        // The steering heading is 500 ahead of the heading, so each frame turns the car by a fifth
        // of that gap, 100, and every case expects a heading of 200.
        car.rival.steerHeading = 600;
        if (c.attract) {
            // Attract and race acceleration differ only at the target: in the attract path, a
            // thrust equal to the target stays put, while the race path steps past it, from 60 to
            // 72.
            AccelerateAttractRivals();
        } else {
            AccelerateRaceRivals();
        }
        EXPECT_EQ(car.thrust, c.thrustOut);
        // The brake case: 1017 x 6 = 6102 is more than 60 x 100 + 100 = 6100, while 1016 x 6 =
        // 6096 is not. Both cases end at speed 1015.
        EXPECT_EQ(car.speed, c.speedOut);
        EXPECT_EQ(car.brake, c.brake);
        EXPECT_EQ(car.heading, 200); // a fifth of the way to the steering
    }
}

TEST_F(RivalRules, HitRecoveryCoastsThenRampsByItsStep)
{
    struct Case {
        const char *name;
        int32_t speed;
        int32_t thrust[8]; // after each frame
    };
    // Countdown 8 with 5 coast frames: three frames without thrust while
    // faster than 800, then +4 a frame until the countdown ends, then +12.
    const Case k_Cases[] = {
        {"fast", 3000, {0, 0, 0, 4, 8, 12, 16, 20}},
        {"slow", 500, {54, 58, 62, 66, 70, 74, 78, 82}},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        ResetRivalGlobals();
        CarState &car = g_Cars[0];
        car.route = 0;
        car.speed = c.speed;
        // Thrust starts at 50 and the target at 200, so nothing in these eight frames reaches the
        // target. Only the coasting and the two steps shape the thrust.
        car.thrust = 50;
        car.rival.targetThrust = 200;
        car.rival.thrustStep = 12;
        car.rival.recoveryStep = 4;
        car.rival.coastFrames = 5;
        // The countdown drops by one each frame, from 8 to 0. In the slow case the car is at or
        // below 800, so it never coasts and rises by the recovery step of 4 from the first frame:
        // 54, 58 and so on.
        car.rival.recoveryCountdown = 8;
        for (int32_t frame = 0; frame < 8; frame++) {
            AccelerateRaceRivals();
            EXPECT_EQ(car.thrust, c.thrust[frame]) << frame;
            EXPECT_EQ(car.rival.recoveryCountdown, 7 - frame);
        }
        const int32_t last = car.thrust;
        AccelerateRaceRivals();
        // Once the countdown has ended, the normal thrust step of 12 applies again.
        EXPECT_EQ(car.thrust, last + 12);
    }
}


TEST_F(RivalRules, MovementStepsPositionRollAndSlide)
{
    struct Case {
        const char *name;
        int32_t rival;
        int32_t wheel, rollRate, slideYaw;
        int32_t z, bodyOffsetZ, rollRateOut, headingOut, wheelOut;
    };
    // Speed 1280 along +z: velocity z 1280 x 4096 / 256 = 20480, a step of
    // 20480 x 6 / 1280 = 96. Contenders also carry the drawn body 50 (plus
    // a sixth of the slide yaw) behind the point they move.
    const Case k_Cases[] = {
        {"rival 5 steering right", 5, 100, 0, 0, 96, 0, -5, 0, 100},
        {"rival 5 steering left", 5, -100, 16, 0, 96, 0, 19, 0, -100},
        {"rival 5 straight, roll settles", 5, 64, 16, 0, 96, 0, 14, 0, 64},
        {"rival 5 sliding", 5, 290, 0, 50, 96, 0, -5, 50, 300},
        {"rival 5 sliding the other way", 5, -290, 0, -50, 96, 0, 5, -50, -300},
        {"contender", 0, 0, 0, 0, 46, -50, 0, 0, 0},
        {"contender sliding", 0, 0, 0, -60, 36, -60, 0, -60, -60},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        ResetRivalGlobals();
        // Rivals 0 to 3 are the contenders that carry a drawn body offset. Rival 5 stands for the
        // others, which steer the wheel and roll instead.
        CarState &car = g_Cars[c.rival];
        car.route = 0;
        car.speed = 1280;
        car.wheelAngle = c.wheel;
        car.rollRate = c.rollRate;
        car.rival.slideYaw = c.slideYaw;
        // Heading 0 with speed 1280 moves the car only along +z, by 96, so x stays 0. A contender
        // is then drawn 50 back, which gives z 46.
        MoveRivalCars();
        EXPECT_EQ(car.rival.velocityX, 0);
        EXPECT_EQ(car.rival.velocityZ, 20480);
        EXPECT_EQ(car.x, 0);
        EXPECT_EQ(car.z, c.z);
        EXPECT_EQ(car.bodyOffsetZ, c.bodyOffsetZ);
        EXPECT_EQ(car.rollRate, c.rollRateOut);
        EXPECT_EQ(car.rival.baseHeading, 0);
        EXPECT_EQ(car.heading, c.headingOut);
        EXPECT_EQ(car.wheelAngle, c.wheelOut);
        // The next frame takes the old body offset off before the new one.
        car.speed = 0;
        car.rival.slideYaw = 0;
        car.heading = 0;
        MoveRivalCars();
        // For the sliding contender: 36 + 60 - 50 = 46.
        EXPECT_EQ(car.z, c.z - c.bodyOffsetZ + (c.rival < 4 ? -50 : 0));
    }
}


TEST_F(RivalRules, BodyMotionKeepsLastFrameAndSlowsOnContact)
{
    struct Case {
        const char *name;
        int16_t contact;
        int32_t speedOut;
    };
    // On contact the speed drops twice by 97 %: 1000, 970, 940.
    const Case k_Cases[] = {
        {"free", 0, 1000},
        {"in contact", 1, 940},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        ResetRivalGlobals();
        CarState &car = g_Cars[2];
        car.route = 0;
        car.speed = 1000;
        // Pitch, heading, roll and y are each distinct values, so every previous-frame copy can be
        // checked against the field it was taken from.
        car.pitch = 5;
        car.heading = 600;
        car.roll = 7;
        // The roll rate is added to the roll: 7 - 3 = 4.
        car.rollRate = -3;
        car.y = -40;
        car.contact = c.contact;
        UpdateRivalBodyMotion();
        EXPECT_EQ(car.speed, c.speedOut);
        EXPECT_EQ(car.previousPitch, 5);
        EXPECT_EQ(car.previousHeading, 600);
        EXPECT_EQ(car.previousRoll, 7);
        EXPECT_EQ(car.previousY, -40);
        EXPECT_EQ(car.roll, 4);
        // Contact does not change the wheel spin, which is taken from the starting speed of 1000
        // in both cases.
        EXPECT_EQ(car.wheelSpin, 3000 | 4096); // turned by 3 x speed; bit 12 above speed 800
    }
}

} // namespace
