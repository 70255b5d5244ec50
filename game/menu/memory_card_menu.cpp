// Scenes 24 and 25 set the memory-card menu up, scene 26 runs it: a fade, a
// short start-up, one step of the card's status cycle, one frame of the
// current page, and the screen.
#include "game/menu/memory_card_menu.h"

#include "data/asset_install.h"
#include "data/asset_loader.h"
#include "game/menu/frontend_scenes.h"
#include "game/draw/draw_2d.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>
#include <string.h>

// The fade in falls 8 a frame from 255: 255 - 8 x 31 = 7, and the 32nd step clamps at 0. The fade
// out climbs 8 a frame from 0 while the sum stays at or below 254: 0, 8 ... 248, and the frame
// that would reach 256 switches scene instead.
enum {
    kFadeInStep = -8,
    kFadeOutStep = 8,
    kFadeLevelFull = 255,
    kFadeOutEnd = 254,
    kFadeBlend = 64,
    kFadeHoldFrames = 6, // the fade tile holds its level while the timer is below
    kDisplayOnFrame = 2,
    kStartupFrames = 5,
    kStartupResetFrame = 3,
    kSceneTimerMax = 0x7FFFFFFF,
};

// Shared by both entries. The display stays off until UpdateMemoryCardFade turns it on, and
// g_SceneTimer at 0 restarts the start-up frames and the fade hold.
static void BeginMemoryCardMenu(int32_t loadOffered)
{
    MemoryCardMenuState *state = SceneRuntimeMemoryCard();
    SetDispMask(0);
    SetupDisplay480(0, 0, 0);
    state->actionStep = 0;
    state->actionResult = 0;
    state->countdown = 0;
    state->busy = 0;
    state->choice = 0;
    state->poll = CardStatusPoll{};
    state->page = kCardPageNoCard;
    state->noAnswerCount = 0;
    state->actionPhase = kCardPhaseMenu;
    state->loadOffered = loadOffered;
    // With LOAD offered the rows are SAVE, LOAD, EXIT, so the cursor starts on EXIT; without it,
    // on SAVE.
    state->menuRow = loadOffered ? 2 : 0;
    state->errorCount = 0;
    state->errorRetries = kMemoryCardErrorRetries;
    state->errorSeen = 0;
    state->confirmCount = 0;
    g_SceneTimer = 0;
    StartMemoryCardEvents();
    state->fadeLevel = kFadeLevelFull;
    state->fadeStep = kFadeInStep;
    g_SceneId = kMemoryCardMenuScene;
}

void EnterMemoryCardMenu(void)
{
    BeginMemoryCardMenu(0);
}

// Waits for the save-screen image (asked for by the title's SAVE&LOAD, or
// here when nothing asked) and puts it into video memory.
void EnterMemoryCardMenuFromLoad(void)
{
    const int result = RequestSaveScreenAssets();
    // A positive answer means the request is still pending; the scene id is left unchanged, so
    // this runs again next frame.
    if (result > 0) {
        return;
    }
    if (result < 0) {
        fprintf(stderr, "zorv card menu: save-screen assets failed\n");
        g_SceneId = kSceneFrontendEntry;
        return;
    }
    AssetLoadCompletedSuccessfully();
    const AssetLoadTransaction *load =
        AssetLoadTransactionResult(kAssetRequestSaveScreen, AssetLoadTransactionGeneration());
    const AssetBlockRef image = load != nullptr ? load->published[0] : AssetBlockRef{};
    // A failed upload is only logged; the menu still begins, with LOAD offered.
    if (image.pointer == nullptr || !UploadImageAsset(image.pointer, image.size)) {
        fprintf(stderr, "zorv card menu: save-screen image upload failed\n");
    }
    BeginMemoryCardMenu(1);
}

