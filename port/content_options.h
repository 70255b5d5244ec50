// Content choices taken once at start: the Japanese-release car names and
// the extended prologue text.
#pragma once

#include <stdint.h>

// Applies "content.car_names" and "content.prologue" to the front end's text
// tables. Start-up calls it once, before the car catalog.
void ContentOptionsApply(void);

// The Japanese-release name of `car` when `style` is "japanese" and the car
// has one, else `name`.
const char *ContentCarNameForStyle(int32_t car, const char *name, const char *style);

// Test-only: forgets the loaded camera and HUD options so the next call
// reads the settings again.
void ContentOptionsResetForTests(void);
