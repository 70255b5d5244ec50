// The placements every track shares and the scenery's live state.
#include "game/scenery/scenery.h"

const SceneryPlacement g_AnimSceneryPos[kSceneryBoardCount] = {
    {39491, 5473, 11857, 3150},
    {20717, 5792, 10467, 2691},
};
const int16_t g_AnimSceneryPitch[kSceneryBoardCount] = {-111, 0};
const SceneryPlacement g_SpinningSceneryPlacements[kScenerySpinnerCount] = {
    {17805, 5646, 44714, 590},
    {30065, 3143, 40558, 1995},
    {30171, 3054, 38836, 2007},
    {30888, 2954, 37357, 2005},
};
// Each set has two ends indexed by a shuttle's direction; set 0 serves the single shuttle, sets 1
// and 2 the two shuttles of course type 2.
const SceneryShuttleEnd g_ShuttlePathPoints[kSceneryShuttlePathSets][2] = {
    {{20908, 3188, 37947, 0}, {27399, 250, 34015, 0}},
    {{6934, 1271, 31155, 0}, {9723, 1547, 29190, 0}},
    {{9762, 1566, 28960, 0}, {6887, 1275, 30981, 0}},
};
const SceneryShuttleAngles g_ShuttlePathAngles[kSceneryShuttlePathSets] = {
    {0, 3736, -240, 0},
    {0, 10234, 0, 0},
    {0, 10234, 0, 0},
};
// Per set, the updates a shuttle rests at an end and the updates its crossing takes; a travel of 0
// or below makes UpdateShuttleScenery return without moving it.
const int16_t g_ShuttlePathDwellMax[kSceneryShuttlePathSets] = {300, 128, 128};
const int16_t g_ShuttlePathTravelMax[kSceneryShuttlePathSets] = {628, 512, 512};
const SceneryPlacement g_StaticSceneryState[2] = {
    {40594, 6002, 11940, 1088},
    {29266, 6039, 45612, 1621},
};
const SceneryPlacement g_StartGridSceneryPos[2] = {
    {46685, 6010, 12495, 0},
    {39567, 5782, 11986, 0},
};
const int32_t g_StartGridSceneryAngle[2] = {2926, 5078};
const SceneryStep g_StartGridSceneryStep[2] = {{72, 4}, {-68, -14}};

// Live state: zero at start as static storage, except the spinner angles and rates given here.
SceneryAnimation g_SceneryAnimation;
int16_t g_SpinningSceneryAngle[kScenerySpinnerCount] = {0, 64, 128, 256};
int16_t g_SpinningSceneryRate[2] = {32, 64};
ShuttleScenery g_ShuttleScenery[kSceneryShuttleCount];

FlybyScenery g_FlybyScenery;
const uint8_t *g_FlybySceneryKeyframe;

int32_t g_RouteSceneryActive;
int32_t g_RouteSceneryFrame;
int16_t g_RouteSceneryKeyIndex;
// Route cursor: the sequence's first key, the key index and the frame within that key; ClearRoute
// zeroes all of them with the active flag.
const uint8_t *g_RouteSceneryKeyframe;
int32_t g_RouteSceneryPosition[3];
int32_t g_RouteSceneryRotX, g_RouteSceneryRotY, g_RouteSceneryRotZ;

// InitPathScenery resets this state and leaves both key pointers null when either path block is
// missing, which UpdatePathScenery answers by silencing voice 0.
const uint8_t *g_PathSceneryPosKeys;
const uint8_t *g_PathSceneryRotKeys;
int16_t g_PathSceneryClock[2];
int16_t g_PathSceneryCursors[kPathCursorCount];
int32_t g_PathSceneryHalfDelta[3];
int16_t g_PathSceneryRotHalfDelta[3];
PathSceneryTransform g_PathSceneryTransform;
int32_t g_PathSceneryVolume;
