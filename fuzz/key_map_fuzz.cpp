// The key map file "zorv-input.cfg" over arbitrary bytes: every slot must
// stay a NUL-terminated key name that fits its 32 bytes.
#include "port/input_config.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    InputConfig config;
    InputConfigDefaults(&config);
    int taken = InputConfigParse(&config, data, size);
    if (taken < 0 || (uint64_t)taken > size) {
        __builtin_trap();
    }
    for (int i = 0; i < kPadButtonCount; i++) {
        size_t length = strnlen(config.keys[i], kInputKeyNameSize);
        if (length == 0 || length >= kInputKeyNameSize) {
            __builtin_trap();
        }
    }
    return 0;
}
