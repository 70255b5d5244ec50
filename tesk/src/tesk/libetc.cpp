/*
 * Emulates the console's two root counters that games use for timed callbacks, and holds the video
 * mode. The game thread picks a counter with SetRCnt, which also sets its rate, then binds a
 * function to it with InterruptCallback; this order is required, because the binding goes to
 * whichever counter was last picked. The audio thread calls Tesk_RcntAdd with each batch of mixed
 * samples, which converts samples into whole counter periods and runs the callback once per
 * period. The VSync, interrupt-mask, DMA and pad calls only report that they are not implemented.
 */
#include "tesk/src/tesk/libetc.h"

#include "tesk/src/tesk/tesk_log.h"

#include <mutex>

static const char kTeskModule[] = "tesk/src/tesk/libetc";

// 33.8688 MHz / 8: counter 2 with target t fires this / t times a second.
enum { kRootCounterSoundClock = 4233600, kFrameRateNtsc = 60, kFrameRatePal = 50 };

struct RootCounter {
    int32_t rate;        // periods per second, 0 = stopped
    int64_t accumulator; // in 1/44100 s × rate
    TeskCallback callback;
};

// The audio thread reads the counters while the game thread sets them; the
// lock is held only to read or write the records, never around callbacks.
static std::mutex s_counterLock;
// Slot 0 is counter 2 (sound) and slot 1 is counter 3 (frame).
static RootCounter s_counters[2];
static uint32_t s_chosenCounter;
static int64_t s_videoMode = kVideoModeNtsc;

void Tesk_RcntResetForTests(void)
{
    std::lock_guard<std::mutex> hold(s_counterLock);
    s_counters[0] = RootCounter{};
    s_counters[1] = RootCounter{};
    s_chosenCounter = 0;
    s_videoMode = kVideoModeNtsc;
}

static RootCounter *CounterFor(uint32_t number)
{
    if (number == kRootCounterSound || number == kRootCounterFrame) {
        // Maps counter 2 to slot 0 and counter 3 to slot 1.
        return &s_counters[number - kRootCounterSound];
    }
    return nullptr;
}

int32_t SetRCnt(uint32_t spec, uint16_t target, int32_t mode)
{
    (void)mode;
    // Only the low byte of spec is used; any other number is still recorded as chosen but has no
    // record.
    uint32_t number = spec & 0xFF;
    std::lock_guard<std::mutex> hold(s_counterLock);
    s_chosenCounter = number;
    RootCounter *counter = CounterFor(number);
    if (counter == nullptr) {
        return 1;
    }
    if (number == kRootCounterSound) {
        // The division truncates: target 4410 gives 960 periods a second, target 1000 gives 4233,
        // and target 0 stops the counter.
        counter->rate = target != 0 ? kRootCounterSoundClock / target : 0;
    } else {
        // The target is ignored here; the rate follows the video mode at the time of this call,
        // and a later SetVideoMode leaves it unchanged until SetRCnt runs again.
        counter->rate = s_videoMode == kVideoModePal ? kFrameRatePal : kFrameRateNtsc;
    }
    counter->accumulator = 0;
    return 1;
}

int32_t ResetRCnt(uint32_t spec)
{
    std::lock_guard<std::mutex> hold(s_counterLock);
    RootCounter *counter = CounterFor(spec & 0xFF);
    if (counter != nullptr) {
        counter->accumulator = 0;
    }
    return 1;
}

TeskCallback InterruptCallback(int irq, TeskCallback fn)
{
    // irq is only range-checked; the counter is chosen by SetRCnt, not by irq.
    if (irq < 0 || irq > 255) {
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(s_counterLock);
    RootCounter *counter = CounterFor(s_chosenCounter);
    if (counter == nullptr) {
        return nullptr;
    }
    TeskCallback previous = counter->callback;
    if (fn != nullptr) {
        counter->callback = fn;
        // Binding consumes the choice, so another bind needs a fresh SetRCnt; a null fn leaves the
        // choice in place, so a query can be followed by a bind.
        s_chosenCounter = 0;
    }
    return previous;
}

void Tesk_RcntAdd(int32_t samples)
{
    if (samples <= 0) {
        return;
    }
    for (RootCounter &record : s_counters) {
        TeskCallback callback;
        int64_t periods;
        {
            std::lock_guard<std::mutex> hold(s_counterLock);
            // A stopped or unbound counter accumulates nothing, so time that passes before binding
            // is not owed later.
            if (record.rate <= 0 || record.callback == nullptr) {
                continue;
            }
            // For example, at 60 periods a second, 735 samples give 735 × 60 = 44100, which is one
            // period with remainder 0.
            record.accumulator += (int64_t)samples * record.rate;
            periods = record.accumulator / kRcntSampleRate;
            record.accumulator %= kRcntSampleRate;
            // The callback is copied under the lock and called after the lock is released, so it
            // can call SetRCnt or InterruptCallback without deadlocking on the non-recursive
            // mutex.
            callback = record.callback;
        }
        for (int64_t i = 0; i < periods; i++) {
            callback();
        }
    }
}

int64_t GetVideoMode(void)
{
    return s_videoMode;
}

int64_t SetVideoMode(int64_t mode)
{
    int64_t previous = s_videoMode;
    s_videoMode = mode;
    return previous;
}

int32_t ResetCallback(void)
{
    return 0;
}

int32_t VSyncCallback(TeskCallback fn)
{
    (void)fn;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

void VSyncCallbacks(int32_t channel, TeskCallback fn)
{
    (void)channel;
    (void)fn;
    TESK_NOT_IMPLEMENTED();
}

int32_t SetIntrMask(int32_t mask)
{
    (void)mask;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

void StopCallback(void)
{
    TESK_NOT_IMPLEMENTED();
}

TeskCallback DMACallback(int32_t channel, TeskCallback fn)
{
    (void)channel;
    (void)fn;
    TESK_NOT_IMPLEMENTED();
    return nullptr;
}

void SystemError(char c, int64_t code)
{
    TESK_NOT_IMPLEMENTED();
    TESK_LOG(kTeskLogError, "SystemError('%c', 0x%lX)", (signed char)c, (unsigned long)code);
}

void PadStop(void)
{
    TESK_NOT_IMPLEMENTED();
}

int32_t PadGetState(int32_t port)
{
    (void)port;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

void PadSetAct(int32_t port, uint8_t *table, int32_t length)
{
    (void)port;
    (void)table;
    (void)length;
    TESK_NOT_IMPLEMENTED();
}

int32_t PadSetActAlign(int32_t port, const uint8_t *table)
{
    (void)port;
    (void)table;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

void PadInitMtap(uint8_t *bufA, uint8_t *bufB)
{
    (void)bufA;
    (void)bufB;
    TESK_NOT_IMPLEMENTED();
}

void PadStartCom(void)
{
    TESK_NOT_IMPLEMENTED();
}
