// The shared car mechanics against values worked by hand.
#include "game/car/car_mechanics.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/menu/pad_state.h"
#include "data/le_read.h"
#include "game/race/race_state.h"
#include "game/track/track_events.h"
#include "game/track/track_points.h"
#include "game/math/game_math.h"
#include "track_model_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each case starts from a zeroed car with only speed and spin set. The expected spin keeps the
// advanced angle in its low 12 bits and sets bit 12 only for speeds above 800. The last case shows
// that an incoming bit 12 is masked away, (300 + 8096) & 0xFFF = 204, and not carried.
TEST(CarMechanics, WheelRotation)
{
    struct Case {
        int32_t speed, spin, out;
    };
    const Case cases[] = {
        {800, 0, 2400}, // 3 x 800, bit 12 only above 800
        {801, 0, 2403 | 4096},
        {1365, 0, 4095 | 4096}, // 3 x 1365 = 4095 <= 4096
        {1366, 0, 585 | 4096}, // 4098: the fixed step
        {100, 4096 + 4000, 204}, // (300 + 8096) & 0xFFF, bit 12 dropped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        CarState car = {};
        car.speed = c.speed;
        car.wheelSpin = c.spin;
        UpdateCarWheelRotation(&car);
        EXPECT_EQ(car.wheelSpin, c.out);
    }
}

TEST(CarMechanics, CollisionMidpointHalvesEachFirst)
{
    struct Case {
        int32_t ax, az, bx, bz, x, z;
    };
    // These inputs are chosen so that halving each coordinate before adding differs from halving
    // the sum: 1 and 1 give 0, not 1, and -3 halves toward zero to -1, so two of them give -2. At
    // the 16-bit extremes 32767 halves to 16383, giving 32766, so the result stays within 16-bit
    // range.
    const Case cases[] = {
        {3, -5, -7, 9, -2, 2}, // 1 + -3, -2 + 4
        {1, 1, 1, 1, 0, 0},
        {-1, -3, -1, -3, 0, -2},
        {32767, -32768, 32767, -32768, 32766, -32768},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ax);
        // Points go in and come out packed by CarCollisionPack, so one comparison checks both
        // coordinates.
        EXPECT_EQ(CarCollisionMidpoint(CarCollisionPack(c.ax, c.az), CarCollisionPack(c.bx, c.bz)),
                  CarCollisionPack(c.x, c.z));
    }
}

// A square x0..x1, z0..z1 whose perimeter q0, q2, q3, q1 runs
// counter-clockwise; flipped: clockwise.
void Square(int32_t *q, int32_t x0, int32_t z0, int32_t x1, int32_t z1, bool flipped = false)
{
    q[0] = CarCollisionPack(x0, z0);
    // Flipping swaps only the corners held in q[2] and q[1]. That reverses the direction of the
    // perimeter, while q[0] and q[3] stay the same diagonal pair.
    q[2] = CarCollisionPack(flipped ? x0 : x1, flipped ? z1 : z0);
    q[3] = CarCollisionPack(x1, z1);
    q[1] = CarCollisionPack(flipped ? x1 : x0, flipped ? z0 : z1);
}

