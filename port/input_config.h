// The keyboard map: a key name for each of the sixteen pad buttons.
#pragma once

enum {
    kPadButtonCount = 16,
    kInputKeyNameSize = 32,
};

struct InputConfig {
    char keys[kPadButtonCount][kInputKeyNameSize];
};

void InputConfigDefaults(InputConfig *config);
int InputConfigLoad(InputConfig *config, const char *path);
int InputConfigApplyRuntime(InputConfig *config);
