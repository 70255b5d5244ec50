/*
 * Picks, in one pass over the candidates, the device with the greatest activity above the
 * threshold, giving the current device ties, and otherwise falls back to the current device or the
 * first one.
 */
#include "port/input_device_select.h"

uint32_t SelectActiveInputDevice(const InputDeviceCandidate *candidates, int32_t count, uint32_t current,
                                 int32_t threshold)
{
    if (candidates == nullptr || count <= 0) {
        return 0;
    }
    int32_t best = threshold;
    uint32_t choice = 0;
    int chosen = 0;
    int currentListed = 0;
    for (int32_t i = 0; i < count; i++) {
        const InputDeviceCandidate &c = candidates[i];
        if (c.id == current) {
            currentListed = 1;
            // The current device takes an equal value only once something has passed the
            // threshold: with threshold 100, another device at 500 followed by the current one at
            // 500 yields the current one, while the current one at exactly 100 wins nothing.
            if (c.activity > best || (c.activity == best && best > threshold)) {
                best = c.activity;
                choice = c.id;
                chosen = 1;
            }
        } else if (c.activity > best) {
            best = c.activity;
            choice = c.id;
            chosen = 1;
        }
    }
    if (chosen) {
        return choice;
    }
    // Nothing passed the threshold, so the present choice stays if the current device is still
    // listed.
    return currentListed ? current : candidates[0].id;
}
