// A test encoder for the console's movie frames: YCbCr 4:2:0 macroblocks,
// forward DCT, quantisation with MPEG-1's default intra matrix, MPEG-1's AC
// codes with escapes, bitstream version 2 (plain 10-bit DC values). Plain
// and slow; it serves the test discs, not speed or quality.
#pragma once

#include <stdint.h>

#include <vector>

enum {
    kDiscMdecHeaderBytes = 8,
    kDiscMdecVersion = 2,
};

// Encodes an RGB picture (width × height × 3 bytes, rows top to bottom; both
// sizes multiples of 16) with quantisation scale 1..63: the 8-byte header
// (readable length in 32-bit words, 0x3800, scale, version) and the bits,
// macroblocks column by column from the left, each column top to bottom,
// ended by the 10-bit end marker and padded to 32 bits.
std::vector<uint8_t> DiscMdecEncode(const uint8_t *rgb, int width, int height, int scale);

// The finest scale whose frame fits maxBytes; a frame that does not fit even
// at scale 63 comes back cut to maxBytes (its header still claims the whole).
std::vector<uint8_t> DiscMdecEncodeFit(const uint8_t *rgb, int width, int height, uint64_t maxBytes);
