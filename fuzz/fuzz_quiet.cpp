// stderr dropped around the code under test; see fuzz_quiet.h.
#include "fuzz/fuzz_quiet.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

FILE *s_stderr;
FILE *s_null;

// The /dev/null stream, once; null when verbose or it cannot be opened.
FILE *NullStream(void)
{
    static FILE *const null = [] {
        const char *verbose = getenv("ZV_FUZZ_VERBOSE");
        if (verbose != nullptr && verbose[0] != '\0' && verbose[0] != '0') {
            return (FILE *)nullptr;
        }
        return fopen("/dev/null", "we");
    }();
    return null;
}

} // namespace

void FuzzQuietBegin(void)
{
    if (s_stderr == nullptr && (s_null = NullStream()) != nullptr) {
        s_stderr = stderr;
        stderr = s_null;
    }
}

void FuzzQuietEnd(void)
{
    if (s_stderr != nullptr) {
        stderr = s_stderr;
        s_stderr = nullptr;
    }
}
