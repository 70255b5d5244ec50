// The SHA-256 block functions behind data/sha256.h; for its own files and
// the tests that run every path.
#pragma once

#include "data/sha256.h"

#include <stddef.h>
#include <stdint.h>

enum Sha256Path {
    kSha256Portable = 0, // plain C++ on any processor
    kSha256ShaNi = 1,    // the x86 SHA extensions
};

extern const uint32_t kSha256RoundConstants[64];

// Compress blocks 64-byte blocks of data into hash.
void Sha256BlocksPortable(uint32_t *hash, const uint8_t *data, size_t blocks);
void Sha256BlocksShaNi(uint32_t *hash, const uint8_t *data, size_t blocks);
// 1 when this processor runs Sha256BlocksShaNi.
int Sha256HaveShaNi(void);

// Sha256Init on a chosen path; 0 (state untouched) when this processor
// cannot run it.
int Sha256InitPath(Sha256State *state, int path);
// Sha256File on a chosen path.
int Sha256FileOnPath(const char *path, uint64_t limit, char *out, int hashPath);
int Sha256DescriptorOnPath(int fd, uint64_t limit, char *out, int hashPath);
