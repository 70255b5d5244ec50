// The race's 3D world, each piece announced to the frame-phase profiler.
#include "game/race/race_scene.h"

#include "game/camera/game_camera.h"
#include "game/draw/draw_world.h"
#include "game/race/race_local.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery.h"
#include "game/track/environment.h"
#include "modern/modern.h"
#include "tesk/src/tesk/libgte.h"

enum {
    // The class whose races draw no start-grid scenery.
    kClassWithoutGrid = 5,
};

void DrawRaceWorld(int32_t update)
{
    // Set from the environment mode before the first draw call, so it holds for every piece drawn
    // below.
    g_RenderState.objectFlags = g_IsEnvironmentMode4;
    // Each phase call names the piece drawn after it; the last one, "scene", closes the world.
    PortProfileFramePhase("scene_terrain");
    DrawTerrainCells(&g_Camera);
    PortProfileFramePhase("scene_course_objects");
    DrawCourseObjects();
    PortProfileFramePhase("scene_scripted_scenery");
    // Grid scenery, scripted scenery and the rear-view mirror are drawn only in races with rivals.
    if (RaceHasRivals()) {
        if (g_GrandPrixClass != kClassWithoutGrid) {
            DrawStartGridScenery(g_SceneTimer);
        }
        SetLightMatrix(&g_SceneLightMatrix);
        DrawScriptedScenery(update);
        PortProfileFramePhase("scene_mirror");
        DrawRearViewMirror(&g_Camera, g_SceneTimer);
    }
    PortProfileFramePhase("scene_course_scenery");
    DrawCourseScenery(RaceRecordCourse(), g_SceneTimer, update);
    PortProfileFramePhase("scene_mirror_scenery");
    if (BeginMirrorPass()) {
        // The mirror pass redraws the course scenery with update 0; only the main pass gets the
        // caller's update.
        DrawCourseScenery(RaceRecordCourse(), g_SceneTimer, 0);
        EndMirrorPass();
    }
    PortProfileFramePhase("scene");
}
