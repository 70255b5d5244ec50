// The track's zones and the car lighting they change: what car drawing
// reads of the environment.
#pragma once

#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

// What the track zone at a position does: the car lighting's weight 0..256
// and mode, the reverb depth and the tachometer's lamp mode.
struct TrackZoneEffect {
    int32_t weight;
    int16_t mode;
    int16_t reverb;
    int16_t tachometerMode;
};

// The lighting matrices in use; car drawing builds each car's light matrix
// from the scene's.
extern GteMatrix g_SceneColorMatrix;
extern GteMatrix g_SceneLightMatrix;

TrackZoneEffect GetTrackZoneEffect(int32_t position);
// Sets the colour matrix for one car (and, in mode 0, blends its light
// matrix toward the track's); only for a non-zero weight.
void ApplyZoneLighting(int32_t weight, int32_t mode, GteMatrix *light);
// The colour matrix back to the scene's.
void RestoreColorMatrix(void);

// Stand-in until the environment's zones land: every position has the
// effect set here (all zero at start; null sets zero again).
void TrackZoneEffectSetForTests(const TrackZoneEffect *effect);
