// The editor's whole-canvas moves: one-pixel scrolls that wrap around, the
// two mirror images and the two quarter turns. Each works through a copy of
// the canvas, so every pixel reads the canvas as it was.
#include "game/menu/team_logo.h"

#include "game/sound/sound_cues.h"

#include <string.h>

// Eight 4-bit pixels fill each 32-bit word, so a row takes kTeamLogoSize / 8 words.
enum {
    kLast = kTeamLogoSize - 1,
    kWordsPerRow = kTeamLogoSize / 8,
    kCueMove = 1,
    kCueTurn = 8,
};

// Coordinates are masked with kLast, so -1 reads index kLast. Pixel x sits in word x / 8 of its
// row, at bit x % 8 * 4; for example, x = 11 is word 1, bits 12 to 15.
int32_t TeamLogoPixel(const uint32_t *canvas, int32_t x, int32_t y)
{
    x &= kLast;
    y &= kLast;
    return (int32_t)(canvas[y * kWordsPerRow + x / 8] >> (x % 8 * 4) & 15);
}

// Clears the pixel's four bits and ORs in the low four bits of colour; any higher bits of colour
// are dropped.
void SetTeamLogoPixel(uint32_t *canvas, int32_t x, int32_t y, int32_t colour)
{
    x &= kLast;
    y &= kLast;
    const int32_t shift = x % 8 * 4;
    uint32_t &word = canvas[y * kWordsPerRow + x / 8];
    word = (word & ~(15u << shift)) | ((uint32_t)colour & 15) << shift;
}

// New pixel (x, y) = old pixel source(x, y).
template <typename Source>
static void RemapTeamLogo(Source source)
{
    // Every new pixel is read from this copy. Reading the live canvas instead would pick up pixels
    // already rewritten in this pass, which would smear a scroll across the whole row or column.
    uint32_t old[kTeamLogoWordCount];
    memcpy(old, g_TeamLogoCanvas, sizeof old);
    for (int32_t y = 0; y < kTeamLogoSize; y++) {
        for (int32_t x = 0; x < kTeamLogoSize; x++) {
            int32_t sx = 0, sy = 0;
            source(x, y, &sx, &sy);
            SetTeamLogoPixel(g_TeamLogoCanvas, x, y, TeamLogoPixel(old, sx, sy));
        }
    }
}

void ScrollTeamLogoUp(void)
{
    // Each new pixel takes the one below it, so the image moves up by one row.
    RemapTeamLogo([](int32_t x, int32_t y, int32_t *sx, int32_t *sy) { *sx = x, *sy = y + 1; });
    PlaySoundCue(kCueMove);
}

void ScrollTeamLogoDown(void)
{
    RemapTeamLogo([](int32_t x, int32_t y, int32_t *sx, int32_t *sy) { *sx = x, *sy = y - 1; });
    PlaySoundCue(kCueMove);
}

void ScrollTeamLogoLeft(void)
{
    RemapTeamLogo([](int32_t x, int32_t y, int32_t *sx, int32_t *sy) { *sx = x + 1, *sy = y; });
    PlaySoundCue(kCueMove);
}

void ScrollTeamLogoRight(void)
{
    RemapTeamLogo([](int32_t x, int32_t y, int32_t *sx, int32_t *sy) { *sx = x - 1, *sy = y; });
    PlaySoundCue(kCueMove);
}

void FlipTeamLogoVertical(void)
{
    RemapTeamLogo([](int32_t x, int32_t y, int32_t *sx, int32_t *sy) { *sx = x, *sy = kLast - y; });
    PlaySoundCue(kCueTurn);
}

void FlipTeamLogoHorizontal(void)
{
    RemapTeamLogo([](int32_t x, int32_t y, int32_t *sx, int32_t *sy) { *sx = kLast - x, *sy = y; });
    PlaySoundCue(kCueTurn);
}

void RotateTeamLogoCw(void)
{
    // Tracing one corner: new (0, 0) takes old (0, kLast), the bottom-left, which is the pixel a
    // clockwise quarter turn brings to the top-left.
    RemapTeamLogo([](int32_t x, int32_t y, int32_t *sx, int32_t *sy) { *sx = y, *sy = kLast - x; });
    PlaySoundCue(kCueTurn);
}

void RotateTeamLogoCcw(void)
{
    RemapTeamLogo([](int32_t x, int32_t y, int32_t *sx, int32_t *sy) { *sx = kLast - y, *sy = x; });
    PlaySoundCue(kCueTurn);
}
