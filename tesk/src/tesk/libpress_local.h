// The movie decoder's own state, shared by its files and nothing else. Main
// thread only; one process-wide decoder.
#pragma once

#include "tesk/src/tesk/libpress.h"

#include <stdint.h>

struct PressState {
    uint8_t quantY[64]; // zig-zag order
    uint8_t quantC[64];
    uint8_t zagzig[64]; // raster position of each zig-zag index
    double cosine[8][8]; // [x][u] = k(u) / 2 × cos((2x + 1)uπ / 16)
    double cosineByU[8][8]; // [u][x], the same
    int32_t vlcLimit;    // words; 0 or less = kDecDctDefaultVlcWords
    int32_t pixelWords;  // decoded
    int32_t pixelTaken;  // handed out
    DecDctCallback inCallback;
    DecDctCallback outCallback;
    int tablesReady;
};

extern PressState g_press;
extern uint8_t g_pressPixels[kDecDctPixelBytes];

void PressBuildTables(void);
inline int PressClamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}
// One 8 × 8 block of coefficients (raster order) to samples, in place: the
// plain separable sum, and the same without its zero terms (what DecDCTin
// uses; equal sample for sample).
void PressInverseDctPlain(double block[64]);
void PressInverseDct(double block[64]);
// The same reading only the positions set in mask (the others may hold
// anything).
void PressInverseDctMasked(double block[64], uint64_t mask);
// A colour channel: value rounded to nearest (ties to even), clamped to
// -128..127, plus 128.
int PressChannel(double value);
// Six transformed blocks (Cr, Cb, four Y) to one macroblock of pixels in
// the mode's format (768 bytes of 24-bit, or 512 of 16-bit pixels). The
// plain path runs anywhere; the vector path gives the same bytes and returns
// 0, doing nothing, where the build has none. PressColourMacroblock takes
// the vector path where there is one.
void PressColourMacroblockPlain(const double blocks[6][64], int mode, uint8_t *out);
int PressColourMacroblockVector(const double blocks[6][64], int mode, uint8_t *out);
void PressColourMacroblock(const double blocks[6][64], int mode, uint8_t *out);
