// The race's ways out and what they leave: the finish camera's seed on the
// builder's oval, the pause menu's choices carried out, the countdown's
// cues, the cue that waits for the announcer, the scene change, and a race
// on a track without a lap.
#include "data/asset_loader.h"
#include "data/le_read.h"
#include "game/cd/cd_audio.h"
#include "game/race/race_local.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_reverb.h"
#include "game/sound/sound_state.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "port/force_feedback.h"
#include "tesk/src/tesk/libspu.h"
#include "tests/game/race_timeline_fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

using zvtest::RaceCueAt;
using zvtest::RaceTimelineTest;

class RaceEndTest : public RaceTimelineTest {
protected:
    // Point k of the builder's road, read from its bytes: x, z (32-bit),
    // height and heading (16-bit) after the 4-byte count.
    struct Point {
        int32_t x, z, y, heading;
    };
    Point BuiltPoint(int32_t k) const
    {
        const uint8_t *p = m_built.road.data() + 4 + 24 * k;
        return {LeReadS32(p), LeReadS32(p + 4), LeReadS16(p + 8), LeReadS16(p + 10)};
    }
    std::vector<int32_t> CuesSince(int32_t count) const
    {
        std::vector<int32_t> cues;
        for (int32_t n = count; n < g_SoundCueLog.count; n++) {
            cues.push_back(g_SoundCueLog.cues[n % kSoundCueLogSize]);
        }
        return cues;
    }
};

TEST_F(RaceEndTest, FinishCameraStartsOnTheCarsTrackPointFacingTheRace)
{
    struct Case {
        int32_t trackPoint, backwards, point, headingBase;
    };
    const int32_t n = m_built.pointCount;
    const Case k_Cases[] = {
        {5, 0, 5, 3072},
        {5, 1, 5, 5120},
        {n + 2, 0, 2, 3072}, // round the lap
        {-1, 1, n - 1, 5120},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.trackPoint);
        CarState car = {};
        car.trackPoint = c.trackPoint;
        car.backwards = (int16_t)c.backwards;
        car.speed = 900;
        car.trackSection = 17;
        car.lap = 3;
        FinishCamera camera = {};
        SeedFinishCamera(&camera, &car);
        const Point p = BuiltPoint(c.point);
        EXPECT_EQ(camera.car.x, p.x);
        EXPECT_EQ(camera.car.y, p.y - 64);
        EXPECT_EQ(camera.car.z, p.z);
        EXPECT_EQ(camera.car.speed, 964);
        EXPECT_EQ(camera.car.lap, 3) << "the rest is the car's";
        EXPECT_EQ(camera.car.heading, c.headingBase - p.heading);
        EXPECT_EQ(camera.driveHeading, c.headingBase - p.heading);
        EXPECT_EQ(camera.headingCopy, c.headingBase - p.heading);
        EXPECT_EQ(camera.referencePoint, c.point);
        EXPECT_EQ(camera.textureSection, 17);
    }
    // The speed saturates; without points or a car nothing is written.
    CarState fast = {};
    fast.speed = INT32_MAX;
    FinishCamera camera = {};
    SeedFinishCamera(&camera, &fast);
    EXPECT_EQ(camera.car.speed, INT32_MAX);
    SeedFinishCamera(&camera, nullptr);
    EXPECT_EQ(camera.car.speed, INT32_MAX);
    UninstallTrackData();
    camera = FinishCamera{};
    CarState car = {};
    car.speed = 100;
    SeedFinishCamera(&camera, &car);
    EXPECT_EQ(camera.car.speed, 0);
    EXPECT_EQ(camera.driveHeading, 0);
}

