#include "tests/game/race_scene/race_scene_recorder.h"

#include "data/asset_loader.h"
#include "game/camera/game_camera.h"
#include "game/car/car_draw.h"
#include "game/car/car_motion.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/cd/cd_audio.h"
#include "game/draw/draw_2d.h"
#include "game/draw/draw_world.h"
#include "game/math/game_math.h"
#include "game/menu/pad_state.h"
#include "game/race/class_progress.h"
#include "game/race/race_end_screens.h"
#include "game/race/race_hud.h"
#include "game/race/race_records.h"
#include "game/race/race_scene.h"
#include "game/race/round_screen.h"
#include "game/render/render_state.h"
#include "game/replay/replay.h"
#include "game/rival/rival_ai.h"
#include "game/scenery/scenery.h"
#include "game/sound/bgm_order.h"
#include "game/sound/effect_voices.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_reverb.h"
#include "game/sound/sound_runtime.h"
#include "game/sound/track_ambience.h"
#include "game/track/environment.h"
#include "game/track/track_points.h"
#include "game/track/track_texture_swap.h"
#include "modern/modern.h"
#include "port/analog_pad.h"
#include "port/force_feedback.h"
#include "render/game_render_world.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libgte.h"
#include "tesk/src/tesk/libspu.h"

namespace zvtest {
RaceSceneRecorder g_race;

// 144 points of 24 bytes each give a 3,456-byte point buffer.
enum { kOvalLapLength = 20800, kOvalPointCount = 144, kTrackPointBytes = 24 };
// Static, so it stays zero-filled unless a test writes into it; ResetRaceSceneRecorder never
// rewrites it.
static uint8_t s_points[kOvalPointCount * kTrackPointBytes];

void ResetRaceSceneRecorder(void)
{
    // Assigning a fresh value clears calls and restores every knob's default, such as gainChanges
    // 1 and cdTrack -1.
    g_race = RaceSceneRecorder{};
    // The track globals are set again on every reset, so changes a test makes to them do not carry
    // into the next test.
    g_TrackLength = kOvalLapLength;
    g_TrackPoints = s_points;
    g_TrackPointCount = kOvalPointCount;
}

std::vector<std::string> RecordedCalls(size_t first, const std::vector<std::string> &prefixes)
{
    std::vector<std::string> out;
    // A first at or past the end of the list gives an empty result.
    for (size_t i = first; i < g_race.calls.size(); i++) {
        const std::string &call = g_race.calls[i];
        // With no prefixes every call is kept; otherwise a call starts out rejected and needs one
        // matching prefix.
        bool keep = prefixes.empty();
        for (const std::string &prefix : prefixes) {
            // rfind from position 0 only matches at the start, so this is a starts-with test:
            // "Draw" keeps "DrawCars" and "DrawLapTimes", and an empty prefix keeps every call.
            keep = keep || call.rfind(prefix, 0) == 0;
        }
        if (keep) {
            out.push_back(call);
        }
    }
    return out;
}
} // namespace zvtest

using zvtest::g_race;

static void Record(const std::string &call)
{
    g_race.calls.push_back(call);
}

// Joins the values with commas inside parentheses, so "SetReverbDepth" + Args({10, 20}) records
// "SetReverbDepth(10,20)".
static std::string Args(std::initializer_list<int64_t> values)
{
    std::string text;
    for (int64_t value : values) {
        text += (text.empty() ? "" : ",") + std::to_string(value);
    }
    return "(" + text + ")";
}

// Globals the scene reads from the modules it calls.
GameCamera g_Camera;
// Defined here so the scene's reads of these globals link against the test binary.
CarState g_PlayerCar;
CarState g_Cars[kRivalCarCount];
RenderState g_RenderState;
GteMatrix g_SceneLightMatrix;
int32_t g_IsEnvironmentMode4;
uint16_t g_PadHeld;
uint16_t g_PadPressed;
uint8_t g_PadType;
PadButtonMapping g_PadButtonMapping;
int16_t g_PlayerAutoSteer;
int32_t g_RivalCueFlags;
int16_t g_RivalCueCooldowns[kRivalCueCooldownCount];
int16_t g_RivalCueEnabled;
int32_t g_BgmTrack;
int32_t g_CdTrackEnded;
int32_t g_SeriesCleared;
const uint8_t *g_TrackPoints;
int32_t g_TrackPointCount;
int32_t g_TrackLength;

