/*
 * Reads input settings through RuntimeConfigGet and checks them with the runtime parsers. An
 * absent or empty value quietly gives the fallback, while a bad one prints one line to standard
 * error with the key, the value, the expected range and the fallback used.
 */
#include "port/input_settings.h"

#include "port/base/runtime_config.h"
#include "port/base/runtime_parse.h"

#include <stdio.h>
#include <string.h>

int32_t InputSettingSwitchDefaultOn(const char *key)
{
    return RuntimeConfigGet(key) == nullptr ? 1 : RuntimeConfigEnabled(key);
}

int32_t InputSettingInt(const char *key, int32_t fallback, int32_t min, int32_t max)
{
    const char *value = RuntimeConfigGet(key);
    if (value == nullptr || value[0] == '\0') {
        return fallback;
    }
    int32_t parsed = 0;
    // A value starting with white space counts as bad, whatever the parser would make of it.
    if (!RuntimeIsSpace(value[0]) && RuntimeParseInt(value, 10, min, max, &parsed)) {
        return parsed;
    }
    fprintf(stderr, "zorv-port: ignoring %s=%s (expected %d..%d); using %d\n", key, value, (int)min, (int)max,
            (int)fallback);
    return fallback;
}

float InputSettingUnitValue(const char *key, const char *value, float fallback)
{
    if (value == nullptr || value[0] == '\0') {
        return fallback;
    }
    // Nothing may follow the number, not even white space.
    float parsed = 0.0f;
    // The value is non-empty here, so strlen(value) - 1 indexes its last character.
    if (!RuntimeIsSpace(value[strlen(value) - 1]) && ParseFloat(value, &parsed, 0.0f, 1.0f)) {
        return parsed;
    }
    fprintf(stderr, "zorv-port: ignoring %s=%s (expected 0..1); using %.2f\n", key, value, (double)fallback);
    return fallback;
}

float InputSettingUnit(const char *key, float fallback)
{
    return InputSettingUnitValue(key, RuntimeConfigGet(key), fallback);
}
