// Car paint: a body colour written as fixed gradients into fixed places of
// a car's body texture image (its palette area), then the image uploaded.
#pragma once

#include <stdint.h>

enum {
    kCarPaintCount = 18,          // an index of 18 or more (or negative) paints 0
    kCarImageWords = 16384,       // a car image: 64 x 256 16-bit words
    kCarPaintPrimaryLight = 14513,
    kCarPaintPrimaryBase = 14384, // the three- and four-stop gradients of the primary
    kCarPaintSecondaryBase3 = 14387,
    kCarPaintSecondaryBase4 = 14388,
    kCarPaintFiveStopPrimary = 15089,
    kCarPaintFiveStopSecondary = 15094,
    kCarPaintSlots3A = 9,
    kCarPaintSlots3B = 8,
    kCarPaintSlots4 = 4,
};

// Light and dark colour of each paint, 15-bit with bit 15 set.
extern const uint16_t g_BodyColorPrimary[kCarPaintCount];
extern const uint16_t g_BodyColorSecondary[kCarPaintCount];
// Word offsets of the gradients from their base.
extern const uint16_t g_PaintSlots3StopA[kCarPaintSlots3A];
extern const uint16_t g_PaintSlots3StopB[kCarPaintSlots3B];
extern const uint16_t g_PaintSlots4Stop[kCarPaintSlots4];

// Paints image (the car image's 16-bit words, little-endian, at any byte
// address): which 0 the primary body colour, 1 the secondary.
void ApplyBodyColours(int32_t paint, uint8_t *image, int32_t which);
void ApplyPrimaryBodyColor(int32_t paint, uint8_t *image);
void ApplySecondaryBodyColor(int32_t paint, uint8_t *image);
// The same on the current car model slot's image, then uploaded; nothing
// when the current slot has no image.
void SetPrimaryBodyColor(int32_t paint);
void SetSecondaryBodyColor(int32_t paint);