// ---- Asset loader (the scene runtime's) ----
int AssetLoadCompletedSuccessfully(void) { return 1; }
int32_t AssetLoadTransactionGeneration(void) { return 0; }
const AssetLoadTransaction *AssetLoadTransactionResult(int32_t, int32_t) { return nullptr; }
const AssetLoadTransaction *AssetLoadTransactionCurrentResult(int32_t) { return nullptr; }

// ---- Set-up ----
void Tesk_PcmMusicStop(void) { Record("Tesk_PcmMusicStop"); }
// Always answers 240, whatever the arguments are.
int32_t SetupDisplay240(int32_t, int32_t, int32_t) { Record("SetupDisplay240"); return 240; }
void InitRenderState(int32_t shift) { Record("InitRenderState" + Args({shift})); }
void ResetReplayWriteCursor(void) { Record("ResetReplayWriteCursor"); }
int32_t ApplyTrackRenderTableHead(void) { Record("ApplyTrackRenderTableHead"); return 77; }
void InitTrackLighting(void) { Record("InitTrackLighting"); }
// The car is rebuilt from a default, so nothing from an earlier race survives. With lapBase -100
// and a playerStep of 100, the first UpdatePlayerCar puts the car at lap position 0.
void InitPlayerCar(CarState *car)
{
    Record("InitPlayerCar");
    *car = CarState{};
    car->route = 0;
    car->racePosition = 1;
    car->trackSection = 3;
    car->lapBase = -100; // the first grid place, behind the line
}
void SetTrackTexturePageNow(int32_t section) { Record("SetTrackTexturePageNow" + Args({section})); }
void BuildStartingGrid(void)
{
    Record("BuildStartingGrid");
    // Every one of the kRivalCarCount rivals is reset to route 0.
    for (CarState &car : g_Cars) {
        car = CarState{};
        car.route = 0;
    }
}
void ResetMirrorState(void) { Record("ResetMirrorState"); }
void SeekEnvironmentScript(int32_t frame) { Record("SeekEnvironmentScript" + Args({frame})); }
void BuildTileStrips(void) { Record("BuildTileStrips"); }
void BuildRaceHudPrims(int32_t full) { Record("BuildRaceHudPrims" + Args({full})); }
void InitShuttleScenery(void) { Record("InitShuttleScenery"); }
void SeedFlybyScenery(void) { Record("SeedFlybyScenery"); }
void SeedRouteScenery(void) { Record("SeedRouteScenery"); }
void InitPathScenery(void) { Record("InitPathScenery"); }
// This is not recorded. Its answer only shows up through RequestCdTrack: entry 3 gives track 5,
// recorded as "RequestCdTrack(5)".
int32_t BgmCdTrack(int32_t entry) { return entry + 2; }
void InitEffectVoiceRuntime(void) { Record("InitEffectVoiceRuntime"); }
void DrawRoundScreen(void) { Record("DrawRoundScreen"); }

