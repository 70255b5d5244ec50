// The presentation clock: logic-frame times turned into an interpolation
// fraction, and the deadlines of display-rate frames.
#include "modern/modern_frame.h"

enum : uint64_t {
    // Differences outside these are pauses or stalls, not the frame rate.
    kClockShortestIntervalNs = 1000001,
    kClockLongestIntervalNs = 199999999,
};

void ModernPresentationClockReset(PresentationClock *clock)
{
    if (clock != nullptr) {
        *clock = PresentationClock{0, 0, -1, 0, 0};
    }
}

void ModernPresentationClockObserveFrame(PresentationClock *clock, int32_t frame, uint64_t now)
{
    if (clock == nullptr || frame == clock->lastFrame) {
        return;
    }
    if (clock->lastTime != 0 && now >= clock->lastTime) {
        const uint64_t d = now - clock->lastTime;
        if (d >= kClockShortestIntervalNs && d <= kClockLongestIntervalNs) {
            clock->interval = d;
        }
    }
    clock->lastFrame = frame;
    clock->lastTime = now;
}

float ModernPresentationClockFraction(const PresentationClock *clock, uint64_t now)
{
    if (clock == nullptr || clock->lastTime == 0 || clock->interval == 0) {
        return 1.0f;
    }
    if (now <= clock->lastTime) {
        return 0.0f;
    }
    const double fraction = (double)(now - clock->lastTime) / (double)clock->interval;
    return fraction < 1.0 ? (float)fraction : 1.0f;
}

int ModernPresentationClockDue(const PresentationClock *clock, uint64_t now, uint64_t interval)
{
    if (clock == nullptr) {
        return 0;
    }
    if (clock->deadline == 0 || interval != clock->deadlineStep) {
        return 1;
    }
    return now >= clock->deadline ? 1 : 0;
}

// After a stall the deadline keeps its phase: the first slot after now.
void ModernPresentationClockPresented(PresentationClock *clock, uint64_t now, uint64_t interval)
{
    if (clock == nullptr) {
        return;
    }
    const uint64_t step = interval != 0 ? interval : 1;
    if (clock->deadline != 0 && step == clock->deadlineStep && now >= clock->deadline) {
        clock->deadline += step * ((now - clock->deadline) / step + 1);
    } else {
        clock->deadline = now + step;
    }
    clock->deadlineStep = step;
}
