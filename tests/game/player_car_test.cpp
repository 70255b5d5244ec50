// The player car's start-up, gears, pedals and steering target against
// values worked by hand from the builder's specification (shift points
// gear 1 {0, 617}, gear 2 {569, 901}, gear 6 {1620, 32767}) and the
// builder's oval (start line at point 3, the player's record a quarter of
// segment 3 before point 4, 66 to the negative side).
#include "data/le_read.h"
#include "data/track_pack.h"
#include "game/car/car_drivetrain.h"
#include "game/car/car_motion.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/car/player_car.h"
#include "game/menu/pad_state.h"
#include "game/race/race_hud.h"
#include "game/race/race_state.h"
#include "game/track/track_events.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "tests/game/car_spec_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

// Every test starts from a fresh car built on the builder's specification, pad mapping preset 0,
// race phase 2 and cleared series, car table and shift counters. TearDown clears the globals that
// the tests write, so the next test starts from the same state.
class PlayerCarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This removes any track left by an earlier test. Only the tests that call InstallOval run
        // with a track.
        UninstallTrackData();
        Install(CarSpecBuilderSpec{});
        ResetPadState();
        // Preset 0 for both halves is the mapping that the button lists above the gear test
        // assume.
        LoadPadButtonMapping(0, 0);
        // Phase 2 is the phase InitPlayerCar leaves, as the start-up test checks, so every test
        // runs in it. The pedal test shows that the after-race phases zero both pedals.
        g_RacePhase = 2;
        g_RaceSeries = 0;
        g_GrandPrixSeries = 0;
        g_GrandPrixMode = 0;
        // With no car table, InitPlayerCar keeps the transmission already in the record, as the
        // last transmission case shows.
        g_CarTable = nullptr;
        // ShiftPlayerGears reads and rewrites both counters, so each test must begin them at 0.
        g_AutoShiftCooldown = 0;
        g_SteerHoldFrames = 0;
    }
    void TearDown() override
    {
        g_CarSpec = nullptr;
        g_RacePhase = 0;
        g_RaceSeries = 0;
        g_GrandPrixSeries = 0;
        g_CarTable = nullptr;
        // InitPlayerCar writes into the global record in several tests, so it is reset here.
        g_PlayerCar = CarState{};
        ResetPadState();
        UninstallTrackData();
    }

    // The specification must be installed before PrepareCarPerformance reads it. driveScale gets
    // 1, the value InitPlayerCar also gives it.
    void Install(const CarSpecBuilderSpec &spec)
    {
        InstallCarSpec(spec);
        car = CarState{};
        car.player.driveScale = 1;
        PrepareCarPerformance(&car.player);
    }

    // m_built is kept after the install because tests compare against its lapLength and
    // pointCount.
    void InstallOval(void)
    {
        m_built = TrackOvalBuild(TrackOvalSpec{});
        ASSERT_EQ(InstallTrackRuntimeAssetPack(m_built.pack.bytes.data(), m_built.pack.bytes.size(), 88, 1), 1);
    }

    CarState car{};
    TrackOvalBuilt m_built;
};

