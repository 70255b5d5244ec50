#include "port/input_config.h"

#include <string.h>

// In pad button order: L2, R2, L1, R1, TRIANGLE, CIRCLE, CROSS, SQUARE,
// SELECT, L3, R3, START, UP, RIGHT, DOWN, LEFT.
static const char *const kDefaultKeys[kPadButtonCount] = {
    "W", "E", "Q", "R", "S", "D", "X", "Z", "Backspace", "1", "2", "Return", "Up", "Right", "Down", "Left",
};

void InputConfigDefaults(InputConfig *config)
{
    if (config == nullptr) {
        return;
    }
    memset(config, 0, sizeof(*config));
    for (int i = 0; i < kPadButtonCount; i++) {
        strcpy(config->keys[i], kDefaultKeys[i]);
    }
}

// Stand-in until the key map file and the "input." settings are read: the
// defaults stay.
int InputConfigLoad(InputConfig *config, const char *path)
{
    (void)config;
    (void)path;
    return 0;
}

int InputConfigApplyRuntime(InputConfig *config)
{
    (void)config;
    return 0;
}
