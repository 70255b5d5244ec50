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

} // namespace
