// The force-feedback player file over arbitrary bytes: the switch stays 0
// or 1 and the strength within 0..100.
#include "fuzz/fuzz_seeds.h"
#include "port/force_feedback.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// Seeds: the file as the port writes it, and with the white space, signs
// and out-of-range strength the reader must take or pass over.
static void MakeSeeds(FuzzSeedSink *sink)
{
    static const char *const kFiles[] = {
        "enabled=1\ngain=55\n",
        "enabled=0\ngain=100\n",
        "enabled= +1\r\ngain=\t-3\r\ngain=101\r\n# other\ngain=7",
    };
    for (const char *file : kFiles) {
        FuzzSeedAdd(sink, file, strlen(file));
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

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
