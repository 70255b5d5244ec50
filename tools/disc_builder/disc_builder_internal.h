// Shared by the disc builder's files; not for outside use.
#pragma once

#include "tools/disc_builder/disc_builder.h"

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// Deterministic placeholder bytes (splitmix64).
struct DiscRandom {
    uint64_t state;
};
uint64_t DiscRandomNext(DiscRandom *random);
void DiscRandomFill(DiscRandom *random, uint8_t *out, size_t size);

void DiscPutLittle16(uint8_t *out, uint32_t value);
void DiscPutLittle32(uint8_t *out, uint32_t value);

// SYSTEM.CNF for the options' variant; *present is 0 when the disc has none.
std::string DiscContentSystemCnf(const DiscBuilderOptions *options, int *present);

// What identification should read as the boot name, given the volume's
// recorded names (for the fallback scan of the root in directory order).
std::string DiscContentExpectedBootName(const DiscBuilderOptions *options,
                                        const std::vector<std::string> &rootNamesInOrder);

// The archive: index and placeholder entries; fills the manifest's index.
std::vector<uint8_t> DiscContentArchive(const DiscBuilderOptions *options,
                                        DiscBuilderManifest *manifest);

// The boot executable with the stream table and decoys, from the manifest's
// movie starts; sets manifest->streamTableOffset. Empty on a bad layout.
std::vector<uint8_t> DiscContentBootExecutable(const DiscBuilderOptions *options,
                                               DiscBuilderManifest *manifest);

// Movie layout into the manifest (starts, sectors, frames, sector count);
// 0 on bad options.
int DiscContentMovieLayout(const DiscBuilderOptions *options, DiscBuilderManifest *manifest);

// Sector index of ZORV.STR: its subheader, whether it is Form 2, and its
// user data (2324 bytes for Form 2, else the first 2048 are used).
void DiscContentMovieSector(const DiscBuilderOptions *options, const DiscBuilderManifest *manifest,
                            uint32_t index, DiscSubheader *subheader, int *form2,
                            uint8_t *payload2324);

// Writes a whole file; 1 on success, else 0 with a message on stderr.
int DiscWriteFile(const std::string &path, const uint8_t *data, size_t size);
int DiscMakeDirectories(const std::string &path);
