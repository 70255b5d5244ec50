// The key map file "zorv-input.cfg" over arbitrary bytes: every slot must
// stay a NUL-terminated key name that fits its 32 bytes.
#include "fuzz/fuzz_seeds.h"
#include "port/input_config.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

// Seeds: a key map that names every button, one with comments, blank lines,
// spaces and CRLF line ends, and one whose last line has no newline.
static void MakeSeeds(FuzzSeedSink *sink)
{
    static const char *const kKeys[] = {"A", "Left Shift", "Keypad 7", "F12"};
    std::string every = "# zorv-input.cfg\n";
    for (int i = 0; i < kPadButtonCount; i++) {
        every += std::string(kPadButtonNames[i]) + "=" + kKeys[i % 4] + "\n";
    }
    const std::string seeds[] = {
        every,
        "; keys\r\n\r\n  CROSS  =  Space \r\nSTART = Return\r\nUNKNOWN = Q\r\nL1=\r\n",
        "UP = Up\nDOWN = Down\nLEFT = Left\nRIGHT = Right",
    };
    for (const std::string &seed : seeds) {
        FuzzSeedAdd(sink, seed.data(), seed.size());
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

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
