// DecDCTin and DecDCTout: run-level codes to pixels (dequantisation, inverse
// DCT in double precision, YCbCr to RGB) and the pixels out in words. Built
// without floating-point contraction, so every build rounds alike.
#include "tesk/src/tesk/libpress_local.h"

#include <math.h>
#include <string.h>

namespace {

int Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

int SignedLevel(uint16_t code)
{
    int level = code & 0x3FF;
    return (level & 0x200) ? level - 0x400 : level;
}

// One block from codes[*at]: leading 0xFE00 codes skipped, then the DC code
// and the AC codes up to the one that passes index 63. 0 when the codes run
// out first.
int DecodeBlock(const uint16_t *codes, int64_t count, int64_t *at, const uint8_t *quant,
                double coefficients[64])
{
    int64_t j = *at;
    while (j < count && codes[j] == kDecDctEndOfBlock) {
        j++;
    }
    if (j >= count) {
        return 0;
    }
    for (int i = 0; i < 64; i++) {
        coefficients[i] = 0.0;
    }
    const uint16_t dc = codes[j++];
    const int q = dc >> 10;
    coefficients[0] = q == 0 ? Clamp(SignedLevel(dc) * 2, -1024, 1023)
                             : Clamp(SignedLevel(dc) * quant[0], -1024, 1023);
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
        if (q == 0) {
            coefficients[index] = Clamp(level * 2, -1024, 1023);
        } else {
            coefficients[g_press.zagzig[index]] = Clamp((level * quant[index] * q + 4) / 8, -1024, 1023);
        }
    }
    *at = j;
    return 1;
}

int Channel(double value)
{
    return Clamp((int)lrint(value), -128, 127) + 128;
}

// Six transformed blocks to one macroblock of 16 rows of 16 pixels.
void ColourMacroblock(const double blocks[6][64], int mode, uint8_t *out)
{
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            const double luma = blocks[2 + 2 * (y / 8) + x / 8][(y % 8) * 8 + x % 8];
            const double cr = blocks[0][(y / 2) * 8 + x / 2];
            const double cb = blocks[1][(y / 2) * 8 + x / 2];
            const int r = Channel(luma + 1.402 * cr);
            const int g = Channel(luma - 0.3437 * cb - 0.7143 * cr);
            const int b = Channel(luma + 1.772 * cb);
            if (mode & 1) {
                uint8_t *pixel = out + (y * 16 + x) * 3;
                pixel[0] = (uint8_t)r;
                pixel[1] = (uint8_t)g;
                pixel[2] = (uint8_t)b;
            } else {
                uint32_t value = (uint32_t)((b >> 3) << 10 | (g >> 3) << 5 | (r >> 3));
                if (mode & 2) {
                    value |= 0x8000;
                }
                uint8_t *pixel = out + (y * 16 + x) * 2;
                pixel[0] = (uint8_t)value;
                pixel[1] = (uint8_t)(value >> 8);
            }
        }
    }
}

} // namespace

void PressInverseDct(double block[64])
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
    for (int macroblock = 0; macroblock < kDecDctMaxMacroblocks && at < count; macroblock++) {
        int complete = 1;
        for (int b = 0; b < 6 && complete; b++) {
            complete = DecodeBlock(stream, count, &at, b < 2 ? g_press.quantC : g_press.quantY, blocks[b]);
        }
        if (!complete) {
            break;
        }
        for (int b = 0; b < 6; b++) {
            PressInverseDct(blocks[b]);
        }
        ColourMacroblock(blocks, mode, g_pressPixels + written);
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
