/*
 * Implements the race fixture. SetUp installs a built oval and resets the record, CD and progress
 * globals. Begin resets the race globals and scene state for one mode. Frame then sets the
 * player's distance, runs the race rules once and copies each new sound cue, tagged with the frame
 * counter, into m_cues. Plan and LapWaypoints turn sector frame counts into the per-frame
 * distances fed to Frame, and TearDown restores the shared globals.
 */
#include "tests/game/race_timeline_fixture.h"

#include "data/track_pack.h"
#include "game/cd/cd_audio.h"
#include "game/math/game_math.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/rival/rival_ai.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_state.h"
#include "game/track/track_model.h"

namespace zvtest {

// Steps the generator n times from the test seed and keeps only the last draw, so n of 0 returns
// 0.
int32_t RaceTestJitter(int32_t n)
{
    uint32_t seed = kRaceTestSeed;
    uint32_t draw = 0;
    for (int32_t i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        draw = (seed >> 16) & 0x7FFF;
    }
    // The modulo keeps the jitter in 0..39, under one 40 ms frame.
    return (int32_t)(draw % 40);
}

int32_t RaceTestLapMs(int32_t frames, int32_t jitter)
{
    // Whole seconds come from groups of 25 frames, then 40 ms per leftover frame: 130 frames gives
    // 5 * 1000 + 5 * 40 = 5200 plus the jitter.
    return frames / 25 * 1000 + frames % 25 * 40 + jitter;
}

void RaceTimelineTest::SetUp()
{
    SoundRuntimeTest::SetUp();
    UninstallTrackData();
    // The drivable oval with straights long enough for the rivals' voice
    // window (0x7000 .. lap - 0x3000) to exist.
    m_spec = TrackOvalRivalRaceSpec();
    m_spec.straightLength = 16000;
    m_built = TrackOvalBuild(m_spec);
    ASSERT_EQ(InstallTrackRuntimeAssetPack(m_built.pack.bytes.data(), m_built.pack.bytes.size(), 88, 1), 1);
    m_length = m_built.lapLength;
    // The lap must exceed both margins, or the rivals' window between them would be empty.
    ASSERT_GT(m_length, 0x7000 + 0x3000);
    // The sector ends are thirds of the lap, rounded down, and the last is exactly the lap.
    m_ends[0] = m_length / 3;
    m_ends[1] = m_length / 3 * 2;
    m_ends[2] = m_length;
    InitRecordTables();
    g_Cd = CdAudioState{};
    g_Cd.requestedTrack = -1;
    for (int32_t t = kCdFirstMusicTrack; t <= kCdLastTrack; t++) {
        g_CdTrackLocs[t] = CdPos{0, 2, 0, (uint8_t)t};
    }
    g_GrandPrixCourseProgress.retriesLeft = 3;
    g_CourseProgress = &g_GrandPrixCourseProgress;
    g_SoundCueLog = SoundCueLog{};
}

void RaceTimelineTest::TearDown()
{
    UninstallTrackData();
    for (CdPos &pos : g_CdTrackLocs) {
        pos = CdPos{};
    }
    g_Cd = CdAudioState{};
    g_CourseProgress = &g_GrandPrixCourseProgress;
    g_GrandPrixCourseProgress.retriesLeft = 5;
    g_GrandPrixMode = 0;
    g_RaceSession.kind = kRaceKindProgress;
    g_DuelRaceActive = 0;
    g_CourseIndex = 0;
    g_RaceSeries = 0;
    g_RacePhase = 0;
    g_RacePaused = 0;
    g_SeriesCleared = 0;
    g_WrongWayTimer = 0;
    g_SceneId = 0;
    g_PlayerCar = CarState{};
    for (CarState &car : g_Cars) {
        car = CarState{};
    }
    ResetRaceEndState();
    SoundRuntimeTest::TearDown();
}

void RaceTimelineTest::Begin(int32_t grandPrix, int32_t custom, int32_t courseValue, int32_t direction, int32_t laps)
{
    g_GrandPrixMode = (int16_t)grandPrix;
    g_RaceSession.kind = custom ? kRaceKindCustom : kRaceKindProgress;
    g_DuelRaceActive = custom > 1;
    g_CourseIndex = courseValue;
    g_RaceSeries = direction;
    g_LapCount = laps;
    g_RacePhase = kRacePhaseRacing;
    g_RacePaused = 0;
    g_RaceTotalTime = 0;
    g_RaceCueFlags = 0;
    g_RaceCueDelay = 0;
    g_WrongWayTimer = 0;
    g_RivalCueEnabled = 1;
    g_SceneId = kSceneRace;
    g_PlayerCar = CarState{};
    g_PlayerCar.route = 0;
    g_PlayerCar.racePosition = 1;
    g_PlayerCar.lapPanelMark = -1;
    g_PlayerCar.backwards = (int16_t)direction;
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        // Every rival starts at distance 0 on route -1 until a test places it.
        PlaceRival(i, 0, -1);
    }
    g_FinishCamera = FinishCamera{};
    // Reseeding here makes the game's draws line up with RaceTestJitter's count.
    g_RandomSeed = kRaceTestSeed;
    ResetRaceEndState();
    InitRaceSceneState(&m_state, grandPrix);
    m_frame = 0;
    m_cues.clear();
}