// ---- CD and sound ----
void RequestCdTrack(int32_t track)
{
    Record("RequestCdTrack" + Args({track}));
    // Keeps the last requested track, so a test can check it without scanning the call list.
    g_race.cdTrack = track;
}
void StartCdAudio(void) { Record("StartCdAudio"); }
void PauseCdAudio(void) { Record("PauseCdAudio"); }
void ResumeCdAudio(void) { Record("ResumeCdAudio"); }
int32_t StartCdVolumeFade(int32_t n) { Record("StartCdVolumeFade" + Args({n})); return 0; }
void PlaySoundCue(int32_t cue) { Record("PlaySoundCue" + Args({cue})); }
void ForceAllEffectVoicesEnabled(int32_t on) { Record("ForceAllEffectVoicesEnabled" + Args({on})); }
void SetReverbDepth(int32_t left, int32_t right) { Record("SetReverbDepth" + Args({left, right})); }
void UpdateLoadedAudioVoices(int32_t speed, int32_t variant) { Record("UpdateLoadedAudioVoices" + Args({speed, variant})); }
void SetPanVoiceTargetVolume(int32_t left, int32_t right) { Record("SetPanVoiceTargetVolume" + Args({left, right})); }
void SetStereoSoundCue(int32_t cue, int32_t left, int32_t right) { Record("SetStereoSoundCue" + Args({cue, left, right})); }
void UpdateZoneAmbience(int32_t) { Record("UpdateZoneAmbience"); }
void UpdatePointAmbience(const GameCamera *, int32_t) { Record("UpdatePointAmbience"); }
void UpdateTrackEventSound(const GameCamera *, int32_t) { Record("UpdateTrackEventSound"); }
void TriggerRaceCues(void) { Record("TriggerRaceCues"); }
// This is not recorded and always answers 0.
int32_t SpuGetKeyStatus(uint32_t) { return 0; }
int RequestSelectBgmAssets(void)
{
    Record("RequestSelectBgmAssets");
    return 0;
}
void CommitClassProgress(void) { Record("CommitClassProgress"); }

// ---- Cars and cameras ----
void UpdatePlayerCar(CarState *car)
{
    Record("UpdatePlayerCar");
    // Counts steps separately from the call list, so tests can read the count directly.
    g_race.playerSteps++;
    car->lapBase += g_race.playerStep;
    // The double modulo keeps the position in [0, g_TrackLength) even when lapBase is negative.
    // For example, -100 gives ((-100 % 20800) + 20800) % 20800 = 20700, and 29900 gives 9100.
    car->lapPosition = ((car->lapBase % g_TrackLength) + g_TrackLength) % g_TrackLength;
}
void BeginCarStandingStart(CarState *) { Record("BeginCarStandingStart"); }
void UpdateRaceCars(void)
{
    Record("UpdateRaceCars");
    g_race.rivalSteps++;
    // Only lapBase moves for rivals; lapPosition is left as it was.
    for (CarState &car : g_Cars) {
        car.lapBase += g_race.rivalStep;
    }
}
// The sum is taken in 64 bits, so the lap base and the segment travel are added without 32-bit
// wrap.
int64_t RivalRaceDistance(const CarState *car) { return (int64_t)car->lapBase + car->segmentTravel; }
void RunRaceIntroCamera(GameCamera *, CarState *, int32_t frame) { Record("RunRaceIntroCamera" + Args({frame})); }
void UpdateCamera(GameCamera *, int32_t view, CarState *) { Record("UpdateCamera" + Args({view})); }
void UpdateLookBehindCamera(GameCamera *, CarState *) { Record("UpdateLookBehindCamera"); }
void UpdateFinishCamera(GameCamera *, FinishCamera *, CarState *) { Record("UpdateFinishCamera"); }
void GameRenderWorldSubmitPlayerCar(const CarState *, int32_t pass, int32_t hidden)
{
    Record("GameRenderWorldSubmitPlayerCar" + Args({pass, hidden}));
}
void RequestTrackTexturePage(int32_t section) { Record("RequestTrackTexturePage" + Args({section})); }
TrackPoint TrackPointAt(int32_t) { return TrackPoint{}; }
TrackZoneEffect GetTrackZoneEffect(int32_t)
{
    // The reverb and tachometer knobs are narrowed to int16_t; the first two fields are always 0.
    return TrackZoneEffect{0, 0, (int16_t)g_race.zoneReverb, (int16_t)g_race.zoneTachometer};
}

