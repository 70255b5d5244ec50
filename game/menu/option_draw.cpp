// The option scene's menu pictures: the root menu, the class-record grid
// and its panel, the sound page and its volume bars. Everything lies in
// entry 0 of ordering table 0; a primitive queued earlier lies on top, and
// the draw mode of a run of sprites is queued right after them.
#include "game/data/option_data.h"
#include "game/draw/draw_2d.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/option_local.h"
#include "game/race/race_records.h"
#include "game/render/render_state.h"
#include "game/sound/sound_settings.h"
#include "game/scene/frame_context.h"

// Queues the option scene's menu pictures (the root labels, the class-record cells and detail
// panel, the sound labels and the volume bars) by threading one write cursor,
// g_RenderState.primWrite, through the queue helpers. Each routine reads the cursor, chains its
// primitives through `at` and stores the advanced cursor back, so the routines must run one after
// another within a frame. The class-record drawers turn each g_ClassRecords entry's grade into a
// medal and a frame, and the detail panel shows the record under the grid cursor. When
// OptionMenuEntry is null nothing is queued, but cursor arrows and hint bars are still drawn.
enum {
    kRootLabelX = 36,
    kRootLabelY = 148,
    kRowSpacing = 32,
    kCursorX = 20,
    kLabelHeight = 24,
    kClassMenuY = 56,
    kCellWidth = 32,
    kCellHeight = 80,
    kFrameV = 112,
    kFrameGradedU = 128,
    kFrameUngradedU = 96,
    kCellMarkWidth = 36,
    kCellMarkHeight = 88,
    kClearCountMax = 99,
    kClassNameDashes = 8,
    kSoundLabelY = 56,
    kVolumeBarMusicY = 208,
    kVolumeBarEffectsY = 248,
    kVolumeSegmentX = 98,
    kVolumeSegmentStep = 8,
    kAdjustMarkX = 68,
    kAdjustMarkWidth = 184,
    kAdjustMarkHeight = 40,
    kHintClassRecords = 0,
    kHintSound = 2,
};

struct OptionRootLabel {
    uint8_t width, u, v;
};

// One entry per root row in kOptionRootClassRecords..kOptionRootExit order: the label's width and
// its u, v on the option sheet. Every label is kLabelHeight tall and starts at kRootLabelX.
static const OptionRootLabel s_optionRootLabels[kOptionRootRows] = {
    {60, 0, 72}, {136, 64, 72}, {116, 0, 96}, {92, 116, 96}, {28, 208, 96},
};

PacketTag *OptionMenuEntry(void)
{
    // Null when either the draw buffer or the write cursor is missing; each drawer below then
    // skips its queuing rather than writing through a null cursor.
    return g_DrawBuffer != nullptr && g_RenderState.primWrite != nullptr ? &g_DrawBuffer->ot0[0] : nullptr;
}

uint8_t *OptionQueueSheetSprite(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, const OptionSheetSprite &sprite,
                                int32_t palette)
{
    return GameQueueSprite(entry, at, x, y, sprite.width, sprite.height, sprite.u, sprite.v, palette);
}

static uint8_t *QueueRootLabel(PacketTag *entry, uint8_t *at, int32_t row, int32_t y)
{
    const OptionRootLabel &label = s_optionRootLabels[row];
    return GameQueueSprite(entry, at, kRootLabelX, y, label.width, kLabelHeight, label.u, label.v,
                           kOptionSheetPalette);
}

void DrawOptionRootMenu(void)
{
    const OptionState *option = MenuOption();
    // The unsigned cast makes a negative row fail the bound too, so the arrow shows only for rows
    // 0..4 and only on the root page; the fade page also calls this and gets the labels without an
    // arrow.
    if (g_GameMode == kOptionPageRoot && (uint32_t)option->rootRow < kOptionRootRows) {
        // Row 2 puts the arrow at y = 148 + 32 * 2 = 212, level with that row's label.
        DrawMenuCursorArrow(kCursorX, kRootLabelY + kRowSpacing * option->rootRow);
    }
    PacketTag *entry = OptionMenuEntry();
    if (entry == nullptr) {
        return;
    }
    uint8_t *at = g_RenderState.primWrite;
    for (int32_t row = 0; row < kOptionRootRows; row++) {
        at = QueueRootLabel(entry, at, row, kRootLabelY + kRowSpacing * row);
    }
    // The draw mode queued after the five labels selects the option sheet page for that run of
    // sprites.
    g_RenderState.primWrite = QueueDrawModePrim(entry, at, kOptionSheetPage);
}

// A grade outside -1..3 draws as 0: no medal, the plain frame.
static int32_t ShownGrade(int32_t grade)
{
    return grade < -1 || grade > 3 ? 0 : grade;
}

