// DecDCTvlc: one frame's bitstream to run-level codes. The AC codes are
// MPEG-1's DCT-coefficient codes for coefficients after the first, with the
// escape '000001' followed by a whole 16-bit code.
#include "tesk/src/tesk/libpress_local.h"

#include <stdint.h>

namespace {

struct RunLevel {
    uint8_t run;
    uint8_t level;
};

const RunLevel kAcZero1Low[2] = {{0, 2}, {2, 1}};
const RunLevel kAcZero2High[2] = {{4, 1}, {3, 1}};
const RunLevel kAcZero2Low[8] = {{13, 1}, {0, 6}, {12, 1}, {11, 1}, {3, 2}, {1, 3}, {0, 5}, {10, 1}};
const RunLevel kAcZero3[4] = {{7, 1}, {6, 1}, {1, 2}, {5, 1}};
const RunLevel kAcZero4[4] = {{2, 2}, {9, 1}, {0, 4}, {8, 1}};
const RunLevel kAcZero6[8] = {{16, 1}, {5, 2}, {0, 7}, {2, 3}, {1, 4}, {15, 1}, {14, 1}, {4, 2}};
const RunLevel kAcZero7[16] = {{0, 11}, {8, 2}, {4, 3}, {0, 10}, {2, 4}, {7, 2},  {21, 1}, {20, 1},
                               {0, 9},  {19, 1}, {18, 1}, {1, 5}, {3, 3}, {0, 8}, {6, 2},  {17, 1}};
const RunLevel kAcZero8[16] = {{10, 2}, {9, 2},  {5, 3},  {3, 4},  {2, 5},  {1, 7},  {1, 6},  {0, 15},
                               {0, 14}, {0, 13}, {0, 12}, {26, 1}, {25, 1}, {24, 1}, {23, 1}, {22, 1}};
const RunLevel kAcZero9[16] = {{0, 31}, {0, 30}, {0, 29}, {0, 28}, {0, 27}, {0, 26}, {0, 25}, {0, 24},
                               {0, 23}, {0, 22}, {0, 21}, {0, 20}, {0, 19}, {0, 18}, {0, 17}, {0, 16}};
const RunLevel kAcZero10[16] = {{0, 40}, {0, 39}, {0, 38}, {0, 37}, {0, 36}, {0, 35}, {0, 34}, {0, 33},
                                {0, 32}, {1, 14}, {1, 13}, {1, 12}, {1, 11}, {1, 10}, {1, 9},  {1, 8}};
const RunLevel kAcZero11[16] = {{1, 18}, {1, 17}, {1, 16}, {1, 15}, {6, 3},  {16, 2}, {15, 2}, {14, 2},
                                {13, 2}, {12, 2}, {11, 2}, {31, 1}, {30, 1}, {29, 1}, {28, 1}, {27, 1}};

// Tables for 6..11 leading zeros, with their index widths.
const RunLevel *const kLongTables[6] = {kAcZero6, kAcZero7, kAcZero8, kAcZero9, kAcZero10, kAcZero11};
const int kLongIndexBits[6] = {3, 4, 4, 4, 4, 4};

// Bits of the frame's 16-bit words, top bit first; words at or beyond the
// readable length read as zeros.
struct BitReader {
    const uint8_t *data; // after the 8-byte header
    uint64_t readableBytes;
    uint64_t nextWord; // byte offset of the next word to load
    uint64_t window;   // bits left-aligned
    int bits;
};

void Refill(BitReader *reader)
{
    while (reader->bits <= 48) {
        uint64_t word = 0;
        if (reader->nextWord + 2 <= reader->readableBytes) {
            const uint8_t *p = reader->data + reader->nextWord;
            word = (uint64_t)(p[0] | p[1] << 8);
        }
        reader->nextWord += 2;
        reader->window |= word << (48 - reader->bits);
        reader->bits += 16;
    }
}

// n in 1..32.
uint32_t Peek(BitReader *reader, int n)
{
    Refill(reader);
    return (uint32_t)(reader->window >> (64 - n));
}

void Skip(BitReader *reader, int n)
{
    reader->window <<= n;
    reader->bits -= n;
}

uint32_t Take(BitReader *reader, int n)
{
    uint32_t value = Peek(reader, n);
    Skip(reader, n);
    return value;
}

uint16_t Code(int run, int level, uint32_t negative)
{
    int value = negative ? -level : level;
    return (uint16_t)(run << 10 | (value & 0x3FF));
}

// The next AC code of a block: 1 with *code (0xFE00 and *end set for the
// end of the block), 0 for a code of more than 11 leading zeros. An escape
// may carry 0xFE00 too; only '10' ends the block here.
int ReadAcCode(BitReader *reader, uint16_t *code, int *end)
{
    uint32_t top = Peek(reader, 32);
    int zeros = top == 0 ? 32 : __builtin_clz(top);
    const RunLevel *entry = nullptr;
    switch (zeros) {
    case 0: // '10' end of block, '11s' (0, 1)
        if ((top >> 30) == 2) {
            Skip(reader, 2);
            *code = kDecDctEndOfBlock;
            *end = 1;
            return 1;
        }
        Skip(reader, 2);
        *code = Code(0, 1, Take(reader, 1));
        return 1;
    case 1: // '011s' (1, 1), '010is'
        if ((top >> 29) & 1) {
            Skip(reader, 3);
            *code = Code(1, 1, Take(reader, 1));
            return 1;
        }
        Skip(reader, 3);
        entry = &kAcZero1Low[Take(reader, 1)];
        break;
    case 2: // '0011is', '00101s' (0, 3), '00100iiis'
        if ((top >> 28) & 1) {
            Skip(reader, 4);
            entry = &kAcZero2High[Take(reader, 1)];
        } else if ((top >> 27) & 1) {
            Skip(reader, 5);
            *code = Code(0, 3, Take(reader, 1));
            return 1;
        } else {
            Skip(reader, 5);
            entry = &kAcZero2Low[Take(reader, 3)];
        }
        break;
    case 3:
        Skip(reader, 4);
        entry = &kAcZero3[Take(reader, 2)];
        break;
    case 4:
        Skip(reader, 5);
        entry = &kAcZero4[Take(reader, 2)];
        break;
    case 5: // escape: the next 16 bits are the code
        Skip(reader, 6);
        *code = (uint16_t)Take(reader, 16);
        return 1;
    default:
        if (zeros > 11) {
            return 0;
        }
        Skip(reader, zeros + 1);
        entry = &kLongTables[zeros - 6][Take(reader, kLongIndexBits[zeros - 6])];
        break;
    }
    *code = Code(entry->run, entry->level, Take(reader, 1));
    return 1;
}

// Every AC code of at most 9 bits, which is every code with fewer than
// five leading zeros, by the next 9 bits of the stream: the code as
// ReadAcCode gives it, its length (0 for the longer codes, left to
// ReadAcCode) and whether it ends the block. Built once by ReadAcCode itself.
struct ShortCode {
    uint16_t code;
    uint8_t length;
    uint8_t end;
};

const int kShortCodeBits = 9;
ShortCode s_shortCodes[1 << kShortCodeBits];
int s_shortCodesReady;

void BuildShortCodes(void)
{
    // Below 16 the top five bits are zeros.
    for (uint32_t bits = 16; bits < (1u << kShortCodeBits); bits++) {
        const uint32_t word = bits << (16 - kShortCodeBits);
        const uint8_t data[2] = {(uint8_t)word, (uint8_t)(word >> 8)};
        BitReader reader = {data, sizeof data, 0, 0, 0};
        uint16_t code = 0;
        int end = 0;
        ReadAcCode(&reader, &code, &end);
        s_shortCodes[bits] = {code, (uint8_t)(reader.nextWord * 8 - (uint64_t)reader.bits), (uint8_t)end};
    }
    s_shortCodesReady = 1;
}

} // namespace

