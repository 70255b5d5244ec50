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
};

extern RaceSession g_RaceSession;
extern int32_t g_RacePaused;
// The race selection: series 0 or 1 (bit 0 the second series).
extern int16_t g_GrandPrixSeries;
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
