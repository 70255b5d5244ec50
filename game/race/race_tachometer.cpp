// The tachometer: the car's layout (read from the car specification or the
// built-in one), the needle quad, and per frame the needle, gear and speed
// digits, the dial between its two draw-mode packets and the shift light.
#include "game/race/race_hud_local.h"

#include "data/le_read.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "port/hud_config.h"
#include "port/speed_display.h"
#include "tesk/src/tesk/libgte.h"

#include <stdio.h>

// Where a car specification keeps its tachometer layout: the 36 bytes from
// 312 that the drivetrain does not read and the car catalog does not
// rewrite, in the layout's field order. A guess, to confirm against a real
// disc.
enum {
    // Offsets count bytes from the start of the car specification; the 16-bit values are read
    // little-endian and the rest one byte each.
    kTachoSpecCentre = 312,    // x, y: i16 each
    kTachoSpecDial = 316,      // the four offsets: x, y i16 each
    kTachoSpecSpeed = 320,
    kTachoSpecGear = 324,
    kTachoSpecShift = 328,
    kTachoSpecNeedle = 332,    // tip length, tip half-width, tail length, tail half-width: u8
    kTachoSpecAngles = 336,    // at 0 and 10,000 rpm: i16 each
    kTachoSpecColours = 340,   // normal, then alternate: r g b each
    kTachoSpecEnd = 346,
};
static_assert(kTachoSpecEnd <= kCarSpecBytes - 4, "the layout ends before the top speed");

enum {
    kScreenW = 320, kScreenH = 240,
    kTachoRpmFull = 10000,
    kTachoDialFade = 96,   // frames of a dial change
    kTachoDialDim = 32,
    kShiftLightSize = 16,
    // Digits are 8x8 cells placed side by side from u 0 on row v 16 of the HUD page, so digit d
    // starts at u = 8d.
    kDigitSize = 8, kDigitV = 16,
    kSpeedDigitMax = 999,
};

TachoLayout g_TachoLayout = g_BuiltInTachoLayout;
// Until BuildTachoNeedleQuad fills it, the quad is all zero, so every corner turns onto the pivot.
TachoNeedlePoint g_TachoNeedleQuad[4];

static int32_t OnScreen(int32_t x, int32_t y)
{
    return x >= 0 && x < kScreenW && y >= 0 && y < kScreenH;
}

// Answers 0 on null input or any failed check. All reads go into a local copy first, so a refused
// spec leaves *layout untouched.
int32_t ReadTachoLayout(const uint8_t *spec, TachoLayout *layout)
{
    if (spec == nullptr || layout == nullptr) {
        return 0;
    }
    TachoLayout read = {};
    read.centreX = LeReadS16(spec + kTachoSpecCentre);
    read.centreY = LeReadS16(spec + kTachoSpecCentre + 2);
    int16_t *const offsets[][2] = {{&read.dialX, &read.dialY}, {&read.speedX, &read.speedY},
                                   {&read.gearX, &read.gearY}, {&read.shiftX, &read.shiftY}};
    for (int32_t i = 0; i < 4; i++) {
        *offsets[i][0] = LeReadS16(spec + kTachoSpecDial + 4 * i);
        *offsets[i][1] = LeReadS16(spec + kTachoSpecDial + 4 * i + 2);
        // Each point is checked at the centre plus its offset: a centre of 240,180 with an offset
        // of 100,0 gives x 340 and refuses the layout.
        if (!OnScreen(read.centreX + *offsets[i][0], read.centreY + *offsets[i][1])) {
            return 0;
        }
    }
    read.tipLength = spec[kTachoSpecNeedle];
    read.tipHalfWidth = spec[kTachoSpecNeedle + 1];
    read.tailLength = spec[kTachoSpecNeedle + 2];
    read.tailHalfWidth = spec[kTachoSpecNeedle + 3];
    read.angleAt0 = LeReadS16(spec + kTachoSpecAngles);
    read.angleAt10000 = LeReadS16(spec + kTachoSpecAngles + 2);
    for (int32_t c = 0; c < 3; c++) {
        read.normal[c] = spec[kTachoSpecColours + c];
        read.alternate[c] = spec[kTachoSpecColours + 3 + c];
    }
    // Equal angles are refused because the needle would then stand still at every rpm.
    if (!OnScreen(read.centreX, read.centreY) || read.angleAt0 == read.angleAt10000) {
        return 0;
    }
    *layout = read;
    return 1;
}

