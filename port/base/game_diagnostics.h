// Shortcuts for the "diagnostics." settings family.
#pragma once

#include <stdint.h>

const char *DiagnosticsValue(const char *name);
int DiagnosticsEnabled(const char *name);
int32_t DiagnosticsIntValue(const char *name, int32_t fallback);
