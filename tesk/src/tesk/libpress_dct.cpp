// DecDCTin and DecDCTout: run-level codes to pixels (dequantisation, inverse
// DCT in double precision, then the colour conversion) and the pixels out in
// words. Built without floating-point contraction, so every build rounds
// alike.
#include "tesk/src/tesk/libpress_local.h"

#include <string.h>

namespace {

int SignedLevel(uint16_t code)
{
    int level = code & 0x3FF;
    return (level & 0x200) ? level - 0x400 : level;
}

// One block from codes[*at]: leading 0xFE00 codes skipped, then the DC code
// and the AC codes up to the one that passes index 63. 0 when the codes run
// out first.
int DecodeBlock(const uint16_t *codes, int64_t count, int64_t *at, const uint8_t *quant,
                double coefficients[64], uint64_t *written)
{
    int64_t j = *at;
    while (j < count && codes[j] == kDecDctEndOfBlock) {
        j++;
    }
    if (j >= count) {
        return 0;
    }
    // Only the positions written count; the transform reads no others.
    uint64_t mask = 1;
    const uint16_t dc = codes[j++];
    const int q = dc >> 10;
    coefficients[0] = q == 0 ? PressClamp(SignedLevel(dc) * 2, -1024, 1023)
                             : PressClamp(SignedLevel(dc) * quant[0], -1024, 1023);
    int index = 0;
    for (;;) {
        if (j >= count) {
            return 0;
        }
        const uint16_t code = codes[j++];
        index += (code >> 10) + 1;
        if (index > 63) {
            break;
        }
        const int level = SignedLevel(code);
        const int position = q == 0 ? index : g_press.zagzig[index];
        coefficients[position] =
            q == 0 ? PressClamp(level * 2, -1024, 1023) : PressClamp((level * quant[index] * q + 4) / 8, -1024, 1023);
        mask |= 1ull << position;
    }
    *at = j;
    *written = mask;
    return 1;
}

} // namespace

void PressInverseDctPlain(double block[64])
{
    double temp[64];
    // Rows, transposed into temp; then the same again back into block.
    for (int pass = 0; pass < 2; pass++) {
        const double *in = pass == 0 ? block : temp;
        double *out = pass == 0 ? temp : block;
        for (int row = 0; row < 8; row++) {
            for (int x = 0; x < 8; x++) {
                double sum = 0.0;
                for (int u = 0; u < 8; u++) {
                    sum += g_press.cosine[x][u] * in[row * 8 + u];
                }
                out[x * 8 + row] = sum;
            }
        }
    }
}

// The plain transform with its zero terms left out (only the positions in
// mask are read) and its sums taken eight outputs at a time. A zero term
// adds ±0 to a sum, which changes at most the sign of a zero; every other
// term is added in the plain order, so every sample equals the plain one.
void PressInverseDctMasked(double block[64], uint64_t mask)
{
    double rows[8][8]; // rows[v][x]: row v of the coefficients transformed
    int rowList[8];
    int rowCount = 0;
    for (int v = 0; v < 8; v++) {
        uint32_t bits = (uint32_t)(mask >> (8 * v)) & 0xFF;
        if (bits == 0) {
            continue;
        }
        const double *in = block + v * 8;
        double sum[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        while (bits != 0) {
            const int u = __builtin_ctz(bits);
            bits &= bits - 1;
            const double f = in[u];
            const double *c = g_press.cosineByU[u];
            for (int x = 0; x < 8; x++) {
                sum[x] += c[x] * f;
            }
        }
        for (int x = 0; x < 8; x++) {
            rows[v][x] = sum[x];
        }
        rowList[rowCount++] = v;
    }
    for (int y = 0; y < 8; y++) {
        double sum[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        for (int i = 0; i < rowCount; i++) {
            const double c = g_press.cosine[y][rowList[i]];
            const double *t = rows[rowList[i]];
            for (int x = 0; x < 8; x++) {
                sum[x] += c * t[x];
            }
        }
        for (int x = 0; x < 8; x++) {
            block[y * 8 + x] = sum[x];
        }
    }
}

void PressInverseDct(double block[64])
{
    uint64_t mask = 0;
    for (int i = 0; i < 64; i++) {
        mask |= (uint64_t)(block[i] != 0.0) << i;
    }
    PressInverseDctMasked(block, mask);
}

void DecDCTin(const uint16_t *codes, int mode)
{
    PressBuildTables();
    if (codes == nullptr) {
        return;
    }
    g_press.pixelWords = 0;
    g_press.pixelTaken = 0;
    const int64_t count = (int64_t)codes[0] * 2;
    if (count == 0) {
        return;
    }
    const uint16_t *stream = codes + 2;
    const int64_t macroblockBytes = (mode & 1) ? kDecDctMacroblockBytes24 : kDecDctMacroblockBytes16;
    int64_t at = 0;
    int64_t written = 0;
    double blocks[6][64];
    uint64_t positions[6];
    for (int macroblock = 0; macroblock < kDecDctMaxMacroblocks && at < count; macroblock++) {
        int complete = 1;
        for (int b = 0; b < 6 && complete; b++) {
            complete = DecodeBlock(stream, count, &at, b < 2 ? g_press.quantC : g_press.quantY, blocks[b], &positions[b]);
        }
        if (!complete) {
            break;
        }
        for (int b = 0; b < 6; b++) {
            PressInverseDctMasked(blocks[b], positions[b]);
        }
        PressColourMacroblock(blocks, mode, g_pressPixels + written);
        written += macroblockBytes;
    }
    g_press.pixelWords = (int32_t)(written / 4);
    if (g_press.inCallback != nullptr) {
        g_press.inCallback();
    }
}

void DecDCTout(uint32_t *buffer, int32_t n)
{
    if (buffer == nullptr || n <= 0) {
        return;
    }
    int32_t available = g_press.pixelWords - g_press.pixelTaken;
    if (available < 0) {
        available = 0;
    }
    const int32_t copied = n <= available ? n : available;
    memcpy(buffer, g_pressPixels + (int64_t)g_press.pixelTaken * 4, (size_t)copied * 4);
    memset(buffer + copied, 0, (size_t)(n - copied) * 4);
    g_press.pixelTaken += copied;
    if (g_press.outCallback != nullptr) {
        g_press.outCallback();
    }
}
