// The race selection and the race options start-up sets.
#pragma once

#include <stdint.h>

enum {
    kCustomCourseCount = 32,
    kCustomCourseNameSize = 32,
    kCustomCourseLabelSize = 16,
};

struct RaceSession {
    uint32_t customCourseMask; // bit i: custom course i is complete
    char customCourseNames[kCustomCourseCount][kCustomCourseNameSize];
    char customCourseLabels[kCustomCourseCount][kCustomCourseLabelSize];
    int32_t kind;        // 1 = a custom race
    int32_t course;      // course value, as AssetCourseValue makes them
    int32_t classIndex;  // class 0..5
};

enum { kRaceSessionCustom = 1 };

extern RaceSession g_RaceSession;
extern int32_t g_RacePaused;
// 0 intro, 1 countdown, 2 racing, 4 finished, 5 lost or retired, 7 quit from
// the pause menu, 8 restart.
extern int16_t g_RacePhase;

extern int32_t g_DuelConfigEnabled;
extern int32_t g_DuelEnabled;
extern int32_t g_DuelRivalCar;
extern int32_t g_CpuChaseMode;
extern int32_t g_CpuChaseRivalCar;
extern int32_t g_CpuChaseNearDistance;
extern int32_t g_CpuChaseFarDistance;
extern int32_t g_CpuChaseSpeedPercent;

// The race selection the menus make.
extern int16_t g_GrandPrixSeries; // bit 0: the second series
extern int16_t g_GrandPrixMode;   // non-zero: grand prix; 0: time attack
extern int32_t g_GrandPrixClass;  // class 0..5
extern int32_t g_CourseIndex;     // course value 0..7 (series in bit 2), 8..39 custom
extern int32_t g_PlayerCarIndex;  // car 0..12
extern int32_t g_MaxClassReached[2]; // highest class reached per series
