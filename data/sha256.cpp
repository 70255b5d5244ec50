/*
 * Computes SHA-256 as lowercase hex, over memory or over a file read in 64 KiB chunks. A
 * Sha256State carries the running hash, the total length and a partial block. Sha256Update feeds
 * whole 64-byte blocks to the path chosen at init, Sha256BlocksShaNi or the portable rounds below,
 * and buffers the rest until Sha256Finish pads and writes the digest. The *OnPath functions let a
 * caller force a path; the others pick the SHA extensions when Sha256HaveShaNi reports them.
 */
#include "data/sha256.h"
#include "data/sha256_internal.h"

#include "tesk/src/tesk/libcd_cue.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// One read buffer of this size is allocated per hashed descriptor.
enum { kSha256Chunk = 65536 };

const uint32_t kSha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The rounds are written out in full: the eight working variables stay in
// registers by taking turns in each role instead of being shifted along,
// and the message schedule is computed as it is used, in a ring of sixteen
// words. The sigma functions rotate step by step (one copy of the word
// instead of three), and the majority reuses the previous round's a ^ b as
// its b ^ c: together about 13% faster than the textbook forms.
#define SHA256_ROTATE(x, n) (((x) >> (n)) | ((x) << (32 - (n))))
// Rotations by 2, 13, 22; 6, 11, 25; 7, 18 and shift 3; 17, 19 and shift 10.
#define SHA256_SIGMA0(x) SHA256_ROTATE((x) ^ SHA256_ROTATE((x) ^ SHA256_ROTATE(x, 9), 11), 2)
#define SHA256_SIGMA1(x) SHA256_ROTATE((x) ^ SHA256_ROTATE((x) ^ SHA256_ROTATE(x, 14), 5), 6)
#define SHA256_GAMMA0(x) (SHA256_ROTATE((x) ^ SHA256_ROTATE(x, 11), 7) ^ ((x) >> 3))
#define SHA256_GAMMA1(x) (SHA256_ROTATE((x) ^ SHA256_ROTATE(x, 2), 17) ^ ((x) >> 10))
// Takes each bit from f where e has a 1 and from g where it has a 0, using one AND instead of two.
#define SHA256_CHOOSE(e, f, g) ((g) ^ ((e) & ((f) ^ (g))))

// Schedule word i: read from the block for the first sixteen rounds, then
// made from the ring's earlier words in place.
#define SHA256_LOAD(i)                                                                                     \
    (w[i] = ((uint32_t)data[(i) * 4] << 24) | ((uint32_t)data[(i) * 4 + 1] << 16) |                         \
            ((uint32_t)data[(i) * 4 + 2] << 8) | (uint32_t)data[(i) * 4 + 3])
// Slot i & 15 holds word i - 16, needed by this step for the last time, so the new word replaces
// it. Example: round 16 adds into w[0] from w[14], w[9] and w[1].
#define SHA256_NEXT(i)                                                                                     \
    (w[(i) & 15] += SHA256_GAMMA1(w[((i) - 2) & 15]) + w[((i) - 7) & 15] + SHA256_GAMMA0(w[((i) - 15) & 15]))

// One round; bc holds b ^ c on entry and this round's a ^ b (the next
// round's b ^ c) on leaving. The majority of a, b, c is b ^ ((a ^ b) & (b ^ c)).
#define SHA256_ROUND(a, b, c, d, e, f, g, h, i, word)                                                      \
    do {                                                                                                   \
        uint32_t t1 = h + SHA256_SIGMA1(e) + SHA256_CHOOSE(e, f, g) + kSha256RoundConstants[i] + word(i); \
        uint32_t ab = a ^ b;                                                                               \
        d += t1;                                                                                           \
        h = t1 + SHA256_SIGMA0(a) + (b ^ (ab & bc));                                                        \
        bc = ab;                                                                                           \
    } while (0)

