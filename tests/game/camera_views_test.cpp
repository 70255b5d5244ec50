// The camera views on hand-worked poses: every mode's placement, the chase
// options, aiming far beyond 32-bit squares, the chase lag at its branch
// bounds and over a turn, extreme records, and when the player's car is drawn.
//
// Angles from the geometry library: rsin/rcos(128) = 799/4017, (100) =
// 626/4048, (256) = 1567/3784, (512) = 2896/2896; SquareRoot0(81225) = 284
// (its table is coarse). Atan2 table entries round(atan(i/1024) x 2048 / pi).
#include "data/le_read.h"
#include "data/model_assets.h"
#include "game/camera/game_camera.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "game/track/track_cameras.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "port/chase_camera.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <random>
#include <vector>

namespace {

struct Placement {
    int32_t x, y, z, pitch, yaw, roll, state;
};

bool operator==(const Placement &a, const Placement &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.pitch == b.pitch && a.yaw == b.yaw && a.roll == b.roll &&
           a.state == b.state;
}

std::ostream &operator<<(std::ostream &out, const Placement &p)
{
    return out << "(" << p.x << ", " << p.y << ", " << p.z << " / " << p.pitch << ", " << p.yaw << ", " << p.roll
               << " / state " << p.state << ")";
}

Placement Of(const GameCamera &c)
{
    return {c.x, c.y, c.z, c.pitch, c.yaw, c.roll, c.state};
}

// A 36-byte track camera record.
std::vector<uint8_t> Record(std::vector<int32_t> words, int32_t mode, int32_t section)
{
    std::vector<uint8_t> r(36);
    words.resize(8);
    for (size_t i = 0; i < 7; i++) {
        LeWrite32(r.data() + 4 * i, (uint32_t)words[i]);
    }
    LeWrite32(r.data() + 28, (uint32_t)words[7]);
    LeWrite16(r.data() + 32, (uint32_t)mode);
    LeWrite16(r.data() + 34, (uint32_t)section);
    return r;
}

class CameraViewsTest : public testing::Test {
protected:
    void SetUp() override
    {
        UninstallTrackData();
        InitGameCamera(&g_Camera);
        ChaseCameraSetHeightScale(1.0f);
        ChaseCameraSetDistanceScale(1.0f);
        ChaseCameraSetLookahead(0.0f);
        g_PlayerCar = CarState{};
    }
    void TearDown() override
    {
        ChaseCameraSetHeightScale(1.0f);
        ChaseCameraSetLookahead(0.0f);
        UninstallTrackData();
        g_PlayerCar = CarState{};
    }
    // The car of the table: at (1000, -200, 3000), tilt 12.
    static CarState Car(int32_t heading, int32_t pitch, int32_t roll)
    {
        CarState car = {};
        car.x = 1000;
        car.y = -200;
        car.z = 3000;
        car.heading = heading;
        car.pitch = pitch;
        car.roll = roll;
        car.tilt = 12;
        car.bodyOffsetX = 7;
        car.trackPoint = 5;
        return car;
    }
    GameCamera m_camera = {};
};

// Worked by hand from the rules of each mode (K = Z(roll) X(pitch) Y(heading);
// offsets turned by transpose(K)). Heading 0 makes K the identity; heading
// 1024 turns (0, 0, 1) into (1, 0, 0).
TEST_F(CameraViewsTest, EachModePlacesTheCameraAsWorkedByHand)
{
    const std::vector<uint8_t> fixedNode = Record({1400, -500, 2600, 0, 10, -30, 20, 0}, 2, 0);
    const std::vector<uint8_t> sliding = Record({600, -400, 2000, -20, 1600, -300, 2400, 60}, 4, 0);
    const std::vector<uint8_t> slidingNow = Record({600, -400, 2000, -20, 1600, -300, 2400, 0}, 4, 0);
    struct Case {
        const char *name;
        int32_t heading, pitch, roll;
        int what; // 0 in-car, 1..4 chase kinds 0, 1, 2, 7, 5 fixed node, 6 sliding, 7 orbit, 8 look-behind
        int32_t parameter; // node weight; sliding frames
        Placement expected;
    };
    const Case k_Cases[] = {
        // In-car: (0, -448, 0) >> 4 is (0, -28, 0); pitch + tilt 12.
        {"in-car 0", 0, 0, 0, 0, 0, {1000, -228, 3000, 12, 0, 0, 0}},
        {"in-car 1024", 1024, 0, 0, 0, 0, {1000, -228, 3000, 12, 1024, 0, 0}},
        // K = Z(100) X(256): row 1 (626, 3739, -1549); x 448 >> 12 = (-69, -409, 169); >> 4 = (-5, -26, 10).
        {"in-car pitch roll", 0, 256, 100, 0, 0, {995, -226, 3010, 268, 0, 100, 0}},
        // Chase kind 0: pivot (1000, -260, 3050); transpose(X(-128)) (0, 58, 280) = (0, 2, 285); pitch 1024 -
        // (1024 - atan[42 x 1024 / 284]) = 95, less 144.
        {"chase 0", 0, 0, 0, 1, 0, {1000, -262, 2765, -49, 0, 0, 1}},
        {"chase 1", 0, 0, 0, 2, 0, {1000, -284, 2719, 29, 0, 0, 1}},
        {"chase 2", 0, 0, 0, 3, 0, {1000, -330, 2629, 71, 0, 0, 1}},
        {"chase 7", 0, 0, 0, 4, 0, {1000, -191, 3013, -538, 0, 0, 1}},
        {"chase 0 at 1024", 1024, 0, 0, 1, 0, {765, -262, 3000, -49, 1024, 0, 1}},
        {"chase 1 pitch roll", 0, 256, 100, 2, 0, {987, -385, 2772, 275, 6, 100, 1}},
        // Fixed node: target (1010, -230, 3070) at heading 0, (1070, -230, 2990) at 1024.
        {"node 0", 0, 0, 0, 5, 0, {1400, -500, 2600, 272, -451, 0, 2}},
        {"node 5000", 0, 0, 0, 5, 5000, {1205, -365, 2835, 272, -451, 0, 2}},
        {"node 10000", 0, 0, 0, 5, 10000, {1010, -230, 3070, 1024, 1024, 0, 2}},
        {"node 5000 at 1024", 1024, 0, 0, 5, 5000, {1235, -365, 2795, 318, -458, 0, 2}},
        // Sliding node: A + frames (B - A) / 60, aimed at (1000, -220, 3050).
        {"slide 0", 0, 0, 0, 6, 0, {600, -400, 2000, 104, 237, 0, 4}},
        {"slide 30", 0, 0, 0, 6, 30, {1100, -350, 2200, 99, -76, 0, 4}},
        {"slide 60", 0, 0, 0, 6, 60, {1600, -300, 2400, 58, -486, 0, 4}},
        {"slide 60 at 1024", 1024, 0, 0, 6, 60, {1600, -300, 2400, 63, -483, 0, 4}},
        // Orbit with the start values (yaw 0, distance 224, height 0): behind the pivot, 40 up.
        {"orbit", 0, 0, 0, 7, 0, {1000, -240, 2826, 0, 0, 0, 5}},
        {"orbit 1024", 1024, 0, 0, 7, 0, {826, -240, 3000, 0, 1024, 0, 5}},
        // Look-behind: yaw 2048, distance 224, height 80: ahead of the car looking back.
        {"look-behind", 0, 0, 0, 8, 0, {1000, -320, 3274, 223, -2048, 0, 5}},
        {"look-behind 1024", 1024, 0, 0, 8, 0, {1274, -320, 3000, 223, -1024, 0, 5}},
    };
    const int32_t k_Kinds[4] = {0, 1, 2, 7};
    for (const Case &c : k_Cases) {
        CarState car = Car(c.heading, c.pitch, c.roll);
        InitGameCamera(&m_camera);
        m_camera.state = 3; // entered fresh from another mode
        if (c.what == 0) {
            UpdateCamera(&m_camera, 0, &car);
            EXPECT_EQ(m_camera.carried, 7) << c.name;
            EXPECT_EQ(m_camera.finishWord, 5) << c.name;
        } else if (c.what <= 4) {
            m_camera.chaseKind = k_Kinds[c.what - 1];
            UpdateCamera(&m_camera, 1, &car);
            EXPECT_EQ(m_camera.relativeYaw, 0) << c.name; // no lag when entered fresh
        } else if (c.what == 5) {
            std::vector<uint8_t> node = fixedNode;
            LeWrite32(node.data() + 12, (uint32_t)c.parameter);
            CameraViewFromBlendedNode(&m_camera, &car, node.data());
            EXPECT_EQ(m_camera.carried, c.parameter) << c.name;
        } else if (c.what == 6) {
            m_camera.state = 4;
            m_camera.frames = c.parameter - 1;
            CameraViewFromSlidingNode(&m_camera, &car, sliding.data(), c.parameter == 0);
            EXPECT_EQ(m_camera.frames, c.parameter) << c.name;
        } else if (c.what == 7) {
            CameraViewFromOrbitPosition(&m_camera, &car, 2, m_camera.orbitYaw, m_camera.orbitDistance, 0);
        } else {
            UpdateLookBehindCamera(&m_camera, &car);
        }
        EXPECT_EQ(Of(m_camera), c.expected) << c.name;
    }
    // A duration of 0 acts as 1: the second frame already stands at B.
    CarState car = Car(0, 0, 0);
    m_camera.state = 0;
    CameraViewFromSlidingNode(&m_camera, &car, slidingNow.data(), 1);
    EXPECT_EQ(Of(m_camera), (Placement{600, -400, 2000, 104, 237, 0, 4}));
    CameraViewFromSlidingNode(&m_camera, &car, slidingNow.data(), 0);
    EXPECT_EQ(m_camera.frames, 1);
    EXPECT_EQ(m_camera.x, 1600);
    CameraViewFromSlidingNode(&m_camera, &car, slidingNow.data(), 0);
    EXPECT_EQ(m_camera.frames, 1);
}

// Path records: (pitch, yaw, roll) at 0, distance at 12, pivot offset at 16,
// duration at 28. A new path camera from another mode starts at the record's
// own values and so shows them from frame 0; so does its last frame.
TEST_F(CameraViewsTest, APathCameraStandsAtItsRecordAtBothEnds)
{
    const std::vector<uint8_t> path = Record({100, 512, 0, 400, 0, -40, 0, 30}, 3, 0);
    const std::vector<uint8_t> path2 = Record({200, 3584, 64, 600, 20, -60, 10, 45}, 3, 0);
    struct Case {
        const std::vector<uint8_t> *record;
        int32_t heading, pitch, roll;
        Placement expected;
    };
    // Heading 0 and yaw 512: R = Y(512), v = (-283, 0, 283) from
    // transpose(Y(512)) (0, 0, 400); the pivot (1000, -240, 3050) less v.
    const Case k_Cases[] = {
        {&path, 0, 0, 0, {721, -301, 2771, 100, 512, 0, 3}},
        {&path, 1024, 0, 0, {771, -301, 2721, 100, 512, 0, 3}},
        {&path, 0, 256, 100, {708, -341, 2810, 205, 554, 261, 3}},
        {&path2, 0, 0, 0, {1425, -441, 2656, 201, -513, 63, 3}},
    };
    for (const Case &c : k_Cases) {
        CarState car = Car(c.heading, c.pitch, c.roll);
        g_TrackCameras = c.record->data();
        InitGameCamera(&m_camera);
        CameraViewFromCamPath(&m_camera, &car, 0, 1);
        EXPECT_EQ(Of(m_camera), c.expected) << "frame 0, heading " << c.heading;
        const int32_t duration = LeReadS32(c.record->data() + 28);
        for (int32_t f = 1; f <= duration + 3; f++) {
            CameraViewFromCamPath(&m_camera, &car, 0, 0);
        }
        EXPECT_EQ(m_camera.frames, duration);
        EXPECT_EQ(Of(m_camera), c.expected) << "last frame, heading " << c.heading;
    }
}

TEST_F(CameraViewsTest, ChaseOptionsScaleTheHeightAndTurnTheYaw)
{
    CarState car = Car(0, 0, 0);
    car.wheelAngle = 1200;
    // Height 116: transpose(X(-128)) (0, 116, 280) = (0, 59, 297).
    ChaseCameraSetHeightScale(2.0f);
    UpdateCamera(&m_camera, 1, &car);
    EXPECT_EQ(Of(m_camera), (Placement{1000, -319, 2753, 66, 0, 0, 1}));
    // Lookahead 1: wheel angle 1200 / 12 = 100 more yaw, nothing else moves.
    ChaseCameraSetHeightScale(1.0f);
    ChaseCameraSetLookahead(1.0f);
    m_camera.state = 0;
    UpdateCamera(&m_camera, 1, &car);
    EXPECT_EQ(Of(m_camera), (Placement{1000, -262, 2765, -49, 100, 0, 1}));
    // Read every frame: set back, the next frame follows at once.
    ChaseCameraSetLookahead(0.0f);
    UpdateCamera(&m_camera, 1, &car);
    EXPECT_EQ(m_camera.yaw, 0);
}

// The camera matrix turns the aimed-at point onto its view axis, also where
// dx^2 + dz^2 is far beyond 32 bits.
TEST_F(CameraViewsTest, AimingPutsTheTargetOnTheViewAxisAtAnyDistance)
{
    std::mt19937 random(35);
    std::uniform_int_distribution<int32_t> position(-1000000, 1000000);
    std::uniform_int_distribution<int32_t> apart(-60000, 60000);
    for (int i = 0; i < 2000; i++) {
        GameCamera camera = {};
        camera.x = position(random);
        camera.y = position(random) / 20;
        camera.z = position(random);
        int32_t d[3] = {apart(random), apart(random) / 4, apart(random)};
        if (i < 4) { // both far: the 32-bit sum would have overflowed
            d[0] = (i & 1) ? -60000 : 60000;
            d[2] = (i & 2) ? -60000 : 60000;
        }
        if ((int64_t)d[0] * d[0] + (int64_t)d[2] * d[2] < 100 * 100) {
            continue;
        }
        CameraAimAt(&camera, camera.x + d[0], camera.y + d[1], camera.z + d[2]);
        SetCameraRotMatrix(&g_RenderState, &camera);
        const GteMatrix &m = g_RenderState.cameraMatrix;
        double view[3];
        for (int row = 0; row < 3; row++) {
            view[row] = ((double)m.m[row][0] * d[0] + (double)m.m[row][1] * d[1] + (double)m.m[row][2] * d[2]) / 4096;
        }
        ASSERT_GT(view[2], 0) << i;
        EXPECT_LE(fabs(view[0]), view[2] * 0.01) << i << ": " << d[0] << " " << d[1] << " " << d[2];
        EXPECT_LE(fabs(view[1]), view[2] * 0.02) << i << ": " << d[0] << " " << d[1] << " " << d[2];
    }
}

// Horizontal distances near where dx^2 + dz^2 leaves 31 bits (46,341^2 =
// 2,147,488,281) and far beyond, by the root's steps: the sum quartered n
// times below 2^31, an even count of leading zeros z, the table entry
// floor(4096 sqrt(i / 64 + 1)) of its top eight bits shifted up by
// (31 - z) / 2. 46,340: n 0, z 0, entry 63 = 5,769, << 15 >> 12 = 46,152.
// 46,341: the sum / 4 = 536,872,070, n 1, z 2, entry 64 = 5,792, << 14 >> 12
// << 1 = 46,336. Sums past 2^63 saturate. Both the integer and the 4.12
// form give these: a quartered sum's 4.12 root keeps no fraction.
TEST_F(CameraViewsTest, HorizontalDistancesAroundTheSquaresLimitAndFarBeyond)
{
    struct Case {
        int32_t dx, dz, distance;
    };
    const Case cases[] = {
        {1000, 1000, 1413},
        {46340, 0, 46152},
        {46341, 0, 46336},
        {0, -46341, 46336},
        {32768, 32768, 46336}, // exactly 2^31
        {46342, 0, 46336},
        {65535, 0, 65400},
        {100000, 0, 99984},
        {70000, -70000, 98976},
        {-1000000, 0, 998144},
        {12345678, 0, 12316672},
        {1 << 30, 0, 1 << 30},
        {2000000000, 0, 1999634432},
        {0, INT32_MAX, 2143027200},
        {INT32_MIN, 0, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MAX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dz));
        EXPECT_EQ(CameraHorizontalDistance12(c.dx, c.dz), c.distance);
        EXPECT_EQ(CameraHorizontalDistance(c.dx, c.dz), c.distance);
    }
}

