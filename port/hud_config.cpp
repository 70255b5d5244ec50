#include "port/hud_config.h"

#include "modern/modern.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "port/content_local.h"

#include <string.h>

// 53 pixels take an element from the edge of the 4:3 area to the edge of a
// 16:9 area of the same height, in the console's 320-pixel-wide screen.
enum {
    kHudWideShift = 53,
    kHudAnchorLeftEnd = 80,     // x below this follows the left edge
    kHudAnchorRightStart = 240, // x from this on follows the right edge
};

static const char kHudAnchorCenter[] = "center";

struct HudOptions {
    int32_t anchorEdges;
    int32_t showLapTimes;
    int32_t showTimeLimit;
};

static HudOptions s_hud;
static int s_hudLoaded;

// A switch the player has to turn off on purpose.
static int32_t HudSwitchDefaultOn(const char *key)
{
    return RuntimeConfigGet(key) == nullptr ? 1 : RuntimeConfigEnabled(key);
}

static void HudLoad(void)
{
    if (s_hudLoaded) {
        return;
    }
    const char *anchor = RuntimeConfigGet("hud.anchor");
    s_hud.anchorEdges = anchor == nullptr || strcmp(anchor, kHudAnchorCenter) != 0;
    s_hud.showLapTimes = HudSwitchDefaultOn("hud.show_lap_times");
    s_hud.showTimeLimit = HudSwitchDefaultOn("hud.show_time_limit");
    s_hudLoaded = 1;
}

void HudForgetOptions(void)
{
    s_hud = HudOptions{};
    s_hudLoaded = 0;
}

int32_t HudWidenedFor(int32_t anchorEdges, int32_t presentationActive, int32_t aspect)
{
    return anchorEdges != 0 && presentationActive != 0 && aspect == kPortAspect16x9;
}

static int32_t s_hudWidenedOverride = -1;

void HudOverrideWidened(int32_t widened)
{
    s_hudWidenedOverride = widened < 0 ? -1 : widened != 0;
}

// Asked on every call: the renderer and the aspect can change during a run.
static int32_t HudWidened(void)
{
    if (s_hudWidenedOverride >= 0) {
        return s_hudWidenedOverride;
    }
    return HudWidenedFor(HudAnchorEdges(), ModernPresentationActive(), PortActiveConfig()->aspect);
}

static int32_t HudShift(int32_t widened)
{
    return widened ? kHudWideShift : 0;
}

int32_t HudAnchorXFor(int32_t x, int32_t widened)
{
    if (x < kHudAnchorLeftEnd) {
        return x - HudShift(widened);
    }
    if (x >= kHudAnchorRightStart) {
        return x + HudShift(widened);
    }
    return x;
}

int32_t HudLeftX(int32_t x)
{
    return x - HudShift(HudWidened());
}

int32_t HudRightX(int16_t x)
{
    return x + HudShift(HudWidened());
}

int32_t HudAnchorX(int32_t x)
{
    return HudAnchorXFor(x, HudWidened());
}

int32_t HudShowLapTimes(void)
{
    HudLoad();
    return s_hud.showLapTimes;
}

int32_t HudShowTimeLimit(void)
{
    HudLoad();
    return s_hud.showTimeLimit;
}

int32_t HudAnchorEdges(void)
{
    HudLoad();
    return s_hud.anchorEdges;
}

void HudSetShowLapTimes(int32_t on)
{
    HudLoad();
    s_hud.showLapTimes = on != 0;
}

void HudSetShowTimeLimit(int32_t on)
{
    HudLoad();
    s_hud.showTimeLimit = on != 0;
}

void HudSetAnchorEdges(int32_t on)
{
    HudLoad();
    s_hud.anchorEdges = on != 0;
}
