// The replay ring on the builder's oval: frames recorded from a pattern in
// all twelve cars and played back cursor by cursor (even cursors restore
// the stored frame, odd ones the midpoint toward the next), where playback
// starts after a short race and after a wrap, which writes are refused, and
// the seeding of a car that lies on no segment.
#include "data/track_pack.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/replay/replay.h"
#include "game/track/env_script.h"
#include "game/track/environment.h"
#include "game/track/track_model.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>
#include <vector>

namespace {

// One mode of race: whether rivals race and the ring's length in it.
struct RingMode {
    const char *name;
    int16_t grandPrix;
    int32_t kind;
    bool rivals;
    int32_t capacity;
};

const RingMode kModes[] = {
    {"grand prix", 1, kRaceKindProgress, true, 1500},
    {"custom race", 0, kRaceKindCustom, true, 1500},
    {"time attack", 0, kRaceKindProgress, false, 2570},
};

void UseMode(const RingMode &m)
{
    g_GrandPrixMode = m.grandPrix;
    g_RaceSession.kind = m.kind;
}

// Frame n of car c (0 the player, 1..11 the rivals): negative heights with
// odd sums, angles past +-2048, wheel spin that keeps its rotation within
// one turn, route -1 on rival 4 and active 0 on rival 5 (both are still
// stored and restored).
CarState Pattern(int32_t n, int32_t c)
{
    CarState car = {};
    car.x = 1000 * n + 37 * c - 50001;
    car.y = -(13 * n + c) - 1;
    car.z = 70001 - 999 * n - 3 * c;
    car.previousY = -(13 * n + c) + 5;
    car.pitch = -2049 - 5 * n - c;
    car.heading = 2049 + 7 * n + c;
    car.roll = (n % 2 == 0 ? 1 : -1) * (2100 + n + c);
    car.wheelSpin = (100 * n + c) | (n % 3 == 0 ? 0x1000 : 0);
    car.wheelAngle = (n % 2 == 0 ? -1 : 1) * (301 + n + c);
    car.trackPoint = n + c;
    car.model = (int16_t)(10 + c);
    car.route = (int16_t)(c == 5 ? -1 : 0);
    car.active = c == 6 ? 0 : 1;
    car.brake = (int16_t)(3 * n + c);
    car.tilt = (int16_t)(n - 7 - c);
    return car;
}

void PlacePattern(int32_t n)
{
    g_PlayerCar = Pattern(n, 0);
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        g_Cars[i] = Pattern(n, i + 1);
    }
}

// The value a time-attack frame gives back: the low 16 bits, signed.
int32_t Short(int32_t v)
{
    return (int16_t)v;
}

// The console's division toward zero.
int32_t Half(int64_t a, int64_t b)
{
    return (int32_t)((a + b) / 2);
}

class ReplayRingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_built = TrackOvalBuild(TrackOvalRivalRaceSpec());
        ASSERT_EQ(InstallTrackRuntimeAssetPack(m_built.pack.bytes.data(), m_built.pack.bytes.size(), 88, 1), 1);
        g_Replay = ReplayState{};
        g_GrandPrixClass = 0;
    }
    void TearDown() override
    {
        UninstallTrackData();
        g_GrandPrixMode = 0;
        g_RaceSession.kind = kRaceKindProgress;
        g_Replay = ReplayState{};
        g_PlayerCar = CarState{};
        for (CarState &car : g_Cars) {
            car = CarState{};
        }
    }

    TrackOvalBuilt m_built;
};

// The nine pose values of a car, as the stored frame gives them back.
struct Pose {
    int32_t v[9];
};

Pose Stored(const CarState &c, bool rivals)
{
    if (rivals) {
        return {{c.x, c.y, c.z, c.previousY, c.pitch, c.heading, c.roll, c.wheelSpin, c.wheelAngle}};
    }
    return {{c.x, Short(c.y), c.z, Short(c.previousY), Short(c.pitch), Short(c.heading), Short(c.roll),
             Short(c.wheelSpin), Short(c.wheelAngle)}};
}

Pose Taken(const CarState &c)
{
    return {{c.x, c.y, c.z, c.previousY, c.pitch, c.heading, c.roll, c.wheelSpin, c.wheelAngle}};
}

void ExpectPose(const Pose &got, const Pose &want)
{
    static const char *const kNames[9] = {"x",    "y",       "z",    "previous y", "pitch",
                                          "heading", "roll", "wheel spin", "wheel angle"};
    for (int32_t i = 0; i < 9; i++) {
        EXPECT_EQ(got.v[i], want.v[i]) << kNames[i];
    }
}