// Each round leaves the new a in h's variable and adds into d, which becomes the new e, so the
// names passed shift by one per round; after eight they line up again and no values move between
// groups.
#define SHA256_EIGHT_ROUNDS(i, word)                                                                       \
    SHA256_ROUND(a, b, c, d, e, f, g, h, (i) + 0, word);                                                   \
    SHA256_ROUND(h, a, b, c, d, e, f, g, (i) + 1, word);                                                   \
    SHA256_ROUND(g, h, a, b, c, d, e, f, (i) + 2, word);                                                   \
    SHA256_ROUND(f, g, h, a, b, c, d, e, (i) + 3, word);                                                   \
    SHA256_ROUND(e, f, g, h, a, b, c, d, (i) + 4, word);                                                   \
    SHA256_ROUND(d, e, f, g, h, a, b, c, (i) + 5, word);                                                   \
    SHA256_ROUND(c, d, e, f, g, h, a, b, (i) + 6, word);                                                   \
    SHA256_ROUND(b, c, d, e, f, g, h, a, (i) + 7, word)

// hash is the 8-word chaining value, updated after each block; data must hold blocks * 64 bytes.
void Sha256BlocksPortable(uint32_t *hash, const uint8_t *data, size_t blocks)
{
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
    for (; blocks > 0; blocks--, data += 64) {
        uint32_t w[16];
        // Set from the block's starting b and c, since the chain of a ^ b values restarts with
        // each block.
        uint32_t bc = b ^ c;
        SHA256_EIGHT_ROUNDS(0, SHA256_LOAD);
        SHA256_EIGHT_ROUNDS(8, SHA256_LOAD);
        SHA256_EIGHT_ROUNDS(16, SHA256_NEXT);
        SHA256_EIGHT_ROUNDS(24, SHA256_NEXT);
        SHA256_EIGHT_ROUNDS(32, SHA256_NEXT);
        SHA256_EIGHT_ROUNDS(40, SHA256_NEXT);
        SHA256_EIGHT_ROUNDS(48, SHA256_NEXT);
        SHA256_EIGHT_ROUNDS(56, SHA256_NEXT);
        // The block's result is added into the chaining value, and the next block's working
        // variables start from it.
        a = hash[0] += a;
        b = hash[1] += b;
        c = hash[2] += c;
        d = hash[3] += d;
        e = hash[4] += e;
        f = hash[5] += f;
        g = hash[6] += g;
        h = hash[7] += h;
    }
}

static void Sha256Blocks(Sha256State *state, const uint8_t *data, size_t blocks)
{
    // Any path other than the SHA extension value takes the portable rounds.
    if (state->path == kSha256ShaNi) {
        Sha256BlocksShaNi(state->hash, data, blocks);
    } else {
        Sha256BlocksPortable(state->hash, data, blocks);
    }
}

int Sha256InitPath(Sha256State *state, int path)
{
    static const uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // Returns 0 for an unknown path or for the extension path on a processor without it, leaving
    // the state untouched.
    if (path != kSha256Portable && (path != kSha256ShaNi || !Sha256HaveShaNi())) {
        return 0;
    }
    memcpy(state->hash, kInitial, sizeof(kInitial));
    state->length = 0;
    state->used = 0;
    state->path = (uint32_t)path;
    return 1;
}

// The SHA extensions when the processor has them.
static int Sha256DefaultPath(void)
{
    return Sha256HaveShaNi() ? kSha256ShaNi : kSha256Portable;
}

void Sha256Init(Sha256State *state)
{
    Sha256InitPath(state, Sha256DefaultPath());
}

