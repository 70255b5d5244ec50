// Races run frame by frame on the builder's oval, with no physics: the test
// sets the player's lap distance each frame and runs the race's rules; the
// cues come back from the sound runtime's log and the music from the CD
// state. Lap times are worked from frame counts and the game's generator.
#pragma once

#include "game/car/car_state.h"
#include "game/race/race_scene.h"
#include "tests/game/sound_runtime_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <stdint.h>
#include <vector>

namespace zvtest {

enum { kRaceTestSeed = 0x2468ACE };

// The n-th draw (from 1) of Random15 after the test's seed, % 40: the
// generator's rule (seed x 1103515245 + 12345, bits 16..30).
int32_t RaceTestJitter(int32_t n);
// A lap time by the race's clock: 25 frames a second, 40 ms a frame, plus
// the jitter.
int32_t RaceTestLapMs(int32_t frames, int32_t jitter);

struct RaceCueAt {
    int32_t frame, cue;
    bool operator==(const RaceCueAt &o) const { return frame == o.frame && cue == o.cue; }
};

class RaceTimelineTest : public SoundRuntimeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A race about to run: phase 2, the course value and direction, the
    // mode (grand prix, or custom with or without the duel), the laps.
    void Begin(int32_t grandPrix, int32_t custom, int32_t courseValue, int32_t direction, int32_t laps);
    // One frame of the race's rules with the player at that distance from
    // the line; the lap result.
    int32_t Frame(int64_t distance, int32_t clockExpired = 0);
    // Distances frame by frame through the waypoints (frame, distance),
    // straight between them.
    static std::vector<int64_t> Plan(const std::vector<std::pair<int32_t, int64_t>> &waypoints);
    // Waypoints from frame 0 at -60 to the line at frame 3, then each lap's
    // three sectors in the given frame counts.
    std::vector<std::pair<int32_t, int64_t>> LapWaypoints(const std::vector<std::vector<int32_t>> &sectors) const;
    // A rival present at a distance, or absent.
    static void PlaceRival(int32_t i, int64_t distance, int16_t route = 0);

    TrackOvalSpec m_spec;
    TrackOvalBuilt m_built;
    int32_t m_length = 0;
    int32_t m_ends[3] = {};
    RaceSceneState m_state = {};
    int32_t m_frame = 0;
    std::vector<RaceCueAt> m_cues;
};

} // namespace zvtest
