// What the memory-card menu's page machine and its actions share; nothing
// outside game/menu/memory_card_*.cpp includes this.
#pragma once

#include "game/menu/memory_card_menu.h"

// Steps of the page actions.
enum {
    kReadWaitTimer = 0,
    kReadWaitAnswers = 1,
    kReadHold = 2,
    kReadSettle = 3,
    kReadList = 5,
    kReadAfterList = 6,
    kReadRelease = 7,
    kReadDone = 8,
    kReadReady = 9,

    kSlotChoose = 0,
    kSlotOverwritePrompt = 10,
    kSlotWrite = 12,
    kSlotAfterWrite = 18,
    kSlotWriteAnswers = 19,
    kSlotShowResult = 21,
    kSlotCardFull = 25,
    kSlotBeforeLoad = 31,
    kSlotLoad = 33,
    kSlotAfterLoad = 36,
    kSlotLoadAnswers = 37,
    kSlotShowLoadResult = 39,
    kSlotNoFile = 40,

    kFormatOffer = 0,
    kFormatPrompt = 1,
    kFormatHold = 2,
    kFormatSettle = 3,
    kFormatRun = 5,
    kFormatDone = 7,
    kFormatFinished = 8,
    kFormatFailed = 10,

    kNoCardStart = 0,
    kNoCardSettle = 1,
    kNoCardMenu = 3,
};

// Counts the countdown down to 1; then sets it to 0 and answers 1.
int32_t MemoryCardCountdownDone(MemoryCardMenuState *state);
// The stored form of message index.
void MemoryCardShowMessage(MemoryCardMenuState *state, int32_t index);
// The left menu's last row.
int32_t MemoryCardExitRow(const MemoryCardMenuState *state);
// Phase 0 and step 0: back in the left menu.
void MemoryCardEndAction(MemoryCardMenuState *state);
// The left menu's EXIT or back: busy off and the exit fade.
void MemoryCardLeave(MemoryCardMenuState *state);
// The confirm buttons pressed this frame, without a cue.
int32_t MemoryCardConfirmPressed(void);

void RunMemoryCardReading(MemoryCardMenuState *state, int32_t fading);
void RunMemoryCardSlotAction(MemoryCardMenuState *state);
void RunMemoryCardFormatAction(MemoryCardMenuState *state, int32_t fading);
