#include "tests/game/loop/loop_recorder.h"

#include "data/asset_loader.h"
#include "game/camera/game_camera.h"
#include "game/draw/draw_2d.h"
#include "game/math/game_math.h"
#include "game/menu/frontend.h"
#include "game/menu/frontend_scenes.h"
#include "game/menu/menu_mode.h"
#include "game/menu/pad_state.h"
#include "game/movie/fmv_state.h"
#include "game/race/class_progress.h"
#include "game/race/prize_screen.h"
#include "game/race/race_end_screens.h"
#include "game/race/race_records.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/race/record_entry.h"
#include "game/race/round_screen.h"
#include "game/replay/replay.h"
#include "game/render/render_state.h"
#include "game/save/save_data.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "game/scene/track_world_scenes.h"
#include "game/cd/cd_audio.h"
#include "game/sound/sound_runtime.h"
#include "game/track/track_texture_swap.h"
#include "modern/modern.h"
#include "port/analog_pad.h"
#include "port/force_feedback.h"
#include "port/frame_hooks.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"

#include <SDL3/SDL_timer.h>

namespace zvtest {
LoopRecorder g_loop;

void ResetLoopRecorder(void)
{
    // Value-initialises every field: thresholdDuringWait goes back to -1, and vsyncAnswers is
    // emptied, so VSync(1) answers 0xFFFF until a test scripts it.
    g_loop = LoopRecorder{};
}
} // namespace zvtest

using zvtest::g_loop;

static void Record(const std::string &call)
{
    g_loop.calls.push_back(call);
}

// Joins the values with commas in parentheses: {1, -64} gives "(1,-64)", and an empty list gives
// "()".
static std::string Args(std::initializer_list<int64_t> values)
{
    std::string text;
    for (int64_t value : values) {
        text += (text.empty() ? "" : ",") + std::to_string(value);
    }
    return "(" + text + ")";
}

// Names a table by the frame context it belongs to: "ctx1.ot0[703]".
static std::string TableName(const void *address)
{
    // Checks each of the four tables in turn by address range; the index is the entry's offset, so
    // the last entry of a 704-entry table reads as "[703]".
    for (int c = 0; c < 2; c++) {
        const FrameContext &context = g_FrameContexts[c];
        for (int t = 0; t < 2; t++) {
            const PacketTag *table = t == 0 ? context.ot0 : context.ot1;
            const PacketTag *p = (const PacketTag *)address;
            if (p >= table && p < table + kOrderingTableEntries) {
                return "ctx" + std::to_string(c) + ".ot" + std::to_string(t) + "[" + std::to_string(p - table) + "]";
            }
        }
    }
    return "elsewhere";
}

static std::string ContextName(const void *address)
{
    for (int c = 0; c < 2; c++) {
        // Only the draw and disp fields of the two contexts match; any other address, including
        // another part of a context, is "elsewhere".
        if (address == &g_FrameContexts[c].draw || address == &g_FrameContexts[c].disp) {
            return "ctx" + std::to_string(c);
        }
    }
    return "elsewhere";
}

// Globals of modules the loop reads.
uint8_t g_PadBuffers[kPadBufferCount][kPadBufferSize];
uint16_t g_PadPressed;
uint16_t g_PadHeld;
uint8_t g_PadType;
int32_t g_CdTrackEnded;
int16_t g_ExtraGrandPrixUnlocked;
FmvState g_Fmv;

// The SDK.
int CdInit(void) { Record("CdInit"); return 1; }
int ResetGraph(int level) { Record("ResetGraph" + Args({level})); return 0; }
int SetGraphDebug(int level) { Record("SetGraphDebug" + Args({level})); return 0; }
void SetDispMask(int on) { Record("SetDispMask" + Args({on})); }
void InitGeom(void) { Record("InitGeom"); }
int DrawSync(int mode) { Record("DrawSync" + Args({mode})); return 0; }
void Tesk_GpuTraceContext(int scene, int timer) { Record("TraceContext" + Args({scene, timer})); }
DrawEnv *PutDrawEnv(DrawEnv *env) { Record("PutDrawEnv(" + ContextName(env) + ")"); return env; }
DispEnv *PutDispEnv(DispEnv *env) { Record("PutDispEnv(" + ContextName(env) + ")"); return env; }
void DrawOTag(const void *p) { Record("DrawOTag(" + TableName(p) + ")"); }

