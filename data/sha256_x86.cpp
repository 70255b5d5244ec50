// SHA-256 blocks on the x86 SHA extensions, chosen at run time when the
// processor has them (the portable block function is the fallback).
#include "data/sha256_internal.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

int Sha256HaveShaNi(void)
{
    // Leaf 1: SSSE3 (ECX bit 9) and SSE4.1 (ECX bit 19); leaf 7: SHA (EBX bit 29).
    static const int s_have = [] {
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & (1u << 9)) == 0 || (ecx & (1u << 19)) == 0) {
            return 0;
        }
        if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
            return 0;
        }
        return (ebx & (1u << 29)) != 0 ? 1 : 0;
    }();
    return s_have;
}

// Four rounds on schedule words msg: two SHA256RNDS2 steps, each taking two
// words (plus their round constants) from the low half.
#define SHA256_FOUR_ROUNDS(msg, group)                                                                     \
    do {                                                                                                   \
        __m128i sum = _mm_add_epi32(                                                                       \
            msg, _mm_loadu_si128((const __m128i *)(const void *)&kSha256RoundConstants[(group) * 4]));     \
        cdgh = _mm_sha256rnds2_epu32(cdgh, abef, sum);                                                     \
        abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(sum, 0x0E));                            \
    } while (0)

// The next four schedule words over the oldest group w0:
// w[t-16] + gamma0(w[t-15]) (MSG1) + w[t-7] (w2's last three words and w3's
// first), then gamma1 of the two words before each (MSG2).
#define SHA256_SCHEDULE(w0, w1, w2, w3)                                                                   \
    w0 = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(w0, w1), _mm_alignr_epi8(w3, w2, 4)), w3)

__attribute__((target("sha,sse4.1,ssse3"))) void Sha256BlocksShaNi(uint32_t *hash, const uint8_t *data,
                                                                    size_t blocks)
{
    // The instructions keep the state as {F, E, B, A} and {H, G, D, C}
    // (lanes from low to high).
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bll, 0x0405060700010203ll);
    __m128i dcba = _mm_loadu_si128((const __m128i *)(const void *)&hash[0]);
    __m128i hgfe = _mm_loadu_si128((const __m128i *)(const void *)&hash[4]);
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; blocks > 0; blocks--, data += 64) {
        const __m128i abefStart = abef;
        const __m128i cdghStart = cdgh;
        __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(const void *)(data + 0)), byteSwap);
        __m128i w1 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(const void *)(data + 16)), byteSwap);
        __m128i w2 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(const void *)(data + 32)), byteSwap);
        __m128i w3 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(const void *)(data + 48)), byteSwap);
        SHA256_FOUR_ROUNDS(w0, 0);
        SHA256_FOUR_ROUNDS(w1, 1);
        SHA256_FOUR_ROUNDS(w2, 2);
        SHA256_FOUR_ROUNDS(w3, 3);
        for (int group = 4; group < 16; group += 4) {
            SHA256_SCHEDULE(w0, w1, w2, w3);
            SHA256_FOUR_ROUNDS(w0, group);
            SHA256_SCHEDULE(w1, w2, w3, w0);
            SHA256_FOUR_ROUNDS(w1, group + 1);
            SHA256_SCHEDULE(w2, w3, w0, w1);
            SHA256_FOUR_ROUNDS(w2, group + 2);
            SHA256_SCHEDULE(w3, w0, w1, w2);
            SHA256_FOUR_ROUNDS(w3, group + 3);
        }
        abef = _mm_add_epi32(abef, abefStart);
        cdgh = _mm_add_epi32(cdgh, cdghStart);
    }
    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128((__m128i *)(void *)&hash[0], dcba);
    _mm_storeu_si128((__m128i *)(void *)&hash[4], hgfe);
}

#else

int Sha256HaveShaNi(void)
{
    return 0;
}

void Sha256BlocksShaNi(uint32_t *hash, const uint8_t *data, size_t blocks)
{
    Sha256BlocksPortable(hash, data, blocks);
}

#endif
