#include "tesk/src/platform/video.h"

#include <stddef.h>

// Stand-in until the SDL3 presentation backend lands: without a GPU device
// there is no video memory to copy, which callers already treat as a quiet
// failure.
uint16_t *Tesk_VideoAllocCapturedVram(int *width, int *height)
{
    if (width != nullptr) {
        *width = 0;
    }
    if (height != nullptr) {
        *height = 0;
    }
    return nullptr;
}
