// Recording stand-ins for every call the race scene makes outside the
// race's rules, with knobs that decide what they answer and how the cars
// move.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

namespace zvtest {

struct RaceSceneRecorder {
    std::vector<std::string> calls;
    int32_t playerStep = 0;     // lap distance UpdatePlayerCar adds a frame
    int32_t rivalStep = 0;      // and UpdateRaceCars to every rival
    int32_t gainChanges = 1;    // PortAdjustForceFeedbackGain's answer
    int32_t deviceLost = 0;     // PortTakeDrivingControlLoss's next answer
    int32_t zoneReverb = 0;     // GetTrackZoneEffect's reverb
    int32_t zoneTachometer = 0; // and tachometer mode
    int32_t mirrorPass = 0;     // BeginMirrorPass's answer
    int32_t cdTrack = -1;       // the last track requested
    int32_t playerSteps = 0;    // UpdatePlayerCar calls
    int32_t rivalSteps = 0;     // UpdateRaceCars calls
    int32_t replayFrames = 0;   // RecordReplayFrame calls
    int32_t beginReplay = 0;
};

extern RaceSceneRecorder g_race;

// Clears the record and the knobs; the track is the builder's rival oval
// (lap length 20,800, 144 points at the origin), the player's car
// 100 behind the line.
void ResetRaceSceneRecorder(void);
// The recorded calls from index first on whose names start with one of the
// prefixes (all when none are given).
std::vector<std::string> RecordedCalls(size_t first, const std::vector<std::string> &prefixes = {});

} // namespace zvtest
