// ADPCM blocks of sound memory and the Gaussian interpolation table.
#include "tesk/src/tesk/tesk_spu_local.h"

#include <array>

// Prediction coefficients in 1/64, indexed by min(filter, 4).
static const int32_t kSpuPredictPos[5] = {0, 60, 115, 98, 122};
static const int32_t kSpuPredictNeg[5] = {0, 0, -52, -55, -60};

static int spu_is_end_marker(const uint8_t block[kSpuBlockBytes])
{
    if (block[0] != 0 || (block[1] & 0x07) != 0x07) {
        return 0;
    }
    for (int i = 2; i < kSpuBlockBytes; i++) {
        if (block[i] != 0x77) {
            return 0;
        }
    }
    return 1;
}

static inline int32_t spu_clamp32(int32_t value)
{
    return value < -0x8000 ? -0x8000 : value > 0x7FFF ? 0x7FFF : value;
}

// A nibble in the top of a word, shifted down arithmetically: sign-extended
// and scaled by 2^left in one step.
static inline int32_t spu_nibble(uint32_t nibble, int32_t left)
{
    return (int32_t)(nibble << 28) >> (28 - left);
}

// The sums stay far inside 32 bits: |nibble × scale| <= 32768 and each
// prediction term is below 2 × 32768.
int SpuDecodeBlock(const uint8_t block[kSpuBlockBytes], int16_t history[2], int16_t out[kSpuBlockSamples])
{
    if (spu_is_end_marker(block)) {
        return -1;
    }
    int32_t shift = block[0] & 0x0F;
    int32_t filter = (block[0] >> 4) & 0x07;
    int32_t left = shift <= 12 ? 12 - shift : 9;
    const uint8_t *data = block + 2;
    if (filter == 0) {
        // No prediction: every sample is its nibble, which never needs the
        // clamp (at most 7 << 12 and at least -8 << 12).
        for (int i = 0; i < kSpuBlockSamples / 2; i++) {
            out[2 * i] = (int16_t)spu_nibble(data[i], left);
            out[2 * i + 1] = (int16_t)spu_nibble((uint32_t)data[i] >> 4, left);
        }
        history[0] = out[kSpuBlockSamples - 1];
        history[1] = out[kSpuBlockSamples - 2];
        return block[1];
    }
    if (filter > 4) {
        filter = 4;
    }
    int32_t pos = kSpuPredictPos[filter];
    int32_t neg = kSpuPredictNeg[filter];
    int32_t newest = history[0];
    int32_t older = history[1];
    // Each sample waits for the one before it; the terms that do not are
    // added first, and the clamp, which well-encoded sound rarely needs, is
    // a branch rather than part of that wait.
    for (int i = 0; i < kSpuBlockSamples / 2; i++) {
        uint32_t byte = data[i];
        int32_t first = spu_nibble(byte, left) + ((older * neg) >> 6) + ((newest * pos) >> 6);
        if ((uint32_t)(first + 0x8000) > 0xFFFF) [[unlikely]] {
            first = spu_clamp32(first);
        }
        int32_t second = spu_nibble(byte >> 4, left) + ((newest * neg) >> 6) + ((first * pos) >> 6);
        if ((uint32_t)(second + 0x8000) > 0xFFFF) [[unlikely]] {
            second = spu_clamp32(second);
        }
        out[2 * i] = (int16_t)first;
        out[2 * i + 1] = (int16_t)second;
        older = first;
        newest = second;
    }
    history[0] = (int16_t)newest;
    history[1] = (int16_t)older;
    return block[1];
}