// Digital preset 0: up R1|R2, down L1|L2; twist preset 0: up DOWN, down UP.
TEST_F(PlayerCarTest, ManualGearsFromTheHalfOfTheMapping)
{
    struct Case {
        const char *name;
        int32_t twist;
        int16_t gear;
        uint16_t pressed;
        int16_t shiftFrames;
        int16_t expected;
        // In each case holdAfter is 0 when a shift was taken and 7 when none was.
        int16_t holdAfter; // g_SteerHoldFrames starts at 7
    } cases[] = {
        {"up", 0, 2, kPadR1, 0, 3, 0},
        {"up with R2", 0, 2, kPadR2, 0, 3, 0},
        {"down", 0, 3, kPadL1, 0, 2, 0},
        {"up and down together", 0, 3, kPadR1 | kPadL2, 0, 3, 0},
        {"up in top gear", 0, 6, kPadR1, 0, 6, 7},
        {"down in first", 0, 1, kPadL1, 0, 1, 7},
        {"up while a shift runs", 0, 2, kPadR1, 4, 2, 7},
        {"down while a shift runs", 0, 3, kPadL1, 4, 2, 0},
        {"twist ignores the pad's buttons", 1, 2, kPadR1, 0, 2, 7},
        {"twist up", 1, 2, kPadDown, 0, 3, 0},
        {"twist down", 1, 2, kPadUp, 0, 1, 0},
        {"pad ignores the twist's buttons", 0, 2, kPadDown, 0, 2, 7},
        {"gear above 6 comes back to top", 0, 9, 0, 0, 6, 7},
        {"gear 0 comes up to 1", 0, 0, 0, 0, 1, 7},
    };
    // Transmission 1 selects the manual path. The hold counter is preset to 7 so the test can see
    // whether a shift cleared it. "Up and down together" clears it even though the gear ends where
    // it began.
    for (const Case &c : cases) {
        car.player.transmission = 1;
        car.player.gear = c.gear;
        car.player.shiftFrames = c.shiftFrames;
        g_PadPressed = c.pressed;
        g_SteerHoldFrames = 7;
        // The second argument picks the mapping half. With 1, only the twist mapping's buttons
        // count; with 0, only the pad's buttons count.
        ShiftPlayerGears(&car, c.twist);
        EXPECT_EQ(car.player.gear, c.expected) << c.name;
        EXPECT_EQ(g_SteerHoldFrames, c.holdAfter) << c.name;
    }
    // A top gear of 4 in the car specification holds gear 6 at 4.
    CarSpecBuilderSpec spec;
    // Install resets the car record, so the transmission and gear are set again before shifting.
    // Gear 6 clamps down to the specification's top gear of 4.
    spec.topGear = 4;
    Install(spec);
    car.player.transmission = 1;
    car.player.gear = 6;
    g_PadPressed = kPadR1;
    ShiftPlayerGears(&car, 0);
    EXPECT_EQ(car.player.gear, 4);
}

TEST_F(PlayerCarTest, AutomaticShiftsAtTheShiftPoints)
{
    struct Case {
        const char *name;
        int16_t gear;
        int32_t speed;
        int32_t cooldown;
        int16_t brake;
        int16_t hop;
        int16_t shiftFrames;
        int32_t motion;
        int16_t expected;
        // In each case cooldownAfter is 24 after an ordinary shift and 23 when the brake is above
        // 128, including when the shift starts from cooldown 0.
        int32_t cooldownAfter;
    } cases[] = {
        {"gear 1 at its upshift speed", 1, 617, 0, 0, 0, 0, 0, 1, 0},
        {"gear 1 just past it", 1, 618, 0, 0, 0, 0, 0, 2, 24},
        {"braking counts the cooldown down by 2", 1, 618, 0, 129, 0, 0, 0, 2, 23},
        {"brake 128 counts by 1", 1, 618, 0, 128, 0, 0, 0, 2, 24},
        {"gear 2 at its downshift speed", 2, 569, 0, 0, 0, 0, 0, 2, 0},
        {"gear 2 just below it", 2, 568, 0, 0, 0, 0, 0, 1, 24},
        {"gear 2 just past its upshift", 2, 902, 0, 0, 0, 0, 0, 3, 24},
        {"cooldown 1 holds the gear", 1, 700, 1, 0, 0, 0, 0, 1, 0},
        {"cooldown 0 with the brake", 1, 700, 0, 200, 0, 0, 0, 2, 23},
        {"in the air", 1, 700, 0, 0, 1, 0, 0, 1, 0},
        {"a shift running", 1, 700, 0, 0, 0, 3, 0, 1, 0},
        {"top gear stays", 6, 32767, 0, 0, 0, 0, 0, 6, 0},
        {"standstill goes back to first", 4, 0, 5, 0, 0, 6, 0, 1, 0},
        {"standstill in a standing start keeps the gear", 4, 0, 5, 0, 0, 0, 3, 4, 4},
        {"standstill in a spin goes back to first", 3, 0, 3, 0, 0, 0, 1, 1, 0},
    };
    // Transmission 0 selects the automatic path. For gear 1, 617 is not past the upshift point, so
    // the gear holds, while 618 shifts. For gear 2, 569 holds and 568 drops a gear. A nonzero
    // cooldown, a hop or a running shift each block the shift; cooldown 1 ends at 0.
    for (const Case &c : cases) {
        car.player.transmission = 0;
        car.player.gear = c.gear;
        car.speed = c.speed;
        car.brake = c.brake;
        car.hopState = c.hop;
        car.player.shiftFrames = c.shiftFrames;
        car.player.motionState = c.motion;
        g_AutoShiftCooldown = c.cooldown;
        ShiftPlayerGears(&car, 0);
        EXPECT_EQ(car.player.gear, c.expected) << c.name;
        EXPECT_EQ(g_AutoShiftCooldown, c.cooldownAfter) << c.name;
    }
    // Standstill clears a running shift too.
    car.player.gear = 3;
    car.speed = 0;
    car.player.shiftFrames = 6;
    car.player.motionState = 0;
    g_AutoShiftCooldown = 9;
    ShiftPlayerGears(&car, 0);
    EXPECT_EQ(car.player.shiftFrames, 0);
}