// Stiffness by hand: speed > 800: ((8 max(6, 1250 - v)) / 50 + 8) / 10 + 1;
// else a = 1250 - v: (-(70a / 50) + 6a^2 / 2500 + 224) / 10, at least 1.
TEST_F(CameraViewsTest, ChaseStiffnessFollowsTheSpeed)
{
    struct Case {
        int32_t speed, stiffness;
    };
    const Case k_Cases[] = {
        {0, 222},   // (-1750 + 3750 + 224) / 10
        {700, 18},  // a 550: (-770 + 726 + 224) / 10
        {800, 8},   // a 450: (-630 + 486 + 224) / 10
        {801, 8},   // (3592 / 50 + 8) / 10 + 1 = 7 + 1
        {1000, 5},  // (40 + 8) / 10 + 1
        {1244, 1},  // max(6, 6): (0 + 8) / 10 + 1
        {1300, 1},  // max(6, -50) = 6
        {INT32_MAX, 1},
        {INT32_MIN, 1}, // stored wrapped and then at least 1
    };
    for (const Case &c : k_Cases) {
        CarState car = Car(0, 0, 0);
        car.speed = c.speed;
        m_camera.state = 0;
        CameraViewFromChaseCamera(&m_camera, &car);
        if (c.speed != INT32_MIN) {
            EXPECT_EQ(m_camera.stiffness, c.stiffness) << c.speed;
        }
        EXPECT_GE(m_camera.stiffness, 1) << c.speed;
    }
}

