// The movie decoder's colour conversion: six transformed blocks to one
// macroblock of 16 rows of 16 pixels,
//   R = Y + 1.402 Cr, G = Y - 0.3437 Cb - 0.7143 Cr, B = Y + 1.772 Cb,
// with the Cr and Cb of the 2 × 2 square each pixel lies in, each channel
// rounded to nearest (ties to even), clamped to -128..127, plus 128. Built
// without floating-point contraction, so every build rounds alike.
//
// Two paths that give the same bytes: the plain one, pixel by pixel, and in
// builds for SSE2 (every x86-64 build) one that takes two pixels (which
// share their chroma) a vector. The vector path does the same double operations in the same
// order; its rounding and clamping are exact integer equivalents of the
// plain path's, worked out below.
#include "tesk/src/tesk/libpress_local.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// 1.5 × 2^52: a double |v| < 2^51 added to it lands in [2^52, 2^53), where
// doubles are the integers, so the sum is rounded to nearest, ties to even,
// as lrint in the default rounding mode. Taking it away again is exact.
const double kRound = 6755399441055744.0;

const double kRedFromCr = 1.402;
const double kGreenFromCb = 0.3437;
const double kGreenFromCr = 0.7143;
const double kBlueFromCb = 1.772;

} // namespace

int PressChannel(double value)
{
    const double rounded = (value + kRound) - kRound;
    return PressClamp((int)rounded, -128, 127) + 128;
}

void PressColourMacroblockPlain(const double blocks[6][64], int mode, uint8_t *out)
{
    const uint32_t mask = (mode & 2) ? 0x8000u : 0u;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            const double luma = blocks[2 + 2 * (y >> 3) + (x >> 3)][(y & 7) * 8 + (x & 7)];
            const double cr = blocks[0][(y >> 1) * 8 + (x >> 1)];
            const double cb = blocks[1][(y >> 1) * 8 + (x >> 1)];
            const int r = PressChannel(luma + kRedFromCr * cr);
            const int g = PressChannel(luma - kGreenFromCb * cb - kGreenFromCr * cr);
            const int b = PressChannel(luma + kBlueFromCb * cb);
            const int i = y * 16 + x;
            if (mode & 1) {
                out[i * 3] = (uint8_t)r;
                out[i * 3 + 1] = (uint8_t)g;
                out[i * 3 + 2] = (uint8_t)b;
            } else {
                const uint32_t value = (uint32_t)((b >> 3) << 10 | (g >> 3) << 5 | (r >> 3)) | mask;
                out[i * 2] = (uint8_t)value;
                out[i * 2 + 1] = (uint8_t)(value >> 8);
            }
        }
    }
}

#if defined(__SSE2__)

