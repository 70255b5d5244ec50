// The render world's car parts against the classic car drawing: for cars
// in many poses, each published part's transform (position, quaternion,
// scale 0.25) must put a model point where the object matrix the geometry
// unit held for that part puts it, taken into render axes with
// S = diag(1, -1, -1). The camera looks straight down +z, so the object
// matrix is the part's own rotation and its translation 4 x (part - camera).
#include "data/car_model.h"
#include "game/car/car_draw.h"
#include "game/data/game_data.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "port/base/runtime_config.h"
#include "render/game_render_world.h"
#include "render/render_view.h"
#include "tests/game/car_draw_fixture.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

using zvtest::CarDrawTest;
using zvtest::g_RecordedScopes;

// A model point through an instance's transform, in render space.
RenderVec3 ThroughInstance(const RenderTransform &t, const float v[3])
{
    float rows[9];
    EXPECT_EQ(RenderQuaternionRows(t.quaternion, rows), 1);
    const RenderVec3 turned = RenderMultiplyRows(rows, {v[0] * t.scale.x, -v[1] * t.scale.y, -v[2] * t.scale.z});
    return {t.position.x + turned.x, t.position.y + turned.y, t.position.z + turned.z};
}

// The same point as the classic drawing places it: camera + (R v / 4096 +
// t) / 4 in game axes, then S.
RenderVec3 ThroughObjectMatrix(const zvtest::RecordedScope &scope, const float v[3])
{
    float game[3];
    for (int32_t r = 0; r < 3; r++) {
        const float rotated = ((float)scope.rotation[r * 3] * v[0] + (float)scope.rotation[r * 3 + 1] * v[1] +
                               (float)scope.rotation[r * 3 + 2] * v[2]) / 4096.0f;
        game[r] = (rotated + (float)scope.translation[r]) / 4.0f;
    }
    return {(float)g_Camera.x + game[0], -((float)g_Camera.y + game[1]), -((float)g_Camera.z + game[2])};
}

// Parts 0..4 against the classic scopes (upper body twice, lower body,
// axle wheels, +x and -x single wheels): part 0 the lower body, 1 the upper
// body, 2 the axle wheels, 3 and 4 the single wheels.
void ExpectPartsMatchTheScopes(const std::vector<RenderInstance> &parts)
{
    const float points[][3] = {{400, 0, 0}, {0, 400, 0}, {0, 0, 400}, {-150, 90, 260}};
    const size_t scopeOfPart[5] = {2, 0, 3, 4, 5};
    ASSERT_EQ(g_RecordedScopes.size(), 6u);
    ASSERT_EQ(parts.size(), 5u);
    for (size_t i = 0; i < parts.size(); i++) {
        SCOPED_TRACE(parts[i].part);
        EXPECT_EQ(parts[i].part, i);
        EXPECT_EQ(parts[i].subId, (uint32_t)g_RecordedScopes[scopeOfPart[i]].id);
        for (const float *v : points) {
            const RenderVec3 published = ThroughInstance(parts[i].current, v);
            const RenderVec3 classic = ThroughObjectMatrix(g_RecordedScopes[scopeOfPart[i]], v);
            // A unit of the wheel offset's truncation and a few 4.12 units
            // of the products at 100 world units.
            EXPECT_NEAR(published.x, classic.x, 1.2f);
            EXPECT_NEAR(published.y, classic.y, 1.2f);
            EXPECT_NEAR(published.z, classic.z, 1.2f);
        }
    }
}

void LookDownZ(int32_t x, int32_t y, int32_t z)
{
    g_Camera = {};
    g_Camera.x = x, g_Camera.y = y, g_Camera.z = z - 1000;
    SetCameraRotMatrix(&g_RenderState, &g_Camera);
}

TEST_F(CarDrawTest, AssembledPartsMatchTheClassicDrawing)
{
    // The last three turn the car since last frame: the upper body keeps
    // the earlier heading, pitch, roll and height.
    struct Pose {
        int32_t heading, pitch, roll, rollRate, wheelAngle, wheelSpin, yDrop;
        int32_t turned, tilted, rolled;
    } poses[] = {
        {2048, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1024, 0, 0, 0, 100, 0, 0, 0, 0, 0},
        {300, 120, -80, 30, -150, 700, 0, 0, 0, 0},
        {3500, -200, 150, -60, 60, 0x1000 | 2000, 40, 300, -90, 120},
        {2900, 50, 400, 100, -40, 4000, 12, -500, 60, -250},
        {100, 0, 0, 0, 0, 0, 25, 400, 0, 0},
    };
    for (const Pose &pose : poses) {
        SCOPED_TRACE(pose.heading);
        zvtest::ClearRecordedCapture();
        NextWorldFrame();
        LookDownZ(kCarX, kCarY, kCarZ);
        CarState &car = PlaceRival(0, 0);
        car.heading = pose.heading;
        car.previousHeading = pose.heading - pose.turned;
        car.pitch = pose.pitch;
        car.previousPitch = pose.pitch - pose.tilted;
        car.roll = pose.roll;
        car.previousRoll = pose.roll - pose.rolled;
        car.rollRate = pose.rollRate;
        car.wheelAngle = pose.wheelAngle;
        car.wheelSpin = pose.wheelSpin;
        car.y = kCarY - pose.yDrop; // at or above last frame's height
        DrawCar(&car);
        ExpectPartsMatchTheScopes(CarInstances());
    }
}