static uint8_t *QueueClassCell(PacketTag *entry, uint8_t *at, int32_t index)
{
    const OptionPoint &cell = g_ClassRecordCellPoints[index];
    const ClassRecordCellSprites &art = g_ClassRecordCellSprites;
    const int32_t grade = ShownGrade(g_ClassRecords[index].grade);
    // Grade 1 takes medals[0] with medalPalette; grades 2 and 3 share medals[1] and differ only in
    // palette, gradePalettes[0] or [1] (grade 3 → grade - 2 = 1). The medal is queued before the
    // frame, so it lies on top of it.
    if (grade >= 1) {
        const OptionSheetSprite &medal = art.medals[grade == 1 ? 0 : 1];
        const int32_t palette = grade == 1 ? art.medalPalette : art.gradePalettes[grade - 2];
        at = OptionQueueSheetSprite(entry, at, cell.x + art.medalX, cell.y + art.medalY, medal, palette);
    }
    // Grades 1..3 use the frame at u 128 with the next palette word; grades -1 and 0 use the frame
    // at u 96 with the base palette word.
    const int32_t u = grade > 0 ? kFrameGradedU : kFrameUngradedU;
    const int32_t palette = grade > 0 ? kClassRecordPaletteWord + 1 : kClassRecordPaletteWord;
    return GameQueueSprite(entry, at, cell.x, cell.y, kCellWidth, kCellHeight, u, kFrameV, palette);
}

void DrawClassRecordGrid(void)
{
    const OptionState *option = MenuOption();
    // Only rows 0 and 1 exist on the class-record menu; the unsigned cast also rejects negative
    // rows.
    if ((uint32_t)option->classRecordRow < 2) {
        DrawMenuCursorArrow(kCursorX, kClassMenuY + kRowSpacing * option->classRecordRow);
    }
    PacketTag *entry = OptionMenuEntry();
    if (entry != nullptr) {
        uint8_t *at = g_RenderState.primWrite;
        // The two left-menu labels reuse the root menu's sheet art: the class-records label at y
        // 56 and the exit label one row below, at 88.
        at = QueueRootLabel(entry, at, kOptionRootClassRecords, kClassMenuY);
        at = QueueRootLabel(entry, at, kOptionRootExit, kClassMenuY + kRowSpacing);
        // Closes the label run on the option sheet page before the cells start their own run,
        // which is closed on the class-record page below.
        at = QueueDrawModePrim(entry, at, kOptionSheetPage);
        for (int32_t i = 0; i < kClassRecordCellCount; i++) {
            at = QueueClassCell(entry, at, i);
        }
        g_RenderState.primWrite = QueueDrawModePrim(entry, at, kClassRecordPage);
    }
    DrawOptionHintBar(kHintClassRecords);
}

static uint8_t *QueueDigit(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t digit)
{
    OptionSheetSprite glyph = g_OptionSheetPlaces.digit0;
    glyph.u = (uint8_t)(glyph.u + glyph.width * digit);
    return OptionQueueSheetSprite(entry, at, x, y, glyph, kClassRecordPaletteWord);
}

void DrawClassRecordDetail(void)
{
    const OptionState *option = MenuOption();
    PacketTag *entry = OptionMenuEntry();
    if (entry == nullptr) {
        return;
    }
    // A negative column becomes 0 and any other is taken modulo 6. Column 5, the last, and a row
    // of 0 or less both read row 0, so index = column + 6 * row stays within 0..10 (column 4, row
    // 1 → 10).
    const int32_t column = option->gridColumn < 0 ? 0 : option->gridColumn % kClassRecordGridColumns;
    const int32_t row = column == kClassRecordGridColumns - 1 || option->gridRow <= 0 ? 0 : 1;
    const int32_t index = column + kClassRecordGridColumns * row;
    const ClassRecord &record = g_ClassRecords[index];
    const OptionSheetPlaces &places = g_OptionSheetPlaces;
    uint8_t *at = g_RenderState.primWrite;

    at = OptionQueueSheetSprite(entry, at, 184, 60, places.classLabel, kClassRecordPaletteWord);
    // Both rows of a column show the same class digit, column + 1.
    at = QueueDigit(entry, at, 228, 60, column + 1); // classes count from 1
    // A grade of -1 shows eight dashes, each one dash-width to the right of the last, in place of
    // the class name.
    if (record.grade == -1) {
        for (int32_t i = 0; i < kClassNameDashes; i++) {
            at = OptionQueueSheetSprite(entry, at, 184 + places.dash.width * i, 74, places.dash, kClassRecordPaletteWord);
        }
    } else {
        at = OptionQueueSheetSprite(entry, at, 184, 74, g_ClassRecordNameSprites[index], kClassRecordPaletteWord);
    }
    // Clamped to 0..99 so that two digits always suffice: 123 shows as 99, and 7 shows as 0 then
    // 7.
    const int32_t clears = record.clears < 0 ? 0 : record.clears > kClearCountMax ? (int32_t)kClearCountMax : record.clears;
    at = OptionQueueSheetSprite(entry, at, 184, 96, places.clearLabel, kClassRecordPaletteWord);
    at = QueueDigit(entry, at, 232, 96, clears / 10);
    at = QueueDigit(entry, at, 240, 96, clears % 10);
    // This mode closes the run of sheet sprites above; the line and tiles queued after it lie
    // beneath the text.
    at = QueueDrawModePrim(entry, at, kClassRecordPage);
    at = GameQueueLine(entry, at, 184, 110, 232, 110, 255, 255, 255);
    // The two black tiles are queued before the white 126×66 tile, so they lie on it and leave a
    // white frame: one pixel at the sides, two at top and bottom, and a two-pixel white band
    // between y 86 and 88.
    at = AddTilePrim(entry, at, 180, 56, 124, 30, 0, 0, 0);
    at = AddTilePrim(entry, at, 180, 88, 124, 30, 0, 0, 0);
    at = AddTilePrim(entry, at, 179, 54, 126, 66, 255, 255, 255);
    if (g_GameMode == kOptionPageClassGrid) {
        // Queued after the cells, so beneath them.
        const OptionPoint &cell = g_ClassRecordCellPoints[index];
        // A 36×88 tile placed 2 pixels left of and 4 pixels above a 32×80 cell sticks out 2 pixels
        // on each side and 4 at top and bottom, framing the chosen cell in green.
        at = AddTilePrim(entry, at, cell.x - 2, cell.y - 4, kCellMarkWidth, kCellMarkHeight, 0, 255, 0);
    }
    g_RenderState.primWrite = at;
}

