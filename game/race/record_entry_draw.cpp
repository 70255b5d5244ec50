// The record entry screen's panels: the lap records with this race's laps,
// the race-time records with its total, their five rows and the blinking
// name cursor. Records come from a save, so what they name is bounded here:
// six name characters at most, a car outside 0..12 drawn as car 0.
#include "game/race/record_entry.h"

#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/draw/draw_2d.h"
#include "game/menu/menu_text.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_runtime.h"

#include <stdio.h>

enum {
    kPanelTextX = 20,
    kPanelLabelX = 16,
    kPanelHeadingY = 76,
    kPanelTableLabelY = 108,
    kPanelFirstLineY = 88,
    kPanelSecondLineY = 96,
    kPanelLapColumnWidth = 96,
    kRowFirstY = 120,
    kRowStep = 20,
    kRowCarX = 44,
    kRowCarDrop = 10,
    kCursorX = 124, // the name's first character on a row
    kCursorY = 126,
    kCursorStep = 8,
    kCursorWidth = 9,
    kCursorHeight = 2,
    kCursorBlinkBit = 8, // of g_AnimTimer
    kCursorRed = 192,
    kCursorGreen = 72,
    kCursorBlue = 72,
    kRowTextSize = 96,
    // Colour tables.
    kLabelHeadingClut = 30802,
    kLabelTableClut = 30738,
    kTextClut = 30924,
    kHighlightClut = 30735,
};

// Label glyphs of the proportional font: the lap records', the race-time
// records' and the table's heading.
static const char kRankingLabel[] = "hfgi";
static const char kTimeRecordLabel[] = "hegi";
static const char kTableLabel[] = "hai";

const char *const g_PlaceSuffixNames[kRecordEntryCount] = {"1ST", "2ND", "3RD", "4TH", "5TH"};

void DrawNameEntryCursor(int32_t position, int32_t row)
{
    if ((g_AnimTimer & kCursorBlinkBit) == 0 || (uint32_t)position >= kRecordNameLength ||
        (uint32_t)row >= kRecordEntryCount || g_DrawBuffer == nullptr) {
        return;
    }
    DrawSolidRect(&g_DrawBuffer->ot0[0], kCursorX + kCursorStep * position, kCursorY + kRowStep * row, kCursorWidth,
                  kCursorHeight, kCursorRed, kCursorGreen, kCursorBlue, kDraw2dBlendNone);
}

static const char *NameOrEmpty(const char *name)
{
    return name != nullptr ? name : "";
}

void DrawRecordRows(int32_t offset, const RaceRecord *records, int32_t highlight)
{
    if (records == nullptr) {
        return;
    }
    for (int32_t i = 0; i < kRecordEntryCount; i++) {
        const RaceRecord &record = records[i];
        const uint16_t car = (uint16_t)record.car < kCarModelCount ? (uint16_t)record.car : 0;
        char time[kLapTimeTextSize];
        FormatLapTime(time, record.time);
        char text[kRowTextSize];
        snprintf(text, sizeof(text), "%.3s/%s/%.*s/%s", g_PlaceSuffixNames[i], time, (int)kRecordNameLength,
                 (const char *)record.name, NameOrEmpty(g_NativeCarClassNames[car]));
        const int32_t clut = i == highlight ? kHighlightClut : kTextClut;
        const int32_t y = kRowFirstY + kRowStep * i;
        DrawText8x8(offset + kPanelTextX, y, text, clut);
        snprintf(text, sizeof(text), "/%s", NameOrEmpty(g_NativeCarNames[car]));
        DrawText8x8(offset + kRowCarX, y + kRowCarDrop, text, clut);
    }
}

// "N/" and the lap time of each lap this race ran, two to a column.
static void DrawRaceLaps(int32_t offset, int32_t fastest)
{
    const int32_t count = g_LapCount < kCarLapSlots ? g_LapCount : kCarLapSlots;
    for (int32_t i = 0; i < count; i++) {
        char time[kLapTimeTextSize];
        FormatLapTime(time, g_PlayerCar.lapTimes[i]);
        char text[kRowTextSize];
        snprintf(text, sizeof(text), "%d/%s", (int)(i + 1), time);
        const int32_t x = offset + kPanelTextX + kPanelLapColumnWidth * (i / 2);
        DrawText8x8(x, i % 2 == 0 ? kPanelFirstLineY : kPanelSecondLineY, text,
                    i == fastest ? kHighlightClut : kTextClut);
    }
}

void DrawRankingPanel(const RecordEntrySceneState *state, int32_t offset)
{
    const RaceRecord *records = RecordEntryLapTable();
    if (records == nullptr) {
        return;
    }
    DrawProportionalText(offset + kPanelLabelX, kPanelHeadingY, kRankingLabel, kLabelHeadingClut);
    DrawRaceLaps(offset, state->fastestLap);
    DrawProportionalText(offset + kPanelLabelX, kPanelTableLabelY, kTableLabel, kLabelTableClut);
    DrawRecordRows(offset, records, state->lapRank);
}

void DrawTimeRecordPanel(const RecordEntrySceneState *state, int32_t offset)
{
    const RaceRecord *records = RecordEntryTimeTable();
    if (records == nullptr) {
        return;
    }
    DrawProportionalText(offset + kPanelLabelX, kPanelHeadingY, kTimeRecordLabel, kLabelHeadingClut);
    char time[kLapTimeTextSize];
    FormatLapTime(time, g_RaceTotalTime);
    char text[kRowTextSize];
    snprintf(text, sizeof(text), "T/%s", time);
    DrawText8x8(offset + kPanelTextX, kPanelFirstLineY, text, kTextClut);
    DrawProportionalText(offset + kPanelLabelX, kPanelTableLabelY, kTableLabel, kLabelTableClut);
    DrawRecordRows(offset, records, state->timeRank);
}