TEST_F(RaceEndTest, PauseChoicesAreCarriedOut)
{
    Begin(0, 0, 1, 0, 3);
    g_BestLapTimes[0][1][0] = 4321;
    // Open: the debounce 5, the CD paused, the cursor on top, cue 2.
    int32_t count = g_SoundCueLog.count;
    m_state.pauseCursor = 2;
    EXPECT_EQ(ApplyRacePauseDecision(&m_state, DecideRacePauseToggle(2, 0, 1, 0, 0, 2)), 0);
    EXPECT_EQ(g_RacePaused, 1);
    EXPECT_EQ(m_state.pauseDebounce, 5);
    EXPECT_EQ(m_state.pauseCursor, 0);
    EXPECT_EQ(g_Cd.playRequest, kCdRequestPause);
    EXPECT_EQ(CuesSince(count), std::vector<int32_t>{2});
    // Resume in phase 1 keeps the music paused; in phase 2 it goes on. The
    // debounce ends at 30.
    g_RacePhase = kRacePhaseCountdown;
    EXPECT_EQ(ApplyRacePauseDecision(&m_state, DecideRacePauseToggle(1, 1, 1, 0, 0, 0)), 0);
    EXPECT_EQ(g_RacePaused, 0);
    EXPECT_EQ(m_state.pauseDebounce, 30);
    EXPECT_EQ(g_Cd.playRequest, kCdRequestPause);
    g_RacePaused = 1;
    g_RacePhase = kRacePhaseRacing;
    EXPECT_EQ(ApplyRacePauseDecision(&m_state, DecideRacePauseToggle(2, 1, 1, 0, 0, 0)), 0);
    EXPECT_EQ(g_Cd.playRequest, kCdRequestPlay);
    // Force feedback stays paused and flips the switch (held by the
    // environment, so no player file is written).
    setenv("ZORV_PORT_INPUT_FORCE_FEEDBACK", "1", 1);
    ForceFeedbackResetForTests();
    const int32_t enabled = PortForceFeedbackEnabled();
    count = g_SoundCueLog.count;
    g_RacePaused = 1;
    EXPECT_EQ(ApplyRacePauseDecision(&m_state, DecideRacePauseToggle(2, 1, 1, 0, 0, 3)), 0);
    EXPECT_EQ(g_RacePaused, 1);
    EXPECT_EQ(PortForceFeedbackEnabled(), !enabled);
    EXPECT_EQ(CuesSince(count), std::vector<int32_t>{2});
    unsetenv("ZORV_PORT_INPUT_FORCE_FEEDBACK");
    ForceFeedbackResetForTests();
    // Quit outside the grand prix: phase 7, the lap record's time back in
    // slot 0, the finish camera, the CD fading.
    g_Cd.fade = 0;
    m_state.fadeTimer = 40;
    EXPECT_EQ(ApplyRacePauseDecision(&m_state, DecideRacePauseToggle(2, 1, 1, 0, 0, 2)), 0);
    EXPECT_EQ(g_RacePhase, kRacePhaseQuit);
    EXPECT_EQ(m_state.fadeTimer, 0);
    EXPECT_EQ(g_BestLapTimes[0][1][0], g_RankingRecords[0][1][0].time);
    EXPECT_EQ(g_FinishCamera.car.speed, 64);
    EXPECT_EQ(g_Cd.fade, 8);
    // Restart: out to scene 11 at once.
    g_RacePhase = kRacePhaseRacing;
    g_RacePaused = 1;
    EXPECT_EQ(ApplyRacePauseDecision(&m_state, DecideRacePauseToggle(2, 1, 1, 0, 0, 1)), 1);
    EXPECT_EQ(g_RacePhase, kRacePhaseRestart);
    EXPECT_EQ(g_SceneId, 11);
    EXPECT_EQ(g_Audio.reverbDepthLeft, 0);
    // Nothing decided, nothing done.
    g_SceneId = kSceneRace;
    m_state.pauseDebounce = 3;
    EXPECT_EQ(ApplyRacePauseDecision(&m_state, DecideRacePauseToggle(2, 1, 1, 3, 0, 1)), 0);
    EXPECT_EQ(m_state.pauseDebounce, 3);
    EXPECT_EQ(g_SceneId, kSceneRace);
}

