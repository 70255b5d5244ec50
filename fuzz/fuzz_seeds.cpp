// Seed writing for the fuzz targets; see fuzz_seeds.h.
#include "fuzz/fuzz_seeds.h"

#include <stdio.h>
#include <stdlib.h>

void FuzzSeedAdd(FuzzSeedSink *sink, const void *data, size_t size)
{
    char path[4096];
    // Numbers the seeds by call order, counting even a seed that fails, so the third call always
    // writes "seed-002".
    int n = snprintf(path, sizeof(path), "%s/seed-%03d", sink->folder, sink->count);
    sink->count++;
    // A path that snprintf cut short is never opened; it counts as a failed seed.
    FILE *file = (n > 0 && (size_t)n < sizeof(path)) ? fopen(path, "wb") : nullptr;
    if (file == nullptr) {
        sink->failed = 1;
        return;
    }
    // An empty seed is written as an empty file without calling fwrite.
    const bool wrote = size == 0 || fwrite(data, 1, size, file) == size;
    if (fclose(file) != 0 || !wrote) {
        sink->failed = 1;
    }
}

void FuzzSeedExpect(FuzzSeedSink *sink, bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "fuzz seeds: %s\n", what);
        sink->failed = 1;
    }
}

void FuzzSeedsFromEnvironment(void (*make)(FuzzSeedSink *sink))
{
    const char *folder = getenv("ZV_FUZZ_SEEDS");
    if (folder == nullptr || folder[0] == '\0') {
        return;
    }
    FuzzSeedSink sink = {folder, 0, 0};
    make(&sink);
    fprintf(stderr, "fuzz seeds: %d written to %s%s\n", sink.count, folder, sink.failed ? " (some failed)" : "");
    // Exits once the seeds are written, so fuzzing never starts; status 1 when a write or a seed
    // maker's expectation failed.
    exit(sink.failed ? 1 : 0);
}
