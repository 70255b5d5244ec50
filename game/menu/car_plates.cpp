// The car's name plate (plate, class, maker emblem and name) and the two
// alternate panels of the shops. Both fade or grow by a direction kept in
// the widget state: a shrinking step is taken before drawing and a growing
// one after, so the last frame out draws nothing and the first frame in
// draws the closed level.
#include "game/menu/car_panels.h"

#include "game/car/car_identity.h"
#include "game/data/garage_data.h"
#include "game/draw/draw_2d.h"
#include "game/menu/menu_runtime.h"
#include "game/scene/frame_context.h"

enum {
    kPlateX = 256,
    kPlateY = 360,
    kClassX = 287,
    kClassY = 360,
    kEmblemY = 376,
    kNameY = 392,
    kClassDigitLast = 4, // unlock levels 0..4 show the digits 1..5
    kPanelAX0 = 168,
    kPanelAX1 = 196,
    kPanelAYTop = 158,
    kPanelAYBottom = 159,
    kPanelBX0 = 192,
    kPanelBX1 = 270,
    kPanelBYTop = 297,
    kPanelBYBottom = 296,
};

const uint8_t s_carManufacturers[kCarPanelCarCount] = {0, 0, 0, 1, 2, 2, 2, 3, 3, 3, 0, 2, 3};
const CarPanelSprite s_manufacturerSprites[kCarManufacturerCount] = {
    {274, 20, 80, 188}, {261, 32, 0, 188}, {262, 32, 100, 188}, {246, 48, 32, 188}};
const CarPanelSprite s_carNameSprites[kCarPanelCarCount] = {
    {252, 42, 10, 48},  {262, 32, 72, 48},  {262, 32, 124, 48}, {242, 52, 0, 64},  {253, 40, 116, 80},
    {252, 42, 62, 80},  {263, 32, 176, 80}, {254, 40, 64, 64},  {260, 34, 122, 64}, {247, 48, 160, 64},
    {250, 44, 164, 48}, {252, 42, 10, 96},  {246, 48, 4, 80},
};

// Returns level + step clamped to 0..maximum; for example level 500, step 20, maximum 508 gives
// 508. A step of 0 only clamps, which DrawMenuAltPanel uses to bound a stored level for drawing
// without moving it.
static int32_t StepClamped(int32_t level, int32_t step, int32_t maximum)
{
    const int32_t next = level + step;
    return next < 0 ? 0 : next > maximum ? maximum : next;
}

// Draws a garage-sheet sprite with the same value in all three colour channels, so grey works as
// the sprite's brightness.
static void DrawSheetSprite(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                            int32_t grey)
{
    DrawSprite(entry, x, y, w, h, u, v, grey, grey, grey, kGarageSheetClut, 0, 0, kGarageSheetPage);
}

static void DrawPlate(int32_t car, int32_t grey)
{
    // The unsigned cast also rejects negative car indices, so a car of -1 draws nothing rather
    // than reading before the tables.
    if ((uint32_t)car >= kCarPanelCarCount || g_DrawBuffer == nullptr) {
        return;
    }
    const int32_t level = GetCarUnlockLevel(car);
    // A car with a negative unlock level has no class to show, so none of its plate pieces are
    // drawn.
    if (level < 0) {
        return;
    }
    PacketTag *entry = &g_DrawBuffer->ot0[0];
    // Unlock levels 0..4 pick the class sprite of the same index; any higher level falls back to
    // the last class sprite.
    const GaragePiece &cls = g_CarClassSprites[level <= kClassDigitLast ? level : kCarClassSpriteCount - 1];
    DrawSheetSprite(entry, kClassX, kClassY, cls.width, cls.height, cls.u, cls.v, grey);
    // A maker byte of 4 or more is drawn with emblem 0, which keeps the lookup inside the four
    // emblem sprites.
    const uint32_t maker = s_carManufacturers[car] < kCarManufacturerCount ? s_carManufacturers[car] : 0;
    const CarPanelSprite &emblem = s_manufacturerSprites[maker];
    DrawSheetSprite(entry, emblem.x, kEmblemY, emblem.width, kCarEmblemHeight, emblem.u, emblem.v, grey);
    const CarPanelSprite &name = s_carNameSprites[car];
    DrawSheetSprite(entry, name.x, kNameY, name.width, kCarNameHeight, name.u, name.v, grey);
    const GaragePiece &plate = g_CarNamePlate;
    DrawSheetSprite(entry, kPlateX, kPlateY, plate.width, plate.height, plate.u, plate.v, grey);
}

