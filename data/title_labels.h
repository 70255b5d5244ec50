// The title menu's seven label plates, 112 × 16 pixels each, in a normal
// and a selected look, from the first source that has them: a mod's PNG, a
// label drawn from its text with the embedded Archivo Black font, or a
// built-in 4-bit picture with a 16-colour palette (used only when the font
// cannot be read).
#pragma once

#include <stdint.h>

enum {
    kTitleLabelCount = 7,
    kTitleLabelWidth = 112,
    kTitleLabelHeight = 16,
    kTitleLabelRgbaBytes = kTitleLabelWidth * kTitleLabelHeight * 4,
    kTitleLabelRgbRowBytes = kTitleLabelWidth * 3,
    kTitleLabelRgbBytes = kTitleLabelRgbRowBytes * kTitleLabelHeight,
    kTitlePictureCount = 6,
    kTitlePicturePlate = 4, // palette index of the plate
    kTitleLabelModFileMax = 128 * 1024 * 1024,
    kTitleLabelModPathMax = 1599,
};

// The mod's picture for a label (0..6): red, green, blue and alpha a pixel,
// or null. Tried once per label and look for each mods generation.
const uint8_t *MenuImage(int32_t label, int32_t selected);
// The label drawn from its text: red, green and blue a pixel, rows of 336
// bytes; null for a label above 6 or when the font cannot be read. Drawn
// once per process.
const uint8_t *MenuLabelFontPixels(int32_t label, int32_t selected);
// The 4-bit palette index of pixel (x, y) of built-in picture 0..5; the
// plate's index 4 outside them.
int32_t TitleImageIndex(int32_t picture, int32_t x, int32_t y);
// The 15-bit colour of a palette index (& 15) in the selected or the normal
// palette.
uint16_t TitleImageColor(int32_t selected, int32_t index);
