// Seed inputs of a fuzz target. A target that has seeds calls
// FuzzSeedsFromEnvironment from LLVMFuzzerInitialize; when the variable
// ZV_FUZZ_SEEDS names a folder, the target writes its seeds there (valid
// inputs made by the project's builders, so the fuzzer starts deep inside the
// parser) and exits. scripts/test runs each target that way once, then fuzzes
// from its kept corpus and those seeds.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <vector>

struct FuzzSeedSink {
    const char *folder;
    int count;
    int failed;
};

// Writes one seed file, "seed-NNN", into the sink's folder.
void FuzzSeedAdd(FuzzSeedSink *sink, const void *data, size_t size);
inline void FuzzSeedAdd(FuzzSeedSink *sink, const std::vector<uint8_t> &bytes)
{
    FuzzSeedAdd(sink, bytes.data(), bytes.size());
}

// Appends one edit of a seed whose input is a list of (16-bit offset, byte)
// edits: the offset low byte first, then the value.
inline void FuzzSeedAppendEdit(std::vector<uint8_t> &seed, uint32_t at, uint8_t value)
{
    seed.push_back((uint8_t)at);
    seed.push_back((uint8_t)(at >> 8));
    seed.push_back(value);
}

// Unless ok, reports what went wrong and marks the seeds failed: for a seed
// maker's checks that its builders' inputs still reach as deep as meant.
void FuzzSeedExpect(FuzzSeedSink *sink, bool ok, const char *what);

// When ZV_FUZZ_SEEDS is set: calls make, reports the count on standard error
// and exits (status 1 when a seed could not be written). Otherwise returns.
void FuzzSeedsFromEnvironment(void (*make)(FuzzSeedSink *sink));
