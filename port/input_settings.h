// Readers of the input and force-feedback settings that report a bad value
// with the message its kind calls for and fall back to the default.
#pragma once

#include <stdint.h>

// A switch that is on when the setting is absent.
int32_t InputSettingSwitchDefaultOn(const char *key);
// A decimal integer in min..max.
int32_t InputSettingInt(const char *key, int32_t fallback, int32_t min, int32_t max);
// A number 0..1 read from value (a setting or an environment variable)
// and reported under key.
float InputSettingUnitValue(const char *key, const char *value, float fallback);
float InputSettingUnit(const char *key, float fallback);
