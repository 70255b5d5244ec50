// The HUD's times: the time texts, the lap-time stack, the split display,
// the time remaining and the prize screens' time panel.
#include "game/race/race_hud_local.h"

#include "game/car/car_state.h"
#include "game/race/race_records.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "port/hud_config.h"

#include <stdio.h>
#include <string.h>

enum {
    kTimeShownSecondsLimit = 600, // from here on 9'59"999
    kMsPerSecond = 1000,
    kClockFramesPerSecond = 25,   // the race clock's base
    kClockFramesLimit = 150000,   // 99'59" from here on
    kTimeRemainingWarnFrames = 1500,
    kSplitShowFrames = 60,
    kHudTimeX = 250,              // right-anchored lap stack and best times
    kLapStackY = 46, kLapStackStep = 10, kBestLapY = 32,
    kSplitDeltaX = 128, kSplitDeltaY = 80,
    kSplitX = 18, kSplitTimeY = 42, kSplitReferenceY = 32,
    kBestTotalY = 124,
    kTimeRemainingX = 14, kTimeRemainingY = 210,
    kPanelLabelX = 16, kPanelTimeX = 20, kPanelRightX = 176,
    kPanelTextSize = 24,
};

// Example: 83,456 ms at 1,000 units a second is 83 s, so 1'23"456; the remainder is widened to 64
// bits before the multiply by 1,000.
void FormatTimeValue(char text[kTimeTextSize], int32_t value, int32_t unitsPerSecond)
{
    if (value < 0 || unitsPerSecond <= 0) {
        memcpy(text, "-'--\"---", kTimeTextSize);
        return;
    }
    const int32_t seconds = value / unitsPerSecond;
    int32_t minutes = seconds / 60, rest = seconds % 60;
    int32_t fraction = (int32_t)((int64_t)(value % unitsPerSecond) * kMsPerSecond / unitsPerSecond);
    // From 600 seconds on the text saturates at 9'59"999, which keeps the minutes to one digit.
    if (seconds >= kTimeShownSecondsLimit) {
        minutes = 9, rest = 59, fraction = 999;
    }
    snprintf(text, kTimeTextSize, "%d'%02d\"%03d", (int)minutes, (int)rest, (int)fraction);
}

void FormatMinuteSecondTime(char text[kTimeTextSize], int32_t frames)
{
    // Frames are clamped to 0..149,999 and then turned into whole seconds at 25 a second: 1,537
    // frames is 61 s, shown as 1'01" with a leading space.
    const int32_t limited = frames <= 0 ? 0 : frames >= kClockFramesLimit ? kClockFramesLimit - 1 : frames;
    const int32_t seconds = limited / kClockFramesPerSecond;
    snprintf(text, kTimeTextSize, "%2d'%02d\"", (int)(seconds / 60), (int)(seconds % 60));
}

void DrawTimeValue(int32_t x, int32_t y, int32_t value, int32_t clut, int32_t unitsPerSecond)
{
    char text[kTimeTextSize];
    FormatTimeValue(text, value, unitsPerSecond);
    DrawText8x8(x, y, text, clut);
}

void DrawMinuteSecondTime(int32_t x, int32_t y, int32_t frames, int32_t clut)
{
    char text[kTimeTextSize];
    FormatMinuteSecondTime(text, frames);
    DrawText8x8(x, y, text, clut);
}

// The best lap's colour wins; any other time under 599,999 ms is white, and the rest use the slow
// colour.
static int32_t LapColour(int32_t lap, int32_t bestIndex, int32_t time)
{
    if (lap == bestIndex) {
        return kHudClutBestLap;
    }
    return time < kHudTimeLimitMs ? kHudClutWhite : kHudClutSlow;
}

void DrawLapTimes(int32_t bestLapMs)
{
    if (!HudShowLapTimes()) {
        return;
    }
    // Rows are limited to the six markers; a row at or past g_PlayerCar.lap (clamped to 0..laps)
    // passes -1 and shows dashes.
    const int32_t laps = g_LapCount < 0 ? 0 : g_LapCount > kHudLapMarkerCount ? kHudLapMarkerCount : g_LapCount;
    int32_t driven = g_PlayerCar.lap < 0 ? 0 : g_PlayerCar.lap;
    driven = driven < laps ? driven : laps;
    const int32_t best = g_PlayerCar.lapPanelMark;
    const int32_t x = HudRightX(kHudTimeX);
    for (int32_t i = 0; i < laps; i++) {
        const int32_t time = g_PlayerCar.lapTimes[i];
        const int32_t colour = LapColour(i, best, time);
        DrawTimeValue(x, kLapStackY + kLapStackStep * i, i < driven ? time : -1, colour, kMsPerSecond);
        // Each row's marker is linked in the row's colour.
        LinkLapMarker(i, colour);
    }
    DrawTimeValue(x, kBestLapY, bestLapMs, kHudClutWhite, kMsPerSecond);
}

