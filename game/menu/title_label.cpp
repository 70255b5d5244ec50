// A label plate is drawn row by row: each run of equal pixels becomes one
// 1-pixel-high tile, transparent and plate-coloured runs are skipped, and
// for the font's and the built-in pictures one tile of the plate colour is
// queued after the rows so that it lies beneath them.
#include "game/menu/title_label.h"

#include "data/title_labels.h"
#include "game/draw/draw_2d.h"
#include "game/menu/frontend.h"
#include "game/menu/menu_runtime.h"

enum { kPixelSkipped = -1 };

static int32_t PackColour(int32_t r, int32_t g, int32_t b)
{
    return (r << 16) | (g << 8) | b;
}

// 15-bit colour, red in the low bits, to 8 bits a channel.
static int32_t ExpandColour(uint16_t colour)
{
    return PackColour((colour & 31) << 3, ((colour >> 5) & 31) << 3, ((colour >> 10) & 31) << 3);
}

// The built-in pictures: the entries before DUEL in order, SAVE&LOAD and
// OPTION after them; DUEL has none.
static int32_t BuiltInPicture(int32_t label)
{
    static const int8_t kPictures[kMainMenuEntryCount] = {0, 1, 2, 3, kTitleLabelNoPicture, 4, 5};
    return kPictures[label];
}

TitleLabelPicture FindTitleLabelPicture(int32_t label, int32_t selected)
{
    TitleLabelPicture picture = {};
    picture.selected = selected;
    picture.background = -1;
    picture.rgba = MenuImage(label, selected);
    if (picture.rgba != nullptr) {
        return picture;
    }
    picture.rgb = MenuLabelFontPixels(label, selected);
    if (picture.rgb != nullptr) {
        picture.background = PackColour(picture.rgb[6], picture.rgb[7], picture.rgb[8]);
        return picture;
    }
    picture.indexAt = TitleImageIndex;
    picture.picture = BuiltInPicture(label);
    picture.background = ExpandColour(TitleImageColor(selected, kTitlePicturePlate));
    return picture;
}

static int32_t LabelPixel(const TitleLabelPicture *picture, int32_t x, int32_t y)
{
    const int32_t at = y * kTitleLabelWidth + x;
    if (picture->rgba != nullptr) {
        const uint8_t *p = picture->rgba + 4 * at;
        return p[3] >= kTitleLabelAlphaOpaque ? PackColour(p[0], p[1], p[2]) : kPixelSkipped;
    }
    if (picture->rgb != nullptr) {
        const uint8_t *p = picture->rgb + 3 * at;
        const int32_t colour = PackColour(p[0], p[1], p[2]);
        return colour == picture->background ? kPixelSkipped : colour;
    }
    const int32_t index = picture->indexAt(picture->picture, x, y);
    return index == kTitlePicturePlate ? kPixelSkipped : ExpandColour(TitleImageColor(picture->selected, index));
}

static uint8_t *QueueColourTile(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h,
                                int32_t colour)
{
    return AddTilePrim(entry, at, x, y, w, h, (colour >> 16) & 255, (colour >> 8) & 255, colour & 255);
}

uint8_t *DrawTitleLabelPicture(PacketTag *entry, uint8_t *at, const TitleLabelPicture *picture, int32_t x, int32_t y,
                               int32_t rows)
{
    if (rows <= 0) {
        return at;
    }
    rows = rows > kTitleLabelHeight ? kTitleLabelHeight : rows;
    for (int32_t row = 0; row < rows; row++) {
        int32_t start = 0;
        while (start < kTitleLabelWidth) {
            const int32_t colour = LabelPixel(picture, start, row);
            int32_t end = start + 1;
            while (end < kTitleLabelWidth && LabelPixel(picture, end, row) == colour) {
                end++;
            }
            if (colour != kPixelSkipped) {
                at = QueueColourTile(entry, at, x + start, y + row, end - start, 1, colour);
            }
            start = end;
        }
    }
    if (picture->background >= 0) {
        at = QueueColourTile(entry, at, x, y, kTitleLabelWidth, rows, picture->background);
    }
    return at;
}

uint8_t *DrawTitleMenuLabel(PacketTag *entry, uint8_t *at, int32_t label, int32_t x, int32_t y, int32_t rows,
                            int32_t highlighted)
{
    if ((uint32_t)label >= kMainMenuEntryCount || rows <= 0) {
        return at;
    }
    const TitleLabelPicture picture = FindTitleLabelPicture(label, highlighted);
    return DrawTitleLabelPicture(entry, at, &picture, x, y, rows);
}