int DecDCTvlc(const void *bitstream, uint16_t *codes)
{
    PressBuildTables();
    if (bitstream == nullptr || codes == nullptr) {
        return 0;
    }
    if (!s_shortCodesReady) {
        BuildShortCodes();
    }
    const uint8_t *frame = (const uint8_t *)bitstream;
    const uint32_t words = (uint32_t)(frame[0] | frame[1] << 8);
    const uint32_t scale = (uint32_t)(frame[4] | frame[5] << 8) & 0x3F;
    codes[0] = 0;
    codes[1] = (uint16_t)(frame[2] | frame[3] << 8);
    uint16_t *out = codes + 2;
    // In halfwords; codes[0] must be able to count every whole word written.
    int64_t limit = g_press.vlcLimit > 0 ? 2 * (int64_t)g_press.vlcLimit : 2 * (int64_t)kDecDctDefaultVlcWords;
    if (limit > 2 * (int64_t)UINT16_MAX) {
        limit = 2 * (int64_t)UINT16_MAX;
    }
    BitReader reader = {frame + 8, 4 * (uint64_t)words, 0, 0, 0};
    int64_t i = 0;
    for (;;) {
        if (Peek(&reader, 10) == 0x1FF) {
            if (i & 1) {
                if (i >= limit) {
                    codes[0] = (uint16_t)(i / 2);
                    return -1;
                }
                out[i++] = kDecDctEndOfBlock;
            }
            codes[0] = (uint16_t)(i / 2);
            return 0;
        }
        for (int block = 0; block < 6; block++) {
            if (i + 8 >= limit) {
                codes[0] = (uint16_t)(i / 2);
                return -1;
            }
            out[i++] = (uint16_t)(scale << 10 | Take(&reader, 10));
            for (;;) {
                uint16_t code = 0;
                int end = 0;
                const ShortCode shortCode = s_shortCodes[Peek(&reader, kShortCodeBits)];
                if (shortCode.length != 0) {
                    Skip(&reader, shortCode.length);
                    code = shortCode.code;
                    end = shortCode.end;
                } else if (!ReadAcCode(&reader, &code, &end)) {
                    codes[0] = (uint16_t)(i / 2);
                    return -1;
                }
                if (i >= limit) {
                    codes[0] = (uint16_t)(i / 2);
                    return -1;
                }
                out[i++] = code;
                if (end) {
                    break;
                }
            }
        }
    }
}
