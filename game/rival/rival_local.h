// Internal to game/rival: the rival records of the track event image, read
// field by field from the installed image (it is validated to at least 7,412
// bytes, so every fixed offset below lies inside it).
#pragma once

#include "game/car/car_state.h"
#include "game/rival/rival_ai.h"

#include <stdint.h>

enum {
    kRivalEventHints = 132, // + 360 for reverse races
    kRivalEventStarts = 852, // + 144
    kRivalEventKeys = 1140, // + 576
    kRivalEventAiRows = 2292,
    kRivalHintBytes = 12,
    kRivalStartBytes = 12,
    kRivalKeyBytes = 12,
    kRivalAiRowBytes = 16,
    kRivalHitRecoveryFloor = 800, // coasting holds only above this speed
};

struct RivalStartRecord {
    int32_t x, z;
    int16_t point;
    int16_t side; // -1: no car; else the lap side and the route
};

struct RivalSpeedKey {
    int16_t key; // lap position / 16
    int16_t slide;
    int16_t speed[kRivalContenderCount]; // km/h, one column per contender
};

struct RivalHint {
    int16_t start, end; // lap position / 16
    int16_t minimum, maximum;
    int16_t shift;
};

struct RivalAiRow {
    int16_t topSpeed; // km/h
    int16_t thrustStep, coastFrames, recoveryFrames, recoveryStep;
};

// Records of the race direction g_RaceSeries (non-zero: reverse); the index
// must lie inside its table. Zeroed records without event data.
RivalStartRecord RivalReadStart(int32_t record);
RivalSpeedKey RivalReadKey(int32_t k);
RivalHint RivalReadHint(int32_t h);
RivalAiRow RivalReadAiRow(int32_t row); // 0..23, both directions

// 1 when the rival takes part in the frame: placed and not lost.
static inline int RivalPresent(const CarState *car)
{
    return car->route != -1;
}

// Plays a catch-up cue when the gate is open.
void RivalPlayCue(int32_t cue);
