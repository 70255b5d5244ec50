#pragma once

// Tables the game needs that the disc does not carry in a form we read.
// Every value here is our own: authored for this project, not taken from
// any release of the game. Each table says which module reads it.

#include <stdint.h>

// ---- Mirror badge styles (read by game/render, the rear-view mirror) ----
// The badge style 0..3 of the maker of each of the 13 cars; the last three
// bytes are not read.
enum { kCarMirrorBadgeStyleBytes = 16 };
extern const uint8_t g_CarMirrorBadgeStyles[kCarMirrorBadgeStyleBytes];

// ---- Default race record names (read by game/race/race_records) ----
// The driver names of the five default entries of every lap and race-time
// record table, six upper-case characters each.
enum { kDefaultRecordNameCount = 5, kDefaultRecordNameLength = 6 };
extern const char g_DefaultRecordNames[kDefaultRecordNameCount][kDefaultRecordNameLength + 1];

// ---- Menu dot-pattern overlay (read by game/draw, DrawBitPatternOverlay) ----
// 73 rows of 8 bytes: bytes 0..5 are six rows of 8 dots (bit 7 leftmost),
// byte 7 non-zero marks the end row (row 72 only). Rows 0 and 1 are the two
// fixed patterns, rows 2..71 the animation.
enum {
    kMenuOverlayPatternRows = 73,
    kMenuOverlayPatternRowBytes = 8,
    kMenuOverlayPatternBytes = 6,
    kMenuOverlayEndByte = 7,
};
extern const uint8_t g_MenuOverlayPatternTable[kMenuOverlayPatternRows][kMenuOverlayPatternRowBytes];

// ---- Car body colours (read by game/car/car_paint) ----
// The base colour of each of the 16 body colour choices as 5-bit red, green
// and blue.
enum { kCarBodyColourCount = 16 };
struct CarBodyColour {
    uint8_t red, green, blue;
};
extern const CarBodyColour kCarBodyColours[kCarBodyColourCount];

// ---- Title-menu label pictures (read by data/title_labels) ----
// 112 x 16 pixels of 4-bit palette indices, two a byte, the even pixel in
// the low nibble; index 4 is the plate.
enum {
    kTitleLabelRetailCount = 5,
    kTitleLabelPictureBytes = 896,
};
extern const uint8_t kTitleLabelRetailPictures[kTitleLabelRetailCount][kTitleLabelPictureBytes];
extern const uint8_t kTitleLabelCustomPicture[kTitleLabelPictureBytes];
