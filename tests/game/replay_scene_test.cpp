// Scene 17 through the dispatcher after a real race on the builder's rival
// oval: the race (scenes 11 and 12) runs with its rivals and a player
// scripted along the centre line, records into the ring, and hands over to
// the replay, which plays the recorded poses back (the odd frames as
// midpoints), blinks its badge, fades in and out and moves on to the prize
// screen or record entry. A cleared series ends in the wash.
#include "data/track_pack.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/cd/cd_audio.h"
#include "game/menu/pad_state.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/replay/replay.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_state.h"
#include "game/track/track_model.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/frame_context_fixture.h"
#include "tools/asset_builder/car_spec_builder.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using zvtest::Colour;
using zvtest::DrawModeWords;
using zvtest::OtPacket;
using zvtest::Xy;

enum {
    kRaceEntry = 11,
    kReplayScene = 17,
    kRaceFrameLimit = 20000,
    kConfirmCross = 0x0040,
    kTileSemiTrans = 0x62,
    kSpriteCode = 0x64, // a textured rectangle of free size, raw texture
};

// The scripted player: held on the grid until the race runs, then moved
// along the centre line toward decreasing point indices (the forward
// series) by a fixed distance each frame, on the road there.
struct ScriptedDriver {
    const TrackOvalSpec *spec;
    const TrackOvalBuilt *built;
    double speed;
    double distance;
    bool placed;
};
ScriptedDriver s_driver;

double NearestDistance(const CarState &car)
{
    double best = 0, bestGap = 1e30;
    for (double d = 0; d < s_driver.built->lapLength; d += 4) {
        const TrackOvalPlace p = TrackOvalCentreLine(*s_driver.spec, *s_driver.built, d);
        const double gap = hypot(p.x - car.x, p.z - car.z);
        if (gap < bestGap) {
            bestGap = gap;
            best = d;
        }
    }
    return best;
}

int32_t DriveCentreLine(CarState *car)
{
    if (g_RacePhase == kRacePhaseIntro || g_RacePhase == kRacePhaseCountdown) {
        return 1;
    }
    if (g_RacePhase != kRacePhaseRacing) {
        return 0;
    }
    if (!s_driver.placed) {
        s_driver.distance = NearestDistance(*car);
        s_driver.placed = true;
    }
    const double lap = s_driver.built->lapLength;
    s_driver.distance = fmod(s_driver.distance - s_driver.speed + lap, lap);
    const TrackOvalPlace p = TrackOvalCentreLine(*s_driver.spec, *s_driver.built, s_driver.distance);
    car->x = (int32_t)lround(p.x);
    car->z = (int32_t)lround(p.z);
    car->heading = (p.heading + 2048) & 4095;
    car->travelHeading = car->heading;
    AccumulateLapProgress(car);
    UpdateCarTrackState(car, car->trackPoint, &kRivalFrameMargins);
    CarKeepPreviousPose(car);
    return 1;
}

struct CarXz {
    int32_t x, z;
};

// A full-screen semi-transparent tile's colour in table 0, or -1.
int64_t FullScreenTile(const std::vector<OtPacket> &packets)
{
    for (const OtPacket &p : packets) {
        if (p.code == kTileSemiTrans && p.words.size() == 3 && p.words[1] == Xy(0, 0) && p.words[2] == Xy(320, 240)) {
            return p.words[0];
        }
    }
    return -1;
}

int32_t BadgeCount(const std::vector<OtPacket> &packets)
{
    int32_t n = 0;
    for (const OtPacket &p : packets) {
        n += (p.code & 0xFC) == kSpriteCode && p.words.size() == 4 && p.words[1] == Xy(16, 16) &&
             p.words[2] == (30733u << 16 | 104u << 8 | 0u) && p.words[3] == Xy(72, 16);
    }
    return n;
}

class ReplaySceneTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        m_spec = TrackOvalRivalRaceSpec();
        m_built = TrackOvalBuild(m_spec);
        ASSERT_EQ(InstallTrackRuntimeAssetPack(m_built.pack.bytes.data(), m_built.pack.bytes.size(), 88, 1), 1);
        const std::vector<uint8_t> carSpec = BuildCarSpec(CarSpecBuilderSpec{});
        memcpy(g_CarSpecRuntime, carSpec.data(), kCarSpecBytes);
        g_CarSpec = g_CarSpecRuntime;
        InitGeom();
        SetGeomOffset(160, 120);
        SetGeomScreen(320);
        s_driver = ScriptedDriver{&m_spec, &m_built, 0, 0, false};
        g_DebugPlayerUpdate = DriveCentreLine;
        g_PadPressed = 0;
        g_SeriesCleared = 0;
    }
    void TearDown() override
    {
        UninstallTrackData();
        g_DebugPlayerUpdate = nullptr;
        g_GrandPrixMode = 0;
        g_GrandPrixClass = 0;
        g_RaceSession.kind = kRaceKindProgress;
        g_SeriesCleared = 0;
        g_PadPressed = 0;
        g_MirrorMode = 0;
        g_CourseProgress = nullptr;
        SceneRuntimeReset();
        FrameContextTest::TearDown();
    }

    void Frame()
    {
        UseContext(m_frame++ & 1);
        DispatchCurrentScene();
    }

    // Runs a race from its entry to the replay's hand-over, noting the
    // player's and the first rival's place at every write count.
    void RaceToReplay(int16_t grandPrix, double speed)
    {
        g_GrandPrixMode = grandPrix;
        g_GrandPrixClass = 1;
        g_RaceSession.kind = kRaceKindProgress;
        g_CourseIndex = 0;
        g_RaceSeries = 0;
        g_CourseProgress = nullptr;
        s_driver.speed = speed;
        g_SceneId = kRaceEntry;
        SceneRuntimeReset();
        const int32_t capacity = grandPrix ? 1500 : 2570;
        m_player.assign((size_t)capacity, CarXz{});
        m_rival.assign((size_t)capacity, CarXz{});
        for (int32_t i = 0; i < kRaceFrameLimit && g_SceneId != kReplayScene; i++) {
            const int32_t count = g_Replay.writeCount;
            const int32_t wrapped = g_Replay.wrapped;
            Frame();
            if (g_SceneId != kReplayScene && (g_Replay.writeCount != count || g_Replay.wrapped != wrapped)) {
                m_player[(size_t)count] = {g_PlayerCar.x, g_PlayerCar.z};
                m_rival[(size_t)count] = {g_Cars[0].x, g_Cars[0].z};
                m_written = count + 1;
            }
        }
        ASSERT_EQ(g_SceneId, kReplayScene);
    }

    // The place a cursor shows: the frame written at it, or for an odd one
    // the midpoint (toward zero) of its neighbours.
    static CarXz Shown(const std::vector<CarXz> &at, int32_t cursor, int32_t capacity)
    {
        if (cursor % 2 == 0) {
            return at[(size_t)cursor];
        }
        const CarXz a = at[(size_t)cursor - 1], b = at[(size_t)(cursor + 1) % (size_t)capacity];
        // (the ring's last odd cursor takes frame 0 as its next)
        return {(int32_t)(((int64_t)a.x + b.x) / 2), (int32_t)(((int64_t)a.z + b.z) / 2)};
    }

    TrackOvalSpec m_spec;
    TrackOvalBuilt m_built;
    int32_t m_frame = 0;
    int32_t m_written = 0;
    std::vector<CarXz> m_player, m_rival;
};

