// The track's placed sounds, once a racing frame: zone ambience, point
// ambience, the track event sound on the panned voice, and the announcer's
// final-lap and speed-gate cues.
#pragma once

#include "game/camera/game_camera.h"

#include <stdint.h>

enum {
    kTrackSoundRanges = 7036,
    kTrackSoundRangeCount = 30,
    kTrackSoundRangeSize = 8,
    kTrackPointAmbience = 7276,
    kTrackPointAmbienceCount = 2,
    kTrackPointAmbienceSize = 24,
    kTrackZoneAmbience = 7324,
    kTrackZoneAmbienceCount = 4,
    kTrackZoneAmbienceSize = 12,
    kTrackFinalLapCue = 7372, // per direction 4 bytes
    kTrackSpeedCues = 7388,   // per direction 3 records of 4 bytes
    kTrackSpeedGates = 3,
};

enum {
    kRaceCueFinalLap = 8,
    kRaceCueFirstGate = 0x10,
    kSoundCueSpeedGate = 35,
    kSoundCueFinalLap = 42,
};

// Position: the player car's lap position.
void UpdateZoneAmbience(int32_t position);
void UpdatePointAmbience(const GameCamera *camera, int32_t position);
// Section: the player car's track section.
void UpdateTrackEventSound(const GameCamera *camera, int32_t section);
void TriggerRaceCues(void);
