// The overlay's state machine: opening and closing, the navigation actions,
// the pointer, the hand-over of pending changes and the panel geometry.
#include "port/overlay_model.h"

#include <math.h>
#include <string.h>

// Help texts for the two rows after the settings, Resume then Quit.
static const char kResumeHelp[] = "Return to the game.";
static const char kQuitHelp[] = "Close the game.";

enum {
    kTabLeft = 32,
    kTabTop = 62,
    kTabWidth = 134,
    kTabHeight = 34,
    kFirstRowTop = 128,
    kActionGap = 14, // before "Resume game" and "Quit game"
    kDesignBaseHeight = 216,
    kDesignLayoutHeight = 820,
};

// The panel may take 94% of the window width, and its scale stays between 0.5 and 2.5.
static const double kLayoutWidthShare = 0.94;
static const double kLayoutMaxScale = 2.5;
static const double kLayoutMinScale = 0.5;
static const double kLayoutScaleStep = 8.0; // scales are multiples of 1/8

// Wraps over a row's own value count; a stored value outside the table
// still lands on one of its entries.
static int32_t WrapIndex(int32_t value, int32_t count)
{
    // C's % keeps the sign of value, so -1 % 5 is -1, which becomes 4; count must be above 0.
    int32_t r = value % count;
    return r < 0 ? r + count : r;
}

void OverlayModelOpen(OverlayModel *model, const PortConfig *config, const PortSessionOptions *session)
{
    // Changes not handed over yet and a quit request outlive a reopening.
    const OverlayModel before = *model;
    memset(model, 0, sizeof(*model));
    // A pending video edit keeps the edited config rather than the caller's, so an unapplied edit
    // survives. The memset puts page and row back at 0.
    model->config = before.videoChanged ? before.config : *config;
    model->session = before.sessionChanged ? before.session : *session;
    model->videoChanged = before.videoChanged;
    model->videoChangedAt = before.videoChangedAt;
    model->sessionChanged = before.sessionChanged;
    model->quitRequested = before.quitRequested;
    model->open = 1;
    model->dirty = 1;
}

void OverlayModelClose(OverlayModel *model)
{
    model->open = 0;
}

int32_t OverlayModelSettingCount(const OverlayModel *model)
{
    int32_t count = 0;
    OverlayPageSettings(model->page, &count);
    return count;
}

int32_t OverlayModelRowCount(const OverlayModel *model)
{
    return OverlayModelSettingCount(model) + 2;
}

void OverlayModelSelect(OverlayModel *model, int32_t row)
{
    if (row >= 0 && row < OverlayModelRowCount(model) && row != model->row) {
        model->row = row;
        model->dirty = 1;
    }
}

void OverlayModelSwitchPage(OverlayModel *model, int32_t page)
{
    if (page >= 0 && page < kOverlayPageCount && page != model->page) {
        model->page = page;
        model->row = 0;
        model->dirty = 1;
    }
}

static void MarkChange(OverlayModel *model, uint32_t now)
{
    // Page 0 holds the video settings; a video change is stamped with the time so
    // OverlayModelTakePending can hold it back.
    if (model->page == 0) {
        model->videoChanged = 1;
        model->videoChangedAt = now;
    } else {
        model->sessionChanged = 1;
    }
    model->dirty = 1;
}

// Steps the selected setting row's value by -1 or +1 with wrap; nothing on
// the Resume and Quit rows.
static void StepValue(OverlayModel *model, int32_t step, uint32_t now)
{
    int32_t count = 0;
    const OverlaySetting *settings = OverlayPageSettings(model->page, &count);
    if (settings == nullptr || model->row < 0 || model->row >= count) {
        return;
    }
    const OverlaySetting &setting = settings[model->row];
    // With valueCount 3, value 2 stepped by +1 becomes 0. A stored 7 stepped by -1 gives 6 % 3 =
    // 0.
    setting.set(model, WrapIndex(setting.get(model) + step, setting.valueCount));
    MarkChange(model, now);
}

static void Activate(OverlayModel *model, uint32_t now)
{
    const int32_t count = OverlayModelSettingCount(model);
    // Rows 0 to count - 1 are settings, row count is Resume, and row count + 1 is Quit.
    if (model->row < count) {
        StepValue(model, 1, now);
    } else if (model->row == count) {
        OverlayModelClose(model);
    } else {
        model->quitRequested = 1;
    }
}

static void MoveRow(OverlayModel *model, int32_t step)
{
    const int32_t rows = OverlayModelRowCount(model);
    // Up from row 0 wraps to the Quit row.
    const int32_t row = WrapIndex(model->row + step, rows);
    if (row != model->row) {
        model->row = row;
        model->dirty = 1;
    }
}

static void TurnPage(OverlayModel *model, int32_t step)
{
    // The page wraps and the row always goes back to 0.
    model->page = WrapIndex(model->page + step, kOverlayPageCount);
    model->row = 0;
    model->dirty = 1;
}

void OverlayModelDo(OverlayModel *model, int32_t action, uint32_t now)
{
    switch (action) {
    case kOverlayUp:
        MoveRow(model, -1);
        break;
    case kOverlayDown:
        MoveRow(model, 1);
        break;
    case kOverlayDecrease:
        StepValue(model, -1, now);
        break;
    case kOverlayIncrease:
        StepValue(model, 1, now);
        break;
    case kOverlayPreviousPage:
        TurnPage(model, -1);
        break;
    case kOverlayNextPage:
        TurnPage(model, 1);
        break;
    case kOverlayActivate:
        Activate(model, now);
        break;
    case kOverlayClose:
        OverlayModelClose(model);
        break;
    default:
        break;
    }
}

