// Car lamps: the lamp table each car body gets, and the spot lights its lit
// lamps cast, against values worked by hand.
#include "render/car_lamp_tables.h"
#include "render/car_lights.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

// Body builds a zeroed instance of the given kind, asset, sub id and part, at a scale of 0.25 on
// every axis. That scale is what shrinks table positions in the spot tests, for example -64.9 *
// 0.25 = -16.225.
RenderInstance Body(uint32_t kind, uint32_t assetId, uint32_t subId, uint8_t part)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.kind = kind;
    instance.assetId = assetId;
    instance.subId = subId;
    instance.part = part;
    instance.current.scale = {0.25f, 0.25f, 0.25f};
    return instance;
}

// Every field is compared exactly, because the tables are expected to hold these literal values
// rather than computed ones.
void ExpectLamp(const CarLamp &got, const CarLamp &want)
{
    EXPECT_EQ(got.material, want.material);
    EXPECT_EQ(got.u0, want.u0);
    EXPECT_EQ(got.v0, want.v0);
    EXPECT_EQ(got.u1, want.u1);
    EXPECT_EQ(got.v1, want.v1);
    EXPECT_EQ(got.position.x, want.position.x);
    EXPECT_EQ(got.position.y, want.position.y);
    EXPECT_EQ(got.position.z, want.position.z);
    EXPECT_EQ(got.levelKind, want.levelKind);
    EXPECT_EQ(got.roundLens, want.roundLens);
}

// The player's own car and the track-bank cars' reference rows, with two
// tail lamps 20 units inboard on the six-lamp bodies.
const CarLamp kPlayerRow[6] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, 0, 1}, {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, 0, 1},
    {0, 0, 0, 0, 0, {-74, 47, -48}, 3, 0},                {0, 0, 0, 0, 0, {74, 47, -48}, 3, 0},
    {0, 0, 0, 0, 0, {-54, 47, -48}, 1, 0},                {0, 0, 0, 0, 0, {54, 47, -48}, 1, 0},
};
// Unlike the player row, the class row lists its rear lamps with positive x first. Its rear lamps
// sit at z -127.4: level kind 3 on the outer pair and 1 on the inner pair.
const CarLamp kClassRow[6] = {
    {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, 0, 0}, {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, 0, 0},
    {0, 0, 0, 0, 0, {93.0f, 40, -127.4f}, 3, 0},    {0, 0, 0, 0, 0, {-99.4f, 40, -127.4f}, 3, 0},
    {0, 0, 0, 0, 0, {73.0f, 40, -127.4f}, 1, 0},    {0, 0, 0, 0, 0, {-79.4f, 40, -127.4f}, 1, 0},
};

TEST(CarLamps, EveryTableHoldsItsReferenceRow)
{
    // Player assets are the even numbers 10 to 72. Assets 38 to 44 get six lamps and the rest
    // four; in every table the lamps match the first rows of kPlayerRow.
    for (uint32_t asset = 10; asset <= 72; asset += 2) {
        const RenderInstance body = Body(kAssetKindModel, asset, 0, 0);
        const CarLamp *lamps = nullptr;
        const int32_t count = CarLamps(&body, &lamps);
        ASSERT_EQ(count, asset >= 38 && asset <= 44 ? 6 : 4) << asset;
        for (int32_t n = 0; n < count; n++) {
            SCOPED_TRACE(testing::Message() << "player " << asset << " lamp " << n);
            ExpectLamp(lamps[n], kPlayerRow[n]);
        }
    }
    // Each bank asset, with sub ids 0 to 30 in steps of 5, gets four lamps equal to the first four
    // of kClassRow.
    for (const uint32_t asset : {88u, 96u, 104u, 112u, 120u, 136u}) {
        for (uint32_t model = 0; model <= 30; model += 5) {
            const RenderInstance body = Body(kAssetKindTrackModel1, asset, model, 0);
            const CarLamp *lamps = nullptr;
            ASSERT_EQ(CarLamps(&body, &lamps), 4) << asset << " model " << model;
            for (int32_t n = 0; n < 4; n++) {
                SCOPED_TRACE(testing::Message() << "bank " << asset << " model " << model << " lamp " << n);
                ExpectLamp(lamps[n], kClassRow[n]);
            }
        }
    }
    // On asset 128 only sub id 15 gives six lamps; sub ids 0, 4, 5 and 10 give four, all matching
    // kClassRow.
    for (const uint32_t model : {0u, 4u, 5u, 10u, 15u}) {
        const RenderInstance body = Body(kAssetKindTrackModel1, 128, model, 0);
        const CarLamp *lamps = nullptr;
        const int32_t count = CarLamps(&body, &lamps);
        ASSERT_EQ(count, model == 15 ? 6 : 4) << model;
        for (int32_t n = 0; n < count; n++) {
            SCOPED_TRACE(testing::Message() << "rival type " << model << " lamp " << n);
            ExpectLamp(lamps[n], kClassRow[n]);
        }
    }
}

