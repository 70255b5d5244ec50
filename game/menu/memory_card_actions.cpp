// The memory-card menu's timed actions, one step a frame: reading the card
// after it answered, saving to or loading from a slot, and formatting a new
// card. File calls block for their duration; the countdowns around them
// keep the messages on screen long enough to read.
#include "game/menu/memory_card_local.h"

#include "game/menu/menu_input.h"
#include "game/menu/pad_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_cues.h"

// Frame counts and answer thresholds for the actions below; every countdown value except
// kReadBackHoldFrames is consumed through MemoryCardCountdownDone, while step 1 counts that one
// down itself. kSlotMaskValid keeps the mask's low three bits, one valid-save bit per slot, and
// drops the damaged-file bits from bit 16 up.
enum {
    kReadStartTimer = 31,
    kReadBackHoldFrames = 121,
    kReadAnswersNeeded = 2,
    kSettleFrames = 5,
    kWriteDelayFrames = 10,
    kLoadDelayFrames = 15,
    kResultFrames = 60,
    kResultAnswersAbove = 3,
    kFormatDelayFrames = 20,
    kSlotMaskValid = 0x7,
};

// Steps the first read of the card: wait for the scene timer, wait for the card to answer while
// back may leave, list the card with polling held off, then let polling resume before the ready
// page. An unlisted step, such as 4, restarts at step 0.
void RunMemoryCardReading(MemoryCardMenuState *state, int32_t fading)
{
    switch (state->actionStep) {
    case kReadWaitTimer:
        // AdvanceMemoryCardMenuStartup counts this timer from 0, so this waits until 31 frames
        // after the menu began, well past the five start-up frames.
        if (g_SceneTimer >= kReadStartTimer) {
            state->confirmCount = 0;
            state->countdown = kReadBackHoldFrames;
            state->actionStep = kReadWaitAnswers;
        }
        break;
    case kReadWaitAnswers:
        // Busy off lets PollCard poll the card on every frame of this step.
        state->busy = 0;
        // Back is ignored until the countdown has run out.
        if (state->countdown == 0 && (g_PadPressed & kMenuBackButtons) != 0) {
            state->confirmCount = 0;
            if (!fading) {
                PlaySoundCue(kMenuCueBack);
                StartMenuExitFade(state);
            }
        }
        if (state->countdown > 0) {
            state->countdown--;
        }
        // A frame without Ready does not clear confirmCount, so any two Ready answers during this
        // step move on, not only two in a row; only a back press clears it.
        if (state->pollStatus == kCardStatusReady && ++state->confirmCount >= kReadAnswersNeeded) {
            state->confirmCount = 0;
            state->actionStep = kReadHold;
        }
        break;
    case kReadHold:
        state->countdown = kSettleFrames;
        // Busy on stops PollCard from polling while the card is listed.
        state->busy = 1;
        state->actionStep = kReadSettle;
        break;
    case kReadSettle:
        if (MemoryCardCountdownDone(state)) {
            state->actionStep = kReadList;
        }
        break;
    case kReadList:
        state->slotMask = RefreshMemoryCardSaveStatus(state->rows, &state->freeBlocks);
        state->actionStep = kReadAfterList;
        break;
    case kReadAfterList:
        state->countdown = kSettleFrames;
        state->actionStep = kReadRelease;
        break;
    case kReadRelease:
        if (MemoryCardCountdownDone(state)) {
            state->countdown = kSettleFrames;
            state->busy = 0;
            // Polling resumes here, so step 9 sees what the card answered after the listing.
            state->actionStep = kReadDone;
        }
        break;
    case kReadDone:
        if (MemoryCardCountdownDone(state)) {
            state->actionStep = kReadReady;
        }
        break;
    case kReadReady:
        // This step holds until the polled status is Ready; only the page change leaves it.
        if (state->cardStatus == kCardStatusReady) {
            SetMemoryCardPage(state, kCardPageReady);
        }
        break;
    default:
        state->actionStep = kReadWaitTimer;
        break;
    }
}