PacketTag *ClearOTagR(PacketTag *ot, int n)
{
    Record("ClearOTagR(" + TableName(ot) + "," + std::to_string(n) + ")");
    return ot;
}

// Only mode 1 asks how much time has passed. Each such call takes the next scripted answer, and
// once the list is used up it answers 0xFFFF, above every threshold the tests set.
int VSync(int mode)
{
    // Other modes are recorded with their argument and return 0 straight away.
    if (mode != 1) {
        Record("VSync" + Args({mode}));
        return 0;
    }
    const int32_t answer = g_loop.vsyncNext < g_loop.vsyncAnswers.size() ? g_loop.vsyncAnswers[g_loop.vsyncNext++]
                                                                          : 0xFFFF;
    Record("VSync(1)=" + std::to_string(answer));
    return answer;
}

// Records the wait's sleep instead of sleeping, so a pass takes no real time.
void SDL_DelayNS(Uint64 ns)
{
    (void)ns;
    Record("Sleep");
}

// The port.
void PortHoldWhilePaused(void) { Record("HoldWhilePaused"); }
void PortBeforeSceneHandler(void) { Record("BeforeScene"); }
void PortAfterSceneHandler(void) { Record("AfterScene"); }
void PortAfterFrameTransfers(void) { Record("AfterTransfers"); }
void PortSampleAnalogPad(void) { Record("SampleAnalogPad"); }
void PortUpdateForceFeedback(void) { Record("ForceFeedback"); }
// The main loop test sets this knob to 1 and expects MainLoopPass to return 1 for it.
int PortShouldExit(void) { Record("ShouldExit"); return g_loop.shouldExit; }
// A null name is recorded as "Phase()".
void PortProfileFramePhase(const char *name) { Record(std::string("Phase(") + (name ? name : "") + ")"); }

// A knob of 0 or more overwrites g_FrameSyncThreshold during the wait, so tests can show the wait
// goes on using the threshold it read before it started.
void PortDuringFrameWait(int32_t threshold)
{
    Record("DuringWait" + Args({threshold}));
    if (g_loop.thresholdDuringWait >= 0) {
        g_FrameSyncThreshold = g_loop.thresholdDuringWait;
    }
}

// The game's other modules.
void InitSoundRuntime(void) { Record("InitSoundRuntime"); }
void TickSequenceAudio(void) { Record("TickSequenceAudio"); }
void InitCdAudio(void) { Record("InitCdAudio"); }
void TickCdAudio(void) { Record("TickCdAudio"); }
int32_t GameInitPad(void) { Record("GameInitPad"); return 1; }
void ResetPadState(void) { Record("ResetPadState"); }
void LoadPadButtonMapping(int32_t pad, int32_t twist) { Record("LoadPadButtonMapping" + Args({pad, twist})); }
void UpdatePadState(void) { Record("UpdatePadState"); }
void RestartMemoryCard(void) { Record("RestartMemoryCard"); }
void InitSaveDefaults(void) { Record("InitSaveDefaults"); }
void AdvanceSaveHeaderCounter(void) { Record("AdvanceSaveHeaderCounter"); }
void InitRecordTables(void) { Record("InitRecordTables"); }
void InitRenderState(int32_t shift) { Record("InitRenderState" + Args({shift})); }
void StepTrackTextureSwap(void) { Record("StepTrackTextureSwap"); }
// Returns the line count of the mode, 240 or 480.
int32_t SetupDisplay240(int32_t r, int32_t g, int32_t b) { Record("SetupDisplay240" + Args({r, g, b})); return 240; }
int32_t SetupDisplay480(int32_t r, int32_t g, int32_t b) { Record("SetupDisplay480" + Args({r, g, b})); return 480; }

void SetCameraRotMatrix(RenderState *state, const GameCamera *camera)
{
    // The first value is 1 only when the shared g_RenderState is passed; the start test expects
    // (1,0,-64,-256,256,0,0).
    Record("SetCameraRotMatrix" + Args({state == &g_RenderState, camera->x, camera->y, camera->z, camera->pitch,
                                        camera->yaw, camera->roll}));
}