TEST(CarLamps, TableSelection)
{
    const CarLamp *none = nullptr;
    // A player table's index is (asset - 10) / 2: asset 10 uses index 0, 40 uses (40 - 10) / 2 =
    // 15, and 72 uses 31.
    const CarLamp *player10 = g_CarLampPlayerTables[0].lamps, *player40 = g_CarLampPlayerTables[15].lamps;
    // As the cases show, the row within a class table follows the sub id divided by 5 (0 is row 0,
    // 5 is 1, 10 is 2, 30 is 6). A sub id that is not a multiple of 5, such as 7, or one above 30,
    // such as 35, gets no table.
    auto l = [](int32_t table, int32_t row) { return &g_CarLampClassTables[table][row].lamps[0]; };
    // Rival type tables are picked by sub id: 4 uses index 1, 10 uses 3 and 15 uses 4. Other sub
    // ids on assets 130 to 134, such as 3 or 20, get nothing.
    const CarLamp *type4 = g_CarLampRivalTypeTables[1].lamps, *type10 = g_CarLampRivalTypeTables[3].lamps,
                  *type15 = g_CarLampRivalTypeTables[4].lamps;
    // Each case gives the body's part, kind, asset and sub id, then the expected lamp count and
    // table pointer. A count of 0 always comes with a null table.
    struct Case {
        const char *name;
        uint8_t part;
        uint32_t kind, assetId, subId;
        int32_t count;
        const CarLamp *table;
    } cases[] = {
        {"player 10", 0, 0, 10, 0, 4, player10},
        {"player 10, model 1", 0, 0, 10, 1, 0, none},
        {"player 40", 0, 0, 40, 0, 6, player40},
        {"player 72", 0, 0, 72, 0, 4, g_CarLampPlayerTables[31].lamps},
        {"player 74", 0, 0, 74, 0, 0, none},
        {"player 11", 0, 0, 11, 0, 0, none},
        {"player 8", 0, 0, 8, 0, 0, none},
        {"kind 0 on a custom course number", 0, 0, 140, 0, 0, none},
        {"bank 88, model 7", 0, 3, 88, 7, 0, none},
        {"bank 88, model 0", 0, 3, 88, 0, 4, l(0, 0)},
        {"bank 88, model 30", 0, 3, 88, 30, 4, l(0, 6)},
        {"bank 88, model 35", 0, 3, 88, 35, 0, none},
        {"90: class base 88", 0, 3, 90, 5, 4, l(0, 1)},
        {"94: course 3 of class 0", 0, 3, 94, 10, 4, l(2, 2)},
        {"95: odd", 0, 3, 95, 0, 0, none},
        {"98: class base 96", 0, 3, 98, 0, 4, l(1, 0)},
        {"100: class base 96", 0, 3, 100, 15, 4, l(1, 3)},
        {"102", 0, 3, 102, 0, 4, l(4, 0)},
        {"108: class base 104", 0, 3, 108, 20, 4, l(4, 4)},
        {"110", 0, 3, 110, 0, 4, l(4, 0)},
        {"116: class base 112", 0, 3, 116, 25, 4, l(3, 5)},
        {"118", 0, 3, 118, 0, 4, l(3, 0)},
        {"122: class base 120", 0, 3, 122, 0, 4, l(2, 0)},
        {"126", 0, 3, 126, 30, 4, l(2, 6)},
        {"86: below the retail numbers", 0, 3, 86, 0, 0, none},
        {"130: rival type 4", 0, 3, 130, 4, 4, type4},
        {"132: rival type 10", 0, 3, 132, 10, 4, type10},
        {"134: rival type 15", 0, 3, 134, 15, 6, type15},
        {"134: model 3", 0, 3, 134, 3, 0, none},
        {"134: model 20", 0, 3, 134, 20, 0, none},
        {"custom 140, model 35", 0, 3, 140, 35, 0, none},
        {"custom 140, model 10", 0, 3, 140, 10, 4, l(0, 2)},
        {"custom 140, model 7", 0, 3, 140, 7, 0, none},
        {"custom 198, model 30", 0, 3, 198, 30, 4, l(0, 6)},
        {"custom 141: odd", 0, 3, 141, 0, 0, none},
        {"200", 0, 3, 200, 0, 0, none},
        {"rear wheels", 2, 0, 10, 0, 0, none},
        {"front wheel of a bank car", 3, 3, 88, 0, 0, none},
        {"course model", 0, 1, 88, 0, 0, none},
        {"terrain", 0, 2, 88, 0, 0, none},
        {"model bank 2", 0, 4, 88, 0, 0, none},
    };
    for (const Case &c : cases) {
        const RenderInstance body = Body(c.kind, c.assetId, c.subId, c.part);
        // The output starts as a non-null pointer that no table can have, so the check proves
        // CarLamps overwrites it, storing null when there is no table.
        const CarLamp *table = reinterpret_cast<const CarLamp *>(&body); // anything but the answer
        EXPECT_EQ(CarLamps(&body, &table), c.count) << c.name;
        EXPECT_EQ(table, c.table) << c.name;
        // A null output pointer is allowed and still returns the same count.
        EXPECT_EQ(CarLamps(&body, nullptr), c.count) << c.name;
    }
    EXPECT_EQ(CarLamps(nullptr, nullptr), 0);

    // Table pointers are compared for identity: assets 30 and 32 share one table, 28 has a
    // different one, and 56 and 58 share one.
    const CarLamp *a = nullptr, *b = nullptr;
    const RenderInstance car30 = Body(0, 30, 0, 0), car32 = Body(0, 32, 0, 0), car28 = Body(0, 28, 0, 0);
    const RenderInstance car56 = Body(0, 56, 0, 0), car58 = Body(0, 58, 0, 0);
    CarLamps(&car30, &a);
    CarLamps(&car32, &b);
    EXPECT_EQ(a, b) << "30 and 32 share a body";
    CarLamps(&car28, &b);
    EXPECT_NE(a, b) << "28 has its own";
    CarLamps(&car56, &a);
    CarLamps(&car58, &b);
    EXPECT_EQ(a, b) << "56 and 58 share a body";
}