TEST(CarMechanics, FirstCollisionQuad)
{
    // Quad 0 puts all four corners on (5, 5), the very point of the first case, so a hit on it
    // would show that a zero-area quad is not skipped.
    int32_t quads[4][4];
    for (int32_t &v : quads[0]) {
        v = CarCollisionPack(5, 5); // no area
    }
    Square(quads[1], 0, 0, 10, 10);
    Square(quads[2], 20, 20, 30, 30);
    // Quad 3 repeats quad 1, so a point inside that square must report the earlier index, 1.
    Square(quads[3], 0, 0, 10, 10);
    struct Case {
        const char *name;
        std::vector<int32_t> points;
        CarQuadHit hit;
    };
    // In these expectations quad is one more than index, and it is 0, with point and index at -1,
    // when nothing is hit. The last case finds (25, 21) in quad 2 ahead of (5, 5) in quad 1, so
    // points are tried in order and the first point inside any quad wins.
    const Case cases[] = {
        {"inside, the zero-area quad skipped", {CarCollisionPack(5, 5)}, {2, 0, 1}},
        {"on an edge", {CarCollisionPack(10, 5)}, {2, 0, 1}},
        {"on a corner", {CarCollisionPack(0, 0)}, {2, 0, 1}},
        {"outside", {CarCollisionPack(15, 15), CarCollisionPack(-1, 5)}, {0, -1, -1}},
        {"points before quads", {CarCollisionPack(15, 15), CarCollisionPack(25, 21), CarCollisionPack(5, 5)}, {3, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CarQuadHit hit = FindFirstCarCollisionQuad(quads, c.points.data(), (int32_t)c.points.size());
        EXPECT_EQ(hit.quad, c.hit.quad);
        EXPECT_EQ(hit.point, c.hit.point);
        EXPECT_EQ(hit.index, c.hit.index);
    }
    // A clockwise quad holds nothing.
    int32_t cw[4][4];
    // Every quad is clockwise here, so (5, 5), though inside the square, must give quad 0, the
    // no-hit value.
    for (auto &q : cw) {
        Square(q, 0, 0, 10, 10, true);
    }
    int32_t p = CarCollisionPack(5, 5);
    EXPECT_EQ(FindFirstCarCollisionQuad(cw, &p, 1).quad, 0);
}

TEST(CarMechanics, CollisionKnockbackDecays)
{
    CarState car = {};
    car.x = 1000;
    car.z = 1000;
    // The stored vector is half the given one, truncated toward zero: 101 gives 50 and -33 gives
    // -16, not -17, with 15 frames to run.
    SetCarCollisionKnockback(&car, 101, -33);
    EXPECT_EQ(car.knockbackActive, 1);
    EXPECT_EQ(car.knockbackFrames, 15);
    EXPECT_EQ(car.knockbackX, 50);
    EXPECT_EQ(car.knockbackZ, -16);
    // The car moves against the stored vector, x to 1000 - 50 and z to 1000 + 16. Each component
    // is then scaled by 7 / 8 and truncated toward zero: -16 x 7 / 8 gives -14.
    ApplyCarKnockback(&car);
    EXPECT_EQ(car.x, 950);
    EXPECT_EQ(car.z, 1016);
    EXPECT_EQ(car.knockbackX, 43); // 50 x 7 / 8
    EXPECT_EQ(car.knockbackZ, -14);
    EXPECT_EQ(car.knockbackFrames, 14);
    // 13 more moves (43, 37, 32, 28, 24, 21, 18, 15, 13, 11, 9, 7, 6 after
    // the first 50: 314 in all), then the 15th frame ends it.
    for (int i = 0; i < 13; i++) {
        ApplyCarKnockback(&car);
    }
    EXPECT_EQ(car.x, 1000 - 314);
    EXPECT_EQ(car.knockbackActive, 1);
    // With one frame left, the call moves nothing, so x stays at 686, and it ends the knockback,
    // clearing the frame count.
    ApplyCarKnockback(&car);
    EXPECT_EQ(car.x, 1000 - 314);
    EXPECT_EQ(car.knockbackActive, 0);
    EXPECT_EQ(car.knockbackFrames, 0);
}

TEST(CarMechanics, BodyKicks)
{
    CarState car = {};
    car.hopFrames = 100;
    StartCarBodyKick(&car, 3);
    EXPECT_EQ(car.kickKind, 0) << "other kinds are ignored";
    // Kind 1 gets amplitude 800 with the car at speed 0, so, unlike kind 2 below, its amplitude
    // does not come from the speed.
    StartCarBodyKick(&car, 1);
    EXPECT_EQ(car.kickKind, 1);
    EXPECT_EQ(car.kickFrames, 30);
    EXPECT_EQ(car.kickAmplitude, 800);
    // At 5 frames left the wave is rsin(5 x 12288 / 30 = 2048) = 0:
    // b = 4000; pitch += 31, kick pitch = 15, roll += 7.
    car.kickFrames = 6;
    car.pitch = 10;
    car.roll = 20;
    UpdateCarBodyKick(&car);
    EXPECT_EQ(car.pitch, 41);
    EXPECT_EQ(car.kickPitch, 15);
    EXPECT_EQ(car.roll, 27);
    // The last frame ends it.
    car.kickFrames = 2;
    // Starting from 2 frames, one update reaches the end: kind, frames and kick pitch all return
    // to 0.
    UpdateCarBodyKick(&car);
    EXPECT_EQ(car.kickKind, 0);
    EXPECT_EQ(car.kickFrames, 0);
    EXPECT_EQ(car.kickPitch, 0);
    // An impact below speed 320 has no amplitude.
    car.speed = 300;
    // Kind 2 still runs 30 frames but gets no amplitude at speed 300, and it replaces the kind
    // that the previous step left at 0.
    StartCarBodyKick(&car, 2);
    EXPECT_EQ(car.kickKind, 2);
    EXPECT_EQ(car.kickAmplitude, 0);
    EXPECT_EQ(car.kickFrames, 30);
}

// Impact kicks on a road whose points 0 and 1 head 0 and 512: halfway
// along segment 0 the road heads 256.
class CarImpactKick : public TrackModelTest {};

TEST_F(CarImpactKick, AmplitudeFromTheAngleToTheRoad)
{
    // The amplitude is the short way round between heading and road, folded to 2048 minus it when
    // above 1024. It is then multiplied by (speed - 320) / 4096 and truncated, with the sign set
    // by the random draw.
    Install({FixturePoint(0, 0, 0, 1000, 500, 500), FixturePoint(0, 1000, 512, 1000, 500, 500),
             FixturePoint(1000, 1000, 512, 1000, 500, 500), FixturePoint(1000, 0, 0, 1000, 500, 500)});
    struct Case {
        const char *name;
        int32_t heading, speed;
        uint32_t seed;
        int16_t amplitude;
    };
    // Seed 0 draws 12345 >> 16 = 0: kept. Seed 1 draws 1103527590 >> 16 =
    // 0x41C6, bit 0x80 set: negated.
    const Case cases[] = {
        // 1792 - 256 = 1536, folded to 512; 512 x (4416 - 320) / 4096.
        {"folded", 1792, 4416, 0, 512},
        {"folded, negated", 1792, 4416, 1, -512},
        // 700 x 2048 / 4096.
        {"not folded", 956, 2368, 0, 350},
        // From 256 to 4000 the short way is 352.
        {"across zero", 4000, 4416, 0, 352},
        {"along the road", 256, 4416, 0, 0},
        {"below 320", 1792, 319, 0, 0},
        // 512 x 4095 / 4096 = 511.875.
        {"toward zero", 1792, 4415, 0, 511},
    };
    // g_RandomSeed is global, so each case sets its own seed and the saved value is put back for
    // the tests that follow.
    const uint32_t savedSeed = g_RandomSeed;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_RandomSeed = c.seed;
        CarState car = {};
        car.trackPoint = 0;
        // Point 0 at fraction 512 places the car where the class comment gives the road heading
        // 256. Every worked angle subtracts that value.
        car.segmentFraction = 512;
        car.heading = c.heading;
        car.speed = c.speed;
        StartCarBodyKick(&car, kCarKickImpact);
        EXPECT_EQ(car.kickKind, kCarKickImpact);
        EXPECT_EQ(car.kickFrames, 30);
        EXPECT_EQ(car.kickAmplitude, c.amplitude);
    }
    g_RandomSeed = savedSeed;
}

TEST(CarMechanics, JumpArc)
{
    CarState car = {};
    car.hopState = 1;
    car.hopVelocity = -20;
    car.y = 1000;
    AdvanceCarJumpArc(&car, 1000);
    EXPECT_EQ(car.y, 980); // -20 x 1 + 1000 + 72 / 100
    AdvanceCarJumpArc(&car, 1000);
    EXPECT_EQ(car.y, 942); // -40 + 980 + 288 / 100
    int frames = 2;
    // The arc runs until it leaves state 1. The 100-frame bound makes a hop that never lands fail
    // the checks below instead of looping forever. Landing must leave y at or past the road height
    // of 1000 passed on each call.
    while (car.hopState == 1 && frames < 100) {
        AdvanceCarJumpArc(&car, 1000);
        frames++;
    }
    EXPECT_EQ(car.hopState, 0);
    EXPECT_GE(car.y, 1000);

    // A drop holds the base height until the road falls away by the drop's
    // velocity, then falls from there.
    car = CarState{};
    car.hopState = 2;
    car.hopVelocity = 60;
    car.hopBaseY = 900;
    AdvanceCarJumpArc(&car, 960); // 960 - 60 is not above 900
    EXPECT_EQ(car.hopState, 2);
    EXPECT_EQ(car.y, 900);
    AdvanceCarJumpArc(&car, 961);
    EXPECT_EQ(car.hopState, 3);
    EXPECT_EQ(car.hopVelocity, 2);
    AdvanceCarJumpArc(&car, 2000);
    EXPECT_EQ(car.y, 902); // (3 - 2)^2 x 216 / 100 + 900
    AdvanceCarJumpArc(&car, 2000);
    EXPECT_EQ(car.y, 908); // 2^2 x 216 / 100 = 8

    car.hopFrames = 4;
    // Landing takes the road height passed, 500, gives y 508 here, and starts a kind-1 body kick
    // with amplitude 32.
    ApplyCarLandingPose(&car, 500);
    EXPECT_EQ(car.y, 508);
    EXPECT_EQ(car.kickKind, 1);
    EXPECT_EQ(car.kickAmplitude, 32);
}

TEST(CarMechanics, CrestWindow)
{
    // Forward table: an entry at 1000 (v 10) and one at 3000 (v -30), then
    // the end and one behind the end at 5000; the backwards table: an entry at 2000 (v 20).
    std::vector<uint8_t> events(kTrackEventMinSize, 0);
    // Each table holds pairs of little-endian 32-bit words, lap position then v, closed by the
    // pair 0, -1. The forward table starts 4 bytes in, and its pair at 5000 sits after that end,
    // so the search must stop before reaching it.
    const int32_t forward[] = {1000, 10, 3000, -30, 0, -1, 5000, 10};
    for (int i = 0; i < 8; i++) {
        LeWrite32(events.data() + 4 + 4 * i, (uint32_t)forward[i]);
    }
    // The backwards table starts at byte 68. Bytes 76..79 stay 0 from the zero fill, so offsets 76
    // and 80 form its closing pair, 0 and -1.
    LeWrite32(events.data() + 68, 2000);
    LeWrite32(events.data() + 72, 20);
    LeWrite32(events.data() + 80, (uint32_t)-1);
    // The event data, point count and track length are globals, saved here and restored at the end
    // of the test.
    const uint8_t *savedEvents = g_TrackEventData;
    int32_t savedCount = g_TrackPointCount;
    int32_t savedLength = g_TrackLength;
    g_TrackEventData = events.data();
    g_TrackPointCount = 8;
    g_TrackLength = 10000;
    struct Case {
        const char *name;
        int32_t series, backwards, speed, lap, previous;
        int16_t hopState, hopVelocity;
    };
    // A hop needs the previous position below an entry and the current one at or past it, less
    // than 4096 apart, and speed 799 is too slow. A v above 0 hops up with -(speed x v / 4800); a
    // v below 0 starts a drop in state 2 instead.
    const Case cases[] = {
        // v > 0: -(2400 x 10 / 4800).
        {"entry above lo", 0, 0, 2400, 1100, 999, 1, -5},
        {"entry at lo", 0, 0, 2400, 1100, 1000, 0, 0},
        {"entry at hi", 0, 0, 2400, 1000, 900, 1, -5},
        {"window of 4096", 0, 0, 2400, 5095, 999, 0, 0},
        {"window of 4095", 0, 0, 2400, 5094, 999, 1, -5},
        {"slow", 0, 0, 799, 1000, 900, 0, 0},
        {"drop", 0, 0, 2400, 3000, 2990, 2, 30},
        {"the end stops the search", 0, 0, 2400, 5000, 4990, 0, 0},
        // Reverse race: 10000 - 9000 = 1000, 10000 - 9050 = 950.
        {"reverse", 1, 0, 2400, 9000, 9050, 1, -5},
        {"backwards table", 0, 1, 4800, 2000, 1990, 1, -20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_RaceSeries = c.series;
        CarState car = {};
        // backwards selects the table at byte 68, where the entry at 2000 with v 20 gives -(4800 x
        // 20 / 4800) = -20.
        car.backwards = (int16_t)c.backwards;
        car.speed = c.speed;
        car.lapPosition = c.lap;
        car.previousLapPosition = c.previous;
        car.y = 321;
        car.pitch = 12;
        UpdateCarCrestHop(&car);
        EXPECT_EQ(car.hopState, c.hopState);
        EXPECT_EQ(car.hopVelocity, c.hopVelocity);
        if (c.hopState != 0) {
            // Every hop records the car's y and pitch at its start as base values, 321 and 12
            // here.
            EXPECT_EQ(car.hopBaseY, 321);
            EXPECT_EQ(car.hopPitchBase, 12);
        }
    }
    // At 294 km/h (speed 2148) a crest of v 1000000: 2148 x 1000000 =
    // 2148000000 is past 2^31 - 1; / 4800 = 447500, stored saturated.
    // v 70000: 150360000 / 4800 = 31325 fits.
    for (int32_t v : {1000000, 70000}) {
        SCOPED_TRACE(v);
        // Offset 8 is the v of the forward entry at 1000, overwritten for these two cases.
        LeWrite32(events.data() + 8, (uint32_t)v);
        g_RaceSeries = 0;
        CarState car = {};
        car.speed = 2148;
        car.lapPosition = 1100;
        car.previousLapPosition = 999;
        UpdateCarCrestHop(&car);
        EXPECT_EQ(car.hopState, 1);
        // hopVelocity is 16-bit: 31325 fits, while 447500 is held at -32768 instead of wrapping.
        EXPECT_EQ(car.hopVelocity, v == 70000 ? -31325 : -32768);
    }
    // While hopping: frames^2 / 6 onto the pitch base (below 300).
    CarState car = {};
    car.hopState = 1;
    car.hopFrames = 5;
    car.hopPitchBase = 100;
    UpdateCarCrestHop(&car);
    EXPECT_EQ(car.pitch, 104);
    EXPECT_EQ(car.roll, 1);
    // Only EXPECT checks come before this point, so the globals are restored here, with the series
    // back at 0.
    g_RaceSeries = 0;
    g_TrackEventData = savedEvents;
    g_TrackPointCount = savedCount;
    g_TrackLength = savedLength;
}

// Every test here starts in race phase 2 with a digital pad, nothing held, and auto steer and the
// twist controller at rest. TearDown repeats that, then zeroes phase and pad type so later tests
// find those globals cleared.
class CarBodyRoll : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_RacePhase = 2;
        g_PadType = kPadTypeDigital;
        g_PadHeld = 0;
        g_PlayerAutoSteer = 0;
        g_TorvaneSteer = 0;
        g_TorvaneMaxTwist = 0;
    }
    void TearDown() override { SetUp(), g_RacePhase = 0, g_PadType = 0; }
};

