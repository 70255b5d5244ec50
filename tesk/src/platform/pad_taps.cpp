#include "tesk/src/platform/pad_taps.h"

#include "tesk/src/platform/host_presses.h"

#include <string.h>

uint16_t PadTapsRead(PadTaps *taps, uint16_t down, const uint8_t presses[kPadTapBits])
{
    if (taps->floor != Tesk_PressFloor()) {
        memset(taps->owed, 0, sizeof(taps->owed));
        taps->floor = Tesk_PressFloor();
    }
    uint16_t word = 0;
    for (int32_t i = 0; i < kPadTapBits; i++) {
        const uint16_t bit = (uint16_t)(1u << i);
        int32_t owed = taps->owed[i] + presses[i];
        owed = owed > kPadTapsOwedMost ? kPadTapsOwedMost : owed;
        if (taps->shown & bit) {
            // Shown held last read: a new press must read released first;
            // a button held all along stays held.
            word |= (down & bit) && owed == 0 ? bit : 0;
        } else if (owed > 0) {
            word |= bit;
            owed--;
        } else {
            word |= down & bit;
        }
        taps->owed[i] = (uint8_t)owed;
    }
    taps->shown = word;
    return word;
}
