// The track's moving and conditional scenery. Six course kinds stand at
// fixed places shared by every track and draw the track's own course
// models: two boards whose models cycle, spinners, two shuttles between two
// points, a static object, a high-class object and the start-grid object
// that drives off during the countdown. Three scripted kinds follow the
// motion blocks of the track event image and draw bank models: the route
// object (always running), the flyby object (once a race, on a random lap)
// and the path object (eased between keys); the flyby and the path object
// sound like engines.
//
// Conventions: angles are 12-bit and y grows downward. A course model or
// bank model index outside its source's models becomes 1; a source of fewer
// than two models draws and submits nothing. The per-object flag word is
// g_RenderState.objectFlags (n x 0x10000 selects the CLUT n places on).
// Main thread only; nothing here allocates.
#pragma once

#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

enum {
    kSceneryBoardCount = 2,
    kScenerySpinnerCount = 4,
    kSceneryShuttleCount = 2,
    kSceneryShuttlePathSets = 3,
    kSceneryRaisedZ = 20480, // the raised layout's shift along z
};

struct SceneryPlacement {
    int32_t x, y, z, yaw;
};
struct SceneryShuttleEnd {
    int32_t x, y, z, unused;
};
struct SceneryShuttleAngles {
    int16_t pitch, yaw, roll, unused;
};
struct SceneryStep {
    int16_t dx, dz;
};
struct ScenerySpinnerRange {
    int32_t first, end, rateIndex;
};

// The fixed placements.
extern const SceneryPlacement g_AnimSceneryPos[kSceneryBoardCount];
extern const int16_t g_AnimSceneryPitch[kSceneryBoardCount];
extern const SceneryPlacement g_SpinningSceneryPlacements[kScenerySpinnerCount];
extern const SceneryShuttleEnd g_ShuttlePathPoints[kSceneryShuttlePathSets][2];
extern const SceneryShuttleAngles g_ShuttlePathAngles[kSceneryShuttlePathSets];
extern const int16_t g_ShuttlePathDwellMax[kSceneryShuttlePathSets];
extern const int16_t g_ShuttlePathTravelMax[kSceneryShuttlePathSets];
extern const SceneryPlacement g_StaticSceneryState[2]; // static, high-class
extern const SceneryPlacement g_StartGridSceneryPos[2]; // per race direction
extern const int32_t g_StartGridSceneryAngle[2];
extern const SceneryStep g_StartGridSceneryStep[2];

// Board state (0, or the player's race position 1..3), race variant and
// presentation variant (0..2 each).
struct SceneryAnimation {
    int16_t boardState, raceVariant, presentationVariant;
};
extern SceneryAnimation g_SceneryAnimation;
// Kept for the whole run: angles start 0, 64, 128, 256, rates 32, 64.
extern int16_t g_SpinningSceneryAngle[kScenerySpinnerCount];
extern int16_t g_SpinningSceneryRate[2];

struct ShuttleScenery {
    int32_t dwell;      // frames rested at the current end
    int32_t travel;     // frames travelled toward the other end
    int16_t direction;  // 0 from end 0 to end 1, 1 back
    int16_t pathSet;    // 0..2
    int32_t x, y, z;
    int16_t yaw, roll;
};
extern ShuttleScenery g_ShuttleScenery[kSceneryShuttleCount];

struct FlybyScenery {
    int32_t active;    // counter; 0 idle
    int32_t soundOn;   // 1 audible
    int32_t frame;     // frames into the current key
    int16_t triggerLap;
    int16_t keyIndex;
    int32_t x, y, z;
    int32_t pitch, yaw, roll;
    int32_t volume;
};
extern FlybyScenery g_FlybyScenery;
// The flyby's sequence start key (null: no sequence); its block is
// g_FlybySceneryData of the track events.
extern const uint8_t *g_FlybySceneryKeyframe;

extern int32_t g_RouteSceneryActive;
extern int32_t g_RouteSceneryFrame;
extern int16_t g_RouteSceneryKeyIndex;
extern const uint8_t *g_RouteSceneryKeyframe; // sequence start key, or null
extern int32_t g_RouteSceneryPosition[3];
extern int32_t g_RouteSceneryRotX, g_RouteSceneryRotY, g_RouteSceneryRotZ;

// The path object: the first record of the race direction's sequence in
// each path block (null: no sequence), two clocks (position, rotation) and
// eight cursors (see the kPathCursor names).
enum {
    kPathCursorPositionCounter,
    kPathCursorRotationCounter,
    kPathCursorPositionTarget,
    kPathCursorRotationTarget,
    kPathCursorPositionDuration,
    kPathCursorRotationDuration,
    kPathCursorPositionRecord,
    kPathCursorRotationRecord,
    kPathCursorCount,
};
struct PathSceneryTransform {
    int32_t x, y, z;
    int16_t pitch, yaw, roll;
};
extern const uint8_t *g_PathSceneryPosKeys;
extern const uint8_t *g_PathSceneryRotKeys;
extern int16_t g_PathSceneryClock[2];
extern int16_t g_PathSceneryCursors[kPathCursorCount];
// Half the step to the next record per axis; kept in 32 bits so records
// 65,536 or more apart ease between them too.
extern int32_t g_PathSceneryHalfDelta[3];
extern int16_t g_PathSceneryRotHalfDelta[3];
extern PathSceneryTransform g_PathSceneryTransform;
extern int32_t g_PathSceneryVolume;

// The race's course scenery for course type T (0 custom, else course AND
// 3); update 0 draws every kind without moving it (pause, mirror pass).
void DrawCourseScenery(int32_t courseType, int32_t timer, int32_t update);
// The same behind the attract demo, the prologue and replays: the boards
// only with withAnimated, in their presentation form.
void DrawPresentationCourseScenery(int32_t timer, int32_t update, int32_t withAnimated);
void DrawStartGridScenery(int32_t timer);
// Route always, flyby from class remainder 1, path from 3; update first.
void DrawScriptedScenery(int32_t update);

void DrawAnimatedScenery(int32_t timer, int32_t index);
void DrawPresentationAnimatedScenery(int32_t timer, int32_t index, int32_t replayLook, int32_t reroll);
void DrawSpinningScenery(int32_t timer, int32_t update);
void DrawShuttleScenery(int32_t index);
void UpdateShuttleScenery(int32_t index);
void DrawStaticScenery(int32_t raised);
void DrawHighClassScenery(void);
void DrawRouteScenery(void);
void UpdateRouteScenery(void);
void DrawFlybyScenery(void);
void UpdateFlybyScenery(void);
void DrawPathScenery(void);
void UpdatePathScenery(void);

// Race entry.
void SeedFlybyScenery(void);
void SeedRouteScenery(void);
void InitPathScenery(void);
void InitShuttleScenery(void);

// out = camera x Y(2048 - yaw) x X(pitch) x Z(roll).
void BuildSceneryObjectMatrix(GteMatrix *out, int32_t pitch, int32_t yaw, int32_t roll);

// The track world of the attract demo, music select and prologue.
void InitTrackScene(void);