TEST_F(CarBodyRoll, DigitalPad)
{
    struct Case {
        const char *name;
        uint16_t held;
        int32_t steer, speed;
        int32_t steerOut, wheel, roll;
        int16_t turn;
    };
    // Left adds -1536 to steer and puts the opposite sign on the wheel. With both held, left wins;
    // full lock stays at -4096; right from a negative steer snaps to 0; releasing both takes 3000
    // to 1000. The turn direction is 2 for left, 1 for right and 0 for neither.
    const Case cases[] = {
        {"left", kPadLeft, 0, 800, -1536, 1536, -5, 2}, // -6 x 7 / 8
        {"both steer left", kPadLeft | kPadRight, 0, 800, -1536, 1536, -5, 2},
        {"left at full lock", kPadLeft, -4096, 800, -4096, 4096, -5, 2},
        {"right from left", kPadRight, -100, 800, 0, 0, 5, 1},
        {"right", kPadRight, 3000, 800, 4536, -4536, 5, 1},
        {"neither", 0, 3000, 800, 1000, -1000, 0, 0},
        {"left slow", kPadLeft, 0, 400, -1536, 1536, -2, 2}, // -5 x 400 / 800
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CarState car = {};
        g_PadHeld = c.held;
        car.player.steer = c.steer;
        car.speed = c.speed;
        UpdateCarBodyRoll(&car);
        EXPECT_EQ(car.player.steer, c.steerOut);
        EXPECT_EQ(car.wheelAngle, c.wheel);
        EXPECT_EQ(car.rollRate, c.roll);
        EXPECT_EQ(car.player.turnDirection, c.turn);
    }
}

