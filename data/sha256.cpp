#include "data/sha256.h"

#include "tesk/src/tesk/libcd_cue.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kSha256Chunk = 65536 };

static const uint32_t kSha256Rounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

static uint32_t Sha256Rotate(uint32_t value, int bits)
{
    return (value >> bits) | (value << (32 - bits));
}

static void Sha256Block(uint32_t *hash, const uint8_t *block)
{
    uint32_t w[64];
    for (int i = 0; i < 16; i++) {
        w[i] = ((uint32_t)block[i * 4] << 24) | ((uint32_t)block[i * 4 + 1] << 16) |
               ((uint32_t)block[i * 4 + 2] << 8) | block[i * 4 + 3];
    }
    for (int i = 16; i < 64; i++) {
        uint32_t s0 = Sha256Rotate(w[i - 15], 7) ^ Sha256Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = Sha256Rotate(w[i - 2], 17) ^ Sha256Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
    for (int i = 0; i < 64; i++) {
        uint32_t s1 = Sha256Rotate(e, 6) ^ Sha256Rotate(e, 11) ^ Sha256Rotate(e, 25);
        uint32_t choose = (e & f) ^ (~e & g);
        uint32_t t1 = h + s1 + choose + kSha256Rounds[i] + w[i];
        uint32_t s0 = Sha256Rotate(a, 2) ^ Sha256Rotate(a, 13) ^ Sha256Rotate(a, 22);
        uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
}

void Sha256Init(Sha256State *state)
{
    static const uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    memcpy(state->hash, kInitial, sizeof(kInitial));
    state->length = 0;
    state->used = 0;
}

void Sha256Update(Sha256State *state, const void *data, size_t length)
{
    const uint8_t *bytes = (const uint8_t *)data;
    state->length += length;
    if (state->used > 0) {
        size_t take = 64 - state->used < length ? 64 - state->used : length;
        memcpy(state->block + state->used, bytes, take);
        state->used += (uint32_t)take;
        bytes += take;
        length -= take;
        if (state->used < 64) {
            return;
        }
        Sha256Block(state->hash, state->block);
        state->used = 0;
    }
    while (length >= 64) {
        Sha256Block(state->hash, bytes);
        bytes += 64;
        length -= 64;
    }
    memcpy(state->block, bytes, length);
    state->used = (uint32_t)length;
}

void Sha256Finish(Sha256State *state, char *out)
{
    uint64_t bits = state->length * 8;
    uint8_t pad[72] = {0x80};
    size_t padLength = (state->used < 56 ? 56 : 120) - state->used;
    for (int i = 0; i < 8; i++) {
        pad[padLength + i] = (uint8_t)(bits >> (56 - 8 * i));
    }
    uint64_t length = state->length;
    Sha256Update(state, pad, padLength + 8);
    state->length = length;
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; i++) {
        uint8_t byte = (uint8_t)(state->hash[i / 4] >> (24 - 8 * (i % 4)));
        out[i * 2] = kHex[byte >> 4];
        out[i * 2 + 1] = kHex[byte & 0x0F];
    }
    out[64] = '\0';
}

int Sha256File(const char *path, uint64_t limit, char *out)
{
    int fd = Tesk_CdOpenRegularFile(path);
    if (fd < 0) {
        return 0;
    }
    uint8_t *chunk = (uint8_t *)malloc(kSha256Chunk);
    Sha256State state;
    Sha256Init(&state);
    uint64_t total = 0;
    int ok = chunk != nullptr;
    while (ok) {
        ssize_t got = read(fd, chunk, kSha256Chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ok = 0;
        } else if (got == 0) {
            break;
        } else {
            total += (uint64_t)got;
            ok = total <= limit;
            Sha256Update(&state, chunk, (size_t)got);
        }
    }
    free(chunk);
    if (close(fd) != 0 || !ok) {
        return 0;
    }
    Sha256Finish(&state, out);
    return 1;
}