// ---- Spot lights ----

void ExpectNear(const RenderVec3 &got, const RenderVec3 &want, float tolerance)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The lit cars stand here, so each expected spot position is a scaled lamp offset, rotated, plus
// this point.
const RenderVec3 kAt = {1000.0f, -20.0f, 500.0f};

// The player's car (asset 10) at kAt: headlights full, tail 0.4 under a
// brake level of 0.7.
RenderInstance LitCar(uint32_t id, RenderVec3 euler)
{
    // The lights are filled in field order. The test below reads 1.0 as the headlight level, 0.4
    // as the tail level and 0.7 as the brake level, which is the level the tail spot colour
    // follows.
    RenderInstance car = Body(kAssetKindModel, 10, 0, 0);
    car.id = id;
    car.current.position = kAt;
    car.current.eulerDegrees = euler;
    car.lights = {1.0f, 0.4f, 0.7f, 1, 0.6f};
    return car;
}

// A quaternion set this way replaces the Euler angles, per the cases below. An all-zero or NaN
// quaternion falls back to the Euler angles, and a non-unit one such as (0, 3, 0, 3) turns the car
// the same as the unit (0, h, 0, h).
RenderInstance WithQuaternion(RenderInstance car, float x, float y, float z, float w)
{
    car.current.hasQuaternion = 1;
    const float q[4] = {x, y, z, w};
    memcpy(car.current.quaternion, q, sizeof(q));
    return car;
}