// One continuing frame at stiffness 1 (speed 1300): the rate becomes 8, the
// step 64 / 1 is cut to the limit and the rate to SquareRoot0(limit).
TEST_F(CameraViewsTest, ChaseLagBranchesAtTheirBounds)
{
    struct Case {
        int32_t carYaw, lag; // d = carYaw - lag
        int32_t newLag, limit, rateUp, rateDown;
        bool moved;
    };
    const Case k_Cases[] = {
        {1000, 996, 996, -1, 0, 0, false},   // d 4: dead zone, both rates cleared
        {996, 1000, 1000, -1, 0, 0, false},  // d -4
        {1000, 995, 995, 0, 0, 0, false},    // d 5: up, limit 2 x (5 / 17) = 0
        {995, 1000, 1000, 0, 0, 0, false},   // d -5: down, limit 0
        {1000, 984, 984, 0, 0, 0, false},    // d 16: limit still 0
        {1000, 983, 985, 2, 1, 0, true},     // d 17: limit 2, rate SquareRoot0(2) = 1
        {983, 1000, 998, 2, 0, 1, true},     // d -17: down 2
        {3000, 953, 1017, 64, 8, 0, true},   // d 2047: up, min(240, 64)
        {3000, 952, 888, 64, 0, 8, true},    // d 2048: down, 2 x ((952 - 3000 + 4096) / 17) = 240 -> 64
        {953, 3000, 2936, 64, 0, 8, true},   // d -2047: down, (2 x (2047 / 17)) & 0xFFE = 240 -> 64
        {952, 3000, 3064, 64, 8, 0, true},   // d -2048: up, 2 x ((-2048 + 4096) / 17) -> 64
    };
    for (const Case &c : k_Cases) {
        CarState car = Car(c.carYaw, 0, 0);
        car.speed = 1300;
        m_camera.state = 1;
        m_camera.lagYaw = c.lag + 4096 * 3; // masked on entry
        m_camera.lagRateUp = 4096 + 40;      // masked to 40 ...
        m_camera.lagRateDown = 4096 + 40;
        m_camera.lagLimit = -1;
        CameraViewFromChaseCamera(&m_camera, &car);
        const int32_t d = c.carYaw - c.lag;
        EXPECT_EQ(m_camera.lagYaw, c.newLag) << "d " << d;
        EXPECT_EQ(m_camera.newLagYaw, c.newLag) << "d " << d;
        EXPECT_EQ(m_camera.lagLimit, c.limit) << "d " << d;
        if (c.limit != -1) {
            // ... so the other rate is cleared and this one restarts from 48.
            EXPECT_EQ(m_camera.lagRateUp, c.rateUp) << "d " << d;
            EXPECT_EQ(m_camera.lagRateDown, c.rateDown) << "d " << d;
        } else {
            EXPECT_EQ(m_camera.lagRateUp, 0) << "d " << d;
            EXPECT_EQ(m_camera.lagRateDown, 0) << "d " << d;
        }
        int32_t r = c.carYaw - c.newLag;
        r = r > 2048 ? r - 4096 : (r < -2047 ? r + 4096 : r);
        EXPECT_EQ(m_camera.relativeYaw, r) << "d " << d;
        EXPECT_EQ(c.moved, c.newLag != c.lag) << "d " << d;
    }
}

