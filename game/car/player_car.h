// The player's car: race start-up, the order of one race frame, pedals and
// gears, the steering target, the drawn body's offset, road-edge and car
// contacts with their response, landing, tilt and the engine presentation
// (shown rpm, shift light, engine voices) with the tachometer. The dynamics
// themselves are car_motion and car_drivetrain. Main thread only; integer.
#pragma once

#include "game/track/track_model.h"

#include <stdint.h>

struct CarState;
struct GteMatrix;

enum {
    kPlayerCornerCount = 4,
    kPlayerHullPointCount = 6,
    kOpponentHullCornerCount = 4,
    kAutoShiftCooldownFrames = 25,
    kHudGlyphClutAutomatic = 30927,
    kHudGlyphClutManual = 30720,
    kPlayerEngineRpmFloor = 500, // the lowest rpm the tachometer shows
};

struct CarHullPoint {
    int16_t x, z;
};

// Corners 1..4 measured at the road edge (times 4).
extern const CarHullPoint g_CarCornerOffsets[kPlayerCornerCount];
// The player's footprint: front corners, rear corners, middle sides.
extern const CarHullPoint g_PlayerHullPoints[kPlayerHullPointCount];
extern const CarHullPoint g_OpponentHullCorners[kOpponentHullCornerCount];

extern int32_t g_AutoShiftCooldown; // frames before the automatic shifts again
extern int32_t g_EngineRpm; // shown rpm, 500..rev limit; revved before the start
extern int32_t g_EngineRpmJitter; // added to the shown rpm near the limiter
extern int32_t g_EngineRpmSnapshot;
extern int32_t g_TachoShiftLightOn; // 0 or 1
extern int16_t g_HudGlyphClut; // 30927 automatic, 30720 manual
extern int16_t g_PlayerAutoSteer; // non-zero while the game steers the player's car

// Race start-up of the player's car (the race passes g_PlayerCar): race
// phase and direction, transmission from the car table, the record zeroed
// and placed on start record 0 of the race's direction behind the line,
// performance tables prepared.
void InitPlayerCar(CarState *car);
// One race frame of the player's car. Without a car specification the car
// stays where it was placed.
void UpdatePlayerCar(CarState *car);

// Gear selection: manual from the pad's (or the twist controller's) shift
// buttons, automatic from the car specification's shift points.
void ShiftPlayerGears(CarState *car, int32_t twist);
// Throttle and brake (0..256) from the pad, by pad type and mapping.
void ReadPlayerCarInput(CarState *car);
void UpdatePlayerSteeringTarget(CarState *car);
// Wheel rotation and the frames held at full lock.
void UpdatePlayerControlFeedback(CarState *car);
// The drawn body's offset from the physics point, from the rotation and
// the spin intensity.
void CalculatePlayerBodyOffset(CarState *car);

// The road-edge margins of the car's corners under m: the largest x and
// the corner it came from on the positive side, the smallest on the other.
void MeasurePlayerTrackLimits(const GteMatrix *m, TrackEdgeMargins *margins);
// Knockback, projection onto the road with the corner margins; the edge
// code (0 none; 2 and 3 count as 0 below speed 64).
int32_t ResolvePlayerTrackContact(CarState *car);
// Contact with the rival cars and their slipstream; the player's quad hit
// (1, 2 front; 3, 4 rear), 0 for none. Only in grand-prix and custom races.
int32_t CollidePlayerWithCars(CarState *car);
void ApplyPlayerContactResponse(CarState *car, int32_t edge, int32_t hit);

// One frame of a hop, and the landing with its recovery.
void UpdatePlayerJump(CarState *car, int32_t groundY);
void UpdatePlayerTilt(CarState *car);
// Shown rpm, shift light and the engine voices.
void UpdatePlayerEnginePresentation(CarState *car);
// The tachometer with the lamps of the environment script's clock; mode is
// the tachometer mode of the player's zone.
void DrawPlayerTachometer(int32_t mode);