void BuildTachoNeedleQuad(void)
{
    // A spec that fails any check is replaced by the built-in layout as a whole, never mixed field
    // by field.
    if (!ReadTachoLayout(g_CarSpec, &g_TachoLayout)) {
        g_TachoLayout = g_BuiltInTachoLayout;
        fprintf(stderr, "zorv race: car tachometer layout not recognised; using the built-in layout\n");
    }
    const TachoLayout &l = g_TachoLayout;
    // Corners around the pivot with the needle pointing up (negative y): the tail half-widths sit
    // below and the tip half-widths above, left side first.
    g_TachoNeedleQuad[0] = {(int16_t)-l.tailHalfWidth, (int16_t)l.tailLength};
    g_TachoNeedleQuad[1] = {(int16_t)-l.tipHalfWidth, (int16_t)-l.tipLength};
    g_TachoNeedleQuad[2] = {(int16_t)l.tailHalfWidth, (int16_t)l.tailLength};
    g_TachoNeedleQuad[3] = {(int16_t)l.tipHalfWidth, (int16_t)-l.tipLength};
    g_TachoNeedleSprite.x = (int16_t)(l.centreX + l.dialX);
    g_TachoNeedleSprite.y = (int16_t)(l.centreY + l.dialY);
    RaceHudRebuildDials();
}

void DrawHudDigit(PacketTag *entry, int32_t x, int32_t y, int32_t digit, int32_t clut)
{
    // Out-of-range digits are clamped, so a gear of 12 draws a 9 and -1 draws a 0.
    const int32_t d = digit < 0 ? 0 : digit > 9 ? 9 : digit;
    RaceHudSprite(entry, x, y, kDigitSize, kDigitSize, kDigitSize * d, kDigitV, clut);
}

void DrawSpeedDigits(int32_t x, int32_t y, int32_t value)
{
    PacketTag *entry = RaceHudEntry(0);
    if (entry == nullptr) {
        return;
    }
    // Clamped to 0..999 and always drawn as three digits with leading zeros: 87 draws 0 8 7, and
    // 1234 draws 9 9 9.
    const int32_t v = value < 0 ? 0 : value > kSpeedDigitMax ? kSpeedDigitMax : value;
    x += g_TachoLayout.speedX;
    y += g_TachoLayout.speedY;
    DrawHudDigit(entry, x, y, v / 100, kHudClutWhite);
    DrawHudDigit(entry, x + kDigitSize, y, v / 10 % 10, kHudClutWhite);
    DrawHudDigit(entry, x + 2 * kDigitSize, y, v % 10, kHudClutWhite);
    RaceHudCloseMode(entry, kHudPage);
}

// The needle's colour and the dial's colour table and brightness.
struct TachoLook {
    int32_t rgb[3];
    int32_t dialClut;
    int32_t brightness;
};

// Mode 1 fades the needle toward grey 32 and dims the dial. Mode 3 holds it dim up to level 32 and
// then brightens it back. Mode 2 uses the alternate colour and the dark dial table. Any other mode
// keeps the normal look.
static TachoLook TachoLookFor(int32_t mode, int32_t level)
{
    const TachoLayout &l = g_TachoLayout;
    TachoLook look = {{l.normal[0], l.normal[1], l.normal[2]}, kHudClutDial, kHudLevelNeutral};
    if (mode == 1) {
        const int32_t u = level < 0 ? 0 : level > kTachoDialFade ? kTachoDialFade : level;
        for (int32_t c = 0; c < 3; c++) {
            // A linear blend over 96 steps: a normal channel of 224 at u 48 gives (224*48 +
            // 32*48)/96 = 128.
            look.rgb[c] = (l.normal[c] * (kTachoDialFade - u) + kTachoDialDim * u) / kTachoDialFade;
        }
        look.brightness = kHudLevelNeutral - u;
    } else if (mode == 3) {
        // Up to level 32 the needle stays at 32 and the dial at brightness 32; above that, u =
        // level - 32, capped at 96.
        const int32_t lit = level > kTachoDialDim;
        int32_t u = 0;
        if (lit) {
            u = level - kTachoDialDim < kTachoDialFade ? level - kTachoDialDim : kTachoDialFade;
        }
        const int32_t weight = lit ? kTachoDialDim * (kTachoDialFade - u) : kTachoDialDim * kTachoDialFade;
        for (int32_t c = 0; c < 3; c++) {
            // At level 80, u is 48 and the weight is 32*48, so a normal channel of 224 gives (1536
            // + 48*224)/96 = 128.
            look.rgb[c] = (weight + u * l.normal[c]) / kTachoDialFade;
        }
        // The dial brightness follows level until level passes 128, then holds at neutral.
        look.brightness = !lit ? kTachoDialDim : level - kTachoDialDim > kTachoDialFade ? kHudLevelNeutral : level;
    } else if (mode == 2) {
        look.rgb[0] = l.alternate[0], look.rgb[1] = l.alternate[1], look.rgb[2] = l.alternate[2];
        look.dialClut = kHudClutDialDark;
    }
    return look;
}