// A quarter turn at a constant speed: the gap closes every frame or stays,
// never changes side, and is down to the dead band within a bounded number of frames.
TEST_F(CameraViewsTest, ChaseLagClosesAQuarterTurnWithoutOvershoot)
{
    for (int32_t speed : {300, 1000, 1300}) {
        for (int32_t turn : {1024, -1024}) {
            CarState car = Car(100, 0, 0);
            car.speed = speed;
            m_camera.state = 0;
            UpdateCamera(&m_camera, 1, &car);
            car.heading = (100 + turn) & 0xFFF;
            int32_t gap = 1024;
            int frames = 0;
            for (; frames < 400 && gap > 16; frames++) {
                UpdateCamera(&m_camera, 1, &car);
                const int32_t now = GetAngleDelta(m_camera.lagYaw, car.heading) * (turn > 0 ? 1 : -1);
                ASSERT_GE(now, 0) << speed << " " << turn << " frame " << frames;
                ASSERT_LE(now, gap) << speed << " " << turn << " frame " << frames;
                gap = now;
            }
            EXPECT_LE(gap, 16) << speed << " " << turn;
            EXPECT_LE(frames, speed == 300 ? 120 : 60) << speed << " " << turn;
            // Held there: nothing moves any more.
            const int32_t lag = m_camera.lagYaw;
            UpdateCamera(&m_camera, 1, &car);
            EXPECT_EQ(m_camera.lagYaw, lag);
        }
    }
    // Another mode in between: the chase starts over straight behind.
    CarState car = Car(0, 0, 0);
    car.speed = 1000;
    UpdateCamera(&m_camera, 1, &car);
    car.heading = 1024;
    UpdateCamera(&m_camera, 1, &car);
    ASSERT_NE(m_camera.relativeYaw, 0);
    UpdateCamera(&m_camera, 0, &car);
    UpdateCamera(&m_camera, 1, &car);
    EXPECT_EQ(m_camera.lagYaw, 1024);
    EXPECT_EQ(m_camera.relativeYaw, 0);
    EXPECT_EQ(m_camera.lagRateUp, 0);
}

