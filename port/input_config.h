// The keyboard map: a key name for each of the sixteen pad buttons, from
// defaults, the key map file "zorv-input.cfg" and the "input." settings.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kPadButtonCount = 16,
    kInputKeyNameSize = 32, // at most 31 characters and a NUL
};

// Slots in the order of the button word's bits: L2, R2, L1, R1, TRIANGLE,
// CIRCLE, CROSS, SQUARE, SELECT, L3, R3, START, UP, RIGHT, DOWN, LEFT.
struct InputConfig {
    char keys[kPadButtonCount][kInputKeyNameSize];
};

extern const char *const kPadButtonNames[kPadButtonCount];

void InputConfigDefaults(InputConfig *config);
// Bindings taken from the key map file at path; 0 when it cannot be read.
int InputConfigLoad(InputConfig *config, const char *path);
// The same over the file's bytes.
int InputConfigParse(InputConfig *config, const uint8_t *data, uint64_t size);
// Slots replaced from the "input.<button>" settings.
int InputConfigApplyRuntime(InputConfig *config);
// 0..15 for an upper-case button name, else -1.
int InputButtonIndex(const char *name);
