// The console's movie decoder library (MDEC), done in software and
// synchronously: DecDCTvlc turns one frame's bitstream into run-level codes,
// DecDCTin turns the codes into pixels (dequantisation, inverse DCT, YCbCr
// to RGB) in an internal buffer and DecDCTout hands them out in 32-bit words.
//
// Bitstream frame (little-endian): u16 N, the readable length in 32-bit
// words after the 8-byte header; u16 copied into the code stream's header;
// u16 quantisation scale (low 6 bits); u16 version (not read); then the bits
// as 16-bit words, each read from its top bit down.
//
// Code stream: u16 [0] = 32-bit words of codes that follow, [1] = the copied
// word, then one u16 per code: run in bits 10-15, 10-bit signed level in
// bits 0-9; 0xFE00 ends a block. Macroblocks of six blocks: Cr, Cb, then the
// four luminance blocks left to right, top to bottom.
#pragma once

#include <stdint.h>

enum {
    kDecDctMaxMacroblocks = 1200,
    kDecDctMacroblockBytes24 = 16 * 16 * 3,
    kDecDctMacroblockBytes16 = 16 * 16 * 2,
    kDecDctPixelBytes = kDecDctMaxMacroblocks * kDecDctMacroblockBytes24,
    kDecDctDefaultVlcWords = 0x10000,
    kDecDctEndOfBlock = 0xFE00,
};

// Quantisation tables, in zig-zag order.
struct DecDctEnv {
    uint8_t iq_y[64];
    uint8_t iq_c[64];
};

typedef void (*DecDctCallback)(void);

// Empties the pixel buffer; the mode is ignored.
void DecDCTReset(int mode);
// 0 on success (or for a null argument), -1 on a bad code or when the
// output reaches the limit (DecDCTvlcSize); on failure codes[0] counts the
// whole words written. The bitstream must hold 8 + 4 × N bytes.
int DecDCTvlc(const void *bitstream, uint16_t *codes);
int DecDCTvlc2(const void *bitstream, uint16_t *codes, const void *table);
void DecDCTvlcBuild(void *table);
// Output limit in 32-bit words after the two header halfwords (0 or less:
// 0x10000); returns the previous limit.
int32_t DecDCTvlcSize(int32_t words);
int32_t DecDCTvlcSize2(int32_t words);
// N of a bitstream frame; 0 for null.
int32_t DecDCTBufSize(const void *bitstream);
DecDctEnv *DecDCTPutEnv(DecDctEnv *env);
DecDctEnv *DecDCTGetEnv(DecDctEnv *env);
// Mode bit 0: 24-bit pixels (else 16-bit); bit 1: set bit 15 of 16-bit pixels.
void DecDCTin(const uint16_t *codes, int mode);
// The next n words of pixels; zeros past the decoded ones.
void DecDCTout(uint32_t *buffer, int32_t n);
int DecDCTinSync(int mode);
int DecDCToutSync(int mode);
DecDctCallback DecDCTinCallback(DecDctCallback fn);
DecDctCallback DecDCToutCallback(DecDctCallback fn);