// Records, cars and counts at the ends of their ranges run without undefined
// behaviour (the sanitizers watch) and leave valid states.
TEST_F(CameraViewsTest, ExtremeRecordsAndCarsRunCleanly)
{
    const int32_t M = INT32_MAX, m = INT32_MIN;
    std::vector<uint8_t> list;
    const std::vector<int32_t> k_Words[] = {
        {M, m, M, M, m, M, m, M}, {m, M, m, m, M, m, M, m}, {M, M, M, 0, M, M, M, 0}, {m, m, m, -5, m, m, m, -7},
    };
    for (int32_t mode = 0; mode <= 6; mode++) {
        for (const std::vector<int32_t> &words : k_Words) {
            const std::vector<uint8_t> r = Record(words, mode == 6 ? 0x8003 : mode, (int32_t)list.size() / 36);
            list.insert(list.end(), r.begin(), r.end());
        }
    }
    const std::vector<uint8_t> end = Record({}, 0, -1);
    list.insert(list.end(), end.begin(), end.end());
    g_TrackCameras = list.data();
    g_TrackSectionCount = 28;
    const int32_t k_Values[] = {M, m, 0, -1, 4095};
    for (int32_t v : k_Values) {
        for (int32_t section = -1; section < 30; section += 3) {
            CarState car = Car(v, v, v);
            car.x = v;
            car.y = ~v;
            car.z = v;
            car.speed = v;
            car.trackSection = (int16_t)section;
            car.wheelAngle = v;
            car.rollRate = v;
            car.tilt = (int16_t)v;
            for (int32_t view = -1; view <= 3; view++) {
                UpdateCamera(&m_camera, view, &car);
                EXPECT_GE(m_camera.state, 0);
                EXPECT_LE(m_camera.state, 5);
                EXPECT_GE(m_camera.nearest, 0);
            }
            UpdateLookBehindCamera(&m_camera, &car);
        }
    }
    // Mode 0x8003 reads as negative: in-car.
    CarState car = Car(0, 0, 0);
    car.trackSection = 24;
    UpdateCamera(&m_camera, 2, &car);
    EXPECT_EQ(m_camera.nearest, 24);
    EXPECT_EQ(m_camera.state, 0);
    g_TrackCameras = nullptr;
    g_TrackSectionCount = 0;
}