TEST_F(CarBodyRoll, BeforeTheStartAndOtherPads)
{
    // Phase 1 with a digital pad and phase 2 with pad type 0x73 both leave steer, wheel and roll
    // at 0, even with left held at speed 1000. Both clear the values the car came in with.
    for (int phase : {1, 2}) {
        g_RacePhase = (int16_t)phase;
        g_PadType = phase == 1 ? kPadTypeDigital : 0x73;
        g_PadHeld = kPadLeft;
        CarState car = {};
        car.player.steer = 900;
        car.wheelAngle = 5;
        car.rollRate = 7;
        car.speed = 1000;
        UpdateCarBodyRoll(&car);
        EXPECT_EQ(car.player.steer, 0);
        EXPECT_EQ(car.wheelAngle, 0);
        EXPECT_EQ(car.rollRate, 0);
    }
}

TEST_F(CarBodyRoll, TwistController)
{
    // Range 25: f = 25 x 6656 / 25 = 6656 > 0, steer 0 below f + 256: the
    // wheel turns by -1536 and steer += rcos(0) / 4.
    g_PadType = kPadTypeTorvane;
    g_TorvaneSteer = 25;
    CarState car = {};
    car.speed = 800;
    UpdateCarBodyRoll(&car);
    EXPECT_EQ(car.player.steer, 1024);
    EXPECT_EQ(car.wheelAngle, -1536);
    EXPECT_EQ(car.rollRate, 5);
    EXPECT_EQ(car.player.turnDirection, 1);
    // Centred: wheel halves, steer / 6.
    g_TorvaneSteer = 0;
    UpdateCarBodyRoll(&car);
    EXPECT_EQ(car.player.steer, 170);
    EXPECT_EQ(car.wheelAngle, -768);
    EXPECT_EQ(car.player.turnDirection, 0);
}