void InitAssetSystem(void) { Record("InitAssetSystem"); }
void ServiceAssetLoad(void) { Record("ServiceAssetLoad"); }
int RequestBootAssets(void) { Record("RequestBootAssets"); return 1; }
// The generation and the load result are both knobs; a test sets loadComplete to decide whether
// the boot logo may skip its hold.
int32_t AssetLoadTransactionGeneration(void) { return g_loop.assetGeneration; }
int AssetLoadCompletedSuccessfully(void) { return g_loop.loadComplete; }
// Always answers nullptr, with no finished transaction.
const AssetLoadTransaction *AssetLoadTransactionResult(int32_t, int32_t) { return nullptr; }
const AssetLoadTransaction *AssetLoadTransactionCurrentResult(int32_t) { return nullptr; }

void DrawEndingStill(void) { Record("DrawEndingStill"); }

uint8_t *GameQueueShadedSprite(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                               int32_t v, int32_t clut, int32_t level)
{
    // Returns the write position unchanged, so no primitive bytes are written; only the table
    // entry and the arguments are recorded.
    Record("Sprite(" + TableName(entry) + ")" + Args({x, y, w, h, u, v, clut, level}));
    return at;
}

uint8_t *QueueDrawModePrim(PacketTag *entry, uint8_t *at, int32_t page)
{
    Record("DrawMode(" + TableName(entry) + ")" + Args({page}));
    return at;
}

void BeginIntroFmv(int32_t returnScene)
{
    Record("BeginIntroFmv" + Args({returnScene}));
    // Switching the scene id is what ends the boot scene; RunBootLogo stops as soon as the id is
    // no longer 1.
    g_SceneId = kFmvSceneId;
}

void UpdateFmv(void)
{
    Record("UpdateFmv");
    g_loop.handlerCalls++;
}

void ReturnFromClassFmv(void) { Record("ReturnFromClassFmv"); }
// The front end's scenes.
void EnterFrontend(void) { Record("EnterFrontend"); }
void EnterTitleScreen(void) { Record("EnterTitleScreen"); }
void UpdateFrontend(void) { Record("UpdateFrontend"); }
void InitMenuMode(void) { Record("InitMenuMode"); }
void UpdateMenuMode(void) { Record("UpdateMenuMode"); }
void EnterAttractScene(void) { Record("EnterAttractScene"); }
void UpdateOptionScene(void) { Record("UpdateOptionScene"); }
void EnterMemoryCardMenu(void) { Record("EnterMemoryCardMenu"); }
void EnterMemoryCardMenuFromLoad(void) { Record("EnterMemoryCardMenuFromLoad"); }
void UpdateMemoryCardMenu(void) { Record("UpdateMemoryCardMenu"); }
void EnterAttractDemo(void) { Record("EnterAttractDemo"); }
void EnterPrologue(void) { Record("EnterPrologue"); }
void EnterBgmSelectScreen(void) { Record("EnterBgmSelectScreen"); }
void UpdateBgmSelectScene(void) { Record("UpdateBgmSelectScene"); }
void UpdateAttractDemoScene(void) { Record("UpdateAttractDemoScene"); }
void TickPrologueStep(void) { Record("TickPrologueStep"); }
void EnterRaceScene(void) { Record("EnterRaceScene"); }
void UpdateRaceScene(void) { Record("UpdateRaceScene"); }
void ReturnFromEndingFmv(void) { Record("ReturnFromEndingFmv"); }
void EnterPrizeScreen(void) { Record("EnterPrizeScreen"); }
void UpdatePrizeMoneyScreen(void) { Record("UpdatePrizeMoneyScreen"); }
void UpdateReplayScene(void) { Record("UpdateReplayScene"); }
void UpdateEndingStill(void) { Record("UpdateEndingStill"); }
void EnterLostRaceScreen(void) { Record("EnterLostRaceScreen"); }
void UpdateLostRaceScreen(void) { Record("UpdateLostRaceScreen"); }
void EnterRaceEndScreen(void) { Record("EnterRaceEndScreen"); }
void UpdateRaceEndScreen(void) { Record("UpdateRaceEndScreen"); }
void EnterRecordEntry(void) { Record("EnterRecordEntry"); }
void EnterRoundScreen(void) { Record("EnterRoundScreen"); }
void UpdateRoundScreen(void) { Record("UpdateRoundScreen"); }
void UpdateRecordEntry(void) { Record("UpdateRecordEntry"); }
