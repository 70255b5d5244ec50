// The debug route autopilot. Once enabled it installs Drive as the race's
// player-update hook for the rest of the process: Drive holds the car on
// the grid through the intro and countdown, moves it along the centre line
// while the race runs and hands it back to the physics after the finish.
// The per-frame step counts finished races and frames and decides when the
// run is over.
#include "port/debug_autopilot.h"

#include "game/car/car_state.h"
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "port/base/runtime_config.h"
#include "port/timing_control.h"

#include <stdio.h>

enum {
    kAutopilotSceneReplay = 17, // follows the race scene after a finish
    kAutopilotPhaseIntro = 0,
    kAutopilotPhaseCountdown = 1,
    kAutopilotPhaseRacing = 2,
    kAutopilotAngleMask = 4095,
};

struct AutopilotState {
    int32_t initialised;
    int32_t enabled;
    // Settings.
    int32_t speed; // distance units per half the base rate in frames
    int32_t direction; // 0 by series, else -1 or +1
    int32_t lapTarget;
    int32_t raceTarget; // 0: the lap target ends the run
    int32_t maxFrames;
    // This race.
    int32_t placed; // the cursor stands on this race's route
    int32_t routeDirection;
    DebugRoute route;
    // The run.
    int32_t totalLaps;
    int32_t racesFinished;
    int32_t frames;
    int32_t lastScene;
    int32_t exit;
};

static AutopilotState s_autopilot;

static void AutopilotInit(void)
{
    AutopilotState *a = &s_autopilot;
    a->initialised = 1;
    a->lastScene = -1;
    a->enabled = RuntimeConfigEnabled("autopilot.enabled");
    if (!a->enabled) {
        return;
    }
    a->speed = RuntimeConfigInt("autopilot.speed", 4000, 1, 100000);
    a->direction = RuntimeConfigInt("autopilot.direction", 0, -1, 1);
    a->lapTarget = RuntimeConfigInt("autopilot.laps", 3, 1, 100);
    a->raceTarget = RuntimeConfigInt("autopilot.races", 0, 0, 100);
    a->maxFrames = RuntimeConfigInt("autopilot.max_frames", 60000, 1, 1000000);
    fprintf(stderr, "zorv-port: DEBUG route autopilot speed=%d laps=%d max_frames=%d (not a physics test)\n",
            (int)a->speed, (int)a->lapTarget, (int)a->maxFrames);
}

// The scene this frame runs; the cursor is dropped outside the race.
static void AutopilotRememberScene(int32_t scene)
{
    s_autopilot.lastScene = scene;
    if (scene != kSceneRace) {
        s_autopilot.placed = 0;
    }
}

void DebugAutopilotBeforeScene(void)
{
    AutopilotState *a = &s_autopilot;
    if (!a->initialised) {
        AutopilotInit();
    }
    if (!a->enabled) {
        return;
    }
    g_DebugPlayerUpdate = Drive;
    const int32_t scene = g_SceneId;
    // Only a finish leads from the race to the replay; a lost race or a
    // quit goes elsewhere and is not counted.
    if (a->lastScene == kSceneRace && scene == kAutopilotSceneReplay) {
        a->racesFinished++;
        fprintf(stderr, "zorv-port: autopilot race finished=%d target=%d\n", (int)a->racesFinished,
                (int)a->raceTarget);
        if (a->raceTarget > 0 && a->racesFinished >= a->raceTarget) {
            fprintf(stderr, "zorv-port: autopilot result=complete races=%d\n", (int)a->racesFinished);
            a->exit = 1;
            AutopilotRememberScene(scene);
            return;
        }
    }
    AutopilotRememberScene(scene);
    if (a->exit) {
        return;
    }
    a->frames++;
    if (a->frames >= a->maxFrames) {
        fprintf(stderr, "zorv-port: autopilot result=failed frame limit laps=%d\n", (int)a->totalLaps);
        a->exit = 1;
    }
}