int32_t UpdateMemoryCardFade(MemoryCardMenuState *state)
{
    if (g_SceneTimer == kDisplayOnFrame) {
        SetDispMask(1);
    }
    // The timer read here is last frame's, since AdvanceMemoryCardMenuStartup counts it after this
    // call.
    if (g_SceneTimer >= kFadeHoldFrames) {
        if (state->fadeStep < 0) {
            state->fadeLevel += state->fadeStep;
            if (state->fadeLevel <= 0) {
                state->fadeLevel = 0;
                state->fadeStep = 0;
            }
        } else if (state->fadeStep > 0) {
            // Busy keeps PollCard off for the whole fade out.
            state->busy = 1;
            if (state->fadeLevel + state->fadeStep > kFadeOutEnd) {
                state->fadeLevel = 0;
                state->fadeStep = 0;
                state->busy = 0;
                g_SceneId = kSceneFrontendEntry;
            } else {
                state->fadeLevel += state->fadeStep;
            }
        }
    }
    DrawFullscreenFadeTile480(state->fadeLevel, kFadeBlend);
    // Also 1 during the fade in, so back and EXIT are ignored until it ends.
    return state->fadeStep != 0;
}

int32_t AdvanceMemoryCardMenuStartup(MemoryCardMenuState *state)
{
    // Capped so the counter never wraps to a negative value.
    if (g_SceneTimer < kSceneTimerMax) {
        g_SceneTimer++;
    }
    if (g_SceneTimer > kStartupFrames) {
        return 1;
    }
    // Frames 1 to 5 show the accessing message, except frame 3, where the reset below clears it.
    state->message = kCardMsgAccessing + 1;
    if (g_SceneTimer == kStartupResetFrame) {
        state->slotMask = 0;
        // Frame 3 drops any earlier listing and sets the page to accessing, so the page machine
        // starts from a known state on frame 6.
        ClearSaveHeaderRows(state->rows);
        state->previousPage = kCardPageNoCard;
        state->message = kMemoryCardMessageNone;
        state->cardStatus = kCardStatusNoAnswer;
        state->page = kCardPageAccessing;
        state->actionStep = 0;
        state->actionResult = 0;
        state->countdown = 0;
        state->busy = 0;
        state->choice = 0;
    }
    return 0;
}

void StartMenuExitFade(MemoryCardMenuState *state)
{
    // The positive step makes UpdateMemoryCardFade fade out from the next frame and switch scene
    // at the end.
    StopMemoryCardEvents();
    state->fadeStep = kFadeOutStep;
}

// The confirm waits after a write or a load count the card's answers while
// the busy flag is still set.
static int32_t PollsWhileBusy(const MemoryCardMenuState *state)
{
    return state->page == kCardPageReady && state->actionPhase == kCardPhaseAction &&
           (state->actionStep == 19 || state->actionStep == 37);
}

static void PollCard(MemoryCardMenuState *state)
{
    // A skipped poll reports Running, which the answer counts treat as no news.
    state->pollStatus = kCardStatusRunning;
    if (state->busy != 0 && state->errorSeen == 0 && !PollsWhileBusy(state)) {
        return;
    }
    state->pollStatus = PollMemoryCardStatus(&state->poll, 0, 0);
    // A finished cycle clears the no-answer run and becomes the card's status.
    if (state->pollStatus != kCardStatusRunning) {
        state->noAnswerCount = 0;
        state->cardStatus = state->pollStatus;
        return;
    }
    if (state->noAnswerCount < kMemoryCardNoAnswerFrames) {
        state->noAnswerCount++;
    }
    // Seven polled frames in a row that still ran mark the card as not answering; the count is
    // held at 7.
    if (state->noAnswerCount >= kMemoryCardNoAnswerFrames) {
        state->cardStatus = kCardStatusNoAnswer;
    }
}

void UpdateMemoryCardMenu(void)
{
    MemoryCardMenuState *state = SceneRuntimeMemoryCard();
    // The fade runs first so the page sees this frame's fading flag, and the poll runs before the
    // page so it reads this frame's pollStatus. The screen is drawn every frame, start-up
    // included.
    const int32_t fading = UpdateMemoryCardFade(state);
    if (AdvanceMemoryCardMenuStartup(state)) {
        PollCard(state);
        RunMemoryCardPage(state, fading);
    }
    DrawMemoryCardMenu(state);
}