void DrawCarNamePlate(struct MenuWidgetState *widget)
{
    if (widget == nullptr) {
        return;
    }
    // Direction 0 means no transition, and it also resets the level, so the next fade in starts
    // from nothing.
    const int32_t direction = widget->namePlateDirection;
    if (direction == 0) {
        widget->namePlateLevel = 0;
        return;
    }
    // A shrinking step comes before drawing. At level 5 with a step of -10, the level reaches 0
    // and nothing is drawn that frame.
    if (direction < 0) {
        widget->namePlateLevel = StepClamped(widget->namePlateLevel, direction, kCarSpecPanelLevelMax);
    }
    // Brightness is level / 4, so the full level of 508 draws at 127. Level 0 is skipped.
    if (widget->namePlateLevel > 0) {
        DrawPlate(widget->namePlateCar, widget->namePlateLevel / 4);
    }
    // A growing step comes after drawing. Starting from 0 with a step of 20, the first frame draws
    // nothing, the next draws at 20 / 4 = 5, and the plate reaches 508 after 26 steps.
    if (direction > 0) {
        widget->namePlateLevel = StepClamped(widget->namePlateLevel, direction, kCarSpecPanelLevelMax);
    }
}

static void DrawPanelQuad(const GaragePiece &t, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    if (g_DrawBuffer == nullptr) {
        return;
    }
    // The whole piece (u..u+width, v..v+height) is stretched over the rectangle, so the texture
    // scales with the panel's height.
    const int32_t u1 = t.u + t.width, v1 = t.v + t.height;
    GameDrawTexturedQuad(&g_DrawBuffer->ot0[0], x0, y0, x1, y0, x0, y1, x1, y1, t.u, t.v, u1, t.v, t.u, v1, u1, v1,
                         kDraw2dNeutralColour, kDraw2dNeutralColour, kDraw2dNeutralColour, kGarageSheetClut, 1, 0,
                         kGarageSheetPage);
}

// A closed panel draws nothing: at level 0 its quad would be an upside-down
// sliver that the GPU still fills.
static void DrawPanelA(int32_t level)
{
    if (level >= 1) {
        // Panel A grows two rows each way per level. Level 1 gives half 0 and spans y 158..159;
        // level 14 gives half 26 and spans 132..185.
        const int32_t half = 2 * level - 2;
        DrawPanelQuad(g_MenuAltPanelA, kPanelAX0, kPanelAX1, kPanelAYTop - half, kPanelAYBottom + half);
    }
}

static void DrawPanelB(int32_t level)
{
    // Panel B grows one row each way per level. Level 1 spans y 296..297; level 16 spans 281..312.
    if (level >= 1) {
        DrawPanelQuad(g_MenuAltPanelB, kPanelBX0, kPanelBX1, kPanelBYTop - level, kPanelBYBottom + level);
    }
}

void DrawMenuAltPanel(struct MenuWidgetState *widget)
{
    if (widget == nullptr) {
        return;
    }
    // The levels are reset only when both directions are 0. With one panel still moving, the other
    // keeps its level.
    if (widget->panelADirection == 0 && widget->panelBDirection == 0) {
        widget->panelALevel = 0;
        widget->panelBLevel = 0;
        return;
    }
    const int32_t a = widget->panelADirection, b = widget->panelBDirection;
    if (a < 0) {
        widget->panelALevel = StepClamped(widget->panelALevel, a, kAltPanelALevelMax);
    }
    if (b < 0) {
        widget->panelBLevel = StepClamped(widget->panelBLevel, b, kAltPanelBLevelMax);
    }
    // The stored levels are clamped only for drawing, so a level set out of range elsewhere still
    // draws within 0..14 and 0..16.
    DrawPanelA(StepClamped(widget->panelALevel, 0, kAltPanelALevelMax));
    DrawPanelB(StepClamped(widget->panelBLevel, 0, kAltPanelBLevelMax));
    if (a > 0) {
        widget->panelALevel = StepClamped(widget->panelALevel, a, kAltPanelALevelMax);
    }
    if (b > 0) {
        widget->panelBLevel = StepClamped(widget->panelBLevel, b, kAltPanelBLevelMax);
    }
}