TEST_F(CarBodyRoll, AutoSteer)
{
    // Auto steer ignores the pad and the starting steer of 55. At speed 80 it steers 0; from 81 it
    // steers by 32 times the heading error. The wheel takes the steer with the same sign, unlike
    // the digital pad.
    g_PlayerAutoSteer = 1;
    struct Case {
        int32_t speed, heading;
        int32_t steer, roll;
    };
    // Track heading 3072 forward: the target heading is 0. Centred: only
    // d x 32 steers. 3996 -> d = 100: 3200, roll 25 x 81 / 800 = 2; 3900:
    // 196 x 32 clamps to 4096, roll 32 x 81 / 800 = 3.
    const Case cases[] = {{80, 3996, 0, 0}, {81, 3996, 3200, 2}, {81, 3900, 4096, 3}, {800, 100, -3200, -25}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed * 10000 + c.heading);
        CarState car = {};
        car.speed = c.speed;
        car.heading = c.heading;
        car.trackHeading = 3072;
        car.player.steer = 55;
        UpdateCarBodyRoll(&car);
        EXPECT_EQ(car.player.steer, c.steer);
        EXPECT_EQ(car.wheelAngle, c.steer);
        EXPECT_EQ(car.rollRate, c.roll);
    }
}

} // namespace