// Pedals by pad type and mapping, with analog I = a, II = 106 - a and L = 80
// (a x 256 / 106: 0, 128, 256; L 193), the accelerate button held and the
// brake button not.
TEST_F(PlayerCarTest, PedalsByPadTypeAndMapping)
{
    // These say where each pedal's value comes from for one twist mapping index. Digital sources
    // give a flat 256 or 0, and the analog sources give I, II or L scaled by 256 / 106.
    enum Source { kDigitalOn, kDigitalOff, kI, kII, kL, kZero };
    // Row n gives {throttle source, brake source} for g_TorvaneMappingIndex n.
    const Source sources[8][2] = {
        {kI, kII},  {kII, kI}, {kDigitalOn, kL}, {kII, kL}, {kDigitalOn, kDigitalOff},
        {kI, kII},  {kII, kI}, {kDigitalOn, kDigitalOff},
    };
    // The third pad type expects both pedals to stay at 0.
    const uint8_t types[] = {kPadTypeDigital, kPadTypeTorvane, 0x73};
    const uint16_t analogs[] = {0, 53, 106};
    // a x 256 / 106 gives 0, 53 x 256 / 106 = 128, and 106 x 256 / 106 = 256. L = 80 gives 20480 /
    // 106 = 193.
    const int32_t scaled[] = {0, 128, 256};
    for (uint8_t type : types) {
        for (int16_t index = 0; index < 8; index++) {
            for (int k = 0; k < 3; k++) {
                g_PadType = type;
                g_TorvaneMappingIndex = index;
                // The accelerate button of the matching mapping half is held. On the digital pad,
                // that alone gives throttle 256 for every index.
                g_PadHeld = type == kPadTypeTorvane ? g_PadButtonMapping.torvane[kPadSlotAccelerate]
                                                    : g_PadButtonMapping.digital[kPadSlotAccelerate];
                g_TorvaneAnalogI = analogs[k];
                g_TorvaneAnalogII = (uint16_t)(106 - analogs[k]);
                g_TorvaneAnalogL = 80;
                auto value = [&](Source s) {
                    switch (s) {
                    case kDigitalOn: return 256;
                    case kI: return scaled[k];
                    // II is 106 - a, so its scaled value is the mirror entry of the table.
                    case kII: return scaled[2 - k];
                    case kL: return 193;
                    default: return 0;
                    }
                };
                int32_t throttle = 0;
                int32_t brake = 0;
                if (type == kPadTypeDigital) {
                    throttle = 256;
                } else if (type == kPadTypeTorvane) {
                    throttle = value(sources[index][0]);
                    brake = value(sources[index][1]);
                }
                // Both pedals are preset to 77, so any pedal the call leaves unwritten fails the
                // check.
                car.player.throttle = 77;
                car.brake = 77;
                ReadPlayerCarInput(&car);
                EXPECT_EQ(car.player.throttle, throttle) << "type " << (int)type << " index " << index << " k " << k;
                EXPECT_EQ(car.brake, brake) << "type " << (int)type << " index " << index << " k " << k;
            }
        }
    }
    // The brake button alone on the digital pad; nothing after the race.
    g_PadType = kPadTypeDigital;
    // The brake button alone on the digital pad gives brake 256 and throttle 0.
    g_PadHeld = g_PadButtonMapping.digital[kPadSlotBrake];
    ReadPlayerCarInput(&car);
    EXPECT_EQ(car.player.throttle, 0);
    EXPECT_EQ(car.brake, 256);
    // All buttons are held, yet phases 4, 5, 7 and 8 give no pedals. Phase 3 at 589 keeps the same
    // pad and gives full throttle back.
    for (int16_t phase : {4, 5, 7, 8}) {
        g_RacePhase = phase;
        g_PadHeld = 0xFFFF;
        ReadPlayerCarInput(&car);
        EXPECT_EQ(car.player.throttle, 0) << phase;
        EXPECT_EQ(car.brake, 0) << phase;
    }
    g_RacePhase = 3;
    ReadPlayerCarInput(&car);
    EXPECT_EQ(car.player.throttle, 256);
}