static int32_t SlotValid(const MemoryCardMenuState *state, int32_t slot)
{
    // Bit slot of the mask, 1 when that slot holds a valid save.
    return (state->slotMask >> slot) & 1u;
}

static void StartWrite(MemoryCardMenuState *state)
{
    // Busy stays on through the write and the answer count; PollCard still polls during the count
    // through PollsWhileBusy.
    state->actionStep = kSlotWrite;
    MemoryCardShowMessage(state, kCardMsgAccessing);
    state->countdown = kWriteDelayFrames;
    state->busy = 1;
}

// Slot step 0 with SAVE: a valid save asks before it is overwritten; an
// empty or damaged slot is written when the card has room.
static void ChooseSaveSlot(MemoryCardMenuState *state, int32_t slot)
{
    // With no free block and no valid save anywhere, neither a new file nor an overwrite is
    // possible, so confirm only leaves. With no free block but a valid save in slot 1, confirming
    // slot 1 still offers the overwrite, while confirming an empty slot 0 goes to step 25.
    if (state->freeBlocks <= 0 && (state->slotMask & kSlotMaskValid) == 0) {
        MemoryCardShowMessage(state, kCardMsgCardFull);
        if (MemoryCardConfirmPressed()) {
            PlaySoundCue(kMenuCueRefused);
            MemoryCardEndAction(state);
        }
        return;
    }
    MemoryCardShowMessage(state, kCardMsgSelectSave);
    if (!MemoryCardConfirmPressed()) {
        return;
    }
    PlaySoundCue(kMenuCueConfirm);
    if (SlotValid(state, slot)) {
        // Choice 0 makes the overwrite prompt start on no.
        state->choice = 0;
        state->actionStep = kSlotOverwritePrompt;
    } else if (state->freeBlocks > 0) {
        StartWrite(state);
    } else {
        state->actionStep = kSlotCardFull;
    }
}

// Slot step 0 with LOAD: only a valid save loads.
static void ChooseLoadSlot(MemoryCardMenuState *state, int32_t slot)
{
    if ((state->slotMask & kSlotMaskValid) == 0) {
        MemoryCardShowMessage(state, kCardMsgNoData);
        if (MemoryCardConfirmPressed()) {
            PlaySoundCue(kMenuCueRefused);
            MemoryCardEndAction(state);
        }
        return;
    }
    MemoryCardShowMessage(state, kCardMsgSelectLoad);
    if (!MemoryCardConfirmPressed()) {
        return;
    }
    // Unlike saving, confirming a slot without a valid save gives the refused cue; the confirm cue
    // plays only for a load that goes ahead.
    if (SlotValid(state, slot)) {
        PlaySoundCue(kMenuCueConfirm);
        state->choice = 0;
        state->countdown = kSettleFrames;
        state->actionStep = kSlotBeforeLoad;
    } else {
        PlaySoundCue(kMenuCueRefused);
        state->actionStep = kSlotNoFile;
    }
}

// Steps 19 and 37: the card must answer more than three times in a row
// before the result shows.
static void CountAnswers(MemoryCardMenuState *state, int32_t nextStep, int32_t okMessage)
{
    // PollCard reports Running both while a status cycle runs and on frames it skips, so those
    // frames neither count nor reset; any status other than Ready or Running resets. Ready,
    // Running, Ready, Ready, Ready reaches four and moves on.
    if (state->pollStatus == kCardStatusReady) {
        state->confirmCount++;
    } else if (state->pollStatus != kCardStatusRunning) {
        state->confirmCount = 0;
    }
    if (state->confirmCount > kResultAnswersAbove) {
        state->countdown = kResultFrames;
        state->busy = 0;
        state->actionStep = nextStep;
        // actionResult is what the write or load returned; only 1 shows the success message,
        // anything else the error.
        MemoryCardShowMessage(state, state->actionResult == 1 ? okMessage : kCardMsgError);
    }
}