TEST_F(ReplayRingTest, EveryCursorGivesBackItsFrameOrTheMidpoint)
{
    constexpr int32_t kFrames = 40;
    for (const RingMode &m : kModes) {
        SCOPED_TRACE(m.name);
        UseMode(m);
        ResetReplayWriteCursor();
        ASSERT_EQ(g_Replay.length, m.capacity);
        for (int32_t n = 0; n < kFrames; n++) {
            PlacePattern(n);
            RecordReplayFrame();
        }
        ASSERT_EQ(g_Replay.writeCount, kFrames);
        PlacePattern(99); // the cars have moved on since
        // Odd cursors need the even frame before them applied first.
        for (int32_t cursor = 0; cursor < kFrames - 2; cursor++) {
            SCOPED_TRACE(cursor);
            ASSERT_EQ(ApplyReplayFrameAndTrackPoint(cursor, &g_PlayerCar, g_Cars), 0);
            const int32_t cars = m.rivals ? 1 + kRivalCarCount : 1;
            for (int32_t c = 0; c < cars; c++) {
                SCOPED_TRACE(c);
                const CarState &got = c == 0 ? g_PlayerCar : g_Cars[c - 1];
                const CarState at = Pattern(cursor & ~1, c);
                const CarState next = Pattern((cursor | 1) + 1, c);
                const CarState &source = cursor % 2 == 0 ? at : next;
                if (cursor % 2 == 0) {
                    ExpectPose(Taken(got), Stored(at, m.rivals));
                } else {
                    const Pose a = Stored(at, m.rivals), b = Stored(next, m.rivals);
                    Pose want;
                    for (int32_t i = 0; i < 9; i++) {
                        want.v[i] = Half(a.v[i], b.v[i]);
                    }
                    // The pattern's rotations move 200 a stored frame and
                    // never cross a turn: the plain midpoint, with the fast
                    // bit of the next frame.
                    want.v[7] = (Half(a.v[7] & 0xFFF, b.v[7] & 0xFFF)) | (b.v[7] & 0x1000);
                    ExpectPose(Taken(got), want);
                }
                EXPECT_EQ(got.trackPoint, source.trackPoint);
                EXPECT_EQ(got.brake, at.brake); // the base frame's
                EXPECT_EQ(got.model, c == 0 && !m.rivals ? Pattern(0, 0).model : source.model);
                if (c == 0) {
                    EXPECT_EQ(got.tilt, source.tilt);
                } else {
                    EXPECT_EQ(got.route, source.route);
                    EXPECT_EQ(got.active, source.active);
                }
            }
            if (!m.rivals) {
                EXPECT_EQ(g_Cars[0].x, Pattern(99, 1).x) << "time attack leaves the rivals alone";
            }
        }
    }
}

TEST_F(ReplayRingTest, WithoutTrackPointsTheCarsKeepTheirOwn)
{
    for (const RingMode &m : kModes) {
        SCOPED_TRACE(m.name);
        UseMode(m);
        ResetReplayWriteCursor();
        for (int32_t n = 0; n < 4; n++) {
            PlacePattern(n);
            RecordReplayFrame();
        }
        PlacePattern(50);
        ASSERT_EQ(ApplyReplayFrame(2, &g_PlayerCar, g_Cars), 0);
        EXPECT_EQ(g_PlayerCar.x, Pattern(2, 0).x);
        EXPECT_EQ(g_PlayerCar.trackPoint, Pattern(50, 0).trackPoint);
        EXPECT_EQ(g_Cars[0].trackPoint, Pattern(50, 1).trackPoint);
    }
}

TEST_F(ReplayRingTest, ApplyRefusesCursorsOutsideTheRingAndMissingCars)
{
    for (const RingMode &m : kModes) {
        SCOPED_TRACE(m.name);
        UseMode(m);
        PlacePattern(3);
        EXPECT_EQ(ApplyReplayFrame(-1, &g_PlayerCar, g_Cars), -1);
        EXPECT_EQ(ApplyReplayFrame(m.capacity, &g_PlayerCar, g_Cars), -1);
        EXPECT_EQ(ApplyReplayFrame(0, nullptr, g_Cars), -1);
        EXPECT_EQ(g_PlayerCar.x, Pattern(3, 0).x);
        // The last cursor reads the last stored frame and, being odd, the
        // first one after it.
        EXPECT_EQ(ApplyReplayFrame(m.capacity - 1, &g_PlayerCar, g_Cars), 0);
    }
    UseMode(kModes[0]);
    EXPECT_EQ(ApplyReplayFrame(0, &g_PlayerCar, nullptr), -1);
}