// A needle point turned by the angle (products in 64 bits, each sum cut
// toward zero) and moved to the pivot.
static void TurnPoint(const TachoNeedlePoint &p, int32_t s, int32_t c, int32_t cx, int32_t cy, int32_t *x,
                      int32_t *y)
{
    *x = (int32_t)(((int64_t)p.x * c - (int64_t)p.y * s) / 4096) + cx;
    *y = (int32_t)(((int64_t)p.x * s + (int64_t)p.y * c) / 4096) + cy;
}

void DrawTachometer(int32_t rpm, int32_t shiftLight, int32_t mode, int32_t level)
{
    PacketTag *entry = RaceHudEntry(0);
    if (entry == nullptr) {
        return;
    }
    const TachoLayout &l = g_TachoLayout;
    const int32_t cx = HudRightX(l.centreX), cy = l.centreY;
    // rpm is clamped to 0..10000 and widened to 64 bits so that its product with the angle span
    // cannot overflow.
    const int64_t r = rpm < 0 ? 0 : rpm > kTachoRpmFull ? kTachoRpmFull : rpm;
    // Linear between the two end angles, in rsin/rcos units where 4096 is a full turn: going from
    // 0 to 2048, 5000 rpm gives 1024.
    const int32_t angle = (int32_t)(l.angleAt0 + r * (l.angleAt10000 - l.angleAt0) / kTachoRpmFull);
    const int32_t s = rsin(angle), c = rcos(angle);
    int32_t x[4], y[4];
    for (int32_t i = 0; i < 4; i++) {
        // rsin and rcos return the sine and cosine scaled by 4096, which TurnPoint divides back
        // out.
        TurnPoint(g_TachoNeedleQuad[i], s, c, cx, cy, &x[i], &y[i]);
    }
    const TachoLook look = TachoLookFor(mode, level);
    DrawFlatQuad(entry, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], look.rgb[0], look.rgb[1], look.rgb[2], 0,
                 kDraw2dNoModeBit);
    DrawHudDigit(entry, cx + l.gearX, cy + l.gearY, g_PlayerCar.player.gear, g_HudGlyphClut);
    DrawSpeedDigits(cx, cy, SpeedDisplayValue(g_PlayerCar.speed));

    // The dial is a kept slot rather than a new primitive: its brightness, colour table and x are
    // rewritten every frame before it is linked into the entry.
    RaceHudSlots *slots = RaceHudCurrentSlots();
    slots->dial.r0 = slots->dial.g0 = slots->dial.b0 = (uint8_t)look.brightness;
    slots->dial.clut = (uint16_t)look.dialClut;
    slots->dial.x0 = (int16_t)HudRightX(g_TachoNeedleSprite.x);
    RaceHudLinkOnce(entry, &slots->dialPage9, &slots->dialPage9);
    RaceHudLinkOnce(entry, &slots->dial, &slots->dial);
    RaceHudLinkOnce(entry, &slots->dialPage10, &slots->dialPage10);

    // Any non-zero shiftLight lights the 16x16 tile red (255,32,32); otherwise it stays dark grey.
    const int32_t lit = shiftLight != 0;
    g_RenderState.primWrite = AddTilePrim(entry, g_RenderState.primWrite, cx + l.shiftX, cy + l.shiftY,
                                          kShiftLightSize, kShiftLightSize, lit ? 255 : 32, 32, 32);
}