TEST_F(RaceEndTest, GrandPrixPauseQuitsInTheCountdownAndRetiresWhileRacing)
{
    struct Case {
        int32_t phase, retries, action, newPhase, retryCue, retireCamera;
    };
    const Case k_Cases[] = {
        {1, 3, kRacePauseQuit, kRacePhaseQuit, 0, 0},
        {2, 3, kRacePauseRetire, kRacePhaseLost, 1, 1},
        {2, 0, kRacePauseRetire, kRacePhaseLost, 0, 1},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.phase * 10 + c.retries);
        g_GrandPrixCourseProgress.retriesLeft = (int16_t)c.retries;
        Begin(1, 0, 2, 0, 3);
        g_BestLapTimes[0][2][0] = 4321;
        g_RacePhase = (int16_t)c.phase;
        g_RacePaused = 1;
        g_Cd.fade = 0;
        const int32_t count = g_SoundCueLog.count;
        const RacePauseDecision d = DecideRacePauseToggle(c.phase, 1, 1, 0, 1, 1);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(ApplyRacePauseDecision(&m_state, d), 0);
        EXPECT_EQ(g_RacePhase, c.newPhase);
        EXPECT_EQ(g_RacePaused, 0);
        EXPECT_EQ(g_Cd.fade, 8);
        EXPECT_EQ(CuesSince(count), c.retryCue ? std::vector<int32_t>{61} : std::vector<int32_t>{});
        EXPECT_EQ(RaceRetireCameraActive(), c.retireCamera);
        EXPECT_EQ(g_BestLapTimes[0][2][0], 4321) << "a grand prix keeps slot 0";
    }
}

TEST_F(RaceEndTest, CountdownCues)
{
    for (int32_t grandPrix = 0; grandPrix <= 1; grandPrix++) {
        Begin(grandPrix, 0, 0, 0, 3);
        std::vector<RaceCueAt> cues;
        for (int32_t frame = 0; frame < 400; frame++) {
            const int32_t count = g_SoundCueLog.count;
            PlayCountdownCues(frame);
            for (int32_t cue : CuesSince(count)) {
                cues.push_back({frame, cue});
            }
        }
        std::vector<RaceCueAt> expected = {{121, 30}, {151, 31}, {181, 32}, {211, 33}};
        if (grandPrix) {
            expected.push_back({271, 34});
        }
        EXPECT_EQ(cues, expected) << grandPrix;
        EXPECT_EQ(g_RaceCueDelay, grandPrix ? 90 : 0);
    }
}

TEST_F(RaceEndTest, LeavingTheRaceSilencesItAndAsksForTheMenus)
{
    g_SceneId = kSceneRace;
    SetReverbDepth(40, 40);
    ResetAssetLoader();
    const int32_t generation = AssetLoadTransactionGeneration();
    ExitRaceScene(15);
    EXPECT_EQ(g_SceneId, 15);
    EXPECT_EQ(g_Audio.reverbDepthLeft, 0);
    EXPECT_EQ(g_Audio.reverbDepthRight, 0);
    EXPECT_EQ(AssetLoadTransactionGeneration(), generation) << "no load for the race-end screen";
    ExitRaceScene(6);
    EXPECT_EQ(g_SceneId, 6);
    EXPECT_NE(AssetLoadTransactionGeneration(), generation) << "the menus' load started";
    EXPECT_EQ(g_AssetRequestType, kAssetRequestMusicSelect);
    ResetAssetLoader();
}

