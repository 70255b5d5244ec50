// Cameras on the builder's oval: the nearest track camera round the lap,
// the hand-overs between the six modes as a car is carried round in both
// directions, the look-behind view and the finish camera driving after the
// race, all aimed at the car.
#include "data/le_read.h"
#include "data/model_assets.h"
#include "data/track_pack.h"
#include "game/camera/game_camera.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/track/track_cameras.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "tools/asset_builder/track_oval_cameras.h"

#include <gtest/gtest.h>

#include <math.h>
#include <vector>

namespace {

// A list of records with the given sections, ended by -1.
std::vector<uint8_t> SectionList(const std::vector<int16_t> &sections)
{
    std::vector<uint8_t> list(36 * (sections.size() + 1));
    for (size_t i = 0; i < sections.size(); i++) {
        LeWrite16(list.data() + 36 * i + 34, (uint32_t)sections[i]);
    }
    LeWrite16(list.data() + 36 * sections.size() + 34, 0xFFFF);
    return list;
}

class CameraNearestTest : public testing::Test {
protected:
    void SetUp() override { UninstallTrackData(); }
    void TearDown() override
    {
        g_TrackCameras = nullptr;
        g_TrackSectionCount = 0;
    }
};

TEST_F(CameraNearestTest, TheNearestSectionRoundTheLapFirstOnATie)
{
    // 24 sections; record sections 3, 20, 10, 20, 27 (= 3) and -20 (= 4).
    const std::vector<uint8_t> list = SectionList({3, 20, 10, 20, 27, -20});
    g_TrackCameras = list.data();
    g_TrackSectionCount = 24;
    struct Case {
        int16_t section;
        int32_t nearest;
    };
    const Case k_Cases[] = {
        {0, 0},  // 3 away, as are 27 and -20 (4): the first
        {3, 0},  // on it
        {5, 5},  // -20 is 4, 1 away
        {12, 2}, // 10 is 2 away
        {15, 1}, // 20 and 10 both 5 away: the first of them
        {18, 1}, // 20 is 2 away, 3 is 9 round the lap (24 - 15)
        {23, 1}, // 20 is 3 away, 3 is 4 round the lap
        {-1, 1}, // -1 is 23
        {40, 1}, // 40 is 16: 20 is 4 away, 4 is 12
    };
    for (const Case &c : k_Cases) {
        CarState car = {};
        car.trackSection = c.section;
        EXPECT_EQ(FindNearestTrackCamera(&car), c.nearest) << c.section;
    }
    // 25 sections: 12 away stays 12, 13 away is 12 the other way round; a tie.
    const std::vector<uint8_t> odd = SectionList({12, 13});
    g_TrackCameras = odd.data();
    g_TrackSectionCount = 25;
    CarState car = {};
    EXPECT_EQ(FindNearestTrackCamera(&car), 0);
    g_TrackSectionCount = 24;
    const std::vector<uint8_t> empty = SectionList({});
    g_TrackCameras = empty.data();
    EXPECT_EQ(FindNearestTrackCamera(&car), -1);
    g_TrackCameras = list.data();
    g_TrackSectionCount = 0;
    EXPECT_EQ(FindNearestTrackCamera(&car), -1);
    g_TrackSectionCount = 24;
    g_TrackCameras = nullptr;
    EXPECT_EQ(FindNearestTrackCamera(&car), -1);
    // Views above 1 without cameras: in-car.
    GameCamera camera = {};
    InitGameCamera(&camera);
    car.heading = 512;
    for (int32_t view : {2, 3, 9}) {
        camera.state = 1;
        UpdateCamera(&camera, view, &car);
        EXPECT_EQ(camera.state, 0) << view;
        EXPECT_EQ(camera.nearest, -1) << view;
        EXPECT_EQ(camera.yaw, 512) << view;
    }
}

class CameraOvalTest : public testing::Test {
protected:
    void SetUp() override
    {
        UninstallTrackData();
        g_PlayerCar = CarState{};
    }
    void TearDown() override
    {
        UninstallTrackData();
        g_RaceSeries = 0;
        g_GrandPrixSeries = 0;
        g_PlayerCar = CarState{};
    }
    void InstallOval(int32_t series)
    {
        g_RaceSeries = series;
        g_GrandPrixSeries = series;
        m_built = TrackOvalBuild(m_spec);
        ASSERT_EQ(InstallTrackRuntimeAssetPack(m_built.pack.bytes.data(), m_built.pack.bytes.size(), 88, 1), 1);
        ASSERT_NE(g_TrackCameras, nullptr);
        ASSERT_EQ(g_TrackSectionCount, m_built.sectionCount);
    }
    // The car on the centre line at a distance from point 0, heading the
    // race's way, with its track state.
    void Place(CarState &car, double distance)
    {
        const TrackOvalPlace place = TrackOvalCentreLine(m_spec, m_built, distance);
        car.x = (int32_t)lround(place.x);
        car.z = (int32_t)lround(place.z);
        car.heading = (3072 - place.heading - 2048 * g_RaceSeries) & 0xFFF;
        car.backwards = (int16_t)g_RaceSeries;
        if (car.route == 0 && car.trackPoint == 0 && car.lapBase == 0) {
            car.trackPoint = FindTrackSegment(&car, 0);
            SeedCarLapProgress(&car, 1);
            car.route = 1;
        }
        ASSERT_GE(AccumulateLapProgress(&car), 0) << distance;
        UpdateCarTrackState(&car, car.trackPoint, &kRivalFrameMargins);
    }
    const uint8_t *Record(int32_t i) const { return g_TrackCameras + 36 * i; }
    TrackOvalSpec m_spec;
    TrackOvalBuilt m_built;
};

int32_t CircularNearest(int32_t section, int32_t sections)
{
    int32_t best = -1, bestDistance = 0;
    for (int32_t i = 0; i < kOvalCameraCount; i++) {
        int32_t d = abs(k_TrackOvalCameraPlan[i].section - section);
        d = d > sections / 2 ? sections - d : d;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

double Length(double x, double y, double z)
{
    return sqrt(x * x + y * y + z * z);
}

TEST_F(CameraOvalTest, TrackCamerasHandOverRoundTheLapBothWays)
{
    for (int32_t series = 0; series < 2; series++) {
        InstallOval(series);
        const double step = 23;
        const int frames = (int)(m_built.lapLength / step) + 20;
        const double sign = series == 0 ? -1 : 1;
        CarState car = {};
        GameCamera camera = {};
        InitGameCamera(&camera);
        Place(car, 100);
        int32_t lastNearest = -2;
        int32_t lastPathYaw = 0;
        double lastPosition[3] = {};
        int seenModes[6] = {};
        int pathHandOvers = 0;
        for (int f = 0; f < frames; f++) {
            Place(car, 100 + sign * step * f);
            const int32_t previousState = camera.state;
            UpdateCamera(&camera, 2, &car);
            const int32_t n = CircularNearest(car.trackSection, g_TrackSectionCount);
            ASSERT_EQ(camera.nearest, n) << series << " frame " << f << " section " << car.trackSection;
            const int32_t mode = k_TrackOvalCameraPlan[n].mode;
            ASSERT_EQ(camera.state, mode) << series << " frame " << f;
            seenModes[mode]++;
            const uint8_t *r = Record(n);
            const bool entered = n != lastNearest;
            if (mode == 4 && entered) { // a sliding node starts at A
                EXPECT_EQ(camera.frames, 0);
                EXPECT_EQ(camera.x, LeReadS32(r));
                EXPECT_EQ(camera.y, LeReadS32(r + 4));
                EXPECT_EQ(camera.z, LeReadS32(r + 8));
            }
            if (mode == 2) { // a fixed node half way (weight 5000) to 30 up and 50 ahead of the car
                const double h = car.heading * 2 * M_PI / 4096;
                const double tx = car.x + 50 * sin(h), ty = car.y - 30, tz = car.z + 50 * cos(h);
                EXPECT_NEAR(camera.x, (LeReadS32(r) + tx) / 2, 2) << f;
                EXPECT_NEAR(camera.y, (LeReadS32(r + 4) + ty) / 2, 2) << f;
                EXPECT_NEAR(camera.z, (LeReadS32(r + 8) + tz) / 2, 2) << f;
            }
            if (mode == 3 && entered && previousState == 3) {
                // From one path to the next: on from where the camera was.
                pathHandOvers++;
                const double jump = Length(camera.x - lastPosition[0], camera.y - lastPosition[1],
                                           camera.z - lastPosition[2]);
                EXPECT_LE(jump, step + 8) << series << " frame " << f;
                EXPECT_EQ(camera.frames, 0);
            }
            if (mode == 3 && previousState == 3) { // path angles turn the short way
                EXPECT_LE(abs(GetAngleDelta(lastPathYaw, camera.pathYaw)), 60) << series << " frame " << f;
            }
            lastPathYaw = camera.pathYaw;
            lastNearest = n;
            lastPosition[0] = camera.x;
            lastPosition[1] = camera.y;
            lastPosition[2] = camera.z;
        }
        for (int mode = 0; mode < 6; mode++) {
            EXPECT_GT(seenModes[mode], 10) << series << " mode " << mode;
        }
        EXPECT_EQ(pathHandOvers, 1) << series;
        // Views 0 and 1 ignore the track cameras wherever the car is.
        for (int32_t view = 0; view < 2; view++) {
            for (int f = 0; f < frames; f += 7) {
                Place(car, 100 + sign * step * f);
                UpdateCamera(&camera, view, &car);
                ASSERT_EQ(camera.state, view) << f;
            }
        }
    }
}

// A path camera entered after another mode starts from its own record; only
// from another path camera does it start where that one was.
TEST_F(CameraOvalTest, APathCameraAfterAnotherModeStartsFromItsRecord)
{
    InstallOval(0);
    CarState car = {};
    GameCamera camera = {};
    InitGameCamera(&camera);
    // Section 6 is path camera 1's.
    const double d = 1500 - (6 * 256 + 128);
    Place(car, d);
    ASSERT_EQ(FindNearestTrackCamera(&car), 1);
    camera.state = 2;
    camera.pathPitch = 999;
    UpdateCamera(&camera, 2, &car);
    EXPECT_EQ(camera.pathPitch, LeReadS32(Record(1)));
    EXPECT_EQ(camera.pathYaw, LeReadS32(Record(1) + 4));
    EXPECT_EQ(camera.pathDistance, LeReadS32(Record(1) + 12));
    EXPECT_EQ(camera.frames, 0);
}

// The car's pivot (50 ahead), 40 up, in the camera's view: z > 0, x and y
// within a small fraction of z.
void ExpectOnViewAxis(const GameCamera &camera, double tx, double ty, double tz, double tolerance, const char *what,
                      int where)
{
    const GteMatrix &m = g_RenderState.cameraMatrix;
    const double d[3] = {tx - camera.x, ty - camera.y, tz - camera.z};
    double v[3];
    for (int row = 0; row < 3; row++) {
        v[row] = (m.m[row][0] * d[0] + m.m[row][1] * d[1] + m.m[row][2] * d[2]) / 4096;
    }
    EXPECT_GT(v[2], 0) << what << " " << where;
    EXPECT_LE(fabs(v[0]), v[2] * tolerance) << what << " " << where;
    EXPECT_LE(fabs(v[1]), v[2] * tolerance) << what << " " << where;
}

TEST_F(CameraOvalTest, LookBehindSitsAheadOfTheCarLookingBack)
{
    m_spec.grade = 20;
    m_spec.bank = 12;
    for (int32_t series = 0; series < 2; series++) {
        InstallOval(series);
        CarState car = {};
        GameCamera camera = {};
        InitGameCamera(&camera);
        for (int f = 0; f < 60; f++) {
            Place(car, 100 + (series ? 1 : -1) * 171.0 * f);
            UpdateLookBehindCamera(&camera, &car);
            const double h = car.heading * 2 * M_PI / 4096;
            const double ahead = (camera.x - car.x) * sin(h) + (camera.z - car.z) * cos(h);
            EXPECT_GT(ahead, 200) << f; // the pivot 50 ahead plus about 224
            EXPECT_LT(ahead, 300) << f;
            ExpectOnViewAxis(camera, car.x + 50 * sin(h), car.y - 40, car.z + 50 * cos(h), 0.04, "look-behind", f);
        }
    }
}

// The race scene's seed: the player's car copied, put on its track point
// 64 up, 64 faster, heading along the road the race's way.
void SeedForTest(FinishCamera *camera, const CarState &player)
{
    camera->car = player;
    const int32_t count = g_TrackPointCount;
    const TrackPoint p = TrackPointAt(((player.trackPoint % count) + count) % count);
    camera->car.x = p.x;
    camera->car.z = p.z;
    camera->car.y = p.y - 64;
    camera->car.speed += 64;
    const int32_t h = 5120 - (player.backwards ? 0 : 2048) - p.heading;
    camera->car.heading = h;
    camera->car.travelHeading = h;
    camera->driveHeading = h;
    camera->headingCopy = h;
    camera->referencePoint = player.trackPoint;
    camera->textureSection = player.trackSection;
}

TEST_F(CameraOvalTest, TheFinishCameraDrivesTheCentreLineWatchingThePlayer)
{
    for (int32_t series = 0; series < 2; series++) {
        InstallOval(series);
        const double sign = series == 0 ? -1 : 1;
        double d = 700;
        Place(g_PlayerCar, d);
        g_PlayerCar.speed = 600;
        FinishCamera finish = {};
        SeedForTest(&finish, g_PlayerCar);
        GameCamera camera = {};
        InitGameCamera(&camera);
        const int32_t lap = g_TrackLength;
        int32_t lastLap = -1;
        int64_t travelled = 0;
        for (int f = 0; f < 150; f++) {
            d += sign * 20; // the player rolls on more slowly
            Place(g_PlayerCar, d);
            g_ModelBankCount = 99;
            UpdateFinishCamera(&camera, &finish, &g_PlayerCar);
            EXPECT_EQ(g_ModelBankCount, g_ModelBanks[0].count) << "the car drawn from bank 0";
            EXPECT_EQ(finish.referencePoint, finish.car.trackPoint);
            EXPECT_EQ(finish.textureSection, finish.car.trackSection);
            EXPECT_LE(abs(finish.car.lateralOffset), 200) << series << " frame " << f;
            EXPECT_EQ(camera.x, finish.car.x);
            EXPECT_EQ(camera.y, finish.car.y - 64);
            if (lastLap >= 0) {
                const int32_t advance = ((finish.car.lapPosition - lastLap) % lap + lap) % lap;
                EXPECT_LE(advance, 120) << series << " frame " << f;
                travelled += advance;
            }
            lastLap = finish.car.lapPosition;
            ExpectOnViewAxis(camera, g_PlayerCar.x, g_PlayerCar.y, g_PlayerCar.z, 0.03, "finish", f);
        }
        // 664 x 4096 / 65536 = 41.5 a frame; cutting the bends gains a little lap.
        EXPECT_GT(travelled, 149 * 38) << series;
        EXPECT_LT(travelled, 149 * 50) << series;
    }
}

// Cars, speeds and reference points at the ends of their ranges run without
// undefined behaviour (the sanitizers watch).
TEST_F(CameraOvalTest, TheFinishCameraTakesExtremeValuesCleanly)
{
    InstallOval(1);
    const int32_t k_Values[] = {INT32_MAX, INT32_MIN, -1, 0, 77777};
    for (int32_t v : k_Values) {
        FinishCamera finish = {};
        finish.car.x = v;
        finish.car.y = v;
        finish.car.z = ~v;
        finish.car.speed = v;
        finish.car.segmentFraction = v;
        finish.car.trackPoint = v;
        finish.driveHeading = v;
        finish.referencePoint = v;
        CarState player = {};
        player.x = ~v;
        player.y = v;
        player.z = v;
        player.backwards = (int16_t)(v & 1);
        GameCamera camera = {};
        for (int f = 0; f < 3; f++) {
            UpdateFinishCamera(&camera, &finish, &player);
        }
        EXPECT_EQ(camera.roll, 0);
    }
}

} // namespace