int DebugAutopilotShouldExit(void)
{
    return s_autopilot.exit;
}

// The cursor at the car's track point, on the first racing frame.
static void AutopilotPlace(const CarState *car)
{
    AutopilotState *a = &s_autopilot;
    a->route = DebugRoute{};
    a->route.pointIndex = IntModNonNeg(car->trackPoint, g_TrackPointCount);
    a->routeDirection = a->direction != 0 ? a->direction : (g_RaceSeries == 0 ? -1 : 1);
    a->placed = 1;
    fprintf(stderr, "zorv-port: autopilot start point=%d course=%d series=%d hz=%d direction=%d\n",
            (int)a->route.pointIndex, (int)g_CourseIndex, (int)g_RaceSeries, (int)(TimingBaseHz() / 2),
            (int)a->routeDirection);
}

// The car at the pose, on the road there, with nothing left to interpolate
// from its old place.
static void AutopilotMoveCar(CarState *car, const DebugRoutePose *pose)
{
    car->x = pose->x;
    car->z = pose->z;
    car->heading = pose->heading;
    car->travelHeading = pose->heading;
    AccumulateLapProgress(car);
    UpdateCarTrackState(car, car->trackPoint, &kRivalFrameMargins);
    CarKeepPreviousPose(car);
}

static void AutopilotCountLaps(const CarState *car, int32_t completed)
{
    AutopilotState *a = &s_autopilot;
    if (completed == 0) {
        return;
    }
    a->totalLaps = IntWrap32((int64_t)a->totalLaps + completed);
    fprintf(stderr, "zorv-port: autopilot lap=%d target=%d point=%d pos=%d,%d section=%d distance_units=%llu\n",
            (int)a->totalLaps, (int)a->lapTarget, (int)car->trackPoint, (int)car->x, (int)car->z,
            (int)car->trackSection, (unsigned long long)a->route.distance);
    if (a->raceTarget == 0 && a->totalLaps >= a->lapTarget) {
        fprintf(stderr, "zorv-port: autopilot result=complete laps=%d\n", (int)a->totalLaps);
        a->exit = 1;
    }
}

int32_t Drive(CarState *car)
{
    AutopilotState *a = &s_autopilot;
    if (!a->enabled || car == nullptr) {
        return 0;
    }
    if (g_RacePhase == kAutopilotPhaseIntro || g_RacePhase == kAutopilotPhaseCountdown) {
        // The car waits where the grid put it; a restarted race passes
        // here again and takes its route afresh from there.
        a->placed = 0;
        return 1;
    }
    if (g_RacePhase != kAutopilotPhaseRacing || a->exit || g_TrackPointCount < 2) {
        return 0;
    }
    if (!a->placed) {
        AutopilotPlace(car);
    }
    const int32_t lapsBefore = a->route.laps;
    DebugRoutePose pose;
    if (!DebugRouteAdvance(&a->route, g_TrackPointCount, a->routeDirection, a->speed, TimingBaseHz() / 2, ReadPoint,
                           nullptr, &pose)) {
        fprintf(stderr, "zorv-port: autopilot result=failed invalid route\n");
        a->exit = 1;
        return 1;
    }
    AutopilotMoveCar(car, &pose);
    AutopilotCountLaps(car, a->route.laps - lapsBefore);
    return 1;
}

void ReadPoint(const void *data, int32_t index, DebugRoutePoint *out)
{
    (void)data;
    if (out == nullptr) {
        return;
    }
    const TrackPoint p = TrackPointAt(IntModNonNeg(index, g_TrackPointCount));
    out->x = p.x;
    out->z = p.z;
    out->heading = p.heading & kAutopilotAngleMask;
    out->segmentLength = (uint16_t)p.segmentLength;
}

void DebugAutopilotResetForTests(void)
{
    s_autopilot = AutopilotState{};
    g_DebugPlayerUpdate = nullptr;
}