// The last odd cursor of the ring takes the midpoint toward frame 0.
TEST_F(ReplayRingTest, TheLastOddCursorWrapsToTheFirstFrame)
{
    for (const RingMode &m : kModes) {
        SCOPED_TRACE(m.name);
        UseMode(m);
        ResetReplayWriteCursor();
        for (int32_t n = 0; n < m.capacity; n++) {
            PlacePattern(n == 0 ? 0 : 2);
            RecordReplayFrame();
        }
        ASSERT_EQ(g_Replay.wrapped, 1);
        ASSERT_EQ(g_Replay.writeCount, 0);
        ASSERT_EQ(ApplyReplayFrame(m.capacity - 2, &g_PlayerCar, g_Cars), 0);
        ASSERT_EQ(ApplyReplayFrame(m.capacity - 1, &g_PlayerCar, g_Cars), 0);
        EXPECT_EQ(g_PlayerCar.x, Half(Pattern(2, 0).x, Pattern(0, 0).x));
        EXPECT_EQ(g_PlayerCar.z, Half(Pattern(2, 0).z, Pattern(0, 0).z));
    }
}

TEST(ReplaySpin, TheMidpointTakesTheShorterWayRoundAndTheStoredFastBit)
{
    struct Case {
        int32_t current, stored, want;
    } const cases[] = {
        {4090, 6, 0},          // across the turn: 4,090 + 12 / 2
        {6, 4090, 0},
        {100, 300, 200},
        {300, 100, 200},
        {0x1000 | 4000, 100, 2}, // 4,000 + 192 / 2, past the turn
        {3000, 0x1000 | 1000, 0x1000 | 2000},
        {0, 2048, 3072},       // half a turn goes the way down
        {2048, 0, 1024},
        {4095, 4094, 4095},    // -1 / 2 toward zero is 0
        {4094, 4095, 4094},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReplayWheelSpinMidpoint(c.current, c.stored), c.want) << c.current << " " << c.stored;
    }
}

// Where playback starts and how long it runs, from the write count.
TEST_F(ReplayRingTest, PlaybackStartsAfterTheLastWriteOnceTheRingWrapped)
{
    // Counts below 0 are counted back from the capacity.
    struct Case {
        bool wrapped;
        int32_t written; // frames recorded after the wrap, or in all
        int32_t cursor;
        int32_t length; // 0 and above as it is, below 0 from the capacity
    } const cases[] = {
        {true, 4, 6, 0},   // both start at the first even frame after
        {true, 5, 6, 0},
        {true, 0, 2, 0},
        {true, 1, 2, 0},
        {true, -2, 0, 0},  // that frame would be past the end
        {true, -1, 0, 0},
        {false, 1, 0, 0},
        {false, 2, 0, 0},
        {false, 3, 0, 1},
        {false, 10, 0, 8},
        {false, -1, 0, -3},
    };
    for (const RingMode &m : kModes) {
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << m.name << " wrapped " << c.wrapped << " written " << c.written);
            UseMode(m);
            ResetReplayWriteCursor();
            const int32_t written = c.written < 0 ? m.capacity + c.written : c.written;
            const int32_t total = c.wrapped ? m.capacity + written : written;
            PlacePattern(0);
            for (int32_t n = 0; n < total; n++) {
                RecordReplayFrame();
            }
            ASSERT_EQ(g_Replay.wrapped, c.wrapped ? 1 : 0);
            ASSERT_EQ(g_Replay.writeCount, written);
            BeginReplay();
            EXPECT_EQ(g_Replay.readCursor, c.cursor);
            const int32_t length = c.wrapped ? m.capacity : (c.length < 0 ? m.capacity + c.length : c.length);
            EXPECT_EQ(g_Replay.length, length);
        }
    }
}

TEST_F(ReplayRingTest, AWrappedRingWithAnOutOfRangeCountStartsAtZero)
{
    for (const RingMode &m : kModes) {
        SCOPED_TRACE(m.name);
        UseMode(m);
        struct Case {
            int32_t writeCount, length, cursor, playLength;
        } const cases[] = {
            {m.capacity, m.capacity, 0, m.capacity},     // the count equal to the length
            {-3, m.capacity, 0, m.capacity},
            {8, m.capacity + 9, 10, m.capacity},         // the length held to the capacity
            {8, -5, 0, 0},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.writeCount);
            g_Replay = ReplayState{};
            g_Replay.wrapped = 1;
            g_Replay.writeCount = c.writeCount;
            g_Replay.length = c.length;
            BeginReplay();
            EXPECT_EQ(g_Replay.readCursor, c.cursor);
            EXPECT_EQ(g_Replay.length, c.playLength);
        }
    }
}