#include "tests/game/track_model_fixture.h"

namespace {

class CarRivalMechanics : public TrackModelTest {
};

TEST_F(CarRivalMechanics, LateralOffsetClamp)
{
    // Point 0: negative width 160, positive 80; point 1: negative -10.
    Install({FixturePoint(0, 0, 0, 1000, 160, 80), FixturePoint(0, 1000, 0, 1000, -10, 80)});
    struct Case {
        int32_t point, index, target, out;
    };
    // Rivals 0..3 may reach 5 / 8 of a side's width and rivals 4..10 may reach 4 / 7 of it,
    // truncated toward zero. A target within the limit, like 30, is kept; one past it is set to
    // the limit with its sign.
    const Case cases[] = {
        {0, 0, 100, 50}, // 80 x 5 / 8
        {0, 3, 100, 50},
        {0, 4, 100, 45}, // 4 x 80 / 7
        {0, 10, -200, -91}, // 4 x 160 / 7
        {0, 0, -200, -100},
        {0, 0, 30, 30},
        {1, 0, -5, 0}, // negative width counts as 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index * 1000 + c.target);
        CarState car = {};
        car.trackPoint = c.point;
        car.rival.targetLateral = (int16_t)c.target;
        ClampCarLateralOffset(&car, c.index);
        EXPECT_EQ(car.rival.targetLateral, c.out);
    }
    CarState car = {};
    car.rival.targetLateral = 500;
    ClampCarLateralOffset(&car, 11);
    EXPECT_EQ(car.rival.targetLateral, 500) << "only rivals 0..10";
}

TEST_F(CarRivalMechanics, FacingBackwards)
{
    CarState car = {};
    car.travelHeading = 100;
    // With no track installed, the answer is 0 whatever the travel heading.
    EXPECT_EQ(IsCarFacingBackwards(&car), 0) << "no track";
    Install({FixturePoint(0, 0, 1000, 1000, 100, 100)});
    struct Case {
        int32_t travel, out;
    };
    // travel + 1000 taken as a signed 12-bit angle, above 0.
    const Case cases[] = {{-999, 1}, {-1000, 0}, {1047, 1}, {1048, 0}, {5096 + 1, 1}, {3095, 0}};
    // -999 + 1000 = 1 counts, but 0 does not. 1047 + 1000 = 2047 counts, while 2048 reads as
    // -2048. 5097 + 1000 wraps to 2001. 3095 + 1000 = 4095 reads as -1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.travel);
        car.travelHeading = c.travel;
        EXPECT_EQ(IsCarFacingBackwards(&car), c.out);
    }
}