namespace {

// The chroma terms of one macroblock, each worked out once per chroma
// sample and held twice in a row, so one aligned load gives the term of a
// pair of neighbouring pixels.
struct ChromaTerms {
    alignas(16) double red[128];         // 1.402 Cr
    alignas(16) double greenFromCb[128]; // 0.3437 Cb
    alignas(16) double greenFromCr[128]; // 0.7143 Cr
    alignas(16) double blue[128];        // 1.772 Cb
};

void StoreTwice(double *out, __m128d pair)
{
    _mm_store_pd(out, _mm_unpacklo_pd(pair, pair));
    _mm_store_pd(out + 2, _mm_unpackhi_pd(pair, pair));
}

void BuildChromaTerms(const double *cr, const double *cb, ChromaTerms *terms)
{
    for (int i = 0; i < 64; i += 2) {
        const __m128d red = _mm_loadu_pd(cr + i);
        const __m128d blue = _mm_loadu_pd(cb + i);
        StoreTwice(terms->red + 2 * i, _mm_mul_pd(_mm_set1_pd(kRedFromCr), red));
        StoreTwice(terms->greenFromCb + 2 * i, _mm_mul_pd(_mm_set1_pd(kGreenFromCb), blue));
        StoreTwice(terms->greenFromCr + 2 * i, _mm_mul_pd(_mm_set1_pd(kGreenFromCr), red));
        StoreTwice(terms->blue + 2 * i, _mm_mul_pd(_mm_set1_pd(kBlueFromCb), blue));
    }
}

// Four pairs of channel values, each already plus kRound, to their four
// pixels' rounded values as int32: the low 32 bits of such a sum are the
// rounded value in two's complement (2^51 is a multiple of 2^32).
__m128i RoundedPairs(__m128d a, __m128d b)
{
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}

// Sixteen channel values (eight pairs, plus kRound) to sixteen bytes of
// clamp(rounded, -128, 127) + 128: the two saturating packs clamp to int16
// and then to int8, which is the clamp to -128..127; flipping the top bit
// adds 128 modulo 256.
__m128i ChannelBytes(const __m128d pairs[8])
{
    const __m128i low = _mm_packs_epi32(RoundedPairs(pairs[0], pairs[1]), RoundedPairs(pairs[2], pairs[3]));
    const __m128i high = _mm_packs_epi32(RoundedPairs(pairs[4], pairs[5]), RoundedPairs(pairs[6], pairs[7]));
    return _mm_xor_si128(_mm_packs_epi16(low, high), _mm_set1_epi8((char)0x80));
}

// Sixteen pixels' channel bytes to their 48 bytes R, G, B, R, G, B, ...
void StoreRgb24(__m128i r, __m128i g, __m128i b, uint8_t *out)
{
    // Pixels as 32-bit R, G, B, 0, four to a register; each 64-bit lane
    // closes its two pixels' gap to 6 bytes, the upper lane's 6 bytes move
    // down beside the lower's, and the four 12-byte runs are joined.
    const __m128i zero = _mm_setzero_si128();
    const __m128i rgLow = _mm_unpacklo_epi8(r, g);
    const __m128i rgHigh = _mm_unpackhi_epi8(r, g);
    const __m128i bLow = _mm_unpacklo_epi8(b, zero);
    const __m128i bHigh = _mm_unpackhi_epi8(b, zero);
    const __m128i quads[4] = {_mm_unpacklo_epi16(rgLow, bLow), _mm_unpackhi_epi16(rgLow, bLow),
                              _mm_unpacklo_epi16(rgHigh, bHigh), _mm_unpackhi_epi16(rgHigh, bHigh)};
    const __m128i firstPixel = _mm_set1_epi64x(0x0000000000FFFFFFll);
    const __m128i secondPixel = _mm_set1_epi64x(0x0000FFFFFF000000ll);
    const __m128i lowLane = _mm_set_epi64x(0, -1);
    __m128i runs[4];
    for (int i = 0; i < 4; i++) {
        const __m128i lanes = _mm_or_si128(_mm_and_si128(quads[i], firstPixel),
                                           _mm_and_si128(_mm_srli_epi64(quads[i], 8), secondPixel));
        runs[i] = _mm_or_si128(_mm_and_si128(lanes, lowLane), _mm_srli_si128(_mm_andnot_si128(lowLane, lanes), 2));
    }
    const __m128i out0 = _mm_or_si128(runs[0], _mm_slli_si128(runs[1], 12));
    const __m128i out1 = _mm_or_si128(_mm_srli_si128(runs[1], 4), _mm_slli_si128(runs[2], 8));
    const __m128i out2 = _mm_or_si128(_mm_srli_si128(runs[2], 8), _mm_slli_si128(runs[3], 4));
    _mm_storeu_si128((__m128i *)out, out0);
    _mm_storeu_si128((__m128i *)(out + 16), out1);
    _mm_storeu_si128((__m128i *)(out + 32), out2);
}

// Sixteen pixels' channel bytes to sixteen little-endian 16-bit pixels
// (B >> 3) << 10 | (G >> 3) << 5 | R >> 3 | mask.
void StoreRgb15(__m128i r, __m128i g, __m128i b, __m128i mask, uint8_t *out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i halves[2][3] = {
        {_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(b, zero)},
        {_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(b, zero)},
    };
    for (int h = 0; h < 2; h++) {
        const __m128i red = _mm_srli_epi16(halves[h][0], 3);
        const __m128i green = _mm_slli_epi16(_mm_srli_epi16(halves[h][1], 3), 5);
        const __m128i blue = _mm_slli_epi16(_mm_srli_epi16(halves[h][2], 3), 10);
        const __m128i value = _mm_or_si128(_mm_or_si128(red, green), _mm_or_si128(blue, mask));
        _mm_storeu_si128((__m128i *)(out + 16 * h), value);
    }
}

} // namespace

int PressColourMacroblockVector(const double blocks[6][64], int mode, uint8_t *out)
{
    ChromaTerms terms;
    BuildChromaTerms(blocks[0], blocks[1], &terms);
    const __m128d round = _mm_set1_pd(kRound);
    const __m128i mask = _mm_set1_epi16((mode & 2) ? (short)0x8000 : 0);
    for (int y = 0; y < 16; y++) {
        const double *left = blocks[2 + 2 * (y >> 3)] + (y & 7) * 8;
        const double *right = blocks[3 + 2 * (y >> 3)] + (y & 7) * 8;
        const int chroma = (y >> 1) * 16; // first of the row's pairs of terms
        __m128d red[8], green[8], blue[8];
        for (int pair = 0; pair < 8; pair++) {
            const __m128d luma = _mm_loadu_pd(pair < 4 ? left + 2 * pair : right + 2 * (pair - 4));
            const int at = chroma + 2 * pair;
            red[pair] = _mm_add_pd(_mm_add_pd(luma, _mm_load_pd(terms.red + at)), round);
            const __m128d green0 = _mm_sub_pd(luma, _mm_load_pd(terms.greenFromCb + at));
            green[pair] = _mm_add_pd(_mm_sub_pd(green0, _mm_load_pd(terms.greenFromCr + at)), round);
            blue[pair] = _mm_add_pd(_mm_add_pd(luma, _mm_load_pd(terms.blue + at)), round);
        }
        const __m128i r = ChannelBytes(red);
        const __m128i g = ChannelBytes(green);
        const __m128i b = ChannelBytes(blue);
        if (mode & 1) {
            StoreRgb24(r, g, b, out + y * 48);
        } else {
            StoreRgb15(r, g, b, mask, out + y * 32);
        }
    }
    return 1;
}

#else

int PressColourMacroblockVector(const double blocks[6][64], int mode, uint8_t *out)
{
    (void)blocks;
    (void)mode;
    (void)out;
    return 0;
}

#endif

void PressColourMacroblock(const double blocks[6][64], int mode, uint8_t *out)
{
    if (!PressColourMacroblockVector(blocks, mode, out)) {
        PressColourMacroblockPlain(blocks, mode, out);
    }
}
