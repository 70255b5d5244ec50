// Process-wide settings store: dotted keys with text values, built once at
// start from the settings file, a scenario file, "--set" options and the
// environment, read-only afterwards.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kRuntimeConfigCapacity = 192,
    kRuntimeConfigKeySize = 96,     // at most 95 characters and a NUL
    kRuntimeConfigValueSize = 1024, // at most 1,023 characters and a NUL
    kRuntimeConfigAliasCount = 54,
};

struct RuntimeConfigEntry {
    char key[kRuntimeConfigKeySize];
    char value[kRuntimeConfigValueSize];
};

struct EnvironmentAlias {
    const char *key;
    const char *variable;
};

extern const EnvironmentAlias kEnvironmentAliases[kRuntimeConfigAliasCount];

int RuntimeConfigInit(int argc, char **argv);
const char *RuntimeConfigGet(const char *key);
const char *RuntimeConfigGetForced(const char *key);
int32_t RuntimeConfigInt(const char *key, int32_t fallback, int32_t min, int32_t max);
int RuntimeConfigEnabled(const char *key);

// Lower-level pieces of the store, used by the initialiser and by tests.
int Store(const char *key, const char *value);
int LoadIni(const char *path);
const char *EnvironmentValue(const char *key);

// Test-only: empties the store.
void RuntimeConfigReset(void);
