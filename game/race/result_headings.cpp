// The result headings the screens after a race draw: a red band with
// "RESULT" and the course over a light strip, the time-attack heading, and
// the grand-prix heading with the class, the round, the class-result bar
// and the player's place panel. Everything into entry 0 of ordering table
// 0, in queuing order: what is queued first ends on top.
#include "game/race/result_headings.h"

#include "game/car/car_state.h"
#include "game/data/round_screen_data.h"
#include "game/draw/draw_2d.h"
#include "game/race/class_progress.h"
#include "game/race/race_state.h"
#include "game/race/round_screen.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"

#include <stdio.h>

enum {
    kResultTitleClut = 30738,
    kResultTextClut = 30924,
    kResultGradeClut = 30923,
    kResultGrandPrixCourseY = 60,
    kResultCourseY = 57,
    kResultTextSize = 64,
    kResultGrandPrixClasses = 6, // direction 0; direction 1 has one fewer
    kResultExtraNameFirst = 6,
    kResultGradeY = 28,
    kResultBarX = 76,
};

// Per place 1..3: the panel's colour table, and the place text sprite.
struct ResultPlaceSprite {
    int16_t x, width, u;
    uint16_t clut;
};
static const uint16_t kResultPanelCluts[kResultPlaceCount] = {30803, 30795, 30859};
static const ResultPlaceSprite kResultPlaceSprites[kResultPlaceCount] = {
    {36, 48, 0, 30739},
    {26, 64, 48, 30926},
    {28, 56, 112, 30925},
};
// Per grade 1..3: the bar's texture row and width.
struct ResultGradeBar {
    int16_t v, width;
};
static const ResultGradeBar kResultGradeBars[kResultPlaceCount] = {{184, 24}, {176, 28}, {168, 36}};

int32_t ResultCourseNameY(int32_t grandPrix)
{
    return grandPrix != 0 ? kResultGrandPrixCourseY : kResultCourseY;
}

int32_t IsValidRaceResultPlace(int32_t place)
{
    return place >= 1 && place <= kResultPlaceCount ? 1 : 0;
}

int32_t GrandPrixNameIndex(int32_t direction, int32_t classIndex)
{
    if (direction == 0 && (uint32_t)classIndex < kResultGrandPrixClasses) {
        return classIndex;
    }
    if (direction == 1 && (uint32_t)classIndex < kResultGrandPrixClasses - 1) {
        return classIndex + kResultExtraNameFirst;
    }
    return kResultNameIndexNone;
}

int32_t GrandPrixClassDisplayNumber(int32_t direction, int32_t classIndex)
{
    return GrandPrixNameIndex(direction, classIndex) != kResultNameIndexNone ? classIndex + 1 : 0;
}

static void QueueResultSprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, int32_t clut)
{
    g_RenderState.primWrite = GameQueueSprite(&g_DrawBuffer->ot0[0], g_RenderState.primWrite, x, y, w, h, u, v, clut);
}

static void QueueResultTile(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b)
{
    g_RenderState.primWrite = AddTilePrim(&g_DrawBuffer->ot0[0], g_RenderState.primWrite, x, y, w, h, r, g, b);
}

void DrawResultBackdrop(void)
{
    DrawProportionalText(220, 28, "RESULT", kResultTitleClut);
    char custom[kCustomCourseShownSize];
    const char *name = g_CourseNames[g_CourseIndex & 3];
    if (g_CourseIndex >= kFirstCustomCourseValue) {
        FormatCustomCourseName(custom, g_CourseIndex);
        name = custom;
    }
    DrawText8x8Trans(96, ResultCourseNameY(g_GrandPrixMode != 0), name, kResultTextClut);
    QueueResultTile(0, 0, 320, 48, 133, 21, 14);
    QueueResultTile(0, 48, 320, 24, 240, 240, 240);
}

void DrawCourseIntro(void)
{
    DrawProportionalText(16, 28, "TIME ATTACK", kResultTitleClut);
    DrawText8x8Trans(16, 57, "COURSE IN", kResultTextClut);
    DrawResultBackdrop();
}

// The class result: a caption, the grade's bar and the two words after it.
static void DrawResultGrade(int32_t grade)
{
    const int32_t w = kResultGradeBars[grade - 1].width;
    QueueResultSprite(20, kResultGradeY, 56, 8, 0, 232, kResultGradeClut);
    QueueResultSprite(kResultBarX, kResultGradeY, w, 8, 132, kResultGradeBars[grade - 1].v, kResultGradeClut);
    QueueResultSprite(w + 78, kResultGradeY, 48, 8, 0, 240, kResultGradeClut);
    QueueResultSprite(w + 124, kResultGradeY, 32, 8, 0, 248, kResultGradeClut);
}

static void DrawResultPlace(int32_t place)
{
    const ResultPlaceSprite &sprite = kResultPlaceSprites[place - 1];
    QueueResultSprite(180, 96, 88, 56, 168, 168, kResultPanelCluts[place - 1]);
    QueueResultSprite(sprite.x, 92, sprite.width, 28, sprite.u, 204, sprite.clut);
}

void DrawGrandPrixIntro(int32_t withGrade)
{
    if (withGrade != 0 && IsValidRaceResultPlace(g_ClassResultPlace)) {
        DrawResultGrade(g_ClassResultPlace);
    }
    const int32_t direction = g_GrandPrixSeries;
    const int32_t nameIndex = GrandPrixNameIndex(direction, g_GrandPrixClass);
    char text[kResultTextSize];
    snprintf(text, sizeof text, "CLASS%d %s GRANDPRIX", (int)GrandPrixClassDisplayNumber(direction, g_GrandPrixClass),
             nameIndex >= 0 ? g_GrandPrixNames[nameIndex] : "");
    DrawText8x8Trans(16, 52, text, kResultTextClut);
    snprintf(text, sizeof text, "ROUND%d IN", (int)g_GrandPrixRound);
    DrawText8x8Trans(16, 60, text, kResultTextClut);
    DrawResultBackdrop();
    if (IsValidRaceResultPlace(g_PlayerCar.racePosition)) {
        DrawResultPlace(g_PlayerCar.racePosition);
    }
    DrawProportionalText(16, 80, "hai", kResultTitleClut);
}
