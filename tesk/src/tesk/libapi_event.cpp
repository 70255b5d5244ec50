/*
 * Keeps a fixed table of 256 BIOS event slots; an event's id is its slot index, and a desc of 0
 * marks a slot as free. OpenEvent claims a free slot by searching round-robin from s_nextEvent and
 * decides at once whether the event starts out fired. TestEvent reads that flag. DeliverEvent and
 * UnDeliverEvent set or clear it on every open slot whose desc and spec both match. CloseEvent
 * frees a slot and points the cursor at it, so the next OpenEvent reuses it first.
 */
#include "tesk/src/tesk/libapi.h"

#include "tesk/src/tesk/tesk_log.h"

static const char kTeskModule[] = "tesk/src/tesk/libapi";

struct EventSlot {
    uint32_t desc; // 0 = free
    // 1 once delivered or fired at open. TestEvent reads it without clearing it, so it stays 1
    // until UnDeliverEvent or a reopen.
    int32_t fired;
    uint32_t spec;
    uint32_t mode;
    TeskEventHandler handler; // kept, never called
};

static EventSlot s_events[kEventSlotCount];
// Slot where the next free-slot search starts: one past the last opened id, or the id CloseEvent
// just freed.
static uint32_t s_nextEvent;

void Tesk_EventsResetForTests(void)
{
    for (EventSlot &slot : s_events) {
        slot = EventSlot{};
    }
    s_nextEvent = 0;
}

// The warning names the SDK call that was given the id.
static int ValidEvent(uint32_t id, const char *function)
{
    // Only the range is checked, so any id from 0 to 255 passes whether its slot is open or not;
    // 256 and above are logged and refused.
    if (id < kEventSlotCount) {
        return 1;
    }
    TESK_LOG_AS(function, kTeskLogWarning, "invalid event ID %lu", (unsigned long)id);
    return 0;
}

static int32_t FindFreeEvent(void)
{
    // The search runs from the cursor to the end, then wraps to 0. For example, with the cursor at
    // 254 and slots 254 and 255 busy, the next try is slot 0. It returns -1 only when all 256
    // slots are open.
    for (uint32_t id = s_nextEvent; id < kEventSlotCount; id++) {
        if (s_events[id].desc == 0) {
            return (int32_t)id;
        }
    }
    for (uint32_t id = 0; id < s_nextEvent; id++) {
        if (s_events[id].desc == 0) {
            return (int32_t)id;
        }
    }
    return -1;
}

// Card I/O completes inside the call that starts it, so its "finished"
// event is fired from the start and its failure events never fire.
static int32_t EventFiredAtOpen(uint32_t desc, uint32_t spec, uint32_t mode)
{
    // Both card event classes follow the same rule. Any other desc, or a card spec not listed
    // here, is logged and starts unfired.
    if (desc == kEventClassCardBios || desc == kEventClassCard) {
        if (spec == kEventSpecIoEnd) {
            return 1;
        }
        if (spec == kEventSpecTimeout || spec == kEventSpecNewCard || spec == kEventSpecError) {
            return 0;
        }
    }
    TESK_LOG(kTeskLogWarning, "unsupported spec:%08lX, desc:%04lX, mode:%04lX", (unsigned long)spec,
             (unsigned long)desc, (unsigned long)mode);
    return 0;
}

int32_t OpenEvent(uint32_t desc, uint32_t spec, uint32_t mode, TeskEventHandler handler)
{
    // 0 is the free-slot marker, so an event with desc 0 could never be told apart from an empty
    // slot.
    if (desc == 0) {
        TESK_LOG(kTeskLogWarning, "invalid desc %08lX", (unsigned long)desc);
        return -1;
    }
    int32_t id = FindFreeEvent();
    if (id < 0) {
        TESK_LOG(kTeskLogWarning, "run out of memory");
        return -1;
    }
    EventSlot *slot = &s_events[id];
    slot->desc = desc;
    slot->spec = spec;
    slot->mode = mode;
    slot->handler = handler;
    slot->fired = EventFiredAtOpen(desc, spec, mode);
    // Wraps from 255 back to 0.
    s_nextEvent = ((uint32_t)id + 1) % kEventSlotCount;
    return id;
}

int32_t CloseEvent(uint32_t id)
{
    if (!ValidEvent(id, __func__)) {
        return 0;
    }
    // Only desc is cleared; the other fields stay until OpenEvent overwrites them.
    s_events[id].desc = 0;
    s_nextEvent = id;
    return 1;
}

int32_t WaitEvent(uint32_t id)
{
    // Never blocks; it reports only whether the id is in range.
    return ValidEvent(id, __func__);
}

int32_t TestEvent(uint32_t id)
{
    if (!ValidEvent(id, __func__)) {
        return 0;
    }
    return s_events[id].fired;
}

int32_t EnableEvent(uint32_t id)
{
    if (!ValidEvent(id, __func__)) {
        return 0;
    }
    // The slot is left unchanged, so enabling or disabling never alters fired.
    TESK_NOT_IMPLEMENTED();
    return 1;
}

int32_t DisableEvent(uint32_t id)
{
    if (!ValidEvent(id, __func__)) {
        return 0;
    }
    TESK_NOT_IMPLEMENTED();
    return 1;
}

// Fires, or clears, every open event of the class and spec.
static void SetEventsFired(uint32_t desc, uint32_t spec, int32_t fired)
{
    // A desc of 0 would match every free slot, because free slots hold desc 0.
    if (desc == 0) {
        return;
    }
    for (EventSlot &slot : s_events) {
        // Several slots opened with the same desc and spec all change together.
        if (slot.desc == desc && slot.spec == spec) {
            slot.fired = fired;
        }
    }
}

void DeliverEvent(uint32_t desc, uint32_t spec)
{
    SetEventsFired(desc, spec, 1);
}

void UnDeliverEvent(uint32_t desc, uint32_t spec)
{
    SetEventsFired(desc, spec, 0);
}