// ---- Drawing ----
void DrawCars(void) { Record("DrawCars"); }
void UpdateEnvironment(void) { Record("UpdateEnvironment"); }
void DrawSkyBackground(const GameCamera *) { Record("DrawSkyBackground"); }
void DrawTerrainCells(const GameCamera *) { Record("DrawTerrainCells"); }
void DrawCourseObjects(void) { Record("DrawCourseObjects"); }
void DrawStartGridScenery(int32_t timer) { Record("DrawStartGridScenery" + Args({timer})); }
void SetLightMatrix(const GteMatrix *) { Record("SetLightMatrix"); }
void DrawScriptedScenery(int32_t update) { Record("DrawScriptedScenery" + Args({update})); }
void DrawRearViewMirror(const GameCamera *, int32_t timer) { Record("DrawRearViewMirror" + Args({timer})); }
void DrawCourseScenery(int32_t course, int32_t timer, int32_t update)
{
    Record("DrawCourseScenery" + Args({course, timer, update}));
}
int32_t BeginMirrorPass(void)
{
    Record("BeginMirrorPass");
    // Lets a test pick the mirror pass the scene sees.
    return g_race.mirrorPass;
}
void EndMirrorPass(void) { Record("EndMirrorPass"); }
void DrawFullscreenFadeTile(int32_t level, int32_t pageWord) { Record("DrawFullscreenFadeTile" + Args({level, pageWord})); }
void DrawLostRaceCaption(int32_t level) { Record("DrawLostRaceCaption" + Args({level})); }
void DrawRaceEndBanner(int32_t level) { Record("DrawRaceEndBanner" + Args({level})); }
void DrawRaceOptionMenu(int32_t cursor) { Record("DrawRaceOptionMenu" + Args({cursor})); }
void ResetRaceOptionMenuAnimation(void) { Record("ResetRaceOptionMenuAnimation"); }
void DrawPlayerTachometer(int32_t mode) { Record("DrawPlayerTachometer" + Args({mode})); }
void DrawStartCountdown(int32_t frame) { Record("DrawStartCountdown" + Args({frame})); }
void DrawLapTimes(int32_t) { Record("DrawLapTimes"); }
void DrawSplitTimes(const RaceSceneState *) { Record("DrawSplitTimes"); }
void DrawRaceHudLabels(int32_t full) { Record("DrawRaceHudLabels" + Args({full})); }
void DrawRacePosition(void) { Record("DrawRacePosition"); }
void DrawTimeRemaining(int32_t frames) { Record("DrawTimeRemaining" + Args({frames})); }
void DrawWrongWayWarning(void) { Record("DrawWrongWayWarning"); }
// Steps a timer by one. A negative fade timer restarts at 0, so -5 becomes 0 and 0 becomes 1.
int32_t NextRaceAnimationTimer(int32_t t) { return t + 1; }
int16_t NextRaceFadeTimer(int16_t t) { return t < 0 ? 0 : (int16_t)(t + 1); }

// ---- Replay, port, profiler, maths ----
void RecordReplayFrame(void)
{
    Record("RecordReplayFrame");
    g_race.replayFrames++;
}
void BeginReplay(void)
{
    Record("BeginReplay");
    g_race.beginReplay++;
}
// A null name is recorded as "Phase()".
void PortProfileFramePhase(const char *name) { Record(std::string("Phase(") + (name ? name : "") + ")"); }
int32_t PortTakeDrivingControlLoss(void)
{
    // A one-shot answer: the knob is cleared once it is read, so a loss set by a test is reported
    // exactly once.
    const int32_t lost = g_race.deviceLost;
    g_race.deviceLost = 0;
    return lost;
}
void PortToggleForceFeedback(void) { Record("PortToggleForceFeedback"); }
int32_t PortAdjustForceFeedbackGain(int32_t direction)
{
    Record("PortAdjustForceFeedbackGain" + Args({direction}));
    // The answer comes from the gainChanges knob, whatever direction is passed.
    return g_race.gainChanges;
}
// Always 0, so every caller gets the same value on every run.
int32_t Random15(void) { return 0; }
// A fixed 40 per frame plus the extra: 50 frames with an extra of 3 gives 2003.
int32_t FramesToMilliseconds(int32_t frames, int32_t extra) { return frames * 40 + extra; }
