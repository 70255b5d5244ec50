// The memory-card menu: scenes 24 (save from course select) and 25 (save
// and load from the title) set the menu up and hand over to scene 26, whose
// frame watches the card through its events and a polled status machine,
// runs a page machine over the card's status and ends with a fade back to
// the front end. Everything runs on the main thread; file calls block.
#pragma once

#include "game/save/save_data.h"
#include "game/scene/scene_runtime.h"

#include <stdint.h>

enum {
    kMemoryCardSaveEntryScene = 24,
    kMemoryCardMenuScene = 26,
    kMemoryCardEventCount = 4,
    kMemoryCardMessageNone = 0, // stored message: index + 1, 0 none
    kMemoryCardPollLimit = 90,  // polls in step 1 without an event before an error
    kMemoryCardWaitLimit = 600, // software-event tests before the wait gives up
    kMemoryCardBlockBytes = 8192,
    kMemoryCardBlocks = 15,
    kMemoryCardFullBytes = 0x1DFFF,
    kMemoryCardErrorRetries = 3,
    kMemoryCardNoAnswerFrames = 7,
};

// Event results and PollMemoryCardHwEvent's answers.
enum {
    kCardEventNone = 0,
    kCardEventIoEnd = 1,
    kCardEventError = 2,
    kCardEventTimeout = 3,
    kCardEventNewCard = 4,
};

// PollMemoryCardStatus's answers at the end of a cycle; 3 is the menu's own
// "no answer".
enum {
    kCardStatusRunning = 0,
    kCardStatusReady = 1,
    kCardStatusNewCard = 2,
    kCardStatusNoAnswer = 3,
    kCardStatusNoCard = -1,
    kCardStatusUnformatted = -2,
    kCardStatusError = -3,
};

enum MemoryCardPage : int32_t {
    kCardPageReady = 1,
    kCardPageReading = 2,
    kCardPageAccessing = 3,
    kCardPageNoCard = -1,
    kCardPageUnformatted = -2,
    kCardPageError = -3,
};

enum MemoryCardActionPhase : int32_t {
    kCardPhaseMenu = 0,
    kCardPhaseAction = 1,
    kCardPhaseFinished = 2,
};

// Indices of the message table (GetMemoryCardMessageLayout).
enum {
    kCardMsgSelectSave = 0,
    kCardMsgSelectLoad = 1,
    kCardMsgNoCard = 2,
    kCardMsgCardFull = 3,
    kCardMsgNoData = 4,
    kCardMsgNewCard = 5,
    kCardMsgFormatPrompt = 6, // + choice
    kCardMsgOverwrite = 8,    // + 2 x slot + choice
    kCardMsgAccessing = 14,
    kCardMsgError = 15,
    kCardMsgLoaded = 16,
    kCardMsgSaved = 17,
    kCardMsgFormatted = 18,
    kCardMsgNoFile = 19,
    kCardMsgCount = 20,
};

struct CardStatusPoll {
    int32_t step; // 0..4
    int32_t waitCount;
    int32_t lastResult;
    int32_t pendingResult;
    int32_t directoryRead;
};

// The scene runtime's area as scenes 24, 25 and 26 read it.
struct MemoryCardMenuState {
    int32_t actionStep;
    int32_t actionResult;
    int32_t countdown;
    int32_t busy; // a card operation or the exit fade runs: no polling
    int32_t choice; // 0 no, 1 yes
    CardStatusPoll poll;
    SaveHeaderRow rows[kSaveSlotCount];
    uint32_t slotMask; // bit i valid save, bit 16 + i damaged file
    int32_t lastSlot;
    int32_t message; // index + 1, 0 none
    int32_t pollStatus;
    int32_t errorRetries;
    int32_t errorSeen;
    int32_t errorCount;
    int32_t fadeLevel;
    int32_t fadeStep;
    int32_t freeBlocks;
    int32_t loadOffered;
    int32_t previousPage;
    int32_t actionPhase; // MemoryCardActionPhase
    int32_t menuRow;     // 0 SAVE, 1 LOAD when offered, then EXIT
    int32_t cardStatus;
    int32_t page; // MemoryCardPage
    int32_t noAnswerCount;
    int32_t chosenAction; // 0 save, 1 load
    int32_t confirmCount;
    int32_t slotCursor;
};
static_assert(sizeof(MemoryCardMenuState) == kSceneStateAreaBytes, "the memory-card menu fills the scene area");

// ---- Card events and status (memory_card_status.cpp) ----
void StartMemoryCardEvents(void);
void StopMemoryCardEvents(void);
void ClearMemoryCardHwEvents(void);
void ClearMemoryCardSwEvents(void);
// The result of the last hardware event of the table that has fired, else
// 0; 2 (error) once more than 90 polls found nothing.
int32_t PollMemoryCardHwEvent(CardStatusPoll *poll);
// The result of the last software event that has fired; 2 after 600 tests
// without one.
int32_t WaitMemoryCardSwEvent(void);
// One step of the status cycle: 0 while it runs, then 1, 2, -1, -2 or -3.
int32_t PollMemoryCardStatus(CardStatusPoll *poll, int32_t port, int32_t card);
// 1 formatted, -1 time-out, -3 error.
int32_t FormatMemoryCard(int32_t port, int32_t card);
// Whole 8,192-byte blocks left of 15 after the first count entries (at most
// 15); 0 once the files take more than 0x1DFFF bytes.
int32_t CalculateMemoryCardFreeBlocks(const CardDirEntry *entries, int32_t count);
// Lists card 0 of port 0, clears the rows, stores the free blocks and
// returns the header scan's slot mask.
uint32_t RefreshMemoryCardSaveStatus(SaveHeaderRow *rows, int32_t *freeBlocks);

// ---- The menu (memory_card_menu.cpp, memory_card_pages.cpp) ----
void EnterMemoryCardMenu(void);
void EnterMemoryCardMenuFromLoad(void);
void UpdateMemoryCardMenu(void);
// Steps the fade; 1 while one runs (EXIT and back are then ignored).
int32_t UpdateMemoryCardFade(MemoryCardMenuState *state);
// Counts the scene timer; 0 during the first five frames, which only draw.
int32_t AdvanceMemoryCardMenuStartup(MemoryCardMenuState *state);
void StartMenuExitFade(MemoryCardMenuState *state);
// One frame of the current page, after the poll; fading as the fade said.
void RunMemoryCardPage(MemoryCardMenuState *state, int32_t fading);
// Leaves the page for another, with what leaving that page clears.
void SetMemoryCardPage(MemoryCardMenuState *state, int32_t page);

// ---- Drawing (memory_card_draw.cpp) ----
void DrawMemoryCardMenu(const MemoryCardMenuState *state);
void DrawMemoryCardScreen(int32_t actionPhase, int32_t loadOffered, int32_t menuRow, int32_t slotCursor);
// The stored message (index + 1); anything outside 1..20 draws nothing.
void DrawMemoryCardMessage(int32_t message);
void DrawMemoryCardSaveRows(const MemoryCardMenuState *state);
