// Seeds of the disc-image targets: a disc from the builder in a temporary
// folder, the files wanted read back, and the folder removed again.
#pragma once

#include "fuzz/fuzz_seeds.h"
#include "tools/disc_builder/disc_builder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

// A small disc, under 128 KiB as a raw data track (larger inputs cost the
// fuzzer fresh pages on every run): no CD audio, eight archive entries of a
// sector each, eleven movies of two one-sector frames.
inline DiscBuilderOptions DiscFuzzSmallDisc(void)
{
    DiscBuilderOptions options;
    options.audioTracks.clear();
    options.archiveEntryCount = 8;
    options.archiveEntryMaxBytes = 100;
    for (int i = 0; i < kDiscBuilderMaxMovies; i++) {
        options.movieSectors[i] = 2;
    }
    options.movieChunksPerFrame = 1;
    options.movieAudioInterval = 0;
    options.bootExecutableBytes = 2048;
    options.streamTableOffset = 1024;
    options.streamTableDecoys = 0;
    return options;
}

inline std::vector<uint8_t> DiscFuzzReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Builds the disc and hands pick the manifest; pick returns the seed files.
// 0 when the disc could not be built.
template <typename Pick>
int DiscFuzzSeedsFrom(FuzzSeedSink *sink, const DiscBuilderOptions &options, Pick pick)
{
    char folder[] = "/tmp/zv-disc-seeds-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        sink->failed = 1;
        return 0;
    }
    DiscBuilderManifest manifest;
    int built = DiscBuilderWrite(&options, (std::string(folder) + "/disc").c_str(), &manifest);
    if (built) {
        for (const std::string &path : pick(manifest)) {
            FuzzSeedAdd(sink, DiscFuzzReadFile(path));
        }
    } else {
        sink->failed = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return built;
}
