// The eleven computer cars g_Cars: their places on the grid, and one frame
// of a race (with ranking and the catch-up rules against the player) or of
// a background scene (attract, music select, prologue). They follow the
// centre line at an offset, take speeds from the track's speed keys, steer
// round traffic, touch each other, and have no drivetrain: speed follows a
// thrust that ramps toward a target thrust. All integer; main thread only.
#pragma once

#include <stdint.h>

struct CarState;

enum {
    kRivalContenderCount = 4, // rivals 0..3 are ranked and chase the player
    kRivalStartRecordCount = 12,
    kRivalSpeedKeyCount = 48,
    kRivalHintCount = 30,
    kRivalAiRowsPerSeries = 12,
    kRivalCueCooldownCount = 4,
    kRivalRaceEntryScene = 11, // the race scene's slots and the duel apply here
};

// Contenders 0..3 with a route, by descending race distance; null after.
extern CarState *g_RankedCars[kRivalContenderCount];
// -1, or the rank of the nearest contender ahead of the player.
extern int32_t g_ClosestRivalRank;
// Catch-up voice state: bit 1 leader far behind; 2, 4, 8, 16 contender ranks
// 3..0 near (16 also the leader close behind); 0x100 >> rank a contender
// close ahead. The race start sets 510.
extern int32_t g_RivalCueFlags;
extern int16_t g_RivalCueCooldowns[kRivalCueCooldownCount];
// Catch-up cues play only while this is non-zero.
extern int16_t g_RivalCueEnabled;

// Places every rival for the race direction g_GrandPrixSeries & 1, with the
// duel when it is on, and seeds their speed keys.
void BuildStartingGrid(void);
// Rival i from its start record; route -1 (and both active words 0) when
// the record holds no car.
void InitRivalCar(CarState *car, int32_t i, const int32_t *slots);
// The AI parameters from the row of the car's slot value.
void InitRivalCarAi(CarState *car, int32_t i, const int32_t *slots);
void SeedCarAiSpeedKeys(void);

// One race frame (race phase above 1) and one background frame.
void UpdateRaceCars(void);
void UpdateAttractCars(void);

// The steps of a frame, for the frames above and for tests.
void RankContenders(void);
// withPlayer: the race frame also steers round the player and keeps the
// near sums to cars within range; background frames do neither.
void UpdateCarTrafficAvoidance(CarState *car, int32_t i, int32_t withPlayer);
void CollideRivalCars(int32_t i);
void UpdateCarAiTargetSpeed(CarState *car, int32_t i);
void ApplyCarRacingLineHint(CarState *car, int32_t i);
void SteerCarAlongRoute(CarState *car);
void UpdateRivalRubberBand(void);
void SlowRivalAhead(int32_t rank);
void AccelerateRaceRivals(void);
void AccelerateAttractRivals(void);
void MoveRivalCars(void);
void PlaceRivalCarsOnTrack(void);
void UpdateRivalBodyMotion(void);

// Lap base plus segment travel: how far a car has come since the start.
int64_t RivalRaceDistance(const CarState *car);