void DrawSplitTimes(const RaceSceneState *split)
{
    if (split == nullptr || !HudShowLapTimes()) {
        return;
    }
    // The split time and delta show only for the first 60 frames of splitDisplayTimer and for a
    // split index of 0 to 2; the delta also needs a nonzero sign and the car's lap not past
    // g_LapCount.
    if (split->splitDisplayTimer < kSplitShowFrames && split->splitIndex >= 0 && split->splitIndex <= 2) {
        if (split->deltaSign != 0 && g_PlayerCar.lap <= g_LapCount) {
            DrawTimeValue(kSplitDeltaX, kSplitDeltaY, split->splitDelta,
                          split->deltaSign > 0 ? kHudClutAhead : kHudClutBestLap, kMsPerSecond);
        }
        DrawTimeValue(HudLeftX(kSplitX), kSplitTimeY, split->shownSplitTime,
                      split->shownSplitTime < kHudTimeLimitMs ? kHudClutWhite : kHudClutSlow, kMsPerSecond);
    }
    // The reference time, sector indicator and best total are drawn on every call.
    DrawTimeValue(HudLeftX(kSplitX), kSplitReferenceY, split->shownReference, kHudClutWhite, kMsPerSecond);
    const int32_t sector = split->shownSector >= 0 && split->shownSector <= 2 ? split->shownSector : 0;
    DrawSplitIndicator(sector, split->deltaSign);
    // The HUD reads slot 0 of the best totals; the prize panel reads slot 1 in grand prix mode.
    const int32_t best =
        g_BestTotalTimes[RecordDirectionIndex(g_RaceSeries)][RecordCourseIndex(g_CourseIndex)][0];
    DrawTimeValue(HudRightX(kHudTimeX), kBestTotalY, best, kHudClutWhite, kMsPerSecond);
}

void DrawTimeRemaining(int32_t frames)
{
    if (!HudShowTimeLimit()) {
        return;
    }
    DrawMinuteSecondTime(HudLeftX(kTimeRemainingX), kTimeRemainingY, frames,
                         frames < kTimeRemainingWarnFrames ? kHudClutWarning : kHudClutWhite);
}

// "n/" followed by the lap time.
static void DrawPanelLap(int32_t x, int32_t y, int32_t lap, int32_t best)
{
    // The rest of the buffer is zero and FormatLapTime writes from offset 2, so lap 0 is labelled
    // 1/.
    char text[kPanelTextSize] = {(char)('1' + lap), '/'};
    FormatLapTime(text + 2, g_PlayerCar.lapTimes[lap]);
    DrawProportionalText(x, y, text, lap == best ? kHudClutPanelBest : kHudClutPanel);
}

void DrawRaceTimePanel(int32_t y)
{
    const int32_t raceTotalMs = g_RaceTotalTime;
    DrawProportionalText(kPanelLabelX, y + 128, "hegi", kHudClutPanel);
    char text[kPanelTextSize] = {'T', '/'};
    FormatLapTime(text + 2, raceTotalMs);
    const int32_t slot = g_GrandPrixMode != 0 ? 1 : 0;
    const int32_t best =
        g_BestTotalTimes[RecordDirectionIndex(g_RaceSeries)][RecordCourseIndex(g_CourseIndex)][slot];
    // The total is highlighted when it equals the stored best for this direction, course and slot.
    DrawProportionalText(kPanelTimeX, y + 144, text, raceTotalMs == best ? kHudClutPanelBest : kHudClutPanel);
    DrawProportionalText(kPanelLabelX, y + 164, "hfgi", kHudClutPanel);
    const int32_t bestLap = g_PlayerCar.lapPanelMark;
    // Laps 1 to 3 fill the left column; laps 4 to 6 go in a right column at x 176, only in a
    // six-lap race.
    for (int32_t i = 0; i < 3; i++) {
        DrawPanelLap(kPanelTimeX, y + 176 + 12 * i, i, bestLap);
    }
    if (g_LapCount == kHudLapMarkerCount) {
        for (int32_t i = 3; i < kHudLapMarkerCount; i++) {
            DrawPanelLap(kPanelRightX, y + 176 + 12 * (i - 3), i, bestLap);
        }
    }
}

int32_t NextRaceAnimationTimer(int32_t t)
{
    // Wraps to 0 instead of overflowing.
    return t == INT32_MAX ? 0 : t + 1;
}

int16_t NextRaceFadeTimer(int16_t t)
{
    // A negative timer restarts at 0, and the timer saturates at INT16_MAX.
    if (t < 0) {
        return 0;
    }
    return t == INT16_MAX ? t : (int16_t)(t + 1);
}