TEST_F(ReplaySceneTest, AGrandPrixRoundReplaysItsRaceAndEndsInThePrizeScreen)
{
    RaceToReplay(1, 160.0);
    ASSERT_EQ(g_Replay.wrapped, 0) << "a short race";
    const int32_t length = g_Replay.length;
    ASSERT_EQ(length, m_written - 2);
    ASSERT_GT(length, 200);
    EXPECT_EQ(g_FadeLevel, 255);
    EXPECT_EQ(g_FadeStep, -4);
    g_MirrorMode = 1;
    g_Cd.fade = 0;

    int32_t fadeOutAt = -1, endedAt = -1, badgeWrong = 0, poseWrong = 0;
    for (int32_t k = 1; k <= length + 10 && endedAt < 0; k++) {
        Frame();
        const std::vector<OtPacket> packets = Packets();
        if (g_SceneId != kReplayScene) {
            endedAt = g_SceneTimer;
            break;
        }
        ASSERT_EQ(g_SceneTimer, k);
        if (k <= 64) {
            ASSERT_EQ(g_FadeLevel, k < 64 ? 255 - 4 * k : 0) << k;
            ASSERT_EQ(g_FadeStep, k < 64 ? -4 : 0) << k;
            ASSERT_EQ(FullScreenTile(packets), (int64_t)Colour(kTileSemiTrans, 255 - 4 * k < 0 ? 0 : 255 - 4 * k,
                                                                255 - 4 * k < 0 ? 0 : 255 - 4 * k,
                                                                255 - 4 * k < 0 ? 0 : 255 - 4 * k));
        }
        if (fadeOutAt < 0 && g_FadeStep > 0) {
            fadeOutAt = k;
        }
        badgeWrong += BadgeCount(packets) != ((k & 16) != 0 ? 1 : 0);
        // Cursor k - 1 was applied this frame.
        const CarXz player = Shown(m_player, k - 1, 1500), rival = Shown(m_rival, k - 1, 1500);
        poseWrong += g_PlayerCar.x != player.x || g_PlayerCar.z != player.z;
        poseWrong += g_Cars[0].x != rival.x || g_Cars[0].z != rival.z;
    }
    EXPECT_EQ(badgeWrong, 0);
    EXPECT_EQ(poseWrong, 0);
    EXPECT_EQ(fadeOutAt, length - 68);
    // Level 4 on its first frame; 4 x 65 passes 256.
    EXPECT_EQ(endedAt, length - 68 + 64);
    EXPECT_EQ(g_SceneId, 18);
    EXPECT_EQ(g_FadeLevel, 257);
    EXPECT_EQ(g_MirrorMode, 0);
    EXPECT_EQ(g_Cd.fade, 60) << "the ring never wrapped: the music fades too";
    EXPECT_EQ(FullScreenTile(Packets()), (int64_t)Colour(kTileSemiTrans, 255, 255, 255));
    // The prize screen takes over on the next pass.
    Frame();
    EXPECT_EQ(g_SceneId, 19);
}

TEST_F(ReplaySceneTest, ConfirmEndsATimeAttackReplayInRecordEntry)
{
    RaceToReplay(0, 160.0);
    ASSERT_GT(g_Replay.length, 200);
    g_MirrorMode = 1;
    for (int32_t k = 1; k <= 80; k++) {
        Frame();
    }
    ASSERT_EQ(g_FadeStep, 0);
    EXPECT_EQ(FullScreenTile(Packets()), -1) << "no fade tile once faded in";
    g_Cd.fade = 0;
    g_PadPressed = kConfirmCross;
    Frame();
    g_PadPressed = 0;
    EXPECT_EQ(g_FadeStep, 4);
    EXPECT_EQ(g_FadeLevel, 4);
    EXPECT_EQ(g_Cd.fade, 60);
    EXPECT_EQ(FullScreenTile(Packets()), (int64_t)Colour(kTileSemiTrans, 4, 4, 4));
    int32_t frames = 1;
    while (g_SceneId == kReplayScene && frames < 100) {
        Frame();
        frames++;
    }
    EXPECT_EQ(frames, 65);
    EXPECT_EQ(g_SceneId, 20);
    EXPECT_EQ(g_FadeLevel, 257);
    EXPECT_EQ(g_MirrorMode, 0);
    EXPECT_EQ(FullScreenTile(Packets()), (int64_t)Colour(kTileSemiTrans, 255, 255, 255));
}

// The cues of the replay's first 70 frames, with the scene frame each came
// in; the replay is begun again from the ring before the first.
std::vector<std::pair<int32_t, int32_t>> ReplayCues(const std::function<void()> &frame)
{
    BeginReplay();
    g_SceneId = kReplayScene;
    std::vector<std::pair<int32_t, int32_t>> cues;
    for (int32_t k = 0; k < 70 && g_SceneId == kReplayScene; k++) {
        const int32_t before = g_SoundCueLog.count;
        frame();
        for (int32_t n = before; n < g_SoundCueLog.count; n++) {
            cues.push_back({g_SceneTimer, g_SoundCueLog.cues[n % kSoundCueLogSize]});
        }
    }
    return cues;
}