// The row whose band holds y, or -1.
static int32_t RowAt(int32_t settingCount, float y)
{
    for (int32_t row = 0; row < settingCount + 2; row++) {
        const float top = (float)OverlayRowTop(settingCount, row);
        if (y >= top && y < top + (float)kOverlayRowHeight) {
            return row;
        }
    }
    return -1;
}

void OverlayModelPointer(OverlayModel *model, int32_t click, uint32_t now, float x, float y)
{
    // The tab strip spans y 62 to 95 and x from 32 across one 134-pixel tab per page. A click at x
    // = 200 picks tab (200 - 32) / 134 = 1.
    if (y >= (float)kTabTop && y < (float)(kTabTop + kTabHeight) && x >= (float)kTabLeft &&
        x < (float)((int32_t)kTabLeft + (int32_t)kOverlayPageCount * (int32_t)kTabWidth)) {
        if (click) {
            const int32_t tab = (int32_t)((x - (float)kTabLeft) / (float)kTabWidth);
            // The clamp keeps float rounding at the strip's right edge on the last tab.
            OverlayModelSwitchPage(model, tab < kOverlayPageCount ? tab : kOverlayPageCount - 1);
        }
        return;
    }
    const int32_t count = OverlayModelSettingCount(model);
    // A point outside the design width or between row bands belongs to no row; a click there
    // closes the overlay, and hovering there does nothing.
    const int32_t row = x < 0.0f || x > (float)kOverlayDesignWidth ? -1 : RowAt(count, y);
    if (row < 0) {
        if (click) {
            OverlayModelClose(model);
        }
        return;
    }
    OverlayModelSelect(model, row);
    if (!click) {
        return;
    }
    if (row < count) {
        // A click left of the value centre steps down, anywhere else steps up.
        StepValue(model, x < (float)kOverlayValueCentre ? -1 : 1, now);
    } else if (row == count) {
        OverlayModelClose(model);
    } else {
        model->quitRequested = 1;
    }
}

OverlayPending OverlayModelTakePending(OverlayModel *model, uint32_t now)
{
    OverlayPending pending = {0, 0};
    if (model->sessionChanged) {
        pending.session = 1;
        model->sessionChanged = 0;
    }
    // Session changes are handed over at once. Video changes wait until the overlay is closed or
    // kOverlayVideoDelayMs has passed since the last video edit; the subtraction is unsigned, so a
    // wrapped millisecond clock still yields the elapsed time.
    if (model->videoChanged && (!model->open || now - model->videoChangedAt >= (uint32_t)kOverlayVideoDelayMs)) {
        pending.video = 1;
        model->videoChanged = 0;
    }
    return pending;
}

void OverlayModelAdopt(OverlayModel *model, const PortConfig *config)
{
    if (config != nullptr) {
        model->config = *config;
    }
    model->dirty = 1;
}

int32_t OverlayModelTakeQuit(OverlayModel *model)
{
    const int32_t quit = model->quitRequested;
    model->quitRequested = 0;
    return quit;
}

const char *OverlayRowHelp(const OverlaySetting *settings, int32_t settingCount, int32_t row)
{
    if (settings != nullptr && row >= 0 && row < settingCount) {
        return settings[row].help;
    }
    // Row settingCount gets the Resume text; every other row outside the settings gets the Quit
    // text.
    return row == settingCount ? kResumeHelp : kQuitHelp;
}

int32_t OverlayDesignHeight(int32_t rows)
{
    return kDesignBaseHeight + kOverlayRowHeight * rows;
}

void OverlayComputeLayout(int32_t rows, int32_t width, int32_t height, OverlayLayout *layout)
{
    // For a window 1080 high, byHeight = 1080 / 820, about 1.317; if that is the smaller value it
    // is floored to 10/8 = 1.25. The clamped values 0.5 and 2.5 are already multiples of 1/8.
    const double byWidth = (double)width * kLayoutWidthShare / (double)kOverlayDesignWidth;
    const double byHeight = (double)height / (double)kDesignLayoutHeight;
    double scale = byWidth < byHeight ? byWidth : byHeight;
    if (scale > kLayoutMaxScale) {
        scale = kLayoutMaxScale;
    } else if (scale < kLayoutMinScale) {
        scale = kLayoutMinScale;
    } else {
        scale = floor(scale * kLayoutScaleStep) / kLayoutScaleStep;
    }
    layout->scale = (float)scale;
    // Rounding up keeps the whole scaled design inside the panel. The centring uses integer
    // division and may go negative when the panel at minimum scale is larger than the window.
    layout->width = (int32_t)ceil((double)kOverlayDesignWidth * scale);
    layout->height = (int32_t)ceil((double)OverlayDesignHeight(rows) * scale);
    layout->left = (width - layout->width) / 2;
    layout->top = (height - layout->height) / 2;
}

int32_t OverlayRowTop(int32_t settingCount, int32_t row)
{
    const int32_t top = kFirstRowTop + kOverlayRowHeight * row;
    // Resume and Quit sit 14 pixels further down than the setting rows before them.
    return row < settingCount ? top : top + kActionGap;
}

OverlayRect OverlayTabRect(int32_t tab)
{
    // Tabs sit side by side, each 134 pixels wide.
    return {kTabLeft + kTabWidth * tab, kTabTop, kTabWidth, kTabHeight};
}

int32_t OverlayValueCentre(void)
{
    return kOverlayValueCentre;
}