void DrawVolumeBar(int32_t volume, int32_t y)
{
    PacketTag *entry = OptionMenuEntry();
    if (entry == nullptr) {
        return;
    }
    const OptionSheetPlaces &places = g_OptionSheetPlaces;
    // Clamped to 0..kOptionVolumeMax before the segment loop, so a bad setting never draws past
    // the right cap.
    const int32_t shown = volume < 0 ? 0 : volume > kOptionVolumeMax ? kOptionVolumeMax : volume;
    uint8_t *at = g_RenderState.primWrite;
    at = OptionQueueSheetSprite(entry, at, 78, y + 10, places.volumeCapLeft, kClassRecordPaletteWord);
    at = OptionQueueSheetSprite(entry, at, 228, y + 10, places.volumeCapRight, kClassRecordPaletteWord);
    // The loop runs shown + 1 times, so volume 0 still shows one segment and volume 15 shows
    // sixteen, the last at x 98 + 8 * 15 = 218.
    for (int32_t i = 0; i <= shown; i++) {
        at = OptionQueueSheetSprite(entry, at, kVolumeSegmentX + kVolumeSegmentStep * i, y + 4, places.volumeSegment,
                              kClassRecordPaletteWord);
    }
    at = QueueDrawModePrim(entry, at, kClassRecordPage);
    // The black tile queued before the white 180×32 tile lies on it and leaves a white border, one
    // pixel at the sides and two at top and bottom.
    at = AddTilePrim(entry, at, 71, y + 2, 178, 28, 0, 0, 0);
    g_RenderState.primWrite = AddTilePrim(entry, at, 70, y, 180, 32, 255, 255, 255);
}

void DrawSoundOptionScreen(const SoundOptionState *sound)
{
    if ((uint32_t)sound->row < 3) {
        DrawMenuCursorArrow(kCursorX, kSoundLabelY + kRowSpacing * sound->row);
    }
    PacketTag *entry = OptionMenuEntry();
    if (entry != nullptr) {
        uint8_t *at = g_RenderState.primWrite;
        // The three sound rows' labels go at y 56, 88 and 120 on the class-record page.
        for (int32_t row = 0; row < 3; row++) {
            at = OptionQueueSheetSprite(entry, at, kRootLabelX, kSoundLabelY + kRowSpacing * row,
                                  g_OptionSheetPlaces.soundRows[row], kClassRecordPaletteWord);
        }
        g_RenderState.primWrite = QueueDrawModePrim(entry, at, kClassRecordPage);
    }
    DrawOptionHintBar(kHintSound);
    DrawVolumeBar(g_BgmVolumeSetting, kVolumeBarMusicY);
    DrawVolumeBar(g_SfxVolumeSetting, kVolumeBarEffectsY);
    // Fetched again so that the green mark below checks for an entry after the two bars have moved
    // the cursor on.
    entry = OptionMenuEntry();
    if (g_GameMode == kOptionPageSoundAdjust && entry != nullptr && (sound->row == 0 || sound->row == 1)) {
        // The mark starts 4 pixels above its bar (music: 204) and at x 68, so its 184×40 tile
        // sticks out 2 pixels at each side and 4 at top and bottom of the 180×32 bar; queued after
        // the bar, it lies beneath it.
        const int32_t y = (sound->row == 0 ? kVolumeBarMusicY : kVolumeBarEffectsY) - 4;
        g_RenderState.primWrite =
            AddTilePrim(entry, g_RenderState.primWrite, kAdjustMarkX, y, kAdjustMarkWidth, kAdjustMarkHeight, 0, 255, 0);
    }
}
