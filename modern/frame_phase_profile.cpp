// The logic frame's phase timer. Alone in its file: the main-loop benchmark
// links the program's libraries with a phase clock of its own.
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "port/base/game_diagnostics.h"

#include <SDL3/SDL_timer.h>

#include <stdio.h>

static struct {
    int32_t resolved;
    int32_t on; // diagnostics.performance_trace
    const char *phase;
    uint64_t start;
} s_phase;

void PortProfileFramePhase(const char *name)
{
    if (!s_phase.resolved) {
        s_phase.on = DiagnosticsEnabled("performance_trace");
        s_phase.resolved = 1;
    }
    if (!s_phase.on) {
        return;
    }
    const uint64_t now = SDL_GetTicksNS();
    if (s_phase.phase != nullptr) {
        fprintf(stderr, "frame-phase frame=%u phase=%s start_ns=%llu end_ns=%llu ms=%.3f\n", (unsigned)g_FrameCounter,
                s_phase.phase, (unsigned long long)s_phase.start, (unsigned long long)now,
                (double)(now - s_phase.start) / 1e6);
    }
    s_phase.phase = name;
    s_phase.start = now;
}

void PortProfileFramePhaseResetForTests(void)
{
    s_phase = {};
}
