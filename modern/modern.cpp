#include "modern/modern.h"

#include "port/base/port_config.h"

#include <stdio.h>
#include <stdlib.h>

// Stand-in until the modern renderer lands: it checks the record it is given,
// registers its shutdown and keeps the classic presentation, so it never
// publishes settings, presents, captures or needs native assets.
static int s_started;

int ModernInit(const PortConfig *config)
{
    if (config == nullptr) {
        return 0;
    }
    if (!s_started) {
        if (atexit(ModernShutdown) != 0) {
            return 0;
        }
        s_started = 1;
    }
    return 1;
}

void ModernShutdown(void)
{
    s_started = 0;
}

int ModernIsEnabled(void)
{
    return 0;
}

int ModernPresentationActive(void)
{
    return 0;
}

void ModernLogicFrameReady(int32_t logicFrame)
{
    (void)logicFrame;
}

void ModernFrameWaitTick(int32_t threshold)
{
    (void)threshold;
}

void ModernFrameTexturesReady(void)
{
}

int ModernCaptureFrame(const char *path)
{
    (void)path;
    return 0;
}
