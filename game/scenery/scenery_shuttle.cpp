// The two shuttles: each rests at one end of its path set, travels to the
// other end at an even pace, rests there and travels back.
#include "game/draw/draw_world.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/scenery/scenery_local.h"
#include "render/game_render_world.h"

// Course 2 draws its shuttle even when the track cell it sits in is not visible.
enum {
    kShuttleObject = 272,
    kShuttleModel = 63,
    kShuttleModelTwinCourses = 60, // courses 0..7 with bit 1 of the value set
    kShuttleAlwaysVisibleCourse = 2,
    kTwinShuttleCourseType = 2,
    kLastNamedCourse = 7,
};

// Puts a shuttle at end 0 of a set, ready to leave at its first update.
static void PlaceShuttle(ShuttleScenery *shuttle, int16_t set)
{
    const SceneryShuttleEnd &end = g_ShuttlePathPoints[set][0];
    shuttle->pathSet = set;
    shuttle->x = end.x, shuttle->y = end.y, shuttle->z = end.z;
    shuttle->yaw = g_ShuttlePathAngles[set].yaw;
    shuttle->roll = g_ShuttlePathAngles[set].roll;
    shuttle->travel = 0;
    shuttle->direction = 0;
    // Dwell starts at the set's maximum, so the first update's travelling branch increments travel
    // rather than dwell.
    shuttle->dwell = g_ShuttlePathDwellMax[set];
}

void InitShuttleScenery(void)
{
    // On course type 2 among courses 0..7 both shuttles run, on sets 2 and 1; elsewhere only
    // shuttle 0 is placed, on set 0, and shuttle 1 keeps whatever state it had.
    if (g_CourseIndex >= 0 && g_CourseIndex <= kLastNamedCourse && (g_CourseIndex & 3) == kTwinShuttleCourseType) {
        PlaceShuttle(&g_ShuttleScenery[1], 2);
        PlaceShuttle(&g_ShuttleScenery[0], 1);
        return;
    }
    PlaceShuttle(&g_ShuttleScenery[0], 0);
}

// Weighted mean with f + g = d, in 64 bits so the products cannot overflow: f = g = 314, d = 628
// gives the midpoint, (20908 + 27399) / 2 truncated to 24153.
static int32_t Between(int32_t from, int32_t to, int32_t f, int32_t g, int32_t d)
{
    return (int32_t)(((int64_t)g * from + (int64_t)f * to) / d);
}

void UpdateShuttleScenery(int32_t index)
{
    if (index < 0 || index >= kSceneryShuttleCount) {
        return;
    }
    ShuttleScenery *shuttle = &g_ShuttleScenery[index];
    const int32_t set = shuttle->pathSet, direction = shuttle->direction;
    if (set < 0 || set >= kSceneryShuttlePathSets || direction < 0 || direction > 1) {
        return;
    }
    const int32_t d = g_ShuttlePathTravelMax[set];
    if (d <= 0) {
        return;
    }
    if (shuttle->travel < 0) {
        shuttle->travel = 0;
    }
    // f caps travel at d; a negative travel was raised to 0 just above.
    const int32_t f = shuttle->travel < d ? shuttle->travel : d, g = d - f;
    const SceneryShuttleEnd &from = g_ShuttlePathPoints[set][direction];
    const SceneryShuttleEnd &to = g_ShuttlePathPoints[set][1 - direction];
    // The position is set from travel before the counters step, so each update shows the state the
    // previous one reached.
    shuttle->x = Between(from.x, to.x, f, g, d);
    shuttle->y = Between(from.y, to.y, f, g, d);
    shuttle->z = Between(from.z, to.z, f, g, d);
    // Short of the far end, dwell counts up to the set's maximum first and only then does travel
    // advance one per update; set 0 rests 300 updates and then crosses in 628.
    if (f < d) {
        if (shuttle->dwell < g_ShuttlePathDwellMax[set]) {
            shuttle->dwell++;
        } else {
            shuttle->travel++;
        }
        return;
    }
    // At the far end travel and dwell restart from 0 and the direction flips, so the following
    // updates rest before the way back.
    shuttle->travel = 0;
    shuttle->dwell = 0;
    shuttle->direction = (int16_t)(1 - direction);
}

void DrawShuttleScenery(int32_t index)
{
    if (index < 0 || index >= kSceneryShuttleCount) {
        return;
    }
    const ShuttleScenery &shuttle = g_ShuttleScenery[index];
    // Bit 1 picks the other model on course types 2 and 3, wider than the type-2 test that places
    // two shuttles.
    const int32_t twin = g_CourseIndex < kLastNamedCourse + 1 && (g_CourseIndex & 2) != 0;
    GteMatrix world;
    SceneryYawMatrix(&world, shuttle.yaw, BuildRotMatrixZ, shuttle.roll);
    // Each shuttle has its own object number, 272 plus its index; the model goes through
    // SceneryCourseModel, and fog, depth cue and flag word are all 0.
    const SceneryCourseDraw draw = {
        GameRenderWorldSubmitDynamicCourseObject,
        kShuttleObject + index,
        SceneryCourseModel(twin ? kShuttleModelTwinCourses : kShuttleModel),
        shuttle.x,
        shuttle.y,
        shuttle.z,
        &world,
        0,
        0,
        TrackCellVisible(shuttle.x, shuttle.z) || g_CourseIndex == kShuttleAlwaysVisibleCourse,
        0,
    };
    SceneryDrawCourseObject(&draw);
}
