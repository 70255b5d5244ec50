// The track's changing look: the day-to-night script that blends the
// environment colour slots, the environment CLUT and the fog, and the
// track's lighting matrices with the zone tints of car lighting.
#pragma once

#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

enum {
    kEnvColorSlots = 9,
    // Slot uses.
    kEnvSlotFar = 0,          // the fog colour
    kEnvSlotSkyTop = 1,       // the sky bands, top to bottom
    kEnvSlotSkyMiddle = 2,
    kEnvSlotSkyHorizon = 3,
    kEnvSlotGround = 4,
    kEnvSlotGroundUpperC2 = 5, // the ground band on course 2
    kEnvSlotGroundLowerC2 = 6,
    kEnvSlotGroundUpper = 7,   // the ground band on the other courses
    kEnvSlotGroundLower = 8,
    kEnvClutEntries = 16,
    kEnvClutX = 224,
    kEnvClutY = 486,
    kEnvPaletteModes = 5,
    kEnvNeutralColor = 128,
    kFogNearOpen = 32767,
    kFogNearClosed = 6000,
    kFogNearStep = 250,
    kFogFarScale = 320,
};

// A colour is r, g, b and a reserved byte that is carried, not blended.
struct EnvColor {
    uint8_t r, g, b, reserved;
};

struct EnvColorSlot {
    EnvColor current, from, to;
};

// Slot 0 the far colour; 1..3 the sky bands; 4 the ground; 5..6 the ground
// band on course 2, 7..8 on every other course.
struct EnvironmentColors {
    int16_t active;
    EnvColorSlot slot[kEnvColorSlots];
};
static_assert(sizeof(EnvironmentColors) == 110, "an i16 flag and nine 12-byte slots");

extern EnvironmentColors g_EnvironmentColors;
extern int16_t g_EnvironmentMode; // 0..4
extern int16_t g_EnvironmentModePrev;
extern int16_t g_EnvLerpFrame;
extern int16_t g_EnvLerpDuration;
extern int32_t g_IsEnvironmentMode4;
extern int32_t g_FogNear;
extern uint16_t g_EnvironmentClut[kEnvClutEntries];

// Puts the script at a frame: the blend toward the cue in effect, one
// update, then the far colour and fog of the result. Without a script the
// clock is 0 and the script disabled; classes above 4 keep the state.
void SeekEnvironmentScript(int32_t frame);
// One script frame; nothing while the script is disabled.
void UpdateEnvironment(void);

// The zone a track position lies in, as car drawing, the tachometer and the
// race's reverb read it.
struct TrackZoneEffect {
    int32_t weight; // 0..256
    int16_t mode;
    int16_t reverb;
    int16_t tachometerMode;
};

enum {
    kTrackZoneTable = 2676,
    kTrackZoneCount = 20,
    kTrackZoneSize = 12,
    kZoneRamp = 256,
};

TrackZoneEffect GetTrackZoneEffect(int32_t position);
// A lap position as the event tables take it: they are written for forward
// races, so reverse races look up the length minus the position.
int32_t TrackEventPosition(int32_t position);

extern const GteMatrix g_TrackColorMatrix;
extern const GteMatrix g_TrackLightMatrix;
extern GteMatrix g_SceneColorMatrix;
extern GteMatrix g_SceneLightMatrix;

// Loads the colour matrix of one car in a zone and adjusts its light
// matrix (mode 0 only); RestoreColorMatrix goes back to the scene's.
void ApplyZoneLighting(int32_t weight, int32_t mode, GteMatrix *light);
void RestoreColorMatrix(void);
// The track's colour and light matrices, back colour, fog and far colour.
void InitTrackLighting(void);
