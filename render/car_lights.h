// Car lights: headlights that come on in the dark, tail lights that go with
// them and brake lights while braking. Each car body instance carries its
// lamp levels (CarLightState) from frame to frame; the publisher updates
// them once per logic frame, and they become spot lights of the render world
// and lamp patches on the car textures. Where the lamps sit on a body is
// fixed data, chosen by the body's mesh set and model (car_lamp_tables.h).
#pragma once

#include "render/render_world.h"

#include <stdint.h>

// What drives a lamp.
enum : uint32_t {
    kCarLampHeadlight = 0,
    kCarLampTail = 1,
    kCarLampBrake = 2,
    kCarLampTailOrBrake = 3, // whichever is brighter
};

// The native renderer's defaults for the two lamp settings.
enum : int32_t {
    kCarLightsDefaultPitchDegrees = 12, // headlight beam tilt, 0..45
    kCarLightsDefaultRecess = 300,      // model units the in-car view moves the headlights back
};

// One lamp of a car body. The rectangle is in texels of the material's
// 256 x 256 texture; an empty one (u0 = u1 and v0 = v1) means the lamp has
// no patch and the patch code must skip it. +z points to the car's front.
struct CarLamp {
    uint32_t material; // material of the car mesh whose texture carries the lamp
    float u0, v0, u1, v1;
    RenderVec3 position; // model space
    uint32_t levelKind;  // kCarLamp*
    uint32_t roundLens;  // 1: the ellipse inscribed in the rectangle; 0: all of it
};

// The video settings' switch, set every logic frame; initially on.
void CarLightsSetEnabled(int32_t enabled);
// How bright the sky is: the darkest channel of the horizon or the luma of
// the top, whichever is larger. A missing colour counts as black.
float CarLightDaylight(const RenderVec3 *skyTop, const RenderVec3 *skyHorizon);
// One logic frame of a car body's lamps; dt in seconds (0 while paused).
void UpdateCarLights(CarLightState *state, int32_t braking, float daylight, float zoneDaylight, float dt);
// The level of a lamp kind: 0 for an unknown kind.
float CarLampIntensity(const CarLightState *state, uint32_t kind);
// The lamps of a car body instance: 0, 4 or 6, with *table at the first
// (null for none).
int32_t CarLamps(const RenderInstance *instance, const CarLamp **table);
// Adds a spot light for every lit lamp of every main-view car body.
void RenderCarSpotLightsWithSettings(RenderWorld *world, int32_t pitchDegrees, int32_t recess);
// The same with the default settings.
void RenderCarSpotLights(RenderWorld *world);
