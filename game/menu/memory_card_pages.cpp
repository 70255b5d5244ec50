// The memory-card menu's page machine. Each frame the current page does its
// work and then either keeps its place or moves to the page the card status
// asks for; leaving a page clears what that page owned. The pages:
// accessing (3), reading the card (2), ready (1), no card (-1), unformatted
// (-2) and error (-3).
#include "game/menu/memory_card_local.h"

#include "game/menu/menu_input.h"
#include "game/menu/pad_state.h"
#include "game/sound/sound_cues.h"

// The accessing page compares after incrementing, so it turns to the error page on the fifth error
// poll: errorCount goes 1, 2, 3, 4, and only 5 exceeds this.
enum {
    kAccessingErrorLimit = 4,
};

// Counts countdown down by one per call while it is above 1, and answers 1 once it is at 1 or
// below, leaving it at 0. From 5, the first four calls return 0 and the fifth returns 1.
int32_t MemoryCardCountdownDone(MemoryCardMenuState *state)
{
    if (state->countdown > 1) {
        state->countdown--;
        return 0;
    }
    state->countdown = 0;
    return 1;
}

void MemoryCardShowMessage(MemoryCardMenuState *state, int32_t index)
{
    state->message = index + 1;
}

int32_t MemoryCardExitRow(const MemoryCardMenuState *state)
{
    // Rows run from 0 to this exit row: three rows (0, 1, 2) when loadOffered is set, two (0, 1)
    // when not.
    return state->loadOffered ? 2 : 1;
}

void MemoryCardEndAction(MemoryCardMenuState *state)
{
    state->actionPhase = kCardPhaseMenu;
    state->actionStep = 0;
}

void MemoryCardLeave(MemoryCardMenuState *state)
{
    state->busy = 0;
    StartMenuExitFade(state);
}

int32_t MemoryCardConfirmPressed(void)
{
    // Reads the same buttons as PollMenuConfirmInput but plays no sound cue, so the caller can
    // play confirm or refused as the row decides.
    return g_PadPressed & kMenuConfirmButtons;
}

void SetMemoryCardPage(MemoryCardMenuState *state, int32_t page)
{
    // A request for the page already shown is ignored, so nothing the page owns is cleared while
    // it stays.
    if (page == state->page) {
        return;
    }
    switch (state->page) {
    case kCardPageReady:
    case kCardPageUnformatted:
        state->actionStep = 0;
        state->actionResult = 0;
        state->busy = 0;
        state->choice = 0;
        break;
    case kCardPageReading:
        state->actionStep = 0;
        state->actionResult = 0;
        state->choice = 0;
        // The page that follows reading starts with the accessing message until it puts up its
        // own.
        MemoryCardShowMessage(state, kCardMsgAccessing);
        break;
    case kCardPageNoCard:
        state->actionStep = 0;
        break;
    case kCardPageAccessing:
        // Starts a fresh count, so the error limit applies to one stay on the accessing page.
        state->errorCount = 0;
        break;
    default:
        break;
    }
    state->page = page;
}

// A status the page has no answer for: three error polls lead to the error
// page.
static void SharedErrorHandling(MemoryCardMenuState *state)
{
    // errorSeen lets ResetErrorRetries rearm the counter once a good status comes back; only a
    // poll that itself reported an error spends a retry.
    state->errorSeen = 1;
    if (state->pollStatus != kCardStatusError) {
        return;
    }
    // Post-decrement, so retries is the count before this poll. Starting from 3, polls see 3, 2
    // and then 1, and the third one moves to the error page.
    const int32_t retries = state->errorRetries--;
    if (retries <= 1) {
        SetMemoryCardPage(state, kCardPageError);
        state->errorRetries = 0;
    }
}

static void ResetErrorRetries(MemoryCardMenuState *state)
{
    // Acts only after an error has been seen, so a run of good statuses does not keep rewriting
    // the counter; errors split by a good status start their count over.
    if (state->errorSeen) {
        state->errorRetries = kMemoryCardErrorRetries;
        state->errorSeen = 0;
    }
}

static void GoAccessing(MemoryCardMenuState *state, int32_t from)
{
    state->previousPage = from;
    SetMemoryCardPage(state, kCardPageAccessing);
}

static void RunAccessingPage(MemoryCardMenuState *state, int32_t fading)
{
    MemoryCardShowMessage(state, kCardMsgAccessing);
    state->busy = 0;
    // Back starts the exit fade, but the page keeps following the card status for the rest of the
    // frame.
    if (!fading && PollMenuBackInput()) {
        StartMenuExitFade(state);
    }
    switch (state->cardStatus) {
    case kCardStatusNewCard:
        SetMemoryCardPage(state, kCardPageReading);
        break;
    case kCardStatusReady:
        // A ready card status counts only when the latest poll agrees. Coming from reading, the
        // card goes to ready; from any other page, it is read again first.
        if (state->pollStatus == kCardStatusReady) {
            SetMemoryCardPage(state, state->previousPage == kCardPageReading ? kCardPageReady : kCardPageReading);
        }
        break;
    case kCardStatusNoCard:
    case kCardStatusUnformatted:
        // The no-card and unformatted statuses are used as the page numbers themselves.
        SetMemoryCardPage(state, state->cardStatus);
        break;
    case kCardStatusNoAnswer:
        break;
    default:
        if (state->pollStatus == kCardStatusError && ++state->errorCount > kAccessingErrorLimit) {
            SetMemoryCardPage(state, kCardPageError);
        }
        break;
    }
}

