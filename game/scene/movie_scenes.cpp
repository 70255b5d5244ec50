// The movie scenes: choosing the movie, the movie scene itself and the two
// scenes that follow a movie. The playback is the disc layer's.
#include "data/asset_loader.h"
#include "data/fmv_host.h"
#include "game/cd/cd_audio.h"
#include "game/movie/fmv_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/audio_slots.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libgpu.h"

enum {
    kFmvEndingFadeStep = 4,
    kFmvLastClass = 5,
};

void StopFmvDiscPlayback(void)
{
    CdSync(1, nullptr);
    CdControl(CdlPause, nullptr, nullptr);
}

// Closes the audio slots and resets CD audio, records the scene to return to and switches to the
// movie scene with its phase at start. The disc is paused and the CD fade zeroed at the stored
// volume before playback.
void BeginFmv(int32_t returnScene)
{
    CloseLoadedAudioSlots();
    ResetCdAudioState();
    g_Fmv.returnScene = returnScene;
    g_Fmv.phase = kFmvPhaseStart;
    g_SceneId = kFmvSceneId;
    StopFmvDiscPlayback();
    g_Cd.fade = 0;
    SetCdVolume(g_Cd.volume);
}

// Rows outside the movie table fall back to the intro row; negative rows are included through the
// unsigned cast. The frame count comes from the chosen entry.
static void FmvChooseRow(int32_t row)
{
    if ((uint32_t)row >= kDiscMovieCount) {
        row = kFmvIntroRow;
    }
    g_StreamLoc = &g_StreamCdEntries[row];
    g_StreamFrameCount = (int32_t)g_StreamLoc->frames;
}

void BeginIntroFmv(int32_t returnScene)
{
    BeginFmv(returnScene);
    FmvChooseRow(kFmvIntroRow);
}

void BeginClassFmv(int32_t returnScene)
{
    BeginFmv(returnScene);
    // The class is clamped to 0..5 before indexing the rules table, and a nonzero series selection
    // takes the column after kClassRuleMovie.
    const int32_t classIndex = g_GrandPrixClass < 0 ? 0 : g_GrandPrixClass > kFmvLastClass ? kFmvLastClass
                                                                                          : g_GrandPrixClass;
    const int32_t column = kClassRuleMovie + (g_SeriesSelection == 0 ? 0 : 1);
    FmvChooseRow(g_GrandPrixClassRules[classIndex].column[column]);
}

void BeginEndingFmv(int32_t returnScene)
{
    BeginFmv(returnScene);
    FmvChooseRow(kFmvEndingRow);
}

void UpdateFmv(void)
{
    switch (g_Fmv.phase) {
    case kFmvPhaseStart:
        StartFmvPlayback();
        DecodeFmvFrame();
        break;
    case kFmvPhasePlaying:
        DecodeFmvFrame();
        break;
    case kFmvPhaseEnding:
        EndFmv();
        break;
    case kFmvPhaseIdle:
        break;
    // An unknown phase is treated as ending, so the movie still closes.
    default:
        g_Fmv.phase = kFmvPhaseEnding;
        EndFmv();
        break;
    }
}

void ReturnFromClassFmv(void)
{
    StopFmvDiscPlayback();
    g_SceneId = kFmvMenuModeScene;
    RequestSelectBgmAssets();
}

void ReturnFromEndingFmv(void)
{
    StopFmvDiscPlayback();
    SetDispMask(0);
    SetupDisplay240(0, 0, 0);
    // Scenes 33 to 34 form a pair whose globals carry over, so the rising fade (step 4 from level
    // 0) and the zero timer set here reach the ending still.
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    g_FadeStep = kFmvEndingFadeStep;
    g_FadeLevel = 0;
    g_SceneId = kFmvEndingStillScene;
    g_SceneTimer = 0;
}
