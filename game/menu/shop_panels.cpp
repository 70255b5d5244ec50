// The showroom's small panels: the price panels of the two shops, the car
// counter, the purchase prompt's buttons and the car select's transmission
// badge. Each draws into entry 0 of ordering table 0; within a panel the
// frames are queued last, so they lie beneath the labels and digits.
#include "game/data/menu_sprites.h"
#include "game/draw/draw_2d.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/shop_screens.h"
#include "game/scene/frame_context.h"

// Panel slide levels are kept in two places: the two price panels use file statics and both
// counters use the widget state's counterSlide. Each frame PanelOffset steps a level with
// MenuWidgetStepLevel up to 25 and turns it into an upward shift, so a panel's rows, which rest
// below the screen at y 502, 542 or 539, rise into view. The purchase prompt and the transmission
// badge are drawn at fixed positions with no slide. A caller passes its step each frame and gets
// no drawing while the level is below 11 or the draw buffer is missing.
enum {
    kPanelSlideMax = 25,
    kPanelFirstDrawn = 11,
    kPanelRise = 35,        // pixels per slide step
    kPanelRiseSteps = 10,
    kPanelFrameWidth = 153,
    kPanelFrameHeight = 35,
    kPanelFrameAbove = 10,  // the frame's top above its row
    kMoneyRowY = 502,
    kPriceRowY = 542,
    kMoneyLabelX = 23,
    kPriceLabelX = 24,
    kAmountFieldX = 33,     // ten right-aligned digits: seven end at x 113
    kCurrencyX = 137,
    kCounterRowY = 539,
    kCounterLabelX = 23,
    kCounterCountX = 44,
    kCounterSeparatorX = 124,
    kCounterTotalX = 68,
    kOwnedCountMax = 13,
    kCounterTotalMax = 99,
    kPromptY = 68,
    kPromptYesX = 184,
    kPromptNoX = 218,
    kPromptBoxSize = 32,
    kPromptIconInset = 8,
    kPromptNoIconX = 227,
    kBadgeX = 163,
    kBadgeY = 384,
    kBadgeWidth = 26,
    kBadgeHeight = 25,
    kBadgeRowY = 389,
    kBadgeManualLabelX = 173,
    kBadgeAutomaticLabelX = 174,
    kBadgeManualDigitX = 165,
    kBadgeAutomaticDigitX = 166,
    kBadgeGearsFirst = 4,
    kBadgeGearsLast = 6,
    kBadgeOutlineBlend = -1,
};

static int32_t s_carShopPanelSlide;
static int32_t s_engineerShopPanelSlide;

static PacketTag *PanelEntry(void)
{
    return g_DrawBuffer != nullptr ? &g_DrawBuffer->ot0[0] : nullptr;
}

static void DrawShowroomSprite(PacketTag *entry, int32_t id, int32_t x, int32_t y, int32_t level)
{
    const ShowroomSprite &s = g_ShowroomSprites[id];
    // At the neutral colour level this argument is 1, otherwise 0, so dimmed sprites such as the
    // badge's pass 0.
    const int32_t shadeOff = level == kDraw2dNeutralColour ? 1 : 0;
    DrawSprite(entry, x, y, s.width, s.height, s.u, s.v, level, level, level, s.clut, shadeOff, 0,
               kShowroomSpritePage);
}

static void DrawPanelFrame(int32_t x, int32_t y, int32_t width, int32_t height, const ShowroomFrame &frame)
{
    GameDrawMenuButton(x, y, width, height, frame.r, frame.g, frame.b);
}

static void DrawAmount(int32_t x, int32_t y, int32_t value)
{
    // Negative amounts are drawn as 0.
    GameDrawNumber(x, y, kNumberLarge | kNumberRightAlign, value < 0 ? 0u : (uint32_t)value, kDraw2dNeutralColour,
                   kDraw2dNeutralColour, kDraw2dNeutralColour, kShowroomDigitClut, 0);
}

// The slide to draw at (the level rule of the menu widgets), -1 for none.
static int32_t PanelOffset(int32_t *slide, int32_t step)
{
    // Level 11 gives 0, level 16 gives 175, and level 21 or more gives 350 (ten steps). Levels
    // below 11 give -1, and the caller then draws nothing; at 350 the money row sits at 502 - 350
    // = 152.
    const int32_t s = MenuWidgetStepLevel(slide, step, kPanelSlideMax);
    if (s < kPanelFirstDrawn) {
        return -1;
    }
    const int32_t e = s - kPanelFirstDrawn < kPanelRiseSteps ? s - kPanelFirstDrawn : kPanelRiseSteps;
    return kPanelRise * e;
}

static void DrawPricePanel(int32_t *slide, int32_t step, int32_t money, int32_t price, int32_t priceLabel)
{
    const int32_t rise = PanelOffset(slide, step);
    PacketTag *entry = PanelEntry();
    if (rise < 0 || entry == nullptr) {
        return;
    }
    // Both rows shift by the same rise; each frame starts 10 pixels above its row and is 35 tall.
    const int32_t moneyY = kMoneyRowY - rise, priceY = kPriceRowY - rise;
    DrawShowroomSprite(entry, kShowroomMoneyLabel, kMoneyLabelX, moneyY, kDraw2dNeutralColour);
    DrawAmount(kAmountFieldX, moneyY, money);
    DrawShowroomSprite(entry, kShowroomCurrency, kCurrencyX, moneyY, kDraw2dNeutralColour);
    DrawShowroomSprite(entry, priceLabel, kPriceLabelX, priceY, kDraw2dNeutralColour);
    DrawAmount(kAmountFieldX, priceY, price);
    DrawShowroomSprite(entry, kShowroomCurrency, kCurrencyX, priceY, kDraw2dNeutralColour);
    // The frames are queued after the labels and digits.
    DrawPanelFrame(0, moneyY - kPanelFrameAbove, kPanelFrameWidth, kPanelFrameHeight, g_ShowroomPanelFrame);
    DrawPanelFrame(0, priceY - kPanelFrameAbove, kPanelFrameWidth, kPanelFrameHeight, g_ShowroomPanelFrame);
}

