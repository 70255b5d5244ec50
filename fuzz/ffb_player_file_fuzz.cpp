// The force-feedback player file over arbitrary bytes: the switch stays 0
// or 1 and the strength within 0..100.
#include "port/force_feedback.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int32_t enabled = 1;
    int32_t percent = 55;
    ForceFeedbackParsePlayerFile(data, size, &enabled, &percent);
    if ((enabled != 0 && enabled != 1) || percent < 0 || percent > 100) {
        __builtin_trap();
    }
    return 0;
}
