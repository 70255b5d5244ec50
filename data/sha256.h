// SHA-256 (FIPS 180-4): the disc fingerprint and the mod build check.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum { kSha256HexSize = 65 }; // 64 lowercase hexadecimal digits and a NUL

struct Sha256State {
    uint32_t hash[8];
    uint64_t length; // bytes hashed so far
    uint8_t block[64];
    uint32_t used;
    uint32_t path; // the block function: SHA extensions when the processor has them
};

void Sha256Init(Sha256State *state);
void Sha256Update(Sha256State *state, const void *data, size_t length);
void Sha256Finish(Sha256State *state, char *out);
// Hashes a whole file read in 64 KiB chunks; 0 when it holds more than
// limit bytes or cannot be read or closed.
int Sha256File(const char *path, uint64_t limit, char *out);
// The same over an open descriptor, read from its current position to its
// end; the caller keeps and closes the descriptor.
int Sha256Descriptor(int fd, uint64_t limit, char *out);
