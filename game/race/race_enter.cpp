// Scene 11: the race set up on the assets the round screen loaded, then
// scene 12 runs it.
#include "game/race/race_scene.h"

#include "game/car/car_motion.h"
#include "game/car/player_car.h"
#include "game/cd/cd_audio.h"
#include "game/race/race_hud.h"
#include "game/race/race_local.h"
#include "game/race/race_state.h"
#include "game/race/round_screen.h"
#include "game/render/render_state.h"
#include "game/replay/replay.h"
#include "game/rival/rival_ai.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery.h"
#include "game/sound/bgm_order.h"
#include "game/sound/sound_runtime.h"
#include "game/track/environment.h"
#include "game/track/track_texture_swap.h"
#include "tesk/src/platform/audio.h"

#include <stdio.h>

enum {
    kRaceModelDepthShift = 5,
    kLongCourse = 3, // six laps on it, three elsewhere
    kLongCourseLaps = 6,
    kRaceLaps = 3,
    kRivalCueFlagsStart = 510,
    kRaceFrameThreshold = 384,
    kRaceSceneId = 12,
};

// Six laps only for courses 0 to 7 whose low two bits equal kLongCourse: index 3 or 7 gives 6,
// while index 5, index 8 or any negative index gives 3.
static int32_t RaceLapCount(void)
{
    return g_CourseIndex >= 0 && g_CourseIndex <= 7 && (g_CourseIndex & 3) == kLongCourse ? kLongCourseLaps
                                                                                         : kRaceLaps;
}

void EnterRaceScene(void)
{
    Tesk_PcmMusicStop();
    SetupDisplay240(0, 0, 0);
    InitRenderState(kRaceModelDepthShift);
    ResetReplayWriteCursor();
    // The seek value from the render table head is held until the environment script is
    // positioned, after the player car, scene state and mirror have been reset.
    const int32_t environmentSeek = ApplyTrackRenderTableHead();
    InitTrackLighting();

    g_LapCount = RaceLapCount();
    InitPlayerCar(&g_PlayerCar);
    // Reads the section InitPlayerCar has just set, so these two calls must stay in this order.
    SetTrackTexturePageNow(g_PlayerCar.trackSection);
    BuildStartingGrid();
    // Any series value other than 1 becomes 0, so the wrong-way test against the car's backwards
    // flag only ever compares with 0 or 1.
    g_RaceSeries = g_RaceSeries == 1 ? 1 : 0;

    RaceSceneState *s = SceneRuntimeRace();
    InitRaceSceneState(s, g_GrandPrixMode != 0);

    for (int32_t lap = 0; lap < kCarLapSlots; lap++) {
        g_PlayerCar.lapFrames[lap] = 0;
        g_PlayerCar.lapTimes[lap] = 0;
    }
    g_RaceTotalTime = 0;
    ResetMirrorState();
    SeekEnvironmentScript(environmentSeek);
    BuildTileStrips();
    // The full label table is used when the race has rivals, the time-attack table otherwise.
    BuildRaceHudPrims(RaceHasRivals());

    g_AnimTimer = 0;
    g_RacePhase = kRacePhaseIntro;
    g_RacePaused = 0;
    g_SceneTimer = 0;
    g_Camera.view = 0;
    ResetRaceEndState();
    g_RaceCueFlags = 0;
    g_RivalCueFlags = kRivalCueFlagsStart;
    for (int16_t &cooldown : g_RivalCueCooldowns) {
        cooldown = 0;
    }
    InitShuttleScenery();
    SeedFlybyScenery();
    SeedRouteScenery();
    InitPathScenery();

    RequestCdTrack(BgmCdTrack(g_BgmTrack));
    InitEffectVoiceRuntime();
    g_RaceCueDelay = 0;
    g_RivalCueEnabled = 1;
    g_PlayerAutoSteer = 0;

    // The scene id and frame threshold are set only after everything above is built;
    // UpdateRaceScene then redraws the round screen under a darkening tile while g_SceneTimer is
    // at most 60.
    g_SceneId = kRaceSceneId;
    g_FrameSyncThreshold = kRaceFrameThreshold;
    DrawRoundScreen();
    // Flushed at once so the line appears even while stdout is buffered.
    fputs("game0 ok\n", stdout);
    fflush(stdout);
}
