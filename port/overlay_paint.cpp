// The settings panel painted from the model: frame, title, tabs, rows with
// their values and arrows, and the footer with help and key hints. All
// positions are design units times the layout's scale.
#include "port/overlay_raster.h"

#include <string.h>

// Straight, not premultiplied, RGBA in 0..1; BlendPixel multiplies by alpha when it writes.
static const OverlayColour kText = {0.93f, 0.95f, 0.98f, 1.0f};
static const OverlayColour kMuted = {0.6f, 0.65f, 0.73f, 1.0f};
static const OverlayColour kAccent = {0.27f, 0.62f, 1.0f, 1.0f};
static const OverlayColour kBody = {0.075f, 0.082f, 0.102f, 0.96f};
static const OverlayColour kBorder = {1.0f, 1.0f, 1.0f, 0.1f};
static const OverlayColour kQuit = {1.0f, 0.45f, 0.42f, 1.0f};
static const char kKeyHint[] = "Up/Down select   Left/Right change   PgUp/PgDn page   Esc resume";

// Copies the colour and replaces only its alpha, to make translucent variants of the palette.
static OverlayColour WithAlpha(OverlayColour colour, float alpha)
{
    colour.a = alpha;
    return colour;
}

// A hairline: one pixel high whatever the scale.
static void Hairline(OverlaySurface *surface, float s, float x, float y, float width)
{
    // Position and width scale with s, but the height stays 1.0 pixel and the radius 0, so the
    // line stays one pixel thick at any scale.
    FillRoundRect(surface, x * s, y * s, width * s, 1.0f, 0.0f, WithAlpha(kText, 0.1f));
}

static void PaintTabs(OverlaySurface *surface, const OverlayModel *model, float s)
{
    // Tab rectangles come from OverlayTabRect in design units. Only the current page gets the
    // tinted background, and each label is centred on its tab with the baseline 22.5 units below
    // the tab top.
    for (int32_t tab = 0; tab < kOverlayPageCount; tab++) {
        const OverlayRect r = OverlayTabRect(tab);
        const bool current = tab == model->page;
        if (current) {
            FillRoundRect(surface, (float)r.left * s, (float)r.top * s, (float)r.width * s, (float)r.height * s,
                          8.0f * s, WithAlpha(kAccent, 0.18f));
        }
        DrawText(surface, OverlayPageName(tab), kOverlayAlignCentre, ((float)r.left + (float)r.width * 0.5f) * s,
                 ((float)r.top + 17.0f + 5.5f) * s, 15.0f * s, current ? kText : kMuted);
    }
}

static void PaintArrows(OverlaySurface *surface, float s, float c, bool selected)
{
    // Each side is a chevron of two segments meeting at the row centre c. The left one points left
    // at x 329.5, the right one points right at 556.5, and their midpoint, 443, is the value
    // column's centre.
    const OverlayColour colour = selected ? kAccent : WithAlpha(kMuted, 0.75f);
    DrawSegment(surface, 334.5f * s, (c - 5.0f) * s, 329.5f * s, c * s, 2.0f * s, colour);
    DrawSegment(surface, 334.5f * s, (c + 5.0f) * s, 329.5f * s, c * s, 2.0f * s, colour);
    DrawSegment(surface, 551.5f * s, (c - 5.0f) * s, 556.5f * s, c * s, 2.0f * s, colour);
    DrawSegment(surface, 551.5f * s, (c + 5.0f) * s, 556.5f * s, c * s, 2.0f * s, colour);
}