// steer 4096, grip 4100: b = 4915 x 4100 = 20151500; b / 65536 = 307;
// b / 256 = 78716.
TEST_F(PlayerCarTest, SteeringTargetAtTheSpeedBounds)
{
    // For each case, turn is what steer +4096 adds to the target; steer -4096 takes away the same
    // amount.
    struct Case {
        int32_t motion;
        int32_t speed;
        int32_t turn;
    } cases[] = {
        {0, 255, 306}, // 255 x 78716 / 65536 = 306.28
        {0, 256, 307},
        {0, 100, 120}, // 7871600 / 65536
        {3, 511, 306}, // 78716 x 511 / 131072 = 306.88
        {3, 512, 307},
        {3, 255, 153}, // 20072580 / 131072
        {0, 511, 307}, // only the standing start scales below 512
        {1, 100, 307},
    };
    // From speed 256 up, motion 0 gives the full 307; below that it gives 78716 x speed / 65536.
    // Motion 3 halves that scale below 512, and motion 1 is never scaled.
    for (const Case &c : cases) {
        car.player.motionState = c.motion;
        car.speed = c.speed;
        car.player.steer = 4096;
        car.player.steeringGrip = 4100;
        // The target starts at 1000 for both signs, so the two results mirror each other around
        // it.
        car.player.steerTarget = 1000;
        UpdatePlayerSteeringTarget(&car);
        EXPECT_EQ(car.player.steerTarget, 1000 + c.turn) << c.motion << " " << c.speed;
        car.player.steer = -4096;
        car.player.steerTarget = 1000;
        UpdatePlayerSteeringTarget(&car);
        EXPECT_EQ(car.player.steerTarget, 1000 - c.turn) << c.motion << " " << c.speed << " left";
    }
}

