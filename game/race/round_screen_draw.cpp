// The round screen's picture: two translucent pictures, the title (the
// round and the course) and the details (the three prizes of a grand-prix
// round, or the course's best total and lap), each at its own brightness;
// and the music chooser's row.
#include "game/race/round_screen.h"

#include "game/car/car_state.h"
#include "game/data/round_screen_data.h"
#include "game/draw/draw_2d.h"
#include "game/race/prize_money.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "game/sound/bgm_order.h"

#include <stdio.h>

enum {
    kRoundTextClut = 30738,
    kRoundNumberClut = 30924,
    kRoundPictureClutIndex = 31,
    kRoundPictureBackClutIndex = 128,
    kRoundCourseNameClutIndex = 18,
    kRoundPicturePage = 41, // translucent, added
    kRoundChooserPage = 9,
    kRoundTitleX = 94,
    kRoundTitleY = 104,
    kRoundCourseBelowTitleY = 120,
    kRoundCourseNameW = 132,
    kRoundCourseNameH = 12,
    kRoundCourseNameV = 156,
    kRoundPrizeX = 86,
    kRoundPrizeY = 152,
    kRoundPrizeStep = 12,
    kRoundPrizeRow = 13, // the class rule's column of the prize row
    kRoundTextSize = 48,
    kRoundChooserY = 206,
    kRoundSelectionWide = 10, // two digits: number and arrows move 4 pixels
    kRoundSelectionShift = 4,
};

// In scene 10 the brightness is 4 × timer − start, limited to 0..127. With start 15 the pictures
// show from timer 4 (4·4−15 = 1) and are full by timer 36 (144−15 = 129, capped to 127). With
// start 256 the title stays dark until timer 65 (260−256 = 4) and is full by timer 96. In any
// other scene each call steps g_FadeLevel down instead, so the three calls in DrawRoundScreen
// lower it by three each frame.
static int32_t RoundScreenBrightness(int32_t start)
{
    if (g_SceneId == kRoundScreenScene) {
        return RoundScreenFadeFromTimer(g_SceneTimer, start);
    }
    // The step stops at 0, so later frames keep returning 0 and no negative level reaches the
    // clamp.
    g_FadeLevel = g_FadeLevel > 0 ? g_FadeLevel - 1 : 0;
    return ClampRoundScreenFade(g_FadeLevel);
}

static PacketTag *RoundEntry(int32_t entry)
{
    return &g_DrawBuffer->ot0[entry];
}

static void DrawRoundPictureSprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, int32_t clut,
                                   int32_t level)
{
    // The one level goes into all three colour channels, so the picture dims evenly toward black.
    DrawSprite(RoundEntry(0), x, y, w, h, u, v, level, level, level, clut, 0, 1, kRoundPicturePage);
}

void FormatCustomCourseName(char text[kCustomCourseShownSize], int32_t courseValue)
{
    // The & 31 keeps the slot in 0..31. The %.31s limit means 31 characters plus the terminator
    // fill the 32-byte buffer exactly.
    const char *name = g_RaceSession.customCourseNames[(courseValue - kFirstCustomCourseValue) & 31];
    snprintf(text, kCustomCourseShownSize, "%.31s", name[0] != '\0' ? name : "CUSTOM COURSE");
}

static void DrawRoundCourse(int32_t y, int32_t level)
{
    if (g_CourseIndex >= kFirstCustomCourseValue) {
        char text[kCustomCourseShownSize];
        FormatCustomCourseName(text, g_CourseIndex);
        GameDrawProportionalTextShaded(kRoundTitleX, y, text, kRoundTextClut, level);
        return;
    }
    // The strips of the course names sit 12 rows apart from row 156. For example, course value 2
    // reads v = 156 + 24 = 180.
    const int32_t v = kRoundCourseNameV + kRoundCourseNameH * (g_CourseIndex & 3);
    DrawRoundPictureSprite(kRoundTitleX, y, kRoundCourseNameW, kRoundCourseNameH, 0, v, kRoundCourseNameClutIndex,
                           level);
}

static void DrawRoundTitle(int32_t grandPrix, int32_t level)
{
    if (grandPrix == 0) {
        DrawRoundCourse(kRoundTitleY, level);
        return;
    }
    char text[kRoundTextSize];
    // In a grand prix the round number takes the title row, and the course name moves down to row
    // 120 beneath it.
    snprintf(text, sizeof text, "R O U N D %d", (int)g_GrandPrixRound);
    GameDrawProportionalTextShaded(kRoundTitleX, kRoundTitleY, text, kRoundTextClut, level);
    DrawRoundCourse(kRoundCourseBelowTitleY, level);
}

// The prize row of the class: column 13 of its rule when that is a row.
static const int32_t *RoundPrizes(int32_t classIndex)
{
    // The unsigned cast turns a negative class into a huge value, so any class outside 0..5 gives
    // row −1.
    const int32_t row =
        (uint32_t)classIndex < kGrandPrixClassCount ? g_GrandPrixClassRules[classIndex].column[kRoundPrizeRow] : -1;
    // Row −1 and any row past the prize table both fail this unsigned test and fall back to
    // noPrizes.
    if ((uint32_t)row >= kPrizeClassCount) {
        return noPrizes;
    }
    return g_PrizeMoneyState[RecordCourseIndex(g_CourseIndex)][row];
}

