/*
 * Derives gradients from a paint's light and dark colours and writes them as little-endian 16-bit
 * words at fixed word offsets of a car image. ApplyBodyColours builds the three-, four- and
 * five-stop gradients from per-channel halves and thirds, then writes either the primary or the
 * secondary set. The secondary sets sit a few words past the primary's, at the same slot offsets.
 * SetBodyColour does the same on the current model slot's image and then uploads that image.
 */
#include "game/car/car_paint.h"

#include "data/car_model.h"
#include "data/le_read.h"

enum {
    kChannelMask = 31,
    kHalfMask = 0x3DEF, // each 5-bit channel halved
    kMaskBit = 0x8000,
};

const uint16_t g_BodyColorPrimary[kCarPaintCount] = {
    0xBE73, 0xA080, 0x8A14, 0xCA52, 0x9153, 0xA0E6, 0x95C2, 0x90D0, 0xC148,
    0x9091, 0xACC4, 0x9CF4, 0x8C63, 0xBD31, 0x90C5, 0xA633, 0xCA0C, 0xA5AB,
};
const uint16_t g_BodyColorSecondary[kCarPaintCount] = {
    0x9929, 0x9040, 0x892C, 0xA108, 0x88CB, 0x9062, 0x8900, 0x8468, 0xA0A4,
    0x8C64, 0x9441, 0x908A, 0x8421, 0x9867, 0x8041, 0x890A, 0xA0C3, 0x8CA4,
};
const uint16_t g_PaintSlots3StopA[kCarPaintSlots3A] = {1, 65, 193, 257, 385, 577, 641, 769, 833};
const uint16_t g_PaintSlots3StopB[kCarPaintSlots3B] = {1, 65, 193, 385, 577, 641, 769, 833};
const uint16_t g_PaintSlots4Stop[kCarPaintSlots4] = {321, 449, 513, 1025};

// The highest word written is the secondary four-stop gradient's last at
// the last slot; it must lie inside a car image.
static_assert(kCarPaintSecondaryBase4 + 1025 + 3 < kCarImageWords, "paint stays inside the car image");

// The word index is doubled to a byte offset in 64-bit arithmetic, so the offset cannot wrap.
static void PutWord(uint8_t *image, uint32_t word, uint32_t value)
{
    LeWrite16(image + 2 * (uint64_t)word, value);
}

// Shifting right moves each channel's low bit into the channel below, and the mask clears those
// bits and bit 15. Two halves can then be added per channel without a carry: channels 21 and 10
// give 10 + 5 = 15.
static uint32_t Half(uint32_t colour)
{
    return colour >> 1 & kHalfMask;
}

// Per 5-bit channel (l + d) x numerator / 3, packed with the mask bit.
static uint32_t Third(uint32_t light, uint32_t dark, uint32_t numerator)
{
    // Worked channel: light 20 and dark 10 sum to 30, so numerator 2 gives 20 and numerator 1
    // gives 10.
    uint32_t out = kMaskBit;
    for (uint32_t shift = 0; shift < 15; shift += 5) {
        const uint32_t sum = (light >> shift & kChannelMask) + (dark >> shift & kChannelMask);
        out |= (numerator * sum / 3) << shift;
    }
    return out;
}

void ApplyBodyColours(int32_t paint, uint8_t *image, int32_t which)
{
    if (image == nullptr) {
        return;
    }
    // A negative paint becomes a large value when cast to unsigned, so it also falls back to paint
    // 0.
    const uint32_t index = (uint32_t)paint < kCarPaintCount ? (uint32_t)paint : 0;
    const uint32_t light = g_BodyColorPrimary[index], dark = g_BodyColorSecondary[index];
    const uint32_t mid = Half(light) + Half(dark);
    // Half clears bit 15, so the mask bit has to be set again.
    const uint32_t middle = mid | kMaskBit;
    const uint32_t three[3] = {light, middle, dark};
    const uint32_t four[4] = {light, Third(light, dark, 2), Third(light, dark, 1), dark};
    const uint32_t five[5] = {light, (Half(light) + Half(mid)) | kMaskBit, middle, (Half(dark) + Half(mid)) | kMaskBit,
                              dark};
    // Any value of which other than 0 writes the secondary set.
    const int primary = which == 0;
    if (primary) {
        PutWord(image, kCarPaintPrimaryLight, light);
        for (uint16_t slot : g_PaintSlots3StopA) {
            for (uint32_t k = 0; k < 3; k++) {
                PutWord(image, kCarPaintPrimaryBase + slot + k, three[k]);
            }
        }
    } else {
        // SecondaryBase3 is three words past the primary base, so at a shared slot this gradient
        // follows the primary's three words.
        for (uint16_t slot : g_PaintSlots3StopB) {
            for (uint32_t k = 0; k < 3; k++) {
                PutWord(image, kCarPaintSecondaryBase3 + slot + k, three[k]);
            }
        }
    }
    // SecondaryBase4 is four words past the primary base, so both four-stop gradients fit side by
    // side at each slot.
    const uint32_t base4 = primary ? kCarPaintPrimaryBase : kCarPaintSecondaryBase4;
    for (uint16_t slot : g_PaintSlots4Stop) {
        for (uint32_t k = 0; k < 4; k++) {
            PutWord(image, base4 + slot + k, four[k]);
        }
    }
    const uint32_t base5 = primary ? kCarPaintFiveStopPrimary : kCarPaintFiveStopSecondary;
    for (uint32_t k = 0; k < 5; k++) {
        PutWord(image, base5 + k, five[k]);
    }
}

void ApplyPrimaryBodyColor(int32_t paint, uint8_t *image)
{
    ApplyBodyColours(paint, image, 0);
}

void ApplySecondaryBodyColor(int32_t paint, uint8_t *image)
{
    ApplyBodyColours(paint, image, 1);
}

static void SetBodyColour(int32_t paint, int32_t which)
{
    const int32_t slot = g_CarModelSlot;
    // When no slot is chosen or the slot has no image loaded, nothing is painted or uploaded.
    if (slot < 0 || slot >= kCarModelSlots || g_CarImageSlots[slot] == nullptr) {
        return;
    }
    ApplyBodyColours(paint, g_CarImageSlots[slot], which);
    UploadCarImage(slot);
}

void SetPrimaryBodyColor(int32_t paint)
{
    SetBodyColour(paint, 0);
}

void SetSecondaryBodyColor(int32_t paint)
{
    SetBodyColour(paint, 1);
}
