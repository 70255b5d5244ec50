// The card in port 1 as the menu watches it: four hardware and four software
// card events, the status cycle that asks the card for its information and
// directory one step a frame, formatting, and the free-block count.
#include "game/menu/memory_card_menu.h"

#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libcard.h"

#include <stdio.h>

enum {
    kCardEventMode = 0x2000,
    // A channel is card + 16 × port: port 1, card 2 gives channel 18.
    kCardChannelPerPort = 16,
    // Holds the "buPC:" device name and its terminating NUL, six bytes in all.
    kCardDeviceNameSize = 8,
};

// Parallel to s_eventResults: the spec at index i answers with the result at index i, and this
// order decides which result wins in LastFiredResult.
static const uint32_t s_eventSpecs[kMemoryCardEventCount] = {kEventSpecIoEnd, kEventSpecError, kEventSpecTimeout,
                                                             kEventSpecNewCard};
static const int32_t s_eventResults[kMemoryCardEventCount] = {kCardEventIoEnd, kCardEventError, kCardEventTimeout,
                                                              kCardEventNewCard};

// -1 marks an event that is closed or that failed to open.
static int32_t s_hwEvents[kMemoryCardEventCount] = {-1, -1, -1, -1};
static int32_t s_swEvents[kMemoryCardEventCount] = {-1, -1, -1, -1};

static void OpenCardEvents(int32_t *ids, uint32_t eventClass)
{
    for (int32_t i = 0; i < kMemoryCardEventCount; i++) {
        ids[i] = OpenEvent(eventClass, s_eventSpecs[i], kCardEventMode, nullptr);
        if (ids[i] >= 0) {
            EnableEvent((uint32_t)ids[i]);
        }
    }
}

static void CloseCardEvents(int32_t *ids)
{
    for (int32_t i = 0; i < kMemoryCardEventCount; i++) {
        if (ids[i] >= 0) {
            DisableEvent((uint32_t)ids[i]);
            CloseEvent((uint32_t)ids[i]);
        }
        ids[i] = -1;
    }
}

// An event that failed to open, or is closed, never fires.
static int32_t CardEventFired(int32_t id)
{
    return id >= 0 ? TestEvent((uint32_t)id) : 0;
}

// Tests every event in table order; the last one that has fired answers.
static int32_t LastFiredResult(const int32_t *ids)
{
    int32_t result = kCardEventNone;
    for (int32_t i = 0; i < kMemoryCardEventCount; i++) {
        if (CardEventFired(ids[i])) {
            result = s_eventResults[i];
        }
    }
    return result;
}

void StartMemoryCardEvents(void)
{
    // Closing first means a second start does not leave the first start's events open.
    SysEnterCriticalSection();
    CloseCardEvents(s_hwEvents);
    CloseCardEvents(s_swEvents);
    OpenCardEvents(s_hwEvents, kEventClassCard);
    OpenCardEvents(s_swEvents, kEventClassCardBios);
    SysExitCriticalSection();
}

void StopMemoryCardEvents(void)
{
    SysEnterCriticalSection();
    CloseCardEvents(s_hwEvents);
    CloseCardEvents(s_swEvents);
    SysExitCriticalSection();
}

void ClearMemoryCardHwEvents(void)
{
    // Testing drains any pending hardware events; the result is dropped.
    LastFiredResult(s_hwEvents);
}

void ClearMemoryCardSwEvents(void)
{
    LastFiredResult(s_swEvents);
}

int32_t PollMemoryCardHwEvent(CardStatusPoll *poll)
{
    const int32_t result = LastFiredResult(s_hwEvents);
    if (result != kCardEventNone) {
        return result;
    }
    // Counts calls with no event since the step that made the request; past kMemoryCardPollLimit,
    // the wait reports an error.
    poll->waitCount++;
    return poll->waitCount > kMemoryCardPollLimit ? kCardEventError : kCardEventNone;
}

// Bounded: a card that never answers must not hold the frame for good.
int32_t WaitMemoryCardSwEvent(void)
{
    // The limit counts single event tests, four per pass.
    for (int32_t tests = 0; tests < kMemoryCardWaitLimit; tests += kMemoryCardEventCount) {
        const int32_t result = LastFiredResult(s_swEvents);
        if (result != kCardEventNone) {
            return result;
        }
    }
    return kCardEventError;
}

// Step 1: the card's information has been asked for.
static void PollCardInfo(CardStatusPoll *poll, int32_t channel)
{
    switch (PollMemoryCardHwEvent(poll)) {
    case kCardEventIoEnd:
        poll->pendingResult = kCardStatusReady;
        // A card whose directory is already read skips straight to the result; otherwise its
        // directory is loaded next.
        poll->step = poll->directoryRead ? 4 : 2;
        break;
    case kCardEventTimeout:
        poll->pendingResult = kCardStatusNoCard;
        // Losing the card forgets the directory, so the next ready card has it read again.
        poll->directoryRead = 0;
        poll->step = 4;
        break;
    case kCardEventNewCard:
        poll->pendingResult = kCardStatusNewCard;
        // A new card is cleared and its software event is awaited, with the result unused, before
        // its directory is read.
        ClearMemoryCardSwEvents();
        _card_clear(channel);
        WaitMemoryCardSwEvent();
        poll->directoryRead = 0;
        poll->step = 2;
        break;
    case kCardEventError:
        poll->pendingResult = kCardStatusError;
        poll->directoryRead = 0;
        poll->step = 4;
        break;
    default:
        break;
    }
}