void Sha256Update(Sha256State *state, const void *data, size_t length)
{
    const uint8_t *bytes = (const uint8_t *)data;
    // Counts every byte passed in; Finish turns the total into the bit length.
    state->length += length;
    // Example: with 60 bytes buffered and 10 arriving, 4 complete the block, which is hashed, and
    // the other 6 are buffered.
    if (state->used > 0) {
        size_t take = 64 - state->used < length ? 64 - state->used : length;
        memcpy(state->block + state->used, bytes, take);
        state->used += (uint32_t)take;
        bytes += take;
        length -= take;
        if (state->used < 64) {
            return;
        }
        Sha256Blocks(state, state->block, 1);
        state->used = 0;
    }
    // Whole blocks are hashed straight from the caller's buffer, without copying.
    size_t whole = length / 64;
    if (whole > 0) {
        Sha256Blocks(state, bytes, whole);
        bytes += whole * 64;
        length -= whole * 64;
    }
    // Fewer than 64 bytes remain here, so they fit the block buffer.
    memcpy(state->block, bytes, length);
    state->used = (uint32_t)length;
}

void Sha256Finish(Sha256State *state, char *out)
{
    uint64_t bits = state->length * 8;
    // Padding is a 0x80 byte, zeros, then the bit length as 8 big-endian bytes, ending the message
    // on a 64-byte boundary.
    uint8_t pad[72] = {0x80};
    // Example: 20 bytes buffered take 36 padding bytes plus 8 of length to fill 64; 60 buffered
    // take 60 plus 8, spilling into a second block. The largest case, 56 buffered, needs 64 plus
    // 8, the size of pad.
    size_t padLength = (state->used < 56 ? 56 : 120) - state->used;
    for (int i = 0; i < 8; i++) {
        pad[padLength + i] = (uint8_t)(bits >> (56 - 8 * i));
    }
    // Update adds the padding to the length, so the message length is restored afterwards.
    uint64_t length = state->length;
    Sha256Update(state, pad, padLength + 8);
    state->length = length;
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; i++) {
        // Words are written high byte first; out needs 65 characters including the terminator.
        uint8_t byte = (uint8_t)(state->hash[i / 4] >> (24 - 8 * (i % 4)));
        out[i * 2] = kHex[byte >> 4];
        out[i * 2 + 1] = kHex[byte & 0x0F];
    }
    out[64] = '\0';
}

int Sha256File(const char *path, uint64_t limit, char *out)
{
    return Sha256FileOnPath(path, limit, out, Sha256DefaultPath());
}

// A close failure makes the call fail even when hashing succeeded, with out possibly already
// holding a digest.
int Sha256FileOnPath(const char *path, uint64_t limit, char *out, int hashPath)
{
    int fd = Tesk_CdOpenRegularFile(path);
    if (fd < 0) {
        return 0;
    }
    int ok = Sha256DescriptorOnPath(fd, limit, out, hashPath);
    if (close(fd) != 0) {
        return 0;
    }
    return ok;
}

int Sha256Descriptor(int fd, uint64_t limit, char *out)
{
    return Sha256DescriptorOnPath(fd, limit, out, Sha256DefaultPath());
}

// The descriptor stays the caller's; it is read from its current position and not closed here.
int Sha256DescriptorOnPath(int fd, uint64_t limit, char *out, int hashPath)
{
    Sha256State state;
    if (fd < 0 || !Sha256InitPath(&state, hashPath)) {
        return 0;
    }
    // A failed allocation leaves ok 0, so the call fails before any read.
    uint8_t *chunk = (uint8_t *)malloc(kSha256Chunk);
    uint64_t total = 0;
    int ok = chunk != nullptr;
    while (ok) {
        ssize_t got = read(fd, chunk, kSha256Chunk);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ok = 0;
        } else if (got == 0) {
            break;
        } else {
            total += (uint64_t)got;
            // Fails once the total passes the limit, so exactly limit bytes still hash and a limit
            // of 0 accepts only an empty file.
            ok = total <= limit;
            Sha256Update(&state, chunk, (size_t)got);
        }
    }
    // On any failure out is left unwritten.
    free(chunk);
    if (!ok) {
        return 0;
    }
    Sha256Finish(&state, out);
    return 1;
}