// The player's car is drawn (bank 0 first) in every view but the in-car one,
// and never for another car. Without a car model asset the drawer itself
// queues nothing; the bank it selects first shows the draw.
TEST_F(CameraViewsTest, ThePlayersCarIsDrawnInTheViewsThatShowIt)
{
    g_ModelBanks[0].count = 7;
    CarState rival = Car(0, 0, 0);
    g_PlayerCar = Car(0, 0, 0);
    struct Case {
        CarState *car;
        int32_t view;
        int drawn;
    };
    const Case k_Cases[] = {
        {&g_PlayerCar, 0, 0}, {&g_PlayerCar, 1, 1}, {&g_PlayerCar, 2, 1}, {&g_PlayerCar, 5, 1},
        {&g_PlayerCar, -1, 0}, {&rival, 0, 0},      {&rival, 1, 0},       {&rival, 2, 0},
    };
    for (const Case &c : k_Cases) {
        g_ModelBankCount = 99;
        UpdateCamera(&m_camera, c.view, c.car);
        EXPECT_EQ(g_ModelBankCount, c.drawn ? 7 : 99) << c.view;
    }
    // Views above 1 without track cameras fall back to in-car, and still draw.
    EXPECT_EQ(m_camera.state, 0);
    g_ModelBankCount = 99;
    UpdateLookBehindCamera(&m_camera, &g_PlayerCar);
    EXPECT_EQ(g_ModelBankCount, 7);
    g_ModelBanks[0].count = 0;
}

} // namespace
