/*
 * Builds a "diagnostics.<name>" key and forwards it to the matching settings reader. A null, empty
 * or overlong name skips the lookup and gives null, 0 or the caller's fallback.
 */
#include "port/base/game_diagnostics.h"

#include "port/base/runtime_config.h"

#include <stdio.h>

enum { kDiagnosticsKeySize = 128 };

// "diagnostics." + name; 0 when it does not fit.
static int DiagnosticsKey(const char *name, char *key)
{
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    int length = snprintf(key, kDiagnosticsKeySize, "diagnostics.%s", name);
    // "diagnostics." takes 12 characters, so a name of at most 115 characters fits in the 128-byte
    // key.
    return length > 0 && length < kDiagnosticsKeySize;
}

const char *DiagnosticsValue(const char *name)
{
    char key[kDiagnosticsKeySize];
    return DiagnosticsKey(name, key) ? RuntimeConfigGet(key) : nullptr;
}

int DiagnosticsEnabled(const char *name)
{
    char key[kDiagnosticsKeySize];
    return DiagnosticsKey(name, key) ? RuntimeConfigEnabled(key) : 0;
}

int32_t DiagnosticsIntValue(const char *name, int32_t fallback)
{
    char key[kDiagnosticsKeySize];
    // Passes the whole int32 range as bounds, so no range is imposed here.
    return DiagnosticsKey(name, key) ? RuntimeConfigInt(key, fallback, INT32_MIN, INT32_MAX) : fallback;
}
