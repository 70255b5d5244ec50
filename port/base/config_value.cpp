#include "port/base/config_value.h"

#include "port/base/runtime_config.h"
#include "port/base/runtime_parse.h"

#include <stdio.h>
#include <string.h>

float ConfigFloat(const char *key, float fallback, float min, float max)
{
    const char *value = RuntimeConfigGet(key);
    if (value == nullptr || value[0] == '\0') {
        return fallback;
    }
    // Unlike the video record's reader, nothing may follow the number, not
    // even white space (a value from the environment is not trimmed).
    float parsed = 0.0f;
    if (!RuntimeIsSpace(value[strlen(value) - 1]) && ParseFloat(value, &parsed, min, max)) {
        return parsed;
    }
    fprintf(stderr, "zorv-port: ignoring %s=%s (expected %.2f..%.2f); using %.2f\n", key, value, (double)min,
            (double)max, (double)fallback);
    return fallback;
}