// The 512-entry Gaussian table, built at compile time from the shape the
// hardware's table is known to have: -1 for entries 0..15, the anchor values
// below, never falling, and for every i the four taps g[i], g[255 - i],
// g[256 + i], g[511 - i] summing to 32640 (so a constant input passes at
// unity). A monotone cubic (Fritsch-Carlson) through the anchors gives the
// shape; each four-tap group's rounding remainder is then shared among its
// members that are not anchors. The static_asserts below hold it to that.
namespace {

struct SpuGaussAnchor {
    int index;
    int value;
};

constexpr SpuGaussAnchor kSpuGaussAnchors[] = {
    {0, -1},       {15, -1},      {16, 0},       {32, 3},       {64, 39},      {96, 156},     {128, 424},
    {160, 935},    {192, 1789},   {224, 3079},   {255, 4807},   {256, 4871},   {288, 7170},   {320, 9901},
    {352, 12905},  {384, 15948},  {416, 18746},  {448, 21004},  {480, 22467},  {511, 22963},
};
constexpr int kSpuGaussAnchorCount = sizeof(kSpuGaussAnchors) / sizeof(kSpuGaussAnchors[0]);
constexpr int kSpuGaussTapSum = 32640;

constexpr int spu_round(double x)
{
    return x >= 0 ? (int)(x + 0.5) : -(int)(-x + 0.5);
}

constexpr bool spu_is_anchor(int index)
{
    for (const SpuGaussAnchor &a : kSpuGaussAnchors) {
        if (a.index == index) {
            return true;
        }
    }
    return false;
}

constexpr std::array<int16_t, kSpuGaussEntries> spu_build_gauss()
{
    constexpr int n = kSpuGaussAnchorCount;
    double slope[n - 1] = {};
    double tangent[n] = {};
    for (int i = 0; i + 1 < n; i++) {
        slope[i] = (double)(kSpuGaussAnchors[i + 1].value - kSpuGaussAnchors[i].value) /
                   (kSpuGaussAnchors[i + 1].index - kSpuGaussAnchors[i].index);
    }
    tangent[0] = slope[0];
    tangent[n - 1] = slope[n - 2];
    for (int i = 1; i + 1 < n; i++) {
        if (slope[i - 1] * slope[i] <= 0) {
            tangent[i] = 0;
        } else {
            double h0 = kSpuGaussAnchors[i].index - kSpuGaussAnchors[i - 1].index;
            double h1 = kSpuGaussAnchors[i + 1].index - kSpuGaussAnchors[i].index;
            double w1 = 2 * h1 + h0;
            double w2 = h1 + 2 * h0;
            tangent[i] = (w1 + w2) / (w1 / slope[i - 1] + w2 / slope[i]);
        }
    }
    std::array<int16_t, kSpuGaussEntries> g = {};
    for (int i = 0; i + 1 < n; i++) {
        int x0 = kSpuGaussAnchors[i].index;
        int x1 = kSpuGaussAnchors[i + 1].index;
        double h = x1 - x0;
        for (int x = x0; x <= x1; x++) {
            double t = (x - x0) / h;
            double h00 = 2 * t * t * t - 3 * t * t + 1;
            double h10 = t * t * t - 2 * t * t + t;
            double h01 = -2 * t * t * t + 3 * t * t;
            double h11 = t * t * t - t * t;
            g[x] = (int16_t)spu_round(h00 * kSpuGaussAnchors[i].value + h10 * h * tangent[i] +
                                      h01 * kSpuGaussAnchors[i + 1].value + h11 * h * tangent[i + 1]);
        }
    }
    for (int i = 0; i < 128; i++) {
        int members[3] = {};
        int count = 0;
        for (int x : {255 - i, 256 + i, 511 - i}) {
            if (!spu_is_anchor(x)) {
                members[count++] = x;
            }
        }
        int remainder = kSpuGaussTapSum - (g[i] + g[255 - i] + g[256 + i] + g[511 - i]);
        if (count == 0) {
            continue; // a group of anchors only; checked below
        }
        int share = remainder / count;
        for (int k = 0; k < count; k++) {
            g[members[k]] = (int16_t)(g[members[k]] + share);
        }
        g[members[0]] = (int16_t)(g[members[0]] + remainder - share * count);
    }
    return g;
}

constexpr std::array<int16_t, kSpuGaussEntries> kSpuGaussBuilt = spu_build_gauss();

constexpr bool spu_gauss_keeps_anchors()
{
    for (const SpuGaussAnchor &a : kSpuGaussAnchors) {
        if (kSpuGaussBuilt[a.index] != a.value) {
            return false;
        }
    }
    for (int i = 0; i < 16; i++) {
        if (kSpuGaussBuilt[i] != -1) {
            return false;
        }
    }
    return true;
}

constexpr bool spu_gauss_never_falls()
{
    for (int i = 0; i + 1 < kSpuGaussEntries; i++) {
        if (kSpuGaussBuilt[i] > kSpuGaussBuilt[i + 1]) {
            return false;
        }
    }
    return true;
}

constexpr bool spu_gauss_taps_sum()
{
    for (int i = 0; i < 256; i++) {
        int sum = kSpuGaussBuilt[i] + kSpuGaussBuilt[255 - i] + kSpuGaussBuilt[256 + i] + kSpuGaussBuilt[511 - i];
        if (sum < kSpuGaussTapSum - 1 || sum > kSpuGaussTapSum + 1) {
            return false;
        }
    }
    return true;
}

static_assert(spu_gauss_keeps_anchors(), "the Gaussian table passes through its anchors");
static_assert(spu_gauss_never_falls(), "the Gaussian table never falls");
static_assert(spu_gauss_taps_sum(), "every four-tap group of the Gaussian table sums to about 32640");

} // namespace

constinit const std::array<int16_t, kSpuGaussEntries> kSpuGauss = kSpuGaussBuilt;

constinit const std::array<SpuGaussTaps, 256> kSpuGaussByPhase = [] {
    std::array<SpuGaussTaps, 256> taps = {};
    for (int h = 0; h < 256; h++) {
        taps[h] = {{kSpuGaussBuilt[255 - h], kSpuGaussBuilt[511 - h], kSpuGaussBuilt[256 + h], kSpuGaussBuilt[h]}};
    }
    return taps;
}();