// Voice 22 keyed by an announcer line at 0x7FFF, the follow-up queued at
// the finish. The cue waits while the voice sounds, its release included,
// for at most 60 frames. The tones' release is linear at the rate the case
// gives: rate 0 takes 8 x 2^11 a sample (silent within the frame of the
// key-off); rate 13 takes 8 every 2^(13 - 11) = 4 samples, so 0x7FFF lasts
// 4,096 steps = 16,384 samples, more than 22 frames of 735 (16,170) and
// less than 23 (16,905); rate 15 takes 8 every 16 samples, 65,536 samples,
// longer than the wait.
TEST_F(RaceEndTest, FollowupCueWaitsForTheAnnouncer)
{
    LoadFrontEnd();
    struct Case {
        const char *name;
        uint16_t release;
        // The frame whose runtime tick keys voice 22 off (the processor sees
        // it then and renders the frame's 735 samples of its release); -1
        // never.
        int32_t keyOffAfter;
        int32_t playedAt;
    };
    const Case k_Cases[] = {
        {"released at once: played when the voice stops", 0, 10, 11},
        {"a release of 22.3 frames: played when it has faded", 13, 10, 33},
        {"a release longer than the wait", 15, 10, 60},
        {"played after 60 frames of it sounding", 0, -1, 60},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        m_race = AssetBuildRaceVoiceSoundBankReleasing(c.release);
        LoadRace();
        Silence();
        for (int32_t frame = 0; frame < 120 && Sounding(22); frame++) {
            Render(735); // the last case's slow tail
        }
        ASSERT_FALSE(Sounding(22));
        PlaySoundCue(25);
        SoundRuntimeTest::Frame();
        Render(735);
        ASSERT_TRUE(Sounding(22));
        QueueFinishFollowupCue(43);
        EXPECT_EQ(s_FinishFollowupCue, 43);
        int32_t playedAt = -1;
        int32_t statusBefore = -1; // the voice's key status in the frame before
        for (int32_t frame = 0; frame < 80 && playedAt < 0; frame++) {
            if (frame == c.keyOffAfter) {
                SoundKeyOffVoice(22);
            }
            if (c.keyOffAfter < 0) {
                ASSERT_TRUE(Sounding(22)) << frame;
            }
            const int32_t count = g_SoundCueLog.count;
            const int32_t status = SpuGetKeyStatus(1u << 22);
            UpdateFinishFollowupCue();
            if (CuesSince(count) == std::vector<int32_t>{43}) {
                playedAt = frame;
            } else {
                statusBefore = status;
            }
            SoundRuntimeTest::Frame();
            Render(735);
        }
        EXPECT_EQ(playedAt, c.playedAt);
        if (c.release == 13) {
            EXPECT_EQ(statusBefore, 2) << "keyed off, its release still sounding";
        }
        EXPECT_EQ(s_FinishFollowupCue, -1);
        const int32_t count = g_SoundCueLog.count;
        UpdateFinishFollowupCue();
        EXPECT_EQ(g_SoundCueLog.count, count) << "played once";
    }
    int32_t slot = 7;
    EXPECT_EQ(ReleaseFinishFollowupCue(&slot, 1), -1);
    EXPECT_EQ(slot, 7);
    EXPECT_EQ(ReleaseFinishFollowupCue(&slot, 0), 7);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(ReleaseFinishFollowupCue(&slot, 0), -1);
    EXPECT_EQ(ReleaseFinishFollowupCue(nullptr, 0), -1);
}

TEST_F(RaceEndTest, ATrackWithoutALapCountsNothing)
{
    Begin(0, 0, 0, 0, 3);
    g_PlayerCar.lap = 1;
    struct Case {
        const char *name;
        int32_t points, length;
    };
    const Case k_Cases[] = {{"no points", 0, 5000}, {"length 0", 4, 0}, {"negative length", 4, -10}};
    const uint8_t *points = g_TrackPoints;
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        g_TrackPoints = c.points ? points : nullptr;
        g_TrackPointCount = c.points;
        g_TrackLength = c.length;
        const RaceSceneState before = m_state;
        for (int32_t f = 0; f < 5; f++) {
            EXPECT_EQ(UpdateLapAndFinish(&m_state, &g_PlayerCar, 0), 0);
            UpdateSplitTimes(&m_state, &g_PlayerCar, 0, 1);
        }
        EXPECT_EQ(g_PlayerCar.lap, 1);
        EXPECT_EQ(g_PlayerCar.lapFrames[0], 0);
        EXPECT_EQ(memcmp(&m_state, &before, sizeof(before)), 0);
    }
    g_TrackPoints = points;
}

} // namespace
