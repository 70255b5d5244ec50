// The player car at the road edge and against rival cars, on the oval
// builder's first straight (points head 0, road 200 wide on each side); the
// player drives the race direction (heading 3072, toward -x) and rivals are
// placed relative to it by lap distance, lateral offset and height.
#include "data/track_pack.h"
#include "game/car/car_drivetrain.h"
#include "game/car/car_mechanics.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/sound/sound_state.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "tests/game/car_spec_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <vector>

namespace {

class PlayerCarContact : public ::testing::Test {
protected:
    void SetUp() override
    {
        UninstallTrackData();
        m_built = TrackOvalBuild(TrackOvalSpec{});
        ASSERT_EQ(InstallTrackRuntimeAssetPack(m_built.pack.bytes.data(), m_built.pack.bytes.size(), 88, 1), 1);
        InstallCarSpec(CarSpecBuilderSpec{});
        g_RaceSeries = 0;
        g_RacePhase = 2;
        g_GrandPrixMode = 1;
        g_MirrorMode = 0;
        g_WrongWayTimer = 0;
        g_DragScale = 1000;
        g_GripLossTimer = 0;
        g_ShiftTargetRpm = 0;
        for (CarState &rival : g_Cars) {
            rival = CarState{};
            rival.route = -1;
        }
        // Mid-way along segment 1, on the centre line.
        ASSERT_EQ(TrackPointAt(1).heading, 0);
        car = CarState{};
        PlaceOnStraight(&car, 1, 0.5, 0);
        car.heading = 3072;
        car.travelHeading = 3072;
        car.speed = 1000;
    }
    void TearDown() override
    {
        g_CarSpec = nullptr;
        g_RacePhase = 0;
        g_GrandPrixMode = 0;
        for (CarState &rival : g_Cars) {
            rival = CarState{};
        }
        g_PlayerCar = CarState{};
        g_WrongWayTimer = 0;
        UninstallTrackData();
    }

    // A car on segment i at fraction f of it, lateral offset v.
    void PlaceOnStraight(CarState *c, int32_t i, double f, int32_t v)
    {
        const TrackPoint p = TrackPointAt(i);
        c->x = (int32_t)lround(p.x + f * p.segmentLength);
        c->z = p.z + v;
        c->trackPoint = i;
        UpdateCarTrackState(c, i, &kRivalFrameMargins);
    }

    // Rival slot k, `ahead` along the race direction (toward -x), with the
    // lap distance, lateral offset and height of that place.
    CarState *Rival(int32_t k, int32_t ahead, int32_t lateral = 0, int32_t dy = 0)
    {
        CarState *r = &g_Cars[k];
        *r = CarState{};
        r->route = 0;
        r->x = car.x - ahead;
        r->z = car.z + lateral;
        r->y = car.y + dy;
        r->heading = 3072;
        r->lateralOffset = car.lateralOffset + lateral;
        r->lapPosition = (car.lapPosition + ahead + m_built.lapLength) % m_built.lapLength;
        return r;
    }

    // One cue played since `before` (cue >= 0), or none (cue -1).
    static void ExpectCue(int32_t before, int32_t cue, const char *name)
    {
        if (cue < 0) {
            EXPECT_EQ(g_SoundCueLog.count, before) << name;
            return;
        }
        EXPECT_EQ(g_SoundCueLog.count, before + 1) << name;
        EXPECT_EQ(SoundCueLogLast(), cue) << name;
    }