static void PaintRow(OverlaySurface *surface, const OverlayModel *model, const OverlaySetting *settings,
                     int32_t count, int32_t row, float s)
{
    // t is the row top; c is the middle of the 46-unit row, and the text baseline sits 6 units
    // below it.
    const float t = (float)OverlayRowTop(count, row);
    const float c = t + 23.0f;
    const float baseline = c + 6.0f;
    const bool selected = row == model->row;
    if (selected) {
        // The 40-unit band leaves 3 units above and below inside the 46-unit row; a 3-unit accent
        // bar marks the left edge.
        FillRoundRect(surface, 16.0f * s, (t + 3.0f) * s, 568.0f * s, 40.0f * s, 9.0f * s,
                      WithAlpha(kAccent, 0.16f));
        FillRoundRect(surface, 20.0f * s, (c - 10.0f) * s, 3.0f * s, 20.0f * s, 1.5f * s, kAccent);
    }
    const OverlayColour label = WithAlpha(kText, selected ? 1.0f : 0.82f);
    // Rows 0..count-1 are settings, row count is Resume and row count+1 is Quit, giving count+2
    // rows in all.
    if (row < count) {
        const OverlaySetting &setting = settings[row];
        DrawText(surface, setting.label, kOverlayAlignLeft, 32.0f * s, baseline * s, 17.0f * s, label);
        int32_t index = setting.get(model);
        // Clamps the index because some getters return stored values unchecked. This needs
        // valueCount of at least 1.
        index = index < 0 ? 0 : (index >= setting.valueCount ? setting.valueCount - 1 : index);
        DrawText(surface, setting.valueNames[index], kOverlayAlignCentre, (float)OverlayValueCentre() * s,
                 baseline * s, 17.0f * s, WithAlpha(kText, selected ? 1.0f : 0.9f));
        PaintArrows(surface, s, c, selected);
    } else if (row == count) {
        DrawText(surface, "Resume game", kOverlayAlignLeft, 32.0f * s, baseline * s, 17.0f * s, label);
    } else {
        DrawText(surface, "Quit game", kOverlayAlignLeft, 32.0f * s, baseline * s, 17.0f * s, kQuit);
    }
}

void OverlayPaint(OverlaySurface *surface, const OverlayModel *model, const OverlayLayout *layout)
{
    if (surface->pixels == nullptr) {
        return;
    }
    // Clears every pixel, including the extra last row, to transparent before painting.
    memset(surface->pixels, 0, (size_t)surface->width * (size_t)surface->height * 4u);
    const float s = layout->scale;
    int32_t count = 0;
    const OverlaySetting *settings = OverlayPageSettings(model->page, &count);
    const float height = (float)OverlayDesignHeight(count + 2);

    // The whole panel is filled with the faint border colour first. The body is then drawn 1 pixel
    // inset on every side, in pixels rather than design units, so a one-pixel border stays visible
    // at any scale.
    FillRoundRect(surface, 0.0f, 0.0f, (float)kOverlayDesignWidth * s, height * s, 16.0f * s, kBorder);
    FillRoundRect(surface, 1.0f, 1.0f, (float)kOverlayDesignWidth * s - 2.0f, height * s - 2.0f, 15.0f * s, kBody);

    DrawText(surface, "Settings", kOverlayAlignLeft, 32.0f * s, 40.0f * s, 26.0f * s, kText);
    DrawText(surface, "GAME PAUSED", kOverlayAlignRight, 568.0f * s, 38.0f * s, 14.0f * s, kMuted);
    PaintTabs(surface, model, s);
    Hairline(surface, s, 32.0f, 116.0f, 536.0f);
    for (int32_t row = 0; row < count + 2; row++) {
        PaintRow(surface, model, settings, count, row, s);
    }

    // The footer starts 74 units above the panel bottom: a hairline, then the help text at +28 and
    // the key hints at +54.
    const float f = height - 74.0f;
    Hairline(surface, s, 32.0f, f, 536.0f);
    DrawText(surface, OverlayRowHelp(settings, count, model->row), kOverlayAlignLeft, 32.0f * s, (f + 28.0f) * s,
             14.0f * s, kMuted);
    DrawText(surface, kKeyHint, kOverlayAlignLeft, 32.0f * s, (f + 54.0f) * s, 13.0f * s, WithAlpha(kMuted, 0.7f));

    // The first pixel of the extra row is written directly, because BlendPixel refuses that row.
    // Its opaque black is what the surface's own header describes for the dimming quad.
    uint8_t *extra = surface->pixels + (size_t)(surface->height - 1) * (size_t)surface->width * 4u;
    extra[0] = 0;
    extra[1] = 0;
    extra[2] = 0;
    extra[3] = 255;
}
