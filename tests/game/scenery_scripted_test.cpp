// The scripted scenery on the builder's oval (track_oval_scenery.h): the
// route's and the flyby's key motion, the flyby's trigger and run, the path
// object's eases and loops, and the engine sounds of both. Expected values
// are worked by hand from the keys and records. The heading step of a key
// with angles (p, y, r) and speed v: the matrix Y(2048 - y) X(p) Z(r) has
// the third column ((-sin a cos p) >> 12, -sin p, (cos a cos p) >> 12) with
// a = 2048 - y (Z leaves the z axis alone), each times -4v, shifted right
// 12 and divided by 4 toward zero.
#include "data/le_read.h"
#include "game/sound/effect_voices.h"
#include "tests/game/scenery_fixture.h"

#include <vector>

namespace {

using namespace zvtest;

struct Vec3 {
    int32_t x, y, z;
    bool operator==(const Vec3 &o) const { return x == o.x && y == o.y && z == o.z; }
};

std::ostream &operator<<(std::ostream &out, const Vec3 &v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

Vec3 KeyStep(int32_t pitch, int32_t yaw, int32_t speed)
{
    const int64_t a = 2048 - yaw, cp = rcos(pitch);
    const int64_t column[3] = {(-rsin((int32_t)a) * cp) >> 12, -rsin(pitch), (rcos((int32_t)a) * cp) >> 12};
    int32_t out[3];
    for (int32_t i = 0; i < 3; i++) {
        out[i] = (int32_t)(((column[i] * (-4 * (int64_t)speed)) >> 12) / 4);
    }
    return {out[0], out[1], out[2]};
}

Vec3 Add(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 RoutePosition(void)
{
    return {g_RouteSceneryPosition[0], g_RouteSceneryPosition[1], g_RouteSceneryPosition[2]};
}

Vec3 FlybyPosition(void)
{
    return {g_FlybyScenery.x, g_FlybyScenery.y, g_FlybyScenery.z};
}

Vec3 PathPosition(void)
{
    return {g_PathSceneryTransform.x, g_PathSceneryTransform.y, g_PathSceneryTransform.z};
}

Vec3 PathAngles(void)
{
    return {g_PathSceneryTransform.pitch, g_PathSceneryTransform.yaw, g_PathSceneryTransform.roll};
}

// Route keys: (0, 0, 0) 3 frames speed 40; (100, 256, 0) 2 frames speed 80;
// (0, 1024, 50) 4 frames speed 120; (-100, 2048, 0) 1 frame speed 60; the
// terminator. Angles at n frames into key p toward q: ((frames - n) p + n
// q) / frames.
TEST_F(SceneryTest, TheRouteBlendsItsKeysMovesAlongItsHeadingAndStartsOver)
{
    SeedRouteScenery();
    EXPECT_EQ(g_RouteSceneryActive, 1);
    EXPECT_EQ(RoutePosition(), (Vec3{2000, -100, 0}));
    struct Step {
        int32_t key, frame;
        Vec3 angles;
        int32_t speed;
    };
    const Step steps[] = {
        {0, 1, {33, 85, 0}, 40},     // n = 1 of 3: 100 / 3, 256 / 3
        {0, 2, {66, 170, 0}, 40},    // n = frames - 1
        {1, 0, {100, 256, 0}, 80},   // n = 0: the key's own angles
        {1, 1, {50, 640, 25}, 80},   // (100 + 0) / 2, (256 + 1024) / 2, (0 + 50) / 2
        {2, 0, {0, 1024, 50}, 120},
        {2, 1, {-25, 1280, 37}, 120}, // (3 x 0 - 100) / 4, (3 x 1024 + 2048) / 4, 150 / 4
        {2, 2, {-50, 1536, 25}, 120},
        {2, 3, {-75, 1792, 12}, 120},
        {3, 0, {-100, 2048, 0}, 60},
    };
    Vec3 position = RoutePosition();
    for (const Step &step : steps) {
        UpdateRouteScenery();
        position = Add(position, KeyStep(step.angles.x, step.angles.y, step.speed));
        EXPECT_EQ(g_RouteSceneryKeyIndex, step.key);
        EXPECT_EQ(g_RouteSceneryFrame, step.frame);
        EXPECT_EQ((Vec3{g_RouteSceneryRotX, g_RouteSceneryRotY, g_RouteSceneryRotZ}), step.angles)
            << step.key << " " << step.frame;
        EXPECT_EQ(RoutePosition(), position) << step.key << " " << step.frame;
    }
    // Past the last key the route starts over from its start: key 0's
    // angles face along -z (cos 2048 = -4096), one step of 160 / 4.
    UpdateRouteScenery();
    EXPECT_EQ(g_RouteSceneryKeyIndex, 0);
    EXPECT_EQ(RoutePosition(), (Vec3{2000, -100, 40}));
    // Reverse races start from the reverse start; without a block nothing
    // runs.
    g_RaceSeries = 1;
    SeedRouteScenery();
    EXPECT_EQ(RoutePosition(), (Vec3{0, -100, 2000}));
    UninstallTrackData();
    SeedRouteScenery();
    UpdateRouteScenery();
    EXPECT_EQ(g_RouteSceneryActive, 0);
    EXPECT_EQ(g_RouteSceneryKeyframe, nullptr);
}

// Flyby keys: (0, 0, 0) 4 frames speed 100; (64, 512, -128) 3 frames
// speed 200; (-32, 1024, 0) 2 frames speed 50; the terminator. Trigger
// sections 3 forward, 5 reverse. Seed 1 draws 16838: lap 16838 mod 3 + 1.
TEST_F(SceneryTest, TheFlybyWaitsForItsLapAndSectionThenRuns450Steps)
{
    g_LapCount = 0;
    g_RandomSeed = 1;
    SeedFlybyScenery();
    EXPECT_EQ(g_FlybyScenery.triggerLap, 1);
    EXPECT_EQ(g_RandomSeed, 1u);
    g_LapCount = 3;
    SeedFlybyScenery();
    EXPECT_EQ(g_FlybyScenery.triggerLap, 3);
    EXPECT_EQ(g_FlybyScenery.soundOn, 1);
    EXPECT_EQ(FlybyPosition(), (Vec3{1000, -200, 500}));
    for (const auto &[lap, section] : {std::pair<int16_t, int16_t>{0, 3}, {2, 3}, {3, 2}, {3, 5}, {4, 3}}) {
        g_PlayerCar.lap = lap;
        g_PlayerCar.trackSection = section;
        UpdateFlybyScenery();
        EXPECT_EQ(g_FlybyScenery.active, 0) << lap << " " << section;
    }
    g_PlayerCar.lap = 3;
    g_PlayerCar.trackSection = 3;
    UpdateFlybyScenery();
    EXPECT_EQ(g_FlybyScenery.active, 2);
    EXPECT_EQ(g_FlybyScenery.triggerLap, 0);
    EXPECT_EQ(g_FlybyScenery.frame, 1);
    EXPECT_EQ((Vec3{g_FlybyScenery.pitch, g_FlybyScenery.yaw, g_FlybyScenery.roll}), (Vec3{16, 128, -32}));
    EXPECT_EQ(FlybyPosition(), Add(Vec3{1000, -200, 500}, KeyStep(16, 128, 100)));
    // Keys of 4, 3 and 2 frames, then round again.
    const int32_t keys[] = {0, 0, 1, 1, 1, 2, 2, 0};
    int32_t steps = 1;
    for (int32_t key : keys) {
        UpdateFlybyScenery();
        steps++;
        EXPECT_EQ(g_FlybyScenery.keyIndex, key) << steps;
    }
    while (g_FlybyScenery.active > 0 && steps < 1000) {
        UpdateFlybyScenery();
        steps++;
    }
    EXPECT_EQ(steps, 450);
    // Idle for the rest of the race, on every lap and section. (The lap
    // counter never goes back to 0, the trigger lap the run leaves.)
    for (int16_t lap = 1; lap < 5; lap++) {
        g_PlayerCar.lap = lap;
        for (int16_t section = 0; section < 8; section++) {
            g_PlayerCar.trackSection = section;
            UpdateFlybyScenery();
            EXPECT_EQ(g_FlybyScenery.active, 0);
        }
    }
    // The reverse race triggers at section 5 from its own start.
    g_RaceSeries = 1;
    g_LapCount = 1;
    SeedFlybyScenery();
    g_PlayerCar.lap = 1;
    g_PlayerCar.trackSection = 5;
    UpdateFlybyScenery();
    EXPECT_EQ(g_FlybyScenery.active, 2);
    EXPECT_EQ(FlybyPosition(), Add(Vec3{1500, -300, -500}, KeyStep(16, 128, 100)));
}

// The flyby's volume for the player dx, dy, dz behind it: one update run
// to see where it goes, then the same update again from the same state with
// the player placed.
int32_t FlybyVolumeAt(int32_t dx, int32_t dy, int32_t dz)
{
    const FlybyScenery saved = g_FlybyScenery;
    UpdateFlybyScenery();
    const Vec3 at = FlybyPosition();
    g_FlybyScenery = saved;
    g_PlayerCar.x = at.x - dx, g_PlayerCar.y = at.y - dy, g_PlayerCar.z = at.z - dz;
    UpdateFlybyScenery();
    const int32_t volume = g_FlybyScenery.volume;
    g_FlybyScenery = saved;
    return volume;
}

void TriggerFlyby(void)
{
    g_LapCount = 0;
    SeedFlybyScenery();
    g_PlayerCar.lap = 1;
    g_PlayerCar.trackSection = 3;
    UpdateFlybyScenery();
    g_PlayerCar.lap = 0;
    g_PlayerCar.trackSection = 0;
}

// s = dx^2 / 8 + dy^2 / 16 + dz^2 / 8 below 0x3490000 inside the box
// |dx|, |dz| < 22272, |dy| < 29696: volume 116 - sqrt(s) / 64.
TEST_F(SceneryTest, TheFlybySoundsByDistanceOnItsCoursesChannel)
{
    TriggerFlyby();
    struct Row {
        int32_t dx, dy, dz, volume;
    };
    const Row rows[] = {
        {0, 0, 0, 116},
        {20000, 0, 0, 6},     // s 50,000,000: sqrt 7071
        {0, 29000, 0, 3},     // s 52,562,500: sqrt 7250
        {20998, 0, 0, 1},     // s 55,114,500: sqrt 7423.9
        {-20998, 0, 0, 1},
        {21000, 0, 0, 0},     // s 55,125,000: past the square
        {22272, 0, 0, 0},     // the box's edges
        {0, 29696, 0, 0},
        {0, 0, 22272, 0},
        {0, 0, -22272, 0},
        {100000, 0, 0, 0},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(FlybyVolumeAt(row.dx, row.dy, row.dz), row.volume) << row.dx << " " << row.dy << " " << row.dz;
    }
    // Channel 1 (program 17, row volume 118) on course types 0 and custom
    // courses, 2 (program 26, row volume 128) on types 2 and 3; type 1 is
    // silent. Pitch 6400.
    struct Channel {
        int32_t course, program, volume;
    };
    const Channel channels[] = {{0, 17, 118 * 116 / 128}, {8, 17, 118 * 116 / 128}, {1, -1, 0},
                                {2, 26, 116},             {3, 26, 116},             {6, 26, 116}};
    for (const Channel &c : channels) {
        for (SoundVoiceRecord &voice : g_EffectVoices) {
            voice = {-1, -1, 0, 0, 0, 0};
        }
        g_CourseIndex = c.course;
        FlybyVolumeAt(0, 0, 0);
        EXPECT_EQ(g_EffectVoices[2].program, c.program) << c.course;
        if (c.program >= 0) {
            EXPECT_EQ(g_EffectVoices[2].pitch, 6400);
            EXPECT_EQ(g_EffectVoices[2].volumeLeft, c.volume) << c.course;
        }
    }
    // From phase 3 on, silent; without a block, silent and idle.
    g_CourseIndex = 2;
    g_RacePhase = 3;
    EXPECT_EQ(FlybyVolumeAt(0, 0, 0), 0);
    EXPECT_EQ(g_EffectVoices[2].program, -1);
    g_RacePhase = 2;
    FlybyVolumeAt(0, 0, 0);
    ASSERT_EQ(g_EffectVoices[2].program, 26);
    UninstallTrackData();
    SeedFlybyScenery();
    UpdateFlybyScenery();
    EXPECT_EQ(g_FlybyScenery.active, 0);
    EXPECT_EQ(g_FlybyScenery.soundOn, 0);
    EXPECT_EQ(g_EffectVoices[2].program, -1);
}

// Position records: (1000, -100, 2000) key 2 duration 6; (1400, -160, 1800)
// key 20 duration 10; (1000, -300, 1000) key 40 duration 0x8000 (32767);
// the terminator at (1400, -160, 1800) loops to 1. Rotations: (0, 0, 0) key
// 2 duration 0 (1); (256, 1024, -64) key 12 duration -8 (8); the
// terminator at 0 loops to 0. At the key of record i the object takes
// record i + 1 and eases to i + 2; half the duration in it stands halfway
// (cos 1024 = 0), at the duration on the next record (sin 1024 = 4096).
TEST_F(SceneryTest, ThePathEasesBetweenItsRecordsRestsAndLoops)
{
    InitPathScenery();
    EXPECT_EQ(PathPosition(), (Vec3{1000, -100, 2000}));
    EXPECT_EQ(g_PathSceneryCursors[kPathCursorPositionDuration], 6);
    EXPECT_EQ(g_PathSceneryCursors[kPathCursorRotationDuration], 1);
    EXPECT_EQ(g_PathSceneryCursors[kPathCursorPositionTarget], 2);
    EXPECT_EQ((Vec3{g_PathSceneryHalfDelta[0], g_PathSceneryHalfDelta[1], g_PathSceneryHalfDelta[2]}),
              (Vec3{200, -30, -100}));
    struct Check {
        int32_t updates;
        Vec3 position, angles;
    };
    const Check checks[] = {
        {1, {-1, 0, 0}, {256, 1024, -64}},       // rotation: duration 1 done at once
        {2, {-1, 0, 0}, {256, 1024, -64}},       // and resting on record 1
        {3, {1400, -160, 1800}, {256, 1024, -64}}, // key 2: record 1, counter 0
        {8, {1200, -230, 1400}, {-1, 0, 0}},     // counter 5 of 10: halfway
        {13, {1000, -300, 1000}, {0, 0, 0}},     // counter 10: record 2; rotation loops to 0
        {14, {1000, -300, 1000}, {-1, 0, 0}},    // counter 11 and on: resting
        {20, {1000, -300, 1000}, {-1, 0, 0}},
        {21, {1000, -300, 1000}, {-1, 0, 0}},    // key 20: record 2, ease toward the terminator
        {41, {1400, -160, 1800}, {-1, 0, 0}},    // key 40: the terminator loops to record 1
    };
    int32_t done = 0;
    for (const Check &check : checks) {
        for (; done < check.updates; done++) {
            UpdatePathScenery();
        }
        if (check.position.x >= 0) {
            EXPECT_EQ(PathPosition(), check.position) << check.updates;
        }
        if (check.angles.x >= 0) {
            EXPECT_EQ(PathAngles(), check.angles) << check.updates;
        }
        if (check.updates == 13) {
            // Looped to 0: the rotation clock starts again from 0 (then + 1).
            EXPECT_EQ(g_PathSceneryClock[1], 1);
            EXPECT_EQ(g_PathSceneryCursors[kPathCursorRotationRecord], 0);
            EXPECT_EQ(g_PathSceneryClock[0], 13);
        }
        if (check.updates == 21) {
            EXPECT_EQ(g_PathSceneryCursors[kPathCursorPositionDuration], 32767);
            EXPECT_EQ(g_PathSceneryCursors[kPathCursorPositionTarget], 40);
        }
        if (check.updates == 41) {
            // Looped to 1: the clock takes record 0's key 2 (then + 1).
            EXPECT_EQ(g_PathSceneryClock[0], 3);
            EXPECT_EQ(g_PathSceneryCursors[kPathCursorPositionRecord], 1);
            EXPECT_EQ(g_PathSceneryCursors[kPathCursorPositionTarget], 20);
        }
    }
    // Early in an ease the half cosine: B - H - H cos(J) / 4096 with J =
    // counter x 2048 / duration; update 4 is counter 1 of record 1.
    InitPathScenery();
    for (int32_t k = 0; k < 4; k++) {
        UpdatePathScenery();
    }
    EXPECT_EQ(g_PathSceneryTransform.x, 1000 + 200 - (-200 * rcos(204) / 4096));
    EXPECT_EQ(g_PathSceneryTransform.z, 1000 + 400 - (-400 * rcos(204) / 4096));
}

// Records 100,000 apart: the half delta 50,000 is kept whole, so the ease
// still ends on the next record instead of wrapping.
TEST_F(SceneryTest, ThePathEasesBetweenRecordsFarApart)
{
    std::vector<uint8_t> events = m_events;
    const size_t record2 = 2916 + kOvalPathPositionBlock + 4 + 2 * 20;
    LeWrite32(&events[record2], 1400 + 100000);
    UninstallTrackData();
    InstallOval(0, &events);
    InitPathScenery();
    for (int32_t k = 0; k < 8; k++) {
        UpdatePathScenery();
    }
    EXPECT_EQ(g_PathSceneryHalfDelta[0], 50000);
    EXPECT_EQ(g_PathSceneryTransform.x, 1400 + 50000);
    for (int32_t k = 8; k < 13; k++) {
        UpdatePathScenery();
    }
    EXPECT_EQ(g_PathSceneryTransform.x, 1400 + 100000);
}

// The path's voice near the player, resting at (1000, -300, 1000) on its
// 15th update: volume 100 - sqrt(s) / 16 for s = dx^2 / 4 + dy^2 / 8 + dz^2
// / 4 up to 2,559,999 inside |dx|, |dz| <= 3199, |dy| <= 4799; pitch (60 +
// swell / 2) x 128, the swell the change of volume held to 20 either way.
TEST_F(SceneryTest, ThePathSoundsLouderAndHigherAsThePlayerNears)
{
    struct Row {
        int32_t dx, dy, dz, previous, volume, pitch;
    };
    const Row rows[] = {
        {0, 0, 0, 0, 100, 8960},       // swell 100 held to 20
        {0, 0, 0, 95, 100, 7936},      // swell 5: 2
        {0, 0, 0, 100, 100, 7680},
        {1700, 0, 0, 100, 47, 6400},   // s 722,500: sqrt 850; swell -20
        {1700, 0, 0, 50, 47, 7552},    // swell -3: -1 toward zero
        {0, 0, -1700, 37, 47, 8320},
        {3199, 0, 0, 0, 1, 7680},      // s 2,558,400: sqrt 1599.5
        {3200, 0, 0, 0, 0, 0},
        {0, 4800, 0, 0, 0, 0},
        {0, 0, 3200, 0, 0, 0},
        {4096, 0, 0, 0, 0, 0},
        {0, 0, -4096, 0, 0, 0},
    };
    for (const Row &row : rows) {
        InitPathScenery();
        for (int32_t k = 0; k < 14; k++) {
            UpdatePathScenery();
        }
        for (SoundVoiceRecord &voice : g_EffectVoices) {
            voice = {-1, -1, 0, 0, 0, 0};
        }
        g_PlayerCar.x = 1000 + row.dx, g_PlayerCar.y = -300 + row.dy, g_PlayerCar.z = 1000 + row.dz;
        g_PathSceneryVolume = row.previous;
        UpdatePathScenery();
        ASSERT_EQ(PathPosition(), (Vec3{1000, -300, 1000}));
        EXPECT_EQ(g_PathSceneryVolume, row.volume) << row.dx << " " << row.dy << " " << row.dz;
        EXPECT_EQ(g_EffectVoices[0].program, row.volume > 0 ? 22 : -1);
        if (row.volume > 0) {
            EXPECT_EQ(g_EffectVoices[0].pitch, row.pitch) << row.dx << " " << row.previous;
            EXPECT_EQ(g_EffectVoices[0].volumeLeft, 85 * row.volume / 128);
        }
    }
    // From phase 3 on the voice is silent; without the blocks too.
    InitPathScenery();
    g_PlayerCar.x = 1000, g_PlayerCar.y = -100, g_PlayerCar.z = 2000;
    g_RacePhase = 3;
    UpdatePathScenery();
    EXPECT_GT(g_PathSceneryVolume, 0);
    EXPECT_EQ(g_EffectVoices[0].program, -1);
    g_RacePhase = 2;
    UpdatePathScenery();
    ASSERT_EQ(g_EffectVoices[0].program, 22);
    UninstallTrackData();
    InitPathScenery();
    UpdatePathScenery();
    EXPECT_EQ(g_PathSceneryVolume, 0);
    EXPECT_EQ(g_EffectVoices[0].program, -1);
}

// k = class mod 5: the route from 0, the flyby (while active) from 1, the
// path (models 35 and 36) from 3; a negative k nothing. Bank models only,
// never the render world.
TEST_F(SceneryTest, ScriptedSceneryFollowsTheClassRemainder)
{
    struct Row {
        int32_t classIndex;
        std::vector<int32_t> models;
    };
    const Row rows[] = {
        {0, {37}}, {1, {37, 0}}, {2, {37, 0}}, {3, {37, 0, 35, 36}}, {4, {37, 0, 35, 36}},
        {5, {37}}, {6, {37, 0}}, {8, {37, 0, 35, 36}}, {-1, {}}, {-6, {}},
    };
    for (const Row &row : rows) {
        for (int32_t update = 0; update < 2; update++) {
            ClearFrame();
            SeedRouteScenery();
            InitPathScenery();
            g_FlybyScenery = FlybyScenery{};
            g_FlybyScenery.active = 5;
            g_FlybySceneryKeyframe = nullptr;
            g_GrandPrixClass = row.classIndex;
            DrawScriptedScenery(update);
            // With update the flyby's update idles it first: no sequence.
            std::vector<int32_t> models = row.models;
            if (update == 1 && models.size() >= 2) {
                models.erase(models.begin() + 1);
            }
            EXPECT_EQ(Drawn(0), models) << row.classIndex << " " << update;
            EXPECT_TRUE(MovingObjects().empty());
            const bool routed = g_RouteSceneryFrame == 1, pathed = g_PathSceneryClock[0] == 1;
            EXPECT_EQ(routed, update == 1 && !row.models.empty()) << row.classIndex;
            EXPECT_EQ(pathed, update == 1 && row.models.size() == 4) << row.classIndex;
            // The flyby's update without a sequence idles it.
            EXPECT_EQ(g_FlybyScenery.active, update == 1 && row.models.size() >= 2 ? 0 : 5) << row.classIndex;
        }
    }
    // A bank of one model draws nothing.
    ClearFrame();
    g_GrandPrixClass = 0;
    g_ModelBanks[1].count = 1;
    DrawScriptedScenery(0);
    EXPECT_TRUE(Drawn(0).empty());
}

} // namespace
