// The race selection, the race being run and the race options start-up
// sets.
#pragma once

#include "game/car/car_tables.h"

#include <stdint.h>

enum {
    kCustomCourseCount = 32,
    kCustomCourseNameSize = 32,
    kCustomCourseLabelSize = 16,
    kFirstCustomCourseValue = 8, // course values 8..71 are custom courses
    kRaceKindProgress = 0,       // grand prix, extra grand prix, time attack
    kRaceKindCustom = 1,         // free choice, or a duel
    kFirstRivalBodySelection = 13,
};

// What the player chose for the next race.
struct RaceSession {
    int32_t kind;
    // 0..7: course in bits 0..1, reverse in bit 2; 8 and above: custom slot
    // (value - 8) & 31, reverse in bit 5 of value - 8.
    int32_t courseValue;
    int32_t classIndex;   // 0..5
    int32_t carSelection; // 0..12 the player's cars, 13 and above rival bodies
    CarSlotTable cars;    // every car owned; g_CarTable in a custom race
    // Filled by the port whenever the mods change.
    uint32_t customCourseMask; // bit i: custom course i is complete
    char customCourseNames[kCustomCourseCount][kCustomCourseNameSize];
    char customCourseLabels[kCustomCourseCount][kCustomCourseLabelSize];
};

extern RaceSession g_RaceSession;

// The selection the menus make and the race reads.
extern int32_t g_CourseIndex;     // 0..7 (series in bit 2), or 8 + custom slot
extern int16_t g_GrandPrixSeries; // direction of the selection, 0 or 1
extern int16_t g_SeriesSelection; // 0 grand prix, 1 extra grand prix
extern int16_t g_GrandPrixMode;   // non-zero in the grand-prix modes
extern int32_t g_GrandPrixClass;  // 0..5
extern int32_t g_PlayerCarIndex;  // 0..12
extern int32_t g_PlayerMoney;
extern int32_t g_RaceSeries; // direction of the running race, 0 or 1
extern int32_t g_MaxClassReached[2]; // per series
extern int16_t g_ExtraGrandPrixUnlocked;
extern int32_t g_RacePaused;
// 0 intro, 1 countdown, 2 racing, 4 finished, 5 lost or retired, 7 quit from
// the pause menu, 8 restart.
extern int16_t g_RacePhase;
// Animation counter: advanced every unpaused race frame, and every frame by
// the screens that animate with it.
extern int32_t g_AnimTimer;
// Laps of the running race.
extern int32_t g_LapCount;
// The race cues already played this race (bit 8 the final lap, 0x10..0x40
// the speed gates); cleared at race entry.
extern int32_t g_RaceCueFlags;
// Frames the player has driven the wrong way.
extern int16_t g_WrongWayTimer;

struct CarState;
// Optional player-car update: while set, the race calls it first each frame
// with the player's car and runs the normal physics only when it answers 0.
// Null at start.
extern int32_t (*g_DebugPlayerUpdate)(CarState *car);

extern int32_t g_DuelConfigEnabled;
extern int32_t g_DuelEnabled;
extern int32_t g_DuelRivalCar;
extern int32_t g_CpuChaseMode;
extern int32_t g_CpuChaseRivalCar;
extern int32_t g_CpuChaseNearDistance;
extern int32_t g_CpuChaseFarDistance;
extern int32_t g_CpuChaseSpeedPercent;

// Non-zero while the race being run is a duel; the starting grid sets it.
extern int32_t g_DuelRaceActive;