// The instance storage sits beside the world that is built over it, so the slots live exactly as
// long as the world that refers to them.
struct SpotWorld {
    RenderInstance instances[24];
    RenderWorld world;
};

void Publish(SpotWorld *w, const RenderInstance *cars, int32_t count, uint8_t cockpitView)
{
    // The world is set up over the 24 slots of this SpotWorld. Each submit must succeed, and a
    // failed ASSERT leaves only this helper early.
    RenderWorldInit(&w->world, w->instances, 24);
    w->world.camera.cockpitView = cockpitView;
    for (int32_t i = 0; i < count; i++) {
        ASSERT_EQ(RenderWorldSubmitMesh(&w->world, &cars[i]), 1);
    }
}

// Lamp positions scaled by 0.25: headlights (-16.225, 10.4, 85.675) and
// (16.1, 10.4, 85.725), tail lamps (-+18.5, 11.75, -12). Ry(90) takes
// (x, y, z) to (z, y, -x); Rz(90) Rx(90) takes it to (z, x, y). Beams:
// (0, sin 12, cos 12) forward, (0, -0.06, -1) / 1.0017984 backward.
TEST(CarSpotLights, TurnedCarByHand)
{
    // c12 and s12 are cos and sin of 12 degrees. back = 1 / 1.0017984 and down = 0.06 / 1.0017984
    // make up the unit tail beam, and h = sqrt(0.5).
    const float c12 = 0.9781476f, s12 = 0.2079117f, back = 0.9982048f, down = 0.0598923f;
    const float h = sqrtf(0.5f);
    const RenderVec3 none = {0, 0, 0}, yaw = {0, 90, 0};
    // Trace for the first headlight: (-16.225, 10.4, 85.675) under Ry(90) is (85.675, 10.4,
    // 16.225), and adding kAt gives (1085.675, -9.6, 516.225). The tail lamp (-18.5, 11.75, -12)
    // becomes (-12, 11.75, 18.5), which gives (988, -8.25, 518.5).
    const RenderVec3 turnedY[4][2] = {
        {{1085.675f, -9.6f, 516.225f}, {c12, s12, 0}},
        {{1085.725f, -9.6f, 483.9f}, {c12, s12, 0}},
        {{988.0f, -8.25f, 518.5f}, {-back, -down, 0}},
        {{988.0f, -8.25f, 481.5f}, {-back, -down, 0}},
    };
    // Under (x, y, z) -> (z, x, y) the first headlight becomes (85.675, -16.225, 10.4), and adding
    // kAt gives (1085.675, -36.225, 510.4).
    const RenderVec3 turnedXZ[4][2] = {
        {{1085.675f, -36.225f, 510.4f}, {c12, 0, s12}},
        {{1085.725f, -3.9f, 510.4f}, {c12, 0, s12}},
        {{988.0f, -38.5f, 511.75f}, {-back, 0, -down}},
        {{988.0f, -1.5f, 511.75f}, {-back, 0, -down}},
    };
    struct Case {
        const char *name;
        RenderInstance car;
        const RenderVec3 (*spots)[2];
    } cases[] = {
        {"Euler y 90", LitCar(3, yaw), turnedY},
        {"quaternion y 90", WithQuaternion(LitCar(3, none), 0, h, 0, h), turnedY},
        {"quaternion y 90, not unit", WithQuaternion(LitCar(3, none), 0, 3, 0, 3), turnedY},
        {"zero quaternion: Euler y 90", WithQuaternion(LitCar(3, yaw), 0, 0, 0, 0), turnedY},
        {"nan quaternion: Euler y 90", WithQuaternion(LitCar(3, yaw), NAN, 0, 0, 1), turnedY},
        {"Euler x 90, z 90", LitCar(3, {90, 0, 90}), turnedXZ},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpotWorld w;
        Publish(&w, &c.car, 1, 0);
        RenderCarSpotLights(&w.world);
        ASSERT_EQ(w.world.spotLightCount, 4u);
        for (int32_t n = 0; n < 4; n++) {
            SCOPED_TRACE(testing::Message() << "spot " << n);
            const RenderSpotLight &spot = w.world.spotLights[n];
            ExpectNear(spot.position, c.spots[n][0], 1e-3f);
            ExpectNear(spot.direction, c.spots[n][1], 1e-5f);
        }
        for (int32_t n = 0; n < 2; n++) {
            const RenderSpotLight &head = w.world.spotLights[n], &tail = w.world.spotLights[n + 2];
            // Both headlights share one range, cone and colour, and so do both tail lamps; only
            // the position and direction differ per lamp.
            EXPECT_EQ(head.range, 1200.0f);
            EXPECT_EQ(head.cosOuter, 0.8f);
            EXPECT_EQ(head.cosInner, 0.96f);
            ExpectNear(head.color, {12.0f, 11.28f, 9.6f}, 1e-5f);
            EXPECT_EQ(tail.range, 160.0f);
            EXPECT_EQ(tail.cosOuter, 0.25f);
            EXPECT_EQ(tail.cosInner, 0.75f);
            ExpectNear(tail.color, {1.05f, 0.0175f, 0.007f}, 1e-6f); // brake 0.7 over tail 0.4
        }
    }
}