// After a race with rivals the result sounds once, at scene frame 60: cue
// 64 for a win, 65 for any other place; not after a cleared series, and not
// after a time-attack run, which has no rivals.
TEST_F(ReplaySceneTest, TheResultCueSoundsAtFrameSixty)
{
    using Cues = std::vector<std::pair<int32_t, int32_t>>;
    RaceToReplay(1, 160.0);
    const struct {
        const char *name;
        int16_t position;
        int32_t cleared;
        Cues cues;
    } cases[] = {
        {"won", 1, 0, {{60, 64}}},
        {"fourth", 4, 0, {{60, 65}}},
        {"series cleared", 1, 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        g_SeriesCleared = c.cleared;
        g_PlayerCar.racePosition = c.position;
        EXPECT_EQ(ReplayCues([this] { Frame(); }), c.cues);
    }
    g_SeriesCleared = 0;
    RaceToReplay(0, 160.0);
    g_PlayerCar.racePosition = 1;
    EXPECT_EQ(ReplayCues([this] { Frame(); }), Cues{}) << "time attack";
}

// A slow time-attack run wraps the ring; with the series cleared the last
// 600 frames show the wash instead of the badge and the plain fade, and
// the music is left alone (no CD fade on a wrapped ring's own exit).
TEST_F(ReplaySceneTest, AClearedSeriesEndsInTheWash)
{
    RaceToReplay(0, 10.0);
    ASSERT_EQ(g_Replay.wrapped, 1);
    const int32_t length = g_Replay.length;
    ASSERT_EQ(length, 2570);
    const int32_t count = m_written % 2570;
    EXPECT_EQ(g_Replay.readCursor, (count & ~1) + 2 < 2570 ? (count & ~1) + 2 : 0);
    g_SeriesCleared = 1;
    g_Cd.fade = 0;
    int32_t wrong = 0, badges = 0, k = 0;
    while (g_SceneId == kReplayScene && k < length + 10) {
        Frame();
        k++;
        const std::vector<OtPacket> packets = Packets();
        badges += BadgeCount(packets);
        const int64_t tile = FullScreenTile(packets);
        if (k <= 64 || g_SceneId != kReplayScene) {
            continue;
        }
        int64_t want = -1;
        if (k > length - 600) {
            const int32_t w = k - length < -344 ? k - length + 600 : 255;
            const int32_t f = g_FadeLevel;
            auto channel = [](int32_t v) { return v > 255 ? 255 : v; };
            want = Colour(kTileSemiTrans, channel(f), channel(f + w / 8), channel(f + w / 4));
        }
        wrong += tile != want;
        if (tile != want && wrong < 4) {
            ADD_FAILURE() << "frame " << k << " tile " << tile << " want " << want;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(badges, 0);
    EXPECT_EQ(g_SceneId, 20);
    EXPECT_EQ(k, length - 4);
    EXPECT_EQ(g_Cd.fade, 0);
    EXPECT_EQ(FullScreenTile(Packets()), (int64_t)Colour(kTileSemiTrans, 255, 255, 255));
}

class ReplayDrawTest : public zvtest::FrameContextTest {};

TEST_F(ReplayDrawTest, TheWashTileCarriesTheTintAndTheDarkeningBlend)
{
    struct Case {
        int32_t wash, fade;
        uint32_t r, g, b;
    } const cases[] = {
        {255, 250, 250, 255, 255},
        {0, 0, 0, 0, 0},
        {100, 10, 10, 22, 35},
        {255, 257, 255, 255, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.wash << ", " << c.fade);
        UseContext(1);
        DrawSeriesClearedWash(c.wash, c.fade);
        const std::vector<OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 2u);
        EXPECT_EQ(packets[0].entry, 0);
        EXPECT_EQ(packets[0].words, DrawModeWords(0x49));
        EXPECT_EQ(packets[1].words, (std::vector<uint32_t>{Colour(kTileSemiTrans, c.r, c.g, c.b), Xy(0, 0),
                                                           Xy(320, 240)}));
        EXPECT_TRUE(Packets(1).empty());
    }
}

} // namespace