// Step 3: the directory has been asked for.
static void PollCardDirectory(CardStatusPoll *poll)
{
    switch (PollMemoryCardHwEvent(poll)) {
    case kCardEventIoEnd:
        poll->directoryRead = 1;
        break;
    case kCardEventTimeout:
        poll->pendingResult = kCardStatusNoCard;
        break;
    case kCardEventNewCard:
        // A new-card event during the directory read reports the card as unformatted.
        poll->pendingResult = kCardStatusUnformatted;
        break;
    case kCardEventError:
        poll->pendingResult = kCardStatusError;
        break;
    default:
        return;
    }
    poll->step = 4;
}

int32_t PollMemoryCardStatus(CardStatusPoll *poll, int32_t port, int32_t card)
{
    const int32_t channel = card + kCardChannelPerPort * port;
    // One step per call: 0 asks for the information, 1 waits for it, 2 asks for the directory, 3
    // waits for that, and 4 reports. Step 0 sets lastResult to running, so every call except the
    // step-4 one returns running. A card already read needs at least three calls, a new one at
    // least five.
    switch (poll->step) {
    case 0:
        _card_info(channel);
        poll->step = 1;
        poll->waitCount = 0;
        poll->lastResult = kCardStatusRunning;
        return kCardStatusRunning;
    case 1:
        PollCardInfo(poll, channel);
        return poll->lastResult;
    case 2:
        // Events left over from the information request are drained so they are not taken as the
        // directory's answer.
        ClearMemoryCardHwEvents();
        _card_load(channel);
        poll->step = 3;
        poll->waitCount = 0;
        return kCardStatusRunning;
    case 3:
        PollCardDirectory(poll);
        return poll->lastResult;
    case 4:
        poll->lastResult = poll->pendingResult;
        poll->step = 0;
        return poll->lastResult;
    default:
        poll->step = 0;
        return kCardStatusRunning;
    }
}

int32_t FormatMemoryCard(int32_t port, int32_t card)
{
    char device[kCardDeviceNameSize];
    // port & 1 and card & 3 keep each value to one digit, so the name fits.
    snprintf(device, sizeof device, "bu%1d%1d:", (int)(port & 1), (int)(card & 3));
    ClearMemoryCardSwEvents();
    // The card's events report the call, not its outcome: a format the
    // device refused is an error whatever they say.
    const int32_t formatted = BiosFormatDevice(device);
    // Waited for before formatted is checked, so the call's events are consumed either way.
    const int32_t result = WaitMemoryCardSwEvent();
    if (formatted != 1) {
        return kCardStatusError;
    }
    if (result == kCardEventIoEnd) {
        // 1 means formatted; failures return a card status instead.
        return 1;
    }
    return result == kCardEventTimeout ? kCardStatusNoCard : kCardStatusError;
}

int32_t CalculateMemoryCardFreeBlocks(const CardDirEntry *entries, int32_t count)
{
    // No list, or an empty one, leaves the whole card free.
    if (entries == nullptr || count <= 0) {
        return kMemoryCardBlocks;
    }
    // Only the first kSaveCardListMax entries count.
    const int32_t n = count < kSaveCardListMax ? count : kSaveCardListMax;
    int64_t sum = 0;
    for (int32_t i = 0; i < n; i++) {
        const int64_t size = entries[i].size;
        if (size <= 0) {
            continue;
        }
        // A card file takes whole blocks; a host file holds its exact size.
        sum += (size + kMemoryCardBlockBytes - 1) / kMemoryCardBlockBytes * kMemoryCardBlockBytes;
        // Rounding up to whole blocks means a 1-byte file takes one block and a file one byte over
        // a block takes two. Past a full card the answer is 0, which keeps the subtraction below
        // from going negative.
        if (sum > kMemoryCardFullBytes) {
            return 0;
        }
    }
    return kMemoryCardBlocks - (int32_t)(sum / kMemoryCardBlockBytes);
}

uint32_t RefreshMemoryCardSaveStatus(SaveHeaderRow *rows, int32_t *freeBlocks)
{
    CardDirEntry entries[kSaveCardListMax] = {};
    const int32_t count = CountMemoryCardFiles(0, 0, entries);
    // Rows are cleared before the header scan refills them; the return value is the scan's.
    ClearSaveHeaderRows(rows);
    *freeBlocks = CalculateMemoryCardFreeBlocks(entries, count);
    return ScanMemoryCardSaveHeaders(rows);
}