static void EndOnConfirmOrBack(MemoryCardMenuState *state)
{
    if (PollMenuConfirmInput() || PollMenuBackInput()) {
        MemoryCardEndAction(state);
    }
}

void RunMemoryCardSlotAction(MemoryCardMenuState *state)
{
    // Clamps the cursor before it indexes rows or picks a message.
    if (state->slotCursor < 0 || state->slotCursor >= kSaveSlotCount) {
        state->slotCursor = 0;
    }
    const int32_t slot = state->slotCursor;
    switch (state->actionStep) {
    case kSlotChoose:
        state->slotCursor = AdjustMenuSelectionVertical(state->slotCursor, 0, kSaveSlotCount - 1);
        if (state->chosenAction == 1) {
            ChooseLoadSlot(state, state->slotCursor);
        } else {
            ChooseSaveSlot(state, state->slotCursor);
        }
        // The choose functions may already have ended the action or changed the step on this
        // frame's press; back is handled only when neither happened, so one press is not acted on
        // twice.
        if (state->actionPhase == kCardPhaseAction && state->actionStep == kSlotChoose && PollMenuBackInput()) {
            MemoryCardEndAction(state);
        }
        break;
    case kSlotOverwritePrompt:
        // Two overwrite messages per slot: slot 2 with choice 1 shows 8 + 4 + 1 = 13, the last one
        // below Accessing.
        MemoryCardShowMessage(state, kCardMsgOverwrite + 2 * slot + state->choice);
        state->choice = SetMenuBinaryChoiceHorizontal(state->choice);
        if (PollMenuConfirmInput()) {
            if (state->choice == 1) {
                StartWrite(state);
            } else {
                state->actionStep = kSlotChoose;
            }
        } else if (PollMenuBackInput()) {
            state->actionStep = kSlotChoose;
        }
        break;
    case kSlotWrite:
        // Set again every frame so PollCard stays off until the write is done.
        state->busy = 1;
        if (MemoryCardCountdownDone(state)) {
            state->actionResult = WriteMemoryCardSaveSlot(slot, &state->rows[slot]);
            if (state->actionResult == 1) {
                // Only a successful write lists the card again, so the row and free blocks show
                // the new save; a failed one keeps the old listing.
                state->slotMask = RefreshMemoryCardSaveStatus(state->rows, &state->freeBlocks);
            }
            state->countdown = kSettleFrames;
            state->actionStep = kSlotAfterWrite;
        }
        break;
    case kSlotAfterWrite:
    case kSlotAfterLoad:
        if (MemoryCardCountdownDone(state)) {
            // Cleared so CountAnswers counts this result's answers from zero.
            state->confirmCount = 0;
            state->actionStep = state->actionStep == kSlotAfterWrite ? kSlotWriteAnswers : kSlotLoadAnswers;
        }
        break;
    case kSlotWriteAnswers:
        CountAnswers(state, kSlotShowResult, kCardMsgSaved);
        break;
    case kSlotLoadAnswers:
        CountAnswers(state, kSlotShowLoadResult, kCardMsgLoaded);
        break;
    case kSlotShowResult:
    case kSlotShowLoadResult:
        if (MemoryCardCountdownDone(state)) {
            MemoryCardEndAction(state);
            // After a save or load, the left menu's cursor lands on its last row.
            state->menuRow = MemoryCardExitRow(state);
        }
        break;
    case kSlotCardFull:
        MemoryCardShowMessage(state, kCardMsgCardFull);
        EndOnConfirmOrBack(state);
        break;
    case kSlotBeforeLoad:
        // The settle countdown set in ChooseLoadSlot runs out before the load starts.
        if (MemoryCardCountdownDone(state)) {
            state->actionStep = kSlotLoad;
            MemoryCardShowMessage(state, kCardMsgAccessing);
            state->countdown = kLoadDelayFrames;
            state->busy = 1;
        }
        break;
    case kSlotLoad:
        if (MemoryCardCountdownDone(state)) {
            state->actionResult = LoadMemoryCardSaveSlot(slot, &state->rows[slot]);
            if (state->actionResult == 1) {
                // lastSlot records only a load that returned 1.
                state->lastSlot = slot;
            }
            state->countdown = kSettleFrames;
            state->actionStep = kSlotAfterLoad;
        }
        break;
    case kSlotNoFile:
        MemoryCardShowMessage(state, kCardMsgNoFile);
        EndOnConfirmOrBack(state);
        break;
    default:
        MemoryCardEndAction(state);
        break;
    }
}