void DrawCarShopPricePanel(int32_t step, int32_t money, int32_t price)
{
    DrawPricePanel(&s_carShopPanelSlide, step, money, price, kShowroomPriceLabel);
}

void DrawEngineerShopPricePanel(int32_t step, int32_t money, int32_t price)
{
    DrawPricePanel(&s_engineerShopPanelSlide, step, money, price, kShowroomTuneUpLabel);
}

static int32_t ClampCount(int32_t value, int32_t maximum)
{
    return value < 0 ? 0 : value > maximum ? maximum : value;
}

static void DrawCounterRow(struct MenuWidgetState *widget, int32_t step, int32_t count, int32_t total)
{
    if (widget == nullptr) {
        return;
    }
    const int32_t rise = PanelOffset(&widget->counterSlide, step);
    PacketTag *entry = PanelEntry();
    if (rise < 0 || entry == nullptr) {
        return;
    }
    const int32_t y = kCounterRowY - rise;
    DrawShowroomSprite(entry, kShowroomCounterLabel, kCounterLabelX, y, kDraw2dNeutralColour);
    DrawAmount(kCounterCountX, y, count);
    DrawShowroomSprite(entry, kShowroomCounterSeparator, kCounterSeparatorX, y, kDraw2dNeutralColour);
    DrawAmount(kCounterTotalX, y, total);
    DrawPanelFrame(0, y - kPanelFrameAbove, kPanelFrameWidth, kPanelFrameHeight, g_ShowroomPanelFrame);
}

void DrawOwnedCarCounter(struct MenuWidgetState *widget, int32_t step, int32_t owned)
{
    // The owned count is shown against a fixed total of 13 and is clamped to 0..13.
    DrawCounterRow(widget, step, ClampCount(owned, kOwnedCountMax), kOwnedCountMax);
}

void DrawCarCounter(struct MenuWidgetState *widget, int32_t step, int32_t position, int32_t total)
{
    // The total is clamped to 0..99 and the position is capped at that total: position 120 of 150
    // shows 99 of 99, and position -2 shows 0.
    const int32_t shownTotal = ClampCount(total, kCounterTotalMax);
    const int32_t shown = position < shownTotal ? position : shownTotal;
    DrawCounterRow(widget, step, ClampCount(shown, kCounterTotalMax), shownTotal);
}

void DrawShopPromptButtons(FrameContext *draw, int32_t choice, int32_t locked)
{
    // Both the given context and g_DrawBuffer must be non-null, but the entries come from
    // draw->ot0.
    if (draw == nullptr || g_DrawBuffer == nullptr) {
        return;
    }
    PacketTag *entry = &draw->ot0[0];
    // A nonzero choice puts the cursor box on Yes at x 184; zero puts it on No at x 218.
    const int32_t boxX = choice != 0 ? kPromptYesX : kPromptNoX;
    DrawMenuCursorBox(boxX, kPromptY, kPromptBoxSize, kPromptBoxSize, locked != 0);
    DrawShowroomSprite(entry, kShowroomYesIcon, kPromptYesX + kPromptIconInset, kPromptY + kPromptIconInset,
                       kDraw2dNeutralColour);
    DrawShowroomSprite(entry, kShowroomNoIcon, kPromptNoIconX, kPromptY + kPromptIconInset, kDraw2dNeutralColour);
    DrawPanelFrame(kPromptYesX, kPromptY, kPromptBoxSize, kPromptBoxSize, g_ShowroomPromptFrame);
    DrawPanelFrame(kPromptNoX, kPromptY, kPromptBoxSize, kPromptBoxSize, g_ShowroomPromptFrame);
}

void DrawTransmissionBadge(int32_t transmission, int32_t gears, int32_t level)
{
    PacketTag *entry = PanelEntry();
    if (entry == nullptr || gears < kBadgeGearsFirst || gears > kBadgeGearsLast) {
        return;
    }
    // All three parts of the badge share this grey, e.g. level 128 gives 32.
    const int32_t grey = level / 4;
    // Only value 1 is manual; any other value draws the automatic label and digit offsets.
    const bool manual = transmission == 1;
    DrawShowroomSprite(entry, manual ? kShowroomManualLabel : kShowroomAutomaticLabel,
                       manual ? kBadgeManualLabelX : kBadgeAutomaticLabelX, kBadgeRowY, grey);
    // Gear digit sprites are consecutive from kShowroomGearDigit4, so 4, 5 and 6 gears pick
    // offsets 0, 1 and 2; other counts were rejected above.
    DrawShowroomSprite(entry, kShowroomGearDigit4 + (gears - kBadgeGearsFirst),
                       manual ? kBadgeManualDigitX : kBadgeAutomaticDigitX, kBadgeRowY, grey);
    DrawRectOutline(entry, kBadgeX, kBadgeY, kBadgeWidth, kBadgeHeight, grey, grey, grey, kBadgeOutlineBlend);
}