TEST_F(ReplayRingTest, RecordingRefusesALengthOrCountOutsideTheRing)
{
    for (const RingMode &m : kModes) {
        SCOPED_TRACE(m.name);
        UseMode(m);
        struct Case {
            int32_t writeCount, length;
        } const cases[] = {
            {0, m.capacity + 1},
            {0, 0},
            {0, -1},
            {-1, m.capacity},
            {m.capacity, m.capacity},
            {10, 10},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << c.writeCount << " of " << c.length);
            ResetReplayWriteCursor();
            PlacePattern(7);
            RecordReplayFrame(); // frame 0 holds pattern 7
            g_Replay.writeCount = c.writeCount;
            g_Replay.length = c.length;
            PlacePattern(8);
            RecordReplayFrame();
            EXPECT_EQ(g_Replay.writeCount, c.writeCount);
            EXPECT_EQ(g_Replay.wrapped, 0);
            g_Replay.length = m.capacity;
            ASSERT_EQ(ApplyReplayFrame(0, &g_PlayerCar, g_Cars), 0);
            EXPECT_EQ(g_PlayerCar.x, Pattern(7, 0).x);
        }
    }
}

// A rival over a crest lies on no segment when playback starts: it keeps
// the track point its frame gave it, and the walks stay inside the track.
TEST_F(ReplayRingTest, ACarOnNoSegmentKeepsItsRestoredTrackPoint)
{
    UseMode(kModes[0]);
    ResetReplayWriteCursor();
    // Everyone on the centre line at point 3, rival 2 far outside the oval.
    const TrackOvalPlace place = TrackOvalCentreLine(TrackOvalRivalRaceSpec(), m_built, 1500.0);
    for (int32_t n = 0; n < 6; n++) {
        PlacePattern(n);
        for (CarState *car : {&g_PlayerCar, &g_Cars[0], &g_Cars[1], &g_Cars[2]}) {
            car->x = (int32_t)place.x;
            car->z = (int32_t)place.z;
            car->trackPoint = 3;
            car->route = 0;
            car->active = 1;
        }
        g_Cars[2].x = 5000000;
        g_Cars[2].z = -5000000;
        g_Cars[2].trackPoint = 7;
        RecordReplayFrame();
    }
    BeginReplay();
    EXPECT_EQ(g_Cars[2].trackPoint, 7);
    EXPECT_EQ(g_Cars[2].route, -1) << "off every segment";
    const int32_t onRoad = FindTrackSegment(&g_PlayerCar, 0);
    ASSERT_GE(onRoad, 0);
    EXPECT_EQ(g_PlayerCar.trackPoint, onRoad);
    EXPECT_EQ(g_Cars[0].trackPoint, onRoad);
}

TEST_F(ReplayRingTest, TheEnvironmentGoesBackByTheReplayLengthExceptInClassFive)
{
    struct Case {
        int32_t mode, classIndex, clock;
        bool rewound;
    } const cases[] = {
        {0, 1, 5000, true},
        {2, 1, 5000, true},
        {0, 5, 5000, false},
        {2, 1, INT32_MIN + 5, true},
    };
    ASSERT_GT(g_EnvScriptLength, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << kModes[c.mode].name << " class " << c.classIndex);
        UseMode(kModes[c.mode]);
        g_GrandPrixClass = c.classIndex;
        ResetReplayWriteCursor();
        g_EnvScriptClock = c.clock;
        BeginReplay();
        const int64_t back = kModes[c.mode].rivals ? 1800 : 3000;
        int64_t frame = (int64_t)c.clock - back;
        frame = frame < INT32_MIN ? INT32_MIN : frame;
        const int32_t after = g_EnvScriptClock;
        // The script's own seek to the frame worked out here.
        g_EnvScriptClock = c.clock;
        if (c.rewound) {
            SeekEnvironmentScript((int32_t)frame);
        }
        EXPECT_EQ(after, g_EnvScriptClock);
        if (c.rewound) {
            EXPECT_NE(after, c.clock);
        }
    }
}

} // namespace
