// The title menu's label plates: the picture of a label from the first
// source that has it (a mod's picture, the font's, the built-in one) and
// its drawing as runs of 1-pixel-high tiles, row by row.
#pragma once

#include <stdint.h>

struct PacketTag;

enum {
    kTitleLabelAlphaOpaque = 128,
    kTitleLabelNoPicture = 6, // a built-in picture number that holds only the plate
};

// Exactly one of the three sources is set: rgba (a mod's, 4 bytes a pixel),
// rgb (the font's, 3 bytes a pixel) or indexAt (a built-in picture's 4-bit
// palette index of a pixel, the plate's index 4 not drawn).
struct TitleLabelPicture {
    const uint8_t *rgba;
    const uint8_t *rgb;
    int32_t (*indexAt)(int32_t picture, int32_t x, int32_t y);
    int32_t picture;
    int32_t selected;
    int32_t background; // 0xRRGGBB of the plate drawn beneath the rows; -1 none
};

TitleLabelPicture FindTitleLabelPicture(int32_t label, int32_t selected);
// Rows 1..16 of the picture at (x, y); the address past what was queued.
uint8_t *DrawTitleLabelPicture(PacketTag *entry, uint8_t *at, const TitleLabelPicture *picture, int32_t x, int32_t y,
                               int32_t rows);