// Forward: heading 3072 - 0 (the first straight's points head 0), facing -x;
// transpose(Y(3072)) x (0, 0, -50) = (50, 0, 0). Reverse: heading 1024,
// offset (-50, 0).
TEST_F(PlayerCarTest, StartUpBehindTheLineOnTheOval)
{
    InstallOval();
    ASSERT_EQ(TrackPointAt(3).heading, 0);
    for (int16_t series : {0, 1}) {
        // The second pass runs the reverse direction, with series 1.
        g_GrandPrixSeries = (int16_t)(series + 2); // only bit 0 counts
        g_RacePhase = 0;
        g_PlayerCar = CarState{};
        // These preset values show which fields InitPlayerCar keeps (y, tires, transmission) and
        // which it resets (rpm, drag, wrong-way timer, auto-steer, hold frames, needle).
        g_PlayerCar.y = 1234;
        g_PlayerCar.player.tires = 3;
        g_PlayerCar.player.transmission = 1;
        g_EngineRpm = 900;
        g_DragScale = 500;
        g_WrongWayTimer = 40;
        g_PlayerAutoSteer = 1;
        g_SteerHoldFrames = 55;
        g_TachoNeedleSprite.x = g_TachoNeedleSprite.y = 0;
        g_TachoNeedleQuad[1] = {};
        InitPlayerCar(&g_PlayerCar);
        const CarState &c = g_PlayerCar;
        // The player's start record in the event data is at 852 for the forward direction and 996
        // for reverse. It holds x and z as little-endian 32-bit values and the track point as a
        // 16-bit value at offset 8.
        const uint8_t *record = g_TrackEventData + (series != 0 ? 996 : 852);
        EXPECT_EQ(g_RacePhase, 2);
        EXPECT_EQ(g_RaceSeries, series);
        // The needle and dial of the builder's layout: tip 36 long, 3 wide
        // each side; dial at centre (268, 196) plus (-46, -44).
        EXPECT_EQ(g_TachoNeedleQuad[1].x, -3);
        EXPECT_EQ(g_TachoNeedleQuad[1].y, -36);
        EXPECT_EQ(g_TachoNeedleSprite.x, 222);
        EXPECT_EQ(g_TachoNeedleSprite.y, 152);
        EXPECT_EQ(c.heading, series != 0 ? 1024 : 3072);
        EXPECT_EQ(c.travelHeading, c.heading);
        EXPECT_EQ(c.player.steerTarget, c.heading);
        EXPECT_EQ(c.bodyOffsetX, series != 0 ? -50 : 50);
        EXPECT_EQ(c.bodyOffsetZ, 0);
        // Only x carries the body offset, because the offset along z is 0 on this straight.
        EXPECT_EQ(c.x, LeReadS32(record) + c.bodyOffsetX);
        EXPECT_EQ(c.z, LeReadS32(record + 4));
        EXPECT_EQ(c.trackPoint, LeReadS16(record + 8));
        EXPECT_EQ(c.startPoint, c.trackPoint);
        EXPECT_EQ(c.backwards, series);
        EXPECT_EQ(c.previousLapPosition, c.lapPosition);
        EXPECT_EQ(c.previousY, c.y);
        EXPECT_EQ(c.previousHeading, c.heading);
        if (series == 0) {
            // Behind the line: a negative lap base, just short of a lap.
            EXPECT_LT(c.lapBase, 0);
            // The start lies less than 400 short of a full lap, so the first crossing of the line
            // begins lap 1.
            EXPECT_GT(c.lapPosition, m_built.lapLength - 400);
            EXPECT_LT(c.lapPosition, m_built.lapLength);
        }
        EXPECT_EQ(c.player.tires, 3);
        EXPECT_EQ(c.player.transmission, 1);
        EXPECT_EQ(g_HudGlyphClut, kHudGlyphClutManual);
        EXPECT_EQ(c.model, 23);
        EXPECT_EQ(c.active, 1);
        EXPECT_EQ(c.player.motionState, kCarMotionStandingStart);
        EXPECT_EQ(c.player.gear, 1);
        EXPECT_EQ(c.player.lastGear, 1);
        EXPECT_EQ(c.player.driveScale, 1);
        EXPECT_EQ(c.racePosition, 1);
        EXPECT_EQ(c.lapPanelMark, -1);
        // This works out to 327040 / 160 = 2044.
        EXPECT_EQ(c.player.topSpeed, 280 * 1168 / 160);
        EXPECT_EQ(g_EngineRpm, 0);
        EXPECT_EQ(g_DragScale, 1000);
        EXPECT_EQ(g_WrongWayTimer, 0);
        EXPECT_EQ(g_PlayerAutoSteer, 0);
        EXPECT_EQ(g_SteerHoldFrames, 0); // the limiter squeal waits for 41 frames at full lock
    }
}