void RunMemoryCardFormatAction(MemoryCardMenuState *state, int32_t fading)
{
    switch (state->actionStep) {
    case kFormatOffer:
        // With LOAD chosen no format is offered; the no-data message shows until confirm or back.
        if (state->chosenAction == 1) {
            MemoryCardShowMessage(state, kCardMsgNoData);
            EndOnConfirmOrBack(state);
        } else {
            MemoryCardShowMessage(state, kCardMsgNewCard);
            if (PollMenuConfirmInput()) {
                state->actionStep = kFormatPrompt;
            } else if (PollMenuBackInput()) {
                MemoryCardEndAction(state);
            }
        }
        break;
    case kFormatPrompt:
        // Message 6 shows for choice 0 and 7 for choice 1.
        MemoryCardShowMessage(state, kCardMsgFormatPrompt + state->choice);
        state->choice = SetMenuBinaryChoiceHorizontal(state->choice);
        if (PollMenuConfirmInput()) {
            if (state->choice == 1) {
                state->actionStep = kFormatHold;
            } else {
                MemoryCardEndAction(state);
            }
        } else if (PollMenuBackInput()) {
            MemoryCardEndAction(state);
        }
        break;
    case kFormatHold:
        state->countdown = kFormatDelayFrames;
        state->busy = 1;
        state->actionStep = kFormatSettle;
        break;
    case kFormatSettle:
        if (MemoryCardCountdownDone(state)) {
            state->actionStep = kFormatRun;
        }
        break;
    case kFormatRun:
        // Port 0, card 0; the call blocks, and only 1 counts as formatted.
        state->actionResult = FormatMemoryCard(0, 0);
        if (state->actionResult == 1) {
            state->countdown = kResultFrames;
            state->actionStep = kFormatDone;
        } else {
            state->actionStep = kFormatFailed;
        }
        break;
    case kFormatDone:
        MemoryCardShowMessage(state, kCardMsgFormatted);
        // Busy stays on through the 60 result frames, then drops so PollCard polls again.
        if (MemoryCardCountdownDone(state)) {
            state->countdown = 0;
            state->busy = 0;
            state->actionStep = kFormatFinished;
        }
        break;
    case kFormatFinished:
        MemoryCardShowMessage(state, kCardMsgFormatted);
        // Only the back buttons act here, and they leave the menu itself through the exit fade
        // rather than return to the left menu.
        if ((g_PadPressed & kMenuBackButtons) != 0) {
            state->actionStep = 0;
            state->actionResult = 0;
            state->countdown = 0;
            state->busy = 0;
            state->choice = 0;
            // While a fade already runs, the fields are reset but no cue or second fade starts.
            if (!fading) {
                PlaySoundCue(kMenuCueBack);
                StartMenuExitFade(state);
            }
        }
        break;
    case kFormatFailed:
        MemoryCardShowMessage(state, kCardMsgError);
        // Busy drops so polling resumes; confirm or back offers the format again from step 0.
        state->busy = 0;
        if (PollMenuConfirmInput() || PollMenuBackInput()) {
            state->actionStep = kFormatOffer;
        }
        break;
    default:
        MemoryCardEndAction(state);
        break;
    }
}