TEST(CarMechanics, SlideAngle)
{
    CarState car = {};
    car.speed = 960;
    UpdateCarSlideAngle(&car, 100);
    EXPECT_EQ(car.rival.slideImpulse, 0) << "not above 960";
    car.speed = 1600;
    UpdateCarSlideAngle(&car, 100);
    EXPECT_EQ(car.rival.slideImpulse, 200); // 100 x 1600 / 800
    UpdateCarSlideAngle(&car, 0);
    EXPECT_EQ(car.rival.slideImpulse, 193); // 200 x 31 / 32
    EXPECT_EQ(car.rival.slideYaw, -96); // -(200 x 31 / 64)
    // A large impulse shows the yaw held to 700 in size, since 3000 x 31 / 64 would be 1453.
    car.rival.slideImpulse = 3000;
    UpdateCarSlideAngle(&car, 0);
    EXPECT_EQ(car.rival.slideYaw, -700);
    car.rival.slideImpulse = 0;
    // With no impulse, the yaw eases back by 1 per call, 15 to 14, and the flag is cleared only
    // when the yaw reaches 0.
    car.rival.slideYaw = 15;
    car.rival.slideFlag = 1;
    UpdateCarSlideAngle(&car, 0);
    EXPECT_EQ(car.rival.slideYaw, 14);
    EXPECT_EQ(car.rival.slideFlag, 1);
    car.rival.slideYaw = 1;
    UpdateCarSlideAngle(&car, 0);
    EXPECT_EQ(car.rival.slideYaw, 0);
    EXPECT_EQ(car.rival.slideFlag, 0);
    // Series 1 flips the sign of the new impulse. g_RaceSeries is global, so it is returned to 0
    // afterwards.
    g_RaceSeries = 1;
    UpdateCarSlideAngle(&car, 100);
    EXPECT_EQ(car.rival.slideImpulse, -200) << "negated in reverse races";
    g_RaceSeries = 0;
}

} // namespace
