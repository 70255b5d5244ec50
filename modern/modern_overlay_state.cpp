// The GPU environment words a 2D replay tracks: draw mode, texture window,
// drawing area and offset, as the console's 0xE1..0xE5 commands set them.
#include "modern/modern_overlay.h"

// The display height in lines. The drawing area's bottom is clamped to it, and scissor heights are
// scaled against it.
enum {
    kDisplayLines = 240,
};

// Zeroes every field, then starts with no texture window. The area's top starts at the origin so
// that an 0xE4 word with no 0xE3 before it measures from there.
void ModernOverlayStateInit(OverlayState *state, int32_t originY)
{
    *state = OverlayState{};
    state->window = kOverlayNoWindow;
    state->originY = originY;
    state->areaTop = originY;
}

// Moves bit 10 into the sign bit and shifts it back arithmetically. For example, 0x3FF gives 1023,
// 0x400 gives -1024 and 0x7FF gives -1.
static int32_t SignExtend11(uint32_t value)
{
    return (int32_t)(value << 21) >> 21;
}

// Masks and offsets are in 8-texel units; the window keeps the bits the
// mask leaves and puts the offset's in their place.
static uint32_t TextureWindow(uint32_t word)
{
    const uint32_t maskX = word & 0x1F, maskY = (word >> 5) & 0x1F;
    const uint32_t offsetX = (word >> 10) & 0x1F, offsetY = (word >> 15) & 0x1F;
    // Both masks zero means the console wraps nothing, which is stored as the no-window value
    // rather than an identity mask.
    if (maskX == 0 && maskY == 0) {
        return kOverlayNoWindow;
    }
    // Example: maskX = 3 and offsetX = 1 give andU = ~24 & 0xFF = 0xE7 and orU = 8. The packed
    // word holds andU, andV, orU and orV in bytes 0 to 3.
    const uint32_t andU = ~(maskX * 8) & 0xFF, andV = ~(maskY * 8) & 0xFF;
    const uint32_t orU = ((offsetX & maskX) * 8) & 0xFF, orV = ((offsetY & maskY) * 8) & 0xFF;
    return andU | andV << 8 | orU << 16 | orV << 24;
}

void ModernOverlayStateApplyWord(OverlayState *state, uint32_t word)
{
    // The command sits in the top byte; words other than 0xE1..0xE5 leave the state unchanged.
    switch (word >> 24) {
    case 0xE1:
        state->drawMode = (int32_t)(word & 0x1FF);
        break;
    case 0xE2:
        state->window = TextureWindow(word);
        break;
    case 0xE3:
        // 0xE3 only records the top-left corner. The rectangle is computed when 0xE4 arrives, so
        // an area's 0xE3 must come before its 0xE4 for the new top to count.
        state->hasScissor = 1;
        state->scissorX = (int32_t)(word & 0x3FF);
        state->areaTop = (int32_t)((word >> 10) & 0x1FF);
        break;
    case 0xE4: {
        const int32_t right = (int32_t)(word & 0x3FF);
        int32_t bottom = (int32_t)((word >> 10) & 0x1FF);
        // A top above the display origin is raised to it, so scissorY is never negative.
        const int32_t top = state->areaTop > state->originY ? state->areaTop : state->originY;
        if (bottom > state->originY + kDisplayLines - 2) {
            bottom = state->originY + kDisplayLines - 1;
        }
        state->scissorWidth = right - state->scissorX + 1;
        state->scissorY = top - state->originY;
        state->scissorHeight = bottom - top + 1;
        // The area is marked empty when the right edge lies left of the left edge or the bottom
        // lies above the top.
        state->areaEmpty = state->scissorWidth < 1 || state->scissorHeight < 1;
        break;
    }
    case 0xE5:
        state->offsetX = SignExtend11(word & 0x7FF);
        state->offsetY = SignExtend11((word >> 11) & 0x7FF);
        break;
    default:
        break;
    }
}

// x is shifted by the overscan and scaled by targetWidth / logicalWidth, while y and height scale
// by targetHeight / 240 in 64-bit integers, truncated. Example: target 1280x960, logical width
// 320, overscan 0 turn (10,20,100,50) into (40,80,400,200).
void ModernOverlayStateScaleScissor(OverlayRect *rect, int32_t targetWidth, int32_t targetHeight, float logicalWidth,
                                    float overscan)
{
    // The negated comparison also rejects a NaN width; in every rejected case the rectangle is
    // left unscaled.
    if (!(logicalWidth > 0.0f) || targetWidth <= 0 || targetHeight <= 0) {
        return;
    }
    const float f = (float)targetWidth / logicalWidth;
    rect->x = (int32_t)(f * ((float)rect->x + overscan));
    rect->y = (int32_t)((int64_t)targetHeight * rect->y / kDisplayLines);
    rect->width = (int32_t)((float)rect->width * f);
    rect->height = (int32_t)((int64_t)targetHeight * rect->height / kDisplayLines);
}