static void RunReadingPage(MemoryCardMenuState *state, int32_t fading)
{
    MemoryCardShowMessage(state, kCardMsgAccessing);
    // RunMemoryCardReading may change the page itself; the status below is then not looked at, so
    // only one page change happens in the frame.
    RunMemoryCardReading(state, fading);
    if (state->page != kCardPageReading) {
        return;
    }
    switch (state->cardStatus) {
    case kCardStatusReady:
        break;
    case kCardStatusNewCard:
        ResetErrorRetries(state);
        break;
    case kCardStatusNoAnswer:
        GoAccessing(state, kCardPageReading);
        break;
    case kCardStatusNoCard:
    case kCardStatusUnformatted:
        SetMemoryCardPage(state, state->cardStatus);
        break;
    default:
        SharedErrorHandling(state);
        break;
    }
}

// The left menu's rows move between SAVE and EXIT; no message over them.
static int32_t MoveLeftMenuRow(MemoryCardMenuState *state)
{
    const int32_t exitRow = MemoryCardExitRow(state);
    state->message = kMemoryCardMessageNone;
    state->menuRow = AdjustMenuSelectionVertical(state->menuRow, 0, exitRow);
    return exitRow;
}

// The left menu of the ready page: SAVE or LOAD start a slot action.
static void RunLeftMenu(MemoryCardMenuState *state, int32_t fading)
{
    const int32_t exitRow = MoveLeftMenuRow(state);
    // On a row other than EXIT, confirm opens the slot chooser with the cursor on lastSlot when it
    // lies within 0..kSaveSlotCount-1, else on slot 0, and records the row as the action.
    // Returning skips the back check for this frame.
    if (state->menuRow != exitRow) {
        if (PollMenuConfirmInput()) {
            state->actionPhase = kCardPhaseAction;
            state->actionStep = kSlotChoose;
            state->slotCursor = state->lastSlot >= 0 && state->lastSlot < kSaveSlotCount ? state->lastSlot : 0;
            state->chosenAction = state->menuRow;
            return;
        }
    } else if (!fading && PollMenuConfirmInput()) {
        MemoryCardLeave(state);
        return;
    }
    if (!fading && PollMenuBackInput()) {
        MemoryCardLeave(state);
    }
}

static void RunReadyPage(MemoryCardMenuState *state, int32_t fading)
{
    switch (state->actionPhase) {
    case kCardPhaseMenu:
        RunLeftMenu(state, fading);
        break;
    case kCardPhaseAction:
        RunMemoryCardSlotAction(state);
        break;
    // Any other phase goes back to the menu with the cursor on the exit row and the slot cursor,
    // choice and step cleared.
    default:
        state->actionPhase = kCardPhaseMenu;
        state->slotCursor = 0;
        state->choice = 0;
        state->actionStep = 0;
        state->menuRow = MemoryCardExitRow(state);
        break;
    }
    switch (state->cardStatus) {
    case kCardStatusNewCard:
        SetMemoryCardPage(state, kCardPageReading);
        break;
    case kCardStatusNoAnswer:
        GoAccessing(state, kCardPageReady);
        break;
    case kCardStatusNoCard:
    case kCardStatusUnformatted:
        SetMemoryCardPage(state, state->cardStatus);
        break;
    case kCardStatusReady:
        ResetErrorRetries(state);
        break;
    default:
        SharedErrorHandling(state);
        break;
    }
}

// No card: the rows are forgotten and only EXIT and back do anything.
static void RunNoCardAction(MemoryCardMenuState *state, int32_t fading)
{
    switch (state->actionStep) {
    case kNoCardStart:
        // Entering clears the slot mask, the header rows and lastSlot, so no listing of the
        // removed card survives, and sets a settle of five calls.
        state->countdown = 5;
        state->slotMask = 0;
        ClearSaveHeaderRows(state->rows);
        state->lastSlot = 0;
        state->actionStep = kNoCardSettle;
        break;
    case kNoCardSettle:
        if (MemoryCardCountdownDone(state)) {
            state->actionStep = kNoCardMenu;
        }
        break;
    case kNoCardMenu:
        // While an action is open, only back does anything, and it returns to the menu phase on
        // this step.
        if (state->actionPhase != kCardPhaseMenu) {
            if (PollMenuBackInput()) {
                MemoryCardEndAction(state);
                state->actionStep = kNoCardMenu;
            }
            break;
        }
        state->menuRow = AdjustMenuSelectionVertical(state->menuRow, 0, MemoryCardExitRow(state));
        if (PollMenuConfirmInput()) {
            if (state->menuRow != MemoryCardExitRow(state)) {
                PlaySoundCue(kMenuCueRefused);
            } else if (!fading) {
                state->actionStep = 0;
                PlaySoundCue(kMenuCueConfirm);
                StartMenuExitFade(state);
            }
        } else if (!fading && PollMenuBackInput()) {
            state->actionStep = 0;
            StartMenuExitFade(state);
        }
        break;
    default:
        state->actionStep = kNoCardStart;
        break;
    }
}