    TrackOvalBuilt m_built;
    CarState car{};
};

TEST_F(PlayerCarContact, CornerMarginsAlongAndAcrossTheRoad)
{
    GteMatrix m = {};
    GteShortVector along = {0, 0, 0, 0};
    RotMatrix(&along, &m);
    TrackEdgeMargins margins;
    MeasurePlayerTrackLimits(&m, &margins);
    // x of the corners x 4: -60, 60, -32, 32.
    EXPECT_EQ(margins.positiveInset, 60);
    EXPECT_EQ(margins.negativeValue, -60);
    EXPECT_EQ(margins.positiveCode, 2);
    EXPECT_EQ(margins.negativeCode, 1);
    // A quarter turn: x follows the corners' z (80, 80, -40, -40), so the
    // front corners give the positive side (the first of equals) and the
    // rear ones the negative.
    GteShortVector across = {0, 1024, 0, 0};
    RotMatrix(&across, &m);
    MeasurePlayerTrackLimits(&m, &margins);
    EXPECT_NEAR(margins.positiveInset, 80, 1);
    EXPECT_NEAR(margins.negativeValue, -40, 1);
    EXPECT_EQ(margins.positiveCode, 1);
    EXPECT_EQ(margins.negativeCode, 3);
}

// The road spans -(200 - 60) .. 200 - 60 for this car: 30 past 140 is
// pushed back with corner 2's code and a 15-frame knockback.
TEST_F(PlayerCarContact, RoadEdgePushesBackWithTheCornerCode)
{
    struct Case {
        int32_t lateral;
        int32_t speed;
        int32_t edge;
        int32_t knockback;
    } cases[] = {
        {170, 1000, 2, 15}, {-170, 1000, 1, 30}, {130, 1000, 0, 0}, {170, 64, 2, 15}, {170, 63, 0, 15},
        {-170, 10, 1, 30},
    };
    for (const Case &c : cases) {
        // The projection sets a knockback only for the player's own record.
        g_PlayerCar = car;
        CarState &p = g_PlayerCar;
        p.z = car.z + c.lateral;
        p.speed = c.speed;
        const int32_t edge = ResolvePlayerTrackContact(&p);
        EXPECT_EQ(edge, c.edge) << c.lateral << " " << c.speed;
        EXPECT_EQ(p.knockbackFrames, c.knockback) << c.lateral << " " << c.speed;
        if (c.knockback != 0) {
            EXPECT_LE(abs(p.lateralOffset), 140) << c.lateral;
            EXPECT_EQ(p.knockbackActive, 1);
        }
    }
}

TEST_F(PlayerCarContact, CloseTestedAndSlipstreamRivals)
{
    // A rival 40 ahead in the lane: its rear corners sit in the player's
    // front-left quad.
    Rival(0, 40);
    EXPECT_EQ(CollidePlayerWithCars(&car), 1);
    EXPECT_EQ(g_Cars[0].contact, 1);

    // Lap distances that decide the test, for a rival on the player's spot:
    // 199 ahead is close, 200 is not; length - 199 is tested, length - 200
    // is not.
    struct Case {
        int32_t ahead;
        int32_t hopDifference;
        int32_t dy;
        int32_t lateral;
        int32_t hit;
        int32_t drag;
    } cases[] = {
        {199, 0, 0, 0, 1, 700},
        {200, 0, 0, 0, 0, 800}, // slipstream: 1000 - 800 / 4
        {199, 0, 60, 0, 0, 800}, // too high for close: slipstream
        {-199, 0, 0, 0, 1, 1000},
        {-200, 0, 0, 0, 0, 1000},
        {-199, 0, 60, 0, 0, 1000},
        {50, 0, 0, 99, 1, 1000},
        {50, 0, 0, 100, 0, 1000},
        {199, 0, 0, 49, 1, 700},
        {199, 0, 0, 50, 1, 1000},
        {50, 1, 25, 0, 1, 700}, // another hop state: close whatever dy up to 25
        {50, 1, 26, 0, 0, 1000},
        {50, 1, 0, 100, 0, 1000},
        {-199, 1, 0, 0, 1, 1000},
        {300, 0, 0, 49, 0, 825},
        {999, 0, 0, 0, 0, 1000},
        {300, 0, 0, 50, 0, 1000},
    };
    for (const Case &c : cases) {
        g_DragScale = 1000;
        CarState *r = Rival(0, 0, 0, c.dy);
        r->lapPosition = (car.lapPosition + c.ahead + m_built.lapLength) % m_built.lapLength;
        r->lateralOffset = car.lateralOffset + c.lateral;
        r->hopState = (int16_t)c.hopDifference;
        const int32_t hit = CollidePlayerWithCars(&car) != 0;
        EXPECT_EQ(hit, c.hit) << c.ahead << " hop " << c.hopDifference << " dy " << c.dy << " lat " << c.lateral;
        EXPECT_EQ(g_DragScale, c.drag) << c.ahead << " hop " << c.hopDifference << " dy " << c.dy << " lat "
                                       << c.lateral;
    }

    // Two rivals in slipstream range: the later one sets the drag.
    g_Cars[0] = CarState{};
    g_Cars[0].route = -1;
    Rival(3, 500);
    Rival(7, 300);
    CollidePlayerWithCars(&car);
    EXPECT_EQ(g_DragScale, 825);
    Rival(3, 300);
    Rival(7, 500);
    CollidePlayerWithCars(&car);
    EXPECT_EQ(g_DragScale, 875);

    // Outside grand prix and custom races nothing is tested.
    Rival(3, 40);
    g_GrandPrixMode = 0;
    g_RaceSession.kind = kRaceKindProgress;
    g_DragScale = 1000;
    EXPECT_EQ(CollidePlayerWithCars(&car), 0);
    g_RaceSession.kind = kRaceKindCustom;
    EXPECT_EQ(CollidePlayerWithCars(&car), 1);
    g_RaceSession.kind = kRaceKindProgress;
}

TEST_F(PlayerCarContact, HitSoundsAndGripLoss)
{
    struct Case {
        const char *name;
        int32_t ahead;
        int32_t lateral;
        int16_t knockbackFrames;
        int16_t phase;
        int32_t mirror;
        int32_t cue; // -1 none
    } cases[] = {
        {"front straight on", 40, 0, 0, 2, 0, 10},
        {"rear straight on", -120, 0, 0, 2, 0, 13},
        {"knockback 10", 40, 0, 10, 2, 0, 10},
        {"knockback 11", 40, 0, 11, 2, 0, -1},
        {"phase 3", 40, 0, 0, 3, 0, -1},
        // Positive lateral offsets lie on the car's right (quad 2).
        {"front right, lat 30", 40, 30, 0, 2, 0, 12},
        {"front right mirrored", 40, 30, 0, 2, 1, 11},
        {"front left, lat 30", 40, -30, 0, 2, 0, 11},
        {"front left mirrored", 40, -30, 0, 2, 1, 12},
        {"lat 29 is straight on", 40, 29, 0, 2, 0, 10},
    };
    for (const Case &c : cases) {
        CarState p = car;
        p.knockbackFrames = c.knockbackFrames;
        g_RacePhase = c.phase;
        g_MirrorMode = c.mirror;
        Rival(0, c.ahead, c.lateral);
        const int32_t before = g_SoundCueLog.count;
        const int32_t quad = CollidePlayerWithCars(&p);
        ASSERT_NE(quad, 0) << c.name;
        EXPECT_EQ(quad <= 2, c.ahead > 0) << c.name;
        ExpectCue(before, c.cue, c.name);
    }
    g_RacePhase = 2;
    g_MirrorMode = 0;

    // A front hit: grip lost for 30 frames when more than 400 faster.
    for (int32_t difference : {400, 401}) {
        CarState p = car;
        CarState *r = Rival(0, 40);
        r->speed = p.speed - difference;
        g_GripLossTimer = 99;
        CollidePlayerWithCars(&p);
        EXPECT_EQ(g_GripLossTimer, difference > 400 ? 30 : 15);
    }
}

// kx = (rival velocity - player velocity) / 32 = (640 - 0) / 32 = 20;
// a knockback keeps half.
TEST_F(PlayerCarContact, HitResponseByDirectionAndWrongWayTimer)
{
    struct Case {
        const char *name;
        int32_t ahead;
        int16_t backwards;
        int32_t speed;
        int16_t wrongWay;
        int16_t playerKick; // knockback x after the hit
        int16_t rivalKick;
        int32_t thrust;
        int32_t wheelTorque;
    } cases[] = {
        {"front, race direction, fast", 40, 0, 1000, 0, 0, 10, 50, 80000},
        {"front, race direction, slow", 40, 0, 40, 0, -10, 10, 50, 80000},
        {"front, wrong way, timer 9", 40, 1, 1000, 9, 0, 10, 0, 0},
        {"front, wrong way, timer 10", 40, 1, 1000, 10, 0, 0, 0, 0},
        {"front, wrong way, speed 80", 40, 1, 80, 10, 0, 10, 0, 0},
        {"front, wrong way, speed 40", 40, 1, 40, 10, -10, 10, 0, 0},
        // Rear: kx -= the rival's knockback x (4): 16.
        {"rear, race direction", -120, 0, 1000, 10, -8, 0, 100, 100000},
        {"rear, wrong way, timer 9", -120, 1, 1000, 9, -8, 0, 100, 100000},
        {"rear, wrong way, timer 10", -120, 1, 1000, 10, 0, 0, 100, 100000},
        {"rear, wrong way, slow", -120, 1, 80, 10, -8, 0, 100, 100000},
    };
    for (const Case &c : cases) {
        CarState p = car;
        p.backwards = c.backwards;
        p.speed = c.speed;
        p.thrust = 100;
        p.player.wheelTorque = 100000;
        g_WrongWayTimer = c.wrongWay;
        CarState *r = Rival(0, c.ahead);
        r->rival.velocityX = 640;
        r->knockbackX = 4;
        r->speed = 0;
        r->thrust = 30;
        r->rival.recoveryFrames = 12;
        const int32_t quad = CollidePlayerWithCars(&p);
        ASSERT_EQ(quad <= 2, c.ahead > 0) << c.name;
        EXPECT_EQ(p.knockbackX, c.playerKick) << c.name;
        EXPECT_EQ(p.knockbackFrames, 15) << c.name;
        EXPECT_EQ(r->knockbackX, c.rivalKick) << c.name;
        EXPECT_EQ(p.thrust, c.thrust) << c.name;
        EXPECT_EQ(p.player.wheelTorque, c.wheelTorque) << c.name;
        if (c.ahead < 0) {
            // A rear hit starts the rival's recovery and halves its drive.
            EXPECT_EQ(r->rival.recoveryCountdown, 12) << c.name;
            EXPECT_EQ(r->thrust, 15) << c.name;
        } else {
            EXPECT_EQ(r->rival.recoveryCountdown, 0) << c.name;
            EXPECT_EQ(r->thrust, 30) << c.name;
        }
    }
}

TEST_F(PlayerCarContact, ContactResponseHitOutranksEdge)
{
    // A hit: spin energy -1000 and, above speed 80, the drive trimmed.
    CarState p = car;
    p.speed = 1000;
    p.player.spinEnergy = 0;
    p.player.wheelTorque = 100000;
    p.player.shiftThrust = 200;
    g_ShiftTargetRpm = 6000;
    ApplyPlayerContactResponse(&p, 2, 1);
    EXPECT_EQ(p.player.spinEnergy, -1000);
    EXPECT_EQ(p.speed, 970);
    EXPECT_EQ(p.player.wheelTorque, 98000);
    EXPECT_EQ(p.player.shiftThrust, 190);
    EXPECT_EQ(g_ShiftTargetRpm, 5700);
    p.speed = 80;
    ApplyPlayerContactResponse(&p, 0, 3);
    EXPECT_EQ(p.speed, 80);
    EXPECT_EQ(p.player.spinEnergy, -2000);

    // Neither: the start jitter moves y.
    p.player.startJitterY = 3;
    const int32_t y = p.y;
    ApplyPlayerContactResponse(&p, 0, 0);
    EXPECT_EQ(p.y, y + 3);
}

// Travel along the road (a = 0, s = 0): k = 85, speed x 87 / 100. Across it
// (a = 1024, s = 4096): k = 65, speed x 47 / 100, and edges 3 and 4 sound
// only when 47 x speed reaches 8100 (speed 173).
TEST_F(PlayerCarContact, EdgeResponseAndItsSound)
{
    struct Case {
        const char *name;
        int32_t travel;
        int32_t edge;
        int32_t speed;
        int16_t knockbackFrames;
        int16_t phase;
        int32_t mirror;
        int32_t speedAfter;
        int32_t cue;
    } cases[] = {
        {"along, edge 1", 3072, 1, 1000, 15, 2, 0, 870, 11},
        {"along, edge 3", 3072, 3, 1000, 15, 2, 0, 870, 11},
        {"along, edge 2", 3072, 2, 1000, 15, 2, 0, 870, 12},
        {"along, edge 4 mirrored", 3072, 4, 1000, 15, 2, 1, 870, 11},
        {"along, edge 1 mirrored", 3072, 1, 1000, 15, 2, 1, 870, 12},
        {"along, knockback 14", 3072, 1, 1000, 14, 2, 0, 870, -1},
        {"along, phase 3", 3072, 1, 1000, 15, 3, 0, 870, -1},
        {"along, edge 5", 3072, 5, 1000, 15, 2, 0, 870, -1},
        {"across, edge 1", 2048, 1, 100, 15, 2, 0, 47, 10},
        {"across, edge 2", 2048, 2, 100, 15, 2, 0, 47, 10},
        {"across, edge 3, speed 172", 2048, 3, 172, 15, 2, 0, 80, -1},
        {"across, edge 4, speed 173", 2048, 4, 173, 15, 2, 0, 81, 13},
    };
    for (const Case &c : cases) {
        CarState p = car;
        p.travelHeading = c.travel;
        p.speed = c.speed;
        p.knockbackFrames = c.knockbackFrames;
        p.player.spinEnergy = 0;
        p.player.wheelTorque = 100000;
        g_RacePhase = c.phase;
        g_MirrorMode = c.mirror;
        const int32_t before = g_SoundCueLog.count;
        ApplyPlayerContactResponse(&p, c.edge, 0);
        EXPECT_EQ(p.speed, c.speedAfter) << c.name;
        EXPECT_EQ(p.player.spinEnergy, -5000) << c.name;
        EXPECT_EQ(p.player.wheelTorque, c.travel == 3072 ? 85000 : 65000) << c.name;
        ExpectCue(before, c.cue, c.name);
    }
    g_RacePhase = 2;
    g_MirrorMode = 0;
}

} // namespace