// In the in-car view the player's headlights move back along the car: with
// the car turned 90 degrees about y, back is -x in the world.
TEST(CarSpotLights, InCarHeadlightRecess)
{
    // Only the car with id 11, in the cockpit view, has its headlights moved. The move is the
    // recess times the 0.25 scale, along -x once the car is turned: 300 gives 1085.675 - 75 and
    // 1000 gives 1085.675 - 250 = 835.675. A negative recess and the rival id 3 leave the lights
    // in place.
    struct Case {
        const char *name;
        uint32_t id;
        uint8_t cockpitView;
        int32_t recess;
        float headX; // world x of the first headlight
    } cases[] = {
        {"chase view", 11, 0, 300, 1085.675f},
        {"in-car view, 300 back: 75 world units", 11, 1, 300, 1010.675f},
        {"in-car view, a rival", 3, 1, 300, 1085.675f},
        {"in-car view, negative recess", 11, 1, -50, 1085.675f},
        {"in-car view, 1000 back", 11, 1, 1000, 835.675f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpotWorld w;
        const RenderInstance car = LitCar(c.id, {0, 90, 0});
        Publish(&w, &car, 1, c.cockpitView);
        // RenderCarSpotLights must give the same result as a recess of 300; the other recess
        // values go through the settings call with pitch 12.
        if (c.recess == 300) {
            RenderCarSpotLights(&w.world);
        } else {
            RenderCarSpotLightsWithSettings(&w.world, 12, c.recess);
        }
        ASSERT_EQ(w.world.spotLightCount, 4u);
        EXPECT_NEAR(w.world.spotLights[0].position.x, c.headX, 1e-3f);
        // The second headlight is 0.05 further along x because its table z is 85.725 against
        // 85.675.
        EXPECT_NEAR(w.world.spotLights[1].position.x, c.headX + 0.05f, 1e-3f);
        EXPECT_NEAR(w.world.spotLights[2].position.x, 988.0f, 1e-3f) << "tail lamps stay";
        EXPECT_NEAR(w.world.spotLights[3].position.x, 988.0f, 1e-3f) << "tail lamps stay";
    }
}

// The pitch is clamped to 0..45, so -10 acts as 0 and 60 acts as 45. Ry(90) turns the beam (0, sin
// p, cos p) into (cos p, sin p, 0); at 45 degrees that is (h, h, 0).
TEST(CarSpotLights, HeadlightPitchIsClampedTo0To45)
{
    const float h = sqrtf(0.5f);
    struct Case {
        int32_t pitch;
        RenderVec3 direction; // turned by Ry(90)
    } cases[] = {
        {-10, {1, 0, 0}}, {0, {1, 0, 0}}, {12, {0.9781476f, 0.2079117f, 0}}, {45, {h, h, 0}}, {60, {h, h, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pitch);
        SpotWorld w;
        const RenderInstance car = LitCar(11, {0, 90, 0});
        Publish(&w, &car, 1, 0);
        RenderCarSpotLightsWithSettings(&w.world, c.pitch, 300);
        ASSERT_EQ(w.world.spotLightCount, 4u);
        ExpectNear(w.world.spotLights[0].direction, c.direction, 1e-5f);
    }
}

// Mirror-pass bodies, rear-wheel parts and course models cast no spots at all. A headlight level
// of 0, below 0 or NaN drops just the two head spots, and tail and brake both at 0 drop just the
// two tail spots.
TEST(CarSpotLights, OnlyLitLampsOfMainViewBodies)
{
    struct Case {
        const char *name;
        void (*change)(RenderInstance *);
        uint32_t spots;
    } cases[] = {
        {"all lit", [](RenderInstance *) {}, 4},
        {"mirror view", [](RenderInstance *car) { car->pass = kRenderPassMirror; }, 0},
        {"rear wheels", [](RenderInstance *car) { car->part = 2; }, 0},
        {"course model", [](RenderInstance *car) { car->kind = kAssetKindCourse; }, 0},
        {"headlights off", [](RenderInstance *car) { car->lights.headLevel = 0; }, 2},
        {"negative headlights", [](RenderInstance *car) { car->lights.headLevel = -1; }, 2},
        {"nan headlights", [](RenderInstance *car) { car->lights.headLevel = NAN; }, 2},
        {"all dark", [](RenderInstance *car) { car->lights = {0, 0, 0, 0, 0}; }, 0},
        {"tail and brake dark",
         [](RenderInstance *car) {
             car->lights.tailLevel = 0;
             car->lights.brakeLevel = 0;
         },
         2},
    };
    for (const Case &c : cases) {
        SpotWorld w;
        RenderInstance car = LitCar(11, {0, 0, 0});
        c.change(&car);
        Publish(&w, &car, 1, 0);
        RenderCarSpotLights(&w.world);
        EXPECT_EQ(w.world.spotLightCount, c.spots) << c.name;
    }
    // A null world and a world with no instance storage are both accepted, and the spot count
    // stays 0.
    RenderCarSpotLights(nullptr);
    RenderWorld empty;
    RenderWorldInit(&empty, nullptr, 0);
    RenderCarSpotLights(&empty);
    EXPECT_EQ(empty.spotLightCount, 0u);
}

// 19 unturned cars of four lit lamps each, 100 units apart: the world keeps
// the first 72 spots (18 cars) and refuses the rest.
TEST(CarSpotLights, The73rdSpotIsRefused)
{
    // Car i stands at x = 100 i. Spot 71 is the fourth lamp of car 17, the tail at (18.5, 11.75,
    // -12), which gives x = 1700 + 18.5 = 1718.5.
    RenderInstance cars[19];
    for (int32_t i = 0; i < 19; i++) {
        cars[i] = LitCar((uint32_t)i, {0, 0, 0});
        cars[i].current.position = {100.0f * (float)i, 0, 0};
    }
    SpotWorld w;
    Publish(&w, cars, 19, 0);
    RenderCarSpotLights(&w.world);
    ASSERT_EQ(w.world.spotLightCount, 72u);
    ExpectNear(w.world.spotLights[0].position, {-16.225f, 10.4f, 85.675f}, 1e-3f);
    ExpectNear(w.world.spotLights[71].position, {1718.5f, 11.75f, -12.0f}, 1e-3f);
}
} // namespace