static void RunNoCardPage(MemoryCardMenuState *state, int32_t fading)
{
    MemoryCardShowMessage(state, kCardMsgNoCard);
    state->busy = 0;
    RunNoCardAction(state, fading);
    // There is no accessing detour on this page: a no-answer status keeps the page, and a ready or
    // new card goes straight to reading.
    switch (state->cardStatus) {
    case kCardStatusReady:
    case kCardStatusNewCard:
        ResetErrorRetries(state);
        SetMemoryCardPage(state, kCardPageReading);
        break;
    case kCardStatusUnformatted:
        SetMemoryCardPage(state, kCardPageUnformatted);
        break;
    case kCardStatusNoCard:
        ResetErrorRetries(state);
        break;
    case kCardStatusNoAnswer:
        break;
    default:
        SharedErrorHandling(state);
        break;
    }
}

// The left menu of an unformatted card: SAVE offers formatting, LOAD says
// there is nothing to load.
static void RunUnformattedMenu(MemoryCardMenuState *state, int32_t fading)
{
    const int32_t exitRow = MoveLeftMenuRow(state);
    if (MemoryCardConfirmPressed()) {
        // Row 0 opens the format action with choice 0.
        if (state->menuRow == 0) {
            PlaySoundCue(kMenuCueConfirm);
            state->actionPhase = kCardPhaseAction;
            state->chosenAction = 0;
            state->choice = 0;
            return;
        }
        // Any other row except EXIT (row 1 when loadOffered is set) is refused and opens action 1.
        if (state->menuRow != exitRow) {
            PlaySoundCue(kMenuCueRefused);
            state->actionPhase = kCardPhaseAction;
            state->chosenAction = 1;
            return;
        }
        // EXIT does nothing during a fade, and the back check below also needs fading to be zero.
        if (!fading) {
            PlaySoundCue(kMenuCueConfirm);
            MemoryCardLeave(state);
            return;
        }
    }
    if (!fading && PollMenuBackInput()) {
        MemoryCardLeave(state);
    }
}

static void RunUnformattedPage(MemoryCardMenuState *state, int32_t fading)
{
    if (state->actionPhase == kCardPhaseMenu) {
        RunUnformattedMenu(state, fading);
    } else {
        RunMemoryCardFormatAction(state, fading);
    }
    switch (state->cardStatus) {
    case kCardStatusReady:
    case kCardStatusNewCard:
        SetMemoryCardPage(state, kCardPageReading);
        break;
    case kCardStatusNoAnswer:
        GoAccessing(state, kCardPageUnformatted);
        break;
    case kCardStatusNoCard:
        SetMemoryCardPage(state, kCardPageNoCard);
        break;
    case kCardStatusUnformatted:
        ResetErrorRetries(state);
        break;
    default:
        SharedErrorHandling(state);
        break;
    }
}

static void RunErrorPage(MemoryCardMenuState *state, int32_t fading)
{
    MemoryCardShowMessage(state, kCardMsgError);
    if (!fading && PollMenuBackInput()) {
        MemoryCardLeave(state);
    }
    // Only a status from kCardStatusError to kCardStatusNoAnswer, other than error and running,
    // leaves this page, and that status is used as the new page number.
    const int32_t status = state->cardStatus;
    if (status == kCardStatusError || status == kCardStatusRunning || status < kCardStatusError ||
        status > kCardStatusNoAnswer) {
        return;
    }
    if (status == kCardStatusNoAnswer) {
        // previousPage is set to the error page, not reading, so an accessing page that reads it
        // sends a ready card to reading rather than to ready.
        state->previousPage = state->page;
    }
    SetMemoryCardPage(state, status);
    ResetErrorRetries(state);
}

void RunMemoryCardPage(MemoryCardMenuState *state, int32_t fading)
{
    // Any page value not listed, the error page among them, runs the error page.
    switch (state->page) {
    case kCardPageAccessing:
        RunAccessingPage(state, fading);
        break;
    case kCardPageReading:
        RunReadingPage(state, fading);
        break;
    case kCardPageReady:
        RunReadyPage(state, fading);
        break;
    case kCardPageNoCard:
        RunNoCardPage(state, fading);
        break;
    case kCardPageUnformatted:
        RunUnformattedPage(state, fading);
        break;
    default:
        RunErrorPage(state, fading);
        break;
    }
}
