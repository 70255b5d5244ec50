// The movie frame test encoder.
#include "tools/disc_builder/disc_mdec.h"

#include <math.h>
#include <string.h>

namespace {

// MPEG-1's default intra matrix (raster order); the DC entry is not used.
const uint8_t kQuantRaster[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

// Raster position of each zig-zag index.
const uint8_t kZigzagToRaster[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// MPEG-1's DCT coefficient codes (ISO/IEC 11172-2, Table B.5) for
// coefficients after the first, without the sign bit: run, level, code,
// length. (0, 1) is '11'.
struct VlcEntry {
    // Zero run before the coefficient, and the coefficient's magnitude.
    uint8_t run, level;
    // Right-aligned codeword, sent most significant bit first.
    uint16_t code;
    // Codeword length, not counting the sign bit.
    uint8_t bits;
};
// PutCoefficient searches this linearly; a (run, magnitude) pair missing from it is sent as an
// escape.
const VlcEntry kVlc[] = {
    {0, 1, 0x3, 2},     {1, 1, 0x3, 3},     {0, 2, 0x4, 4},     {2, 1, 0x5, 4},     {0, 3, 0x5, 5},
    {4, 1, 0x6, 5},     {3, 1, 0x7, 5},     {7, 1, 0x4, 6},     {6, 1, 0x5, 6},     {1, 2, 0x6, 6},
    {5, 1, 0x7, 6},     {2, 2, 0x4, 7},     {9, 1, 0x5, 7},     {0, 4, 0x6, 7},     {8, 1, 0x7, 7},
    {13, 1, 0x20, 8},   {0, 6, 0x21, 8},    {12, 1, 0x22, 8},   {11, 1, 0x23, 8},   {3, 2, 0x24, 8},
    {1, 3, 0x25, 8},    {0, 5, 0x26, 8},    {10, 1, 0x27, 8},   {16, 1, 0x8, 10},   {5, 2, 0x9, 10},
    {0, 7, 0xA, 10},    {2, 3, 0xB, 10},    {1, 4, 0xC, 10},    {15, 1, 0xD, 10},   {14, 1, 0xE, 10},
    {4, 2, 0xF, 10},   {0, 11, 0x10, 12},  {8, 2, 0x11, 12},   {4, 3, 0x12, 12},   {0, 10, 0x13, 12},
    {2, 4, 0x14, 12},   {7, 2, 0x15, 12},   {21, 1, 0x16, 12},  {20, 1, 0x17, 12},  {0, 9, 0x18, 12},
    {19, 1, 0x19, 12},  {18, 1, 0x1A, 12},  {1, 5, 0x1B, 12},   {3, 3, 0x1C, 12},   {0, 8, 0x1D, 12},
    {6, 2, 0x1E, 12},   {17, 1, 0x1F, 12},  {10, 2, 0x10, 13},  {9, 2, 0x11, 13},   {5, 3, 0x12, 13},
    {3, 4, 0x13, 13},   {2, 5, 0x14, 13},   {1, 7, 0x15, 13},   {1, 6, 0x16, 13},   {0, 15, 0x17, 13},
    {0, 14, 0x18, 13},  {0, 13, 0x19, 13},  {0, 12, 0x1A, 13},  {26, 1, 0x1B, 13},  {25, 1, 0x1C, 13},
    {24, 1, 0x1D, 13},  {23, 1, 0x1E, 13},  {22, 1, 0x1F, 13},  {0, 31, 0x10, 14},  {0, 30, 0x11, 14},
    {0, 29, 0x12, 14},  {0, 28, 0x13, 14},  {0, 27, 0x14, 14},  {0, 26, 0x15, 14},  {0, 25, 0x16, 14},
    {0, 24, 0x17, 14},  {0, 23, 0x18, 14},  {0, 22, 0x19, 14},  {0, 21, 0x1A, 14},  {0, 20, 0x1B, 14},
    {0, 19, 0x1C, 14},  {0, 18, 0x1D, 14},  {0, 17, 0x1E, 14},  {0, 16, 0x1F, 14},  {0, 40, 0x10, 15},
    {0, 39, 0x11, 15},  {0, 38, 0x12, 15},  {0, 37, 0x13, 15},  {0, 36, 0x14, 15},  {0, 35, 0x15, 15},
    {0, 34, 0x16, 15},  {0, 33, 0x17, 15},  {0, 32, 0x18, 15},  {1, 14, 0x19, 15},  {1, 13, 0x1A, 15},
    {1, 12, 0x1B, 15},  {1, 11, 0x1C, 15},  {1, 10, 0x1D, 15},  {1, 9, 0x1E, 15},   {1, 8, 0x1F, 15},
    {1, 18, 0x10, 16},  {1, 17, 0x11, 16},  {1, 16, 0x12, 16},  {1, 15, 0x13, 16},  {6, 3, 0x14, 16},
    {16, 2, 0x15, 16},  {15, 2, 0x16, 16},  {14, 2, 0x17, 16},  {13, 2, 0x18, 16},  {12, 2, 0x19, 16},
    {11, 2, 0x1A, 16},  {31, 1, 0x1B, 16},  {30, 1, 0x1C, 16},  {29, 1, 0x1D, 16},  {28, 1, 0x1E, 16},
    {27, 1, 0x1F, 16},
};

// Packs bits most significant first into 16-bit words and stores each finished word little-endian.
struct BitWriter {
    std::vector<uint8_t> *out;
    // Word being filled, from bit 15 down.
    uint32_t word;
    // Bits already in word; between calls this is 0 to 15.
    int bits;
};

// Emits the low bits of value, highest first. Example: one 1 bit into an empty word sets bit 15,
// and once full the word 0x8000 is stored as bytes 00 80.
void Put(BitWriter *writer, uint32_t value, int bits)
{
    for (int i = bits - 1; i >= 0; i--) {
        writer->word |= ((value >> i) & 1) << (15 - writer->bits);
        if (++writer->bits == 16) {
            writer->out->push_back((uint8_t)writer->word);
            writer->out->push_back((uint8_t)(writer->word >> 8));
            writer->word = 0;
            writer->bits = 0;
        }
    }
}

// Sends the table code and then a sign bit, 1 for negative. With no table entry it sends the
// escape 000001, a 6-bit run and the level as 10-bit two's complement: run 40, level -3 gives 40
// and 0x3FD. EncodeBlock keeps levels within ±511 and runs under 63, so both fields fit.
void PutCoefficient(BitWriter *writer, int run, int level)
{
    int magnitude = level < 0 ? -level : level;
    for (const VlcEntry &entry : kVlc) {
        if (entry.run == run && entry.level == magnitude) {
            Put(writer, entry.code, entry.bits);
            Put(writer, level < 0 ? 1 : 0, 1);
            return;
        }
    }
    Put(writer, 0x01, 6); // escape
    Put(writer, (uint32_t)run, 6);
    Put(writer, (uint32_t)level & 0x3FF, 10);
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// Forward DCT of one 8 × 8 block of samples centred on 0.
void ForwardDct(const double in[64], double out[64])
{
    // Built on the first call: C(u)/2 · cos((2x+1)uπ/16) with C(0) = √½, the orthonormal 8-point
    // basis.
    static double cosine[8][8]; // [x][u]
    static bool ready = false;
    if (!ready) {
        for (int x = 0; x < 8; x++) {
            for (int u = 0; u < 8; u++) {
                cosine[x][u] = (u == 0 ? sqrt(0.5) : 1.0) / 2.0 * cos((2 * x + 1) * u * M_PI / 16.0);
            }
        }
        ready = true;
    }
    double rows[64];
    // Does a row pass, then a column pass over the row results; out is indexed v*8+u, with v the
    // vertical frequency. A flat block of 10s gives DC 80 (sum/8) and all ACs 0.
    for (int y = 0; y < 8; y++) {
        for (int u = 0; u < 8; u++) {
            double sum = 0;
            for (int x = 0; x < 8; x++) {
                sum += cosine[x][u] * in[y * 8 + x];
            }
            rows[y * 8 + u] = sum;
        }
    }
    for (int v = 0; v < 8; v++) {
        for (int u = 0; u < 8; u++) {
            double sum = 0;
            for (int y = 0; y < 8; y++) {
                sum += cosine[y][v] * rows[y * 8 + u];
            }
            out[v * 8 + u] = sum;
        }
    }
}

// Sends the 10-bit DC, then the nonzero AC levels in zig-zag order as (zero run, level) codes,
// then the end code. Trailing zeros are never sent; the end code implies them.
void EncodeBlock(BitWriter *writer, const double samples[64], int scale)
{
    double coefficients[64];
    ForwardDct(samples, coefficients);
    // The decoder multiplies the DC level by 2 (its matrix's first entry).
    Put(writer, (uint32_t)Clamp((int)lround(coefficients[0] / 2.0), -512, 511) & 0x3FF, 10);
    int run = 0;
    for (int index = 1; index < 64; index++) {
        const int raster = kZigzagToRaster[index];
        // The coefficient times 8, divided by matrix entry times scale, then rounded: coefficient
        // 100 at raster 1 (entry 16) with scale 2 gives 25.
        const int level =
            Clamp((int)lround(coefficients[raster] * 8.0 / (kQuantRaster[raster] * scale)), -511, 511);
        if (level == 0) {
            run++;
            continue;
        }
        PutCoefficient(writer, run, level);
        run = 0;
    }
    Put(writer, 0x2, 2); // end of block
}

} // namespace

// Reserves the zeroed header first and fills it once the length is known. Pixels right of or below
// the last whole macroblock are skipped, because the sizes are divided down by 16.
std::vector<uint8_t> DiscMdecEncode(const uint8_t *rgb, int width, int height, int scale)
{
    std::vector<uint8_t> frame(kDiscMdecHeaderBytes, 0);
    BitWriter writer = {&frame, 0, 0};
    for (int mx = 0; mx < width / 16; mx++) {
        for (int my = 0; my < height / 16; my++) {
            // Block 0 is Cr, block 1 is Cb, and blocks 2-5 are the luma quarters: top-left,
            // top-right, bottom-left, bottom-right. They start at zero because chroma accumulates.
            double blocks[6][64] = {};
            for (int y = 0; y < 16; y++) {
                for (int x = 0; x < 16; x++) {
                    const uint8_t *p = rgb + ((size_t)(my * 16 + y) * (size_t)width + (size_t)(mx * 16 + x)) * 3;
                    const double r = p[0], g = p[1], b = p[2];
                    const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
                    // Luma is centred by subtracting 128. Chroma needs no offset, because each set
                    // of chroma weights sums to zero, so grey gives 0.
                    blocks[2 + 2 * (y / 8) + x / 8][(y % 8) * 8 + x % 8] = luma - 128.0;
                    // Chroma averaged over each 2 × 2 square.
                    blocks[0][(y / 2) * 8 + x / 2] += (0.5 * r - 0.418688 * g - 0.081312 * b) / 4.0;
                    blocks[1][(y / 2) * 8 + x / 2] += (-0.168736 * r - 0.331264 * g + 0.5 * b) / 4.0;
                }
            }
            for (int block = 0; block < 6; block++) {
                EncodeBlock(&writer, blocks[block], scale);
            }
        }
    }
    Put(&writer, 0x1FF, 10);
    // Adds zero bits until the last word is stored and the length is a multiple of 4; the 8-byte
    // header keeps the data words aligned.
    while (writer.bits != 0 || frame.size() % 4 != 0) {
        Put(&writer, 0, 1);
    }
    // Counts data words only: 1000 data bytes give 250. Only the low 16 bits reach the header.
    const uint32_t words = (uint32_t)((frame.size() - kDiscMdecHeaderBytes) / 4);
    frame[0] = (uint8_t)words;
    frame[1] = (uint8_t)(words >> 8);
    // Bytes 2-3 read 0x3800 little-endian; bytes 5 and 7 stay zero.
    frame[2] = 0x00;
    frame[3] = 0x38;
    frame[4] = (uint8_t)scale;
    frame[6] = kDiscMdecVersion;
    return frame;
}

// Moves the scale down while the finer frame still fits, or up while it does not, re-encoding the
// whole frame at each step. Example: starting at 8, if 7 fits and 6 does not, the result is scale
// 7.
std::vector<uint8_t> DiscMdecEncodeFit(const uint8_t *rgb, int width, int height, uint64_t maxBytes)
{
    // Frames shrink as the scale grows; the walk starts at the scale the
    // previous frame ended on, since a movie's pictures are alike.
    static int s_lastScale = 8;
    int scale = s_lastScale;
    std::vector<uint8_t> frame = DiscMdecEncode(rgb, width, height, scale);
    if (frame.size() <= maxBytes) {
        while (scale > 1) {
            std::vector<uint8_t> finer = DiscMdecEncode(rgb, width, height, scale - 1);
            if (finer.size() > maxBytes) {
                break;
            }
            frame = std::move(finer);
            scale--;
        }
    } else {
        // Stops at 63, the top of the scale range.
        while (frame.size() > maxBytes && scale < 63) {
            scale++;
            frame = DiscMdecEncode(rgb, width, height, scale);
        }
        if (frame.size() > maxBytes) {
            frame.resize(maxBytes);
        }
    }
    // Kept even when the frame was cut, so after a cut frame the next call starts at 63.
    s_lastScale = scale;
    return frame;
}