int32_t RaceTimelineTest::Frame(int64_t distance, int32_t clockExpired)
{
    g_PlayerCar.lapBase = (int32_t)distance;
    g_PlayerCar.segmentTravel = 0;
    // The double modulo keeps the position in 0..length-1 for negative distances: -60 gives length
    // - 60.
    g_PlayerCar.lapPosition = (int32_t)(((distance % m_length) + m_length) % m_length);
    const int32_t before = g_SoundCueLog.count;
    const int32_t result = UpdateRaceRules(&m_state, &g_PlayerCar, clockExpired, 0);
    for (int32_t n = before; n < g_SoundCueLog.count; n++) {
        // The log's count keeps growing while its array is a ring, so the index is taken modulo
        // the ring's size.
        m_cues.push_back({m_frame, g_SoundCueLog.cues[n % kSoundCueLogSize]});
    }
    m_frame++;
    return result;
}

std::vector<int64_t> RaceTimelineTest::Plan(const std::vector<std::pair<int32_t, int64_t>> &waypoints)
{
    std::vector<int64_t> plan;
    for (size_t i = 0; i + 1 < waypoints.size(); i++) {
        const auto [f0, d0] = waypoints[i];
        const auto [f1, d1] = waypoints[i + 1];
        for (int32_t f = f0; f < f1; f++) {
            // Linear steps with integer division: from (0, -60) to (3, 0), frames 0, 1 and 2 get
            // -60, -40 and -20.
            plan.push_back(d0 + (d1 - d0) * (f - f0) / (f1 - f0));
        }
    }
    // Each segment stops short of its end frame, so the last waypoint is added once here, making
    // the plan one longer than the last frame.
    plan.push_back(waypoints.back().second);
    return plan;
}

std::vector<std::pair<int32_t, int64_t>>
RaceTimelineTest::LapWaypoints(const std::vector<std::vector<int32_t>> &sectors) const
{
    // The player starts 60 behind the line and reaches it at frame 3, the first crossing.
    std::vector<std::pair<int32_t, int64_t>> points = {{0, -60}, {3, 0}};
    int32_t frame = 3;
    for (size_t lap = 0; lap < sectors.size(); lap++) {
        for (int32_t i = 0; i < 3; i++) {
            frame += sectors[lap][i];
            // Lap l's sector i ends at l * lap length + m_ends[i].
            points.push_back({frame, (int64_t)lap * m_length + m_ends[i]});
        }
    }
    return points;
}

void RaceTimelineTest::PlaceRival(int32_t i, int64_t distance, int16_t route)
{
    CarState &car = g_Cars[i];
    car = CarState{};
    car.route = route;
    // The two fields together hold the whole distance: 5001 splits as 2500 and 2501.
    car.lapBase = (int32_t)(distance / 2);
    car.segmentTravel = (int32_t)(distance - distance / 2);
}

} // namespace zvtest