TEST_F(PlayerCarTest, TransmissionFromTheCarTable)
{
    // Only car 4 in the table has a manual gearbox.
    CarSlotTable table = {};
    table.cars[4].transmission = 1;
    struct Case {
        CarSlotTable *table;
        int32_t index;
        int16_t before;
        int16_t expected;
    } cases[] = {
        {&table, 4, 0, 1}, {&table, 5, 1, 0}, {&table, 13, 1, 1}, {&table, -1, 0, 0}, {nullptr, 4, 1, 1},
    };
    // The record passed is the one set up; the game's own stays as it was.
    g_PlayerCar = CarState{};
    g_PlayerCar.player.transmission = 7;
    // Index 5 takes 0 from the table. Indices 13 and -1, like a null table, leave the record's own
    // value.
    for (const Case &c : cases) {
        g_CarTable = c.table;
        g_PlayerCarIndex = c.index;
        CarState car{};
        car.player.transmission = c.before;
        InitPlayerCar(&car);
        EXPECT_EQ(car.player.transmission, c.expected) << c.index;
        EXPECT_EQ(car.model, 23) << c.index;
        EXPECT_EQ(g_PlayerCar.player.transmission, 7) << c.index;
        // The HUD glyph colour table follows the transmission that results.
        EXPECT_EQ(g_HudGlyphClut, c.expected != 0 ? kHudGlyphClutManual : kHudGlyphClutAutomatic);
    }
    // The index is put back to 0 so later tests read the table's first car.
    g_PlayerCarIndex = 0;
}

// A record off every segment keeps its point and takes that point's place;
// a negative point index counts from the end.
TEST_F(PlayerCarTest, StartOffTheRoadKeepsTheStartPoint)
{
    InstallOval();
    struct Case {
        int16_t index;
        int32_t point;
    } cases[] = {{5, 5}, {-1, m_built.pointCount - 1}, {(int16_t)(m_built.pointCount + 2), 2}};
    for (const Case &c : cases) {
        // The installed event data is overwritten in place. The next SetUp uninstalls the track,
        // so the change lasts only for this test.
        uint8_t *record = const_cast<uint8_t *>(g_TrackEventData) + 852;
        // These coordinates lie far from any segment, so the start falls back to the record's
        // point.
        LeWrite32(record, 5000000);
        LeWrite32(record + 4, 5000000);
        LeWrite16(record + 8, (uint16_t)c.index);
        InitPlayerCar(&g_PlayerCar);
        // Index -1 becomes pointCount - 1, and pointCount + 2 wraps around to 2.
        const TrackPoint p = TrackPointAt(c.point);
        EXPECT_EQ(g_PlayerCar.trackPoint, c.point) << c.index;
        EXPECT_EQ(g_PlayerCar.startPoint, c.point) << c.index;
        EXPECT_EQ(g_PlayerCar.x, p.x + g_PlayerCar.bodyOffsetX) << c.index;
        EXPECT_EQ(g_PlayerCar.z, p.z + g_PlayerCar.bodyOffsetZ) << c.index;
        // The heading is taken from the point, as 3072 less the point heading, masked to 12 bits.
        EXPECT_EQ(g_PlayerCar.heading, (3072 - p.heading) & 0xFFF) << c.index;
    }
}

// Without a specification the car is placed and never moves.
TEST_F(PlayerCarTest, NoSpecificationStandsStill)
{
    InstallOval();
    // The specification is removed after the oval's install and before the car is placed.
    g_CarSpec = nullptr;
    InitPlayerCar(&g_PlayerCar);
    const CarState placed = g_PlayerCar;
    g_PadType = kPadTypeDigital;
    // Every button is held on a digital pad for ten frames, so any move would have input to act
    // on.
    g_PadHeld = 0xFFFF;
    for (int i = 0; i < 10; i++) {
        UpdatePlayerCar(&g_PlayerCar);
    }
    // A byte comparison of the whole record shows that the updates write nothing.
    EXPECT_EQ(memcmp(&placed, &g_PlayerCar, sizeof(CarState)), 0);
}

} // namespace
