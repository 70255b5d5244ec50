/*
 * Defines the storage for the race selection, the session and the race options that the header
 * declares. As objects of static storage they all start at zero, so g_DebugPlayerUpdate starts
 * null and every flag, timer and selection starts cleared.
 */
#include "game/race/race_state.h"

RaceSession g_RaceSession;

int32_t g_CourseIndex;
int16_t g_GrandPrixSeries;
int16_t g_SeriesSelection;
int16_t g_GrandPrixMode;
int32_t g_GrandPrixClass;
int32_t g_PlayerCarIndex;
int32_t g_PlayerMoney;
int32_t g_RaceSeries;
int32_t g_MaxClassReached[2];
int16_t g_ExtraGrandPrixUnlocked;
int32_t g_RacePaused;
int16_t g_RacePhase;
int32_t g_AnimTimer;
int32_t g_LapCount;
int32_t g_RaceCueFlags;
int16_t g_WrongWayTimer;
int32_t (*g_DebugPlayerUpdate)(CarState *car);

int32_t g_DuelConfigEnabled;
int32_t g_DuelEnabled;
int32_t g_DuelRivalCar;
int32_t g_CpuChaseMode;
int32_t g_CpuChaseRivalCar;
int32_t g_CpuChaseNearDistance;
int32_t g_CpuChaseFarDistance;
int32_t g_CpuChaseSpeedPercent;

int32_t g_DuelRaceActive;
