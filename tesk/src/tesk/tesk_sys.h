// The SDK layer's system services in one include: VSync and pads, events,
// root counters and video mode, console paths and the memory cards.
#pragma once

#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libetc.h"
#include "tesk/src/tesk/tesk.h"