// race.rival_body 30 shows the player's car as entry 8 with the wheels the
// classic drawing gives a rival body for the player: the steer x -300 /
// 4096 as the wheel angle, doubled.
TEST_F(CarDrawTest, ARivalBodySettingAgreesWithTheClassicRivalBody)
{
    int32_t model = -1;
    for (int32_t m = 0; m < kCarModelEntryCount && model < 0; m++) {
        model = g_CarModelByCourse[0][m] == 8 ? m : -1;
    }
    ASSERT_GE(model, 0);
    CarModelAsset asset{};
    g_CarModelAsset = &asset;
    struct Settings {
        ~Settings() { RuntimeConfigReset(); }
    } emptiedAfter;
    Store("race.rival_body", "30");
    GameRenderWorldResetForTests();
    GameRenderWorldBeginFrame(1);
    LookDownZ(kCarX, kCarY, kCarZ);
    CarState &car = g_PlayerCar;
    memset(&car, 0, sizeof(car));
    car.x = kCarX, car.y = car.previousY = kCarY, car.z = kCarZ;
    car.heading = car.previousHeading = 700;
    car.wheelSpin = 900;
    car.player.steer = 2500;
    car.model = (int16_t)model;
    car.wheelAngle = 2500 * -300 / 4096;
    DrawCar(&car); // as the custom race's rival body is drawn
    NextWorldFrame();
    car.model = kPlayerCarModel;
    car.wheelAngle = 1234; // its own wheel angle plays no part
    GameRenderWorldSubmitPlayerCar(&car, 0, 0);
    ExpectPartsMatchTheScopes(CarInstances());
}

// A car crossing the builder oval's zones: the lap positions of five race
// frames in which the autopilot at speed 8,000 (320 units a frame) took the
// player across the grey zone of kind 5 at 5,000..6,000 in time attack on
// course 1, and one position in each other zone. The classic drawing lights
// the car's lit faces with the scene's colour matrix scaled by the zone,
// worked by hand here: every row by c = 256 - 3w / 4 in a grey zone (w its
// 0..256 weight); rows 256, 256 - w / 2 and c in the warm kind 0. The
// render world's parts of the same car carry that scaling as their tint,
// channel for row, frame for frame. The builder's bodies are flat quads,
// which the console draws in their own colour, lit by nothing: the classic
// picture shows no zone on them (nor the sun), while the modern one lights
// every face.
TEST_F(CarDrawTest, ThePartsTintIsTheClassicZoneColourMatrix)
{
    zvtest::UseOvalTrackZones();
    const struct {
        int32_t lapPosition;
        int32_t rows[3]; // each row of the scene's colour matrix x this / 256
    } frames[] = {
        {4900, {256, 256, 256}}, // before the zone
        {5219, {92, 92, 92}},    // 219 in: c = 256 - 657 / 4
        {5539, {64, 64, 64}},    // all in
        {5860, {151, 151, 151}}, // 140 before its end
        {6179, {256, 256, 256}}, // past it
        {400, {256, 206, 181}},  // kind 0, 100 in: the warm tint
        {1200, {256, 256, 256}}, // kind 2 sets the reverb only
        {2900, {64, 64, 64}},    // 0xFFFD, leaving: held dark
        {3619, {64, 64, 64}},    // 0x8002: dark throughout
    };
    const GteMatrix &sceneColour = zvtest::kTestSceneColour; // diagonal
    const int32_t scene[3] = {sceneColour.m[0][0], sceneColour.m[1][1], sceneColour.m[2][2]};
    for (int32_t distance : {1000, 5000}) { // drawn close, part by part, and as one model
        std::vector<uint32_t> unlit;
        for (const auto &frame : frames) {
            SCOPED_TRACE(distance * 100000 + frame.lapPosition);
            zvtest::ClearRecordedCapture();
            NextWorldFrame();
            UseContext(1);
            PlaceCamera(distance);
            CarState &car = PlaceRival(0, 0);
            car.lapPosition = frame.lapPosition;
            DrawCar(&car);

            ASSERT_FALSE(g_RecordedScopes.empty());
            for (const zvtest::RecordedScope &scope : g_RecordedScopes) {
                for (int32_t r = 0; r < 3; r++) {
                    EXPECT_EQ(scope.colour[4 * r], scene[r] * frame.rows[r] / 256) << "row " << r;
                }
            }
            const int32_t *colour = g_RecordedScopes[0].colour;
            const std::vector<RenderInstance> parts = CarInstances();
            ASSERT_EQ(parts.size(), distance == 1000 ? 5u : 1u);
            for (const RenderInstance &part : parts) {
                // The classic matrix's integer rounding: below 1 / 256.
                EXPECT_NEAR(part.lightTint.x, (float)colour[0] / (float)scene[0], 1.0f / 256.0f);
                EXPECT_NEAR(part.lightTint.y, (float)colour[4] / (float)scene[1], 1.0f / 256.0f);
                EXPECT_NEAR(part.lightTint.z, (float)colour[8] / (float)scene[2], 1.0f / 256.0f);
            }

            std::vector<uint32_t> flat;
            for (const zvtest::OtPacket &packet : Packets()) {
                flat.push_back(packet.words[0]);
            }
            EXPECT_FALSE(flat.empty());
            if (unlit.empty()) {
                unlit = flat;
            }
            EXPECT_EQ(flat, unlit) << "the flat quads' colours";
        }
    }
}

} // namespace