static void DrawRoundPrizes(int32_t valid, int32_t level)
{
    // The heading is drawn even when the indices are invalid; only the amounts are skipped.
    GameDrawProportionalTextShaded(128, 136, "hci", kRoundTextClut, level);
    if (!valid) {
        return;
    }
    static const char *const kPlaces[kPrizePlaceCount] = {"1ST", "2ND", "3RD"};
    const int32_t *prizes = RoundPrizes(g_GrandPrixClass);
    for (int32_t i = 0; i < kPrizePlaceCount; i++) {
        char text[kRoundTextSize];
        // %7d right-aligns each amount in seven columns, so the three rows line up one under
        // another 12 pixels apart.
        snprintf(text, sizeof text, "%s/%7dv", kPlaces[i], (int)prizes[i]);
        GameDrawProportionalTextShaded(kRoundPrizeX, kRoundPrizeY + kRoundPrizeStep * i, text, kRoundTextClut, level);
    }
}

static void DrawRoundBestTimes(int32_t valid, int32_t level)
{
    GameDrawProportionalTextShaded(98, 124, "hedi", kRoundTextClut, level);
    if (!valid) {
        return;
    }
    // The valid flag has already limited direction to 0 or 1. Column 0 of each table is the time
    // shown.
    const int32_t direction = g_GrandPrixSeries;
    const int32_t course = RecordCourseIndex(g_CourseIndex);
    char text[kLapTimeTextSize];
    FormatLapTime(text, g_BestTotalTimes[direction][course][0]);
    GameDrawProportionalTextShaded(106, 140, text, kRoundTextClut, level);
    GameDrawProportionalTextShaded(106, 156, "hfdi", kRoundTextClut, level);
    FormatLapTime(text, g_BestLapTimes[direction][course][0]);
    GameDrawProportionalTextShaded(106, 172, text, kRoundTextClut, level);
}

void DrawRoundScreen(void)
{
    // These three calls must stay in this order. Outside scene 10 each one lowers g_FadeLevel.
    // From 128 the pictures get 127, the title 126 and the details 125.
    const int32_t pictures = RoundScreenBrightness(kRoundScreenPicturesStart);
    const int32_t title = RoundScreenBrightness(kRoundScreenTitleStart);
    const int32_t details = RoundScreenBrightness(kRoundScreenPicturesStart);
    const int32_t grandPrix = g_GrandPrixMode != 0 ? 1 : 0;

    DrawRoundPictureSprite(116, 20, 88, 56, 168, 168, kRoundPictureClutIndex, pictures);
    DrawRoundPictureSprite(68, 80, 184, 20, 72, 232, kRoundPictureBackClutIndex, pictures);
    DrawRoundTitle(grandPrix, title);
    // The prize and best-time tables are read only when this check passes; otherwise only their
    // headings appear.
    const int32_t valid = RoundScreenTableIndicesValid(g_GrandPrixSeries, g_GrandPrixClass, grandPrix);
    if (grandPrix != 0) {
        DrawRoundPrizes(valid, details);
    } else {
        DrawRoundBestTimes(valid, details);
    }
}

void DrawRoundBgmChooser(int32_t selection)
{
    // At selection 10 the two-digit number moves 4 pixels left to x 116, and the arrows move out
    // to x 108 and x 132.
    const int32_t shift = selection == kRoundSelectionWide ? kRoundSelectionShift : 0;
    PacketTag *entry = RoundEntry(1);
    // The write pointer is threaded through every queue call and stored back once all eight
    // packets are in.
    uint8_t *at = g_RenderState.primWrite;
    at = GameQueueSprite(entry, at, 20, kRoundChooserY, 88, 8, 168, 224, kRoundTextClut);
    at = GameQueueSprite(entry, at, 112 - shift, kRoundChooserY, 8, 8, 132, 196, kRoundTextClut);
    at = GameQueueSprite(entry, at, 128 + shift, kRoundChooserY, 8, 8, 140, 196, kRoundTextClut);
    at = QueueDrawModePrim(entry, at, kRoundChooserPage);
    // In queuing order the tiles come after the sprites, so they sit behind them. The last tile,
    // white and 290 × 14 from (15, 203), frames the red, grey and black bands by one pixel on each
    // side.
    at = AddTilePrim(entry, at, 16, 204, 91, 12, 133, 21, 14);
    at = AddTilePrim(entry, at, 108, 204, 31, 12, 64, 64, 64);
    at = AddTilePrim(entry, at, 140, 204, 164, 12, 0, 0, 0);
    at = AddTilePrim(entry, at, 15, 203, 290, 14, 255, 255, 255);
    g_RenderState.primWrite = at;

    char number[8];
    snprintf(number, sizeof number, "%d", (int)selection);
    DrawText8x8(120 - shift, kRoundChooserY, number, kRoundNumberClut);
    // Only the lookup of the name is clamped; the number above prints the selection as given.
    const int32_t title = selection < 0 ? 0 : (selection >= kBgmTrackNameCount ? kBgmTrackNameCount - 1 : selection);
    DrawText8x8(144, kRoundChooserY, g_BgmTrackNames[title], kRoundNumberClut);
}
