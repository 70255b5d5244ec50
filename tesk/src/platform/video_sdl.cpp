#include "tesk/src/platform/video.h"

#include "tesk/src/platform/sdl3_gpu_local.h"

#include <SDL3/SDL_timer.h>

#include <string.h>

// Stand-in until the SDL3 presentation backend lands: it sets the pacing
// target (kept beside the display-change stand-in), keeps the title and the
// VSync count, and never reports a started platform, so nothing paces
// against it yet.
enum { kTitleSize = 256 };

static char s_title[kTitleSize] = "Zorv Vekan";
static int s_aspectMode;
static uint64_t s_vsyncCount;

int Tesk_VideoVSync(int mode)
{
    if (mode == 0) {
        s_vsyncCount++;
        return 0;
    }
    if (mode < 0) {
        return (int)(s_vsyncCount & 0xFFFF);
    }
    return 0;
}

int Tesk_VideoSetTargetFramerate(double fps)
{
    if (!(fps >= 1.0 && fps <= 1000.0)) {
        return -1;
    }
    g_videoPacing.targetFps = fps;
    g_videoPacing.targetFrameMicroseconds = 1000000.0 / fps;
    g_videoPacing.explicitRate = true;
    g_videoPacing.driftMicroseconds = 0.0;
    g_videoPacing.frameStart = SDL_GetPerformanceCounter();
    ChooseVideoPacing();
    return 0;
}

int Tesk_VideoStats(VideoStats *out)
{
    (void)out;
    return -1;
}

int Tesk_VideoSetAspectMode(int mode)
{
    if (mode != 0 && mode != 1) {
        return -1;
    }
    s_aspectMode = mode;
    return 0;
}

void Tesk_SetTitle(const char *title)
{
    if (title == nullptr) {
        return;
    }
    size_t length = strnlen(title, kTitleSize - 1);
    memcpy(s_title, title, length);
    s_title[length] = '\0';
}
