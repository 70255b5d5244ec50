// Course select's drawing: the class, course and prize panel that fades in
// and rises out with the screen's transition, the spinning course card, the
// class list, the save prompt's buttons and the class-change curtain.
#include "game/data/menu_sprites.h"
#include "game/draw/draw_2d.h"
#include "game/menu/course_select.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_widgets.h"
#include "game/race/prize_money.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgte.h"

#include <string.h>

// kPanelOpaqueLevel is the brightness at a full fade (508 / 4), the only level at which the
// panel's backing rectangle is drawn unblended.
enum {
    kPanelClut = 580,
    kPictureClut = 603,
    kFlagsClass = 91,
    kFlagsPicture = 57,
    kFlagsLabel = 59,
    kFlagsSubLabel = 58,
    kPanelGrey = 0x2B,
    kLineBlend = 64,
    kPanelBlend = 32,
    kPanelOpaqueLevel = 127,
    kPanelRest = -40,
    kDuelClut = 18,
    kDuelPage = 41,
    kDuelSize = 18,
    kDuelCell = 12,
    kDigitsV = 24,
    kNumberFlags = kNumberLarge | kNumberEntry1,
    kNumberPageOffset = 32,
    kCustomNameClut = 0x78CC,
    kCardCentreX = 228,
    kCardCentreY = 88,
    kCardU0 = 160,
    kCardV0 = 112,
    kCardU1 = 223,
    kCardV1 = 191,
    kCardGrey = 127,
    kCardPage = 25,
    kCardMinAngle = 11,
    kCardMinAngleLimit = 11000,
    kCardEaseDivisor = 12,
    kClassListX = 184,
    kClassListY = 108,
    kClassListStep = 30,
    kClassButtonW = 56,
    kClassButtonH = 32,
    kPromptY = 140,
    kPromptYesX = 184,
    kPromptNoX = 218,
    kPromptButton = 32,
    kPromptGlyphInset = 8,
    kCurtainOpenLevel = 16,
    kCurtainSlide = 15,
    kCurtainStep = 16,
    kScreenW = 320,
    kHalfScreenH = 240,
};

// The curtain uses the same red as the save prompt's yes button.
static const int32_t kCurtainColour[3] = {149, 37, 30};
static const int32_t kYesColour[3] = {149, 37, 30};
static const int32_t kNoColour[3] = {30, 78, 149};

// Card corners relative to kCardCentreX/Y: 64 wide and 80 tall, hanging down from the centre line.
// Only x is scaled by the spin.
const int16_t g_CourseCardVerts[4][2] = {{-32, 0}, {32, 0}, {-32, 80}, {32, 80}};
// Indexed by place - 1, so places 1..3 each get their own palette.
const int16_t g_CourseCardPalettes[3] = {504, 523, 505};

// Every draw path here returns early on a null entry, so nothing is queued while no draw buffer
// exists.
static PacketTag *OtEntry(int32_t index)
{
    return g_DrawBuffer != nullptr ? &g_DrawBuffer->ot0[index] : nullptr;
}

// Fading in or holding keeps the panel at -40. While fading out, the rise grows as the level
// falls: level 252 gives 256 * 256 / 2048 - 40 = -8, and level 0 gives 126 - 40 = 86. Callers
// subtract the result from each y, so a larger value moves the panel up.
int32_t CourseSelectPanelOffset(int32_t level, int32_t step)
{
    if (step >= 0) {
        return kPanelRest;
    }
    const int32_t left = kCourseSelectFadeMax - level;
    return left * left / 2048 + kPanelRest;
}

// One panel sprite: semi-transparent, modulated by the brightness.
static void PanelSprite(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                        int32_t b, int32_t clut, int32_t flags)
{
    // The one brightness goes to all three channels, so the fade dims the sprite evenly.
    DrawSprite(entry, x, y, w, h, u, v, b, b, b, clut, 0, 1, flags);
}

// Each letter's 12x12 font cell is stretched onto an 18x18 quad, with the letters 18 pixels apart
// starting at x 216.
static void DrawDuelLetters(PacketTag *entry, int32_t y, int32_t b)
{
    static const char kLetters[] = "DUEL";
    for (int32_t i = 0; i < 4; i++) {
        const FontCell cell = g_PropFontCells[kLetters[i] - kFontCharFirst];
        const int32_t x = 216 + 18 * i;
        GameDrawTexturedQuad(entry, x, y, x + kDuelSize, y, x, y + kDuelSize, x + kDuelSize, y + kDuelSize, cell.u,
                             cell.v, cell.u + kDuelCell, cell.v, cell.u, cell.v + kDuelCell, cell.u + kDuelCell,
                             cell.v + kDuelCell, b, b, b, kDuelClut, 0, 0, kDuelPage);
    }
}

// The header and its trailing 16-pixel piece appear only when the class has a header sprite. The
// class digit appears only for a valid class. The grey backing is semi-transparent until the fade
// reaches full brightness.
static void DrawClassPanel(PacketTag *entry, int32_t o, int32_t b)
{
    ClassHeaderSprite header;
    if (GetCourseClassHeaderSprite(g_SeriesSelection, g_GrandPrixClass, &header)) {
        PanelSprite(entry, 80, 176 - o, header.width, 16, header.u, header.v, b, kPanelClut, kFlagsClass);
        PanelSprite(entry, 80 + header.width, 176 - o, 16, 16, 236, 72, b, kPanelClut, kFlagsClass);
    }
    PanelSprite(entry, 80, 151 - o, 26, 16, 96, 204, b, kPanelClut, kFlagsClass);
    if ((uint32_t)g_GrandPrixClass < kGrandPrixClassCount) {
        PanelSprite(entry, 108, 151 - o, 8, 16, 8 + 8 * g_GrandPrixClass, kDigitsV, b, kPanelClut, kFlagsClass);
    }
    DrawLine(entry, 72, 170 - o, 175, 170 - o, kPanelGrey, kPanelGrey, kPanelGrey, kLineBlend);
    DrawLine(entry, 72, 171 - o, 175, 171 - o, kPanelGrey, kPanelGrey, kPanelGrey, kLineBlend);
    DrawSolidRect(entry, 72, 148 - o, 104, 48, kPanelGrey, kPanelGrey, kPanelGrey,
                  b == kPanelOpaqueLevel ? (int32_t)kDraw2dBlendNone : (int32_t)kPanelBlend);
    PanelSprite(entry, 176, 148 - o, 32, 48, 96, 136, b, kPictureClut, kFlagsPicture);
    if (g_DuelEnabled != 0) {
        DrawDuelLetters(entry, 176 - o, b);
    }
}

// A custom slot's text from the session, bounded whatever the port wrote.
static void CopySlotText(char *out, size_t size, const char *text, size_t capacity, const char *fallback)
{
    const size_t length = strnlen(text, capacity);
    const char *source = length == 0 ? fallback : text;
    const size_t count = length == 0 ? strlen(fallback) : length;
    const size_t kept = count < size - 1 ? count : size - 1;
    memcpy(out, source, kept);
    out[kept] = '\0';
}

// The four fixed label pieces are drawn first. Custom values then show the slot's name and label
// as text, and disc values show the course's sprites.
static void DrawCourseLabels(PacketTag *entry, int32_t o, int32_t b)
{
    PanelSprite(entry, 76, 208 - o, 24, 12, 24, 220, b, kPanelClut, kFlagsLabel);
    PanelSprite(entry, 104, 208 - o, 18, 12, 50, 220, b, kPanelClut, kFlagsLabel);
    PanelSprite(entry, 76, 248 - o, 24, 12, 24, 220, b, kPanelClut, kFlagsLabel);
    PanelSprite(entry, 104, 248 - o, 26, 12, 70, 220, b, kPanelClut, kFlagsLabel);
    if (g_CourseIndex > kCourseValueDiscLast) {
        // The slot index wraps by masking with kCustomCourseCount - 1, and the offsets keep the
        // text inside the session arrays.
        const int32_t slot = (g_CourseIndex - kFirstCustomCourseValue) & (kCustomCourseCount - 1);
        char name[kCustomCourseNameSize];
        char label[kCustomCourseLabelSize];
        CopySlotText(name, sizeof name, g_RaceSession.customCourseNames[slot], kCustomCourseNameSize,
                     "CUSTOM COURSE");
        CopySlotText(label, sizeof label, g_RaceSession.customCourseLabels[slot], kCustomCourseLabelSize, "CUSTOM");
        GameDrawText8x8Shaded(80, 226 - o, name, kCustomNameClut, b);
        GameDrawText8x8Shaded(80, 266 - o, label, kCustomNameClut, b);
        return;
    }
    CourseLabelSprites labels;
    // Forward and reverse share their labels through course & 3. With no label entry, only the
    // fixed pieces remain.
    if (!GetCourseLabelSprites(g_CourseIndex & 3, &labels)) {
        return;
    }
    PanelSprite(entry, 76, 224 - o, 8, 16, labels.digitU, kDigitsV, b, kPanelClut, kFlagsLabel);
    PanelSprite(entry, 84, 224 - o, labels.nameWidth, 16, labels.nameU, labels.nameV, b, kPanelClut, kFlagsLabel);
    PanelSprite(entry, 76, 264 - o, labels.subWidth, 16, labels.subU, 180, b, kPanelClut, kFlagsSubLabel);
}

// The place sprites are drawn for every place, but amounts only for a valid class. The noPrizes
// row is never read, because the loop skips amounts first.
static void DrawPrizes(PacketTag *entry, int32_t o, int32_t b)
{
    const bool classValid = (uint32_t)g_GrandPrixClass < kGrandPrixClassCount;
    const int32_t *row = classValid ? g_PrizeMoneyState[RecordCourseIndex(g_CourseIndex)][g_GrandPrixClass] : noPrizes;
    for (int32_t i = 0; i < kPrizePlaceCount; i++) {
        const int32_t y = 320 + 16 * i - o;
        PanelSprite(entry, 76, y, 24, 16, 180 + 24 * i, 204, b, kPanelClut, kFlagsSubLabel);
        if (!classValid) {
            continue;
        }
        // Negative amounts are shown as 0.
        const int32_t amount = row[i] < 0 ? 0 : row[i];
        const int32_t digits =
            GameDrawNumber(101, y, kNumberFlags, (uint32_t)amount, b, b, b, kPanelClut, kNumberPageOffset);
        // The currency sprite follows the digits: three digits put it at x 101 + 24 = 125.
        PanelSprite(entry, 101 + 8 * digits, y, 12, 16, 244, 40, b, kPanelClut, kFlagsLabel);
    }
}

int32_t DrawCourseSelectScreen(int32_t *level, int32_t step)
{
    if (level == nullptr) {
        return 0;
    }
    if (step == 0) {
        *level = 0;
        return 0;
    }
    // The sum is taken in 64 bits, so an extreme step cannot overflow before the clamp to 0..508.
    const int64_t moved = (int64_t)*level + step;
    *level = moved < 0 ? 0 : moved > kCourseSelectFadeMax ? kCourseSelectFadeMax : (int32_t)moved;
    PacketTag *entry = OtEntry(1);
    // The level is stored even when nothing can be drawn, so the fade keeps time without a draw
    // buffer.
    if (entry == nullptr || *level == 0) {
        return *level;
    }
    const int32_t o = CourseSelectPanelOffset(*level, step);
    // The brightness runs 0..127 over the fade's 0..508.
    const int32_t b = *level / 4;
    // The class panel shows in a grand prix or a custom race, and the prizes in a grand prix only.
    const bool classPanel = g_GrandPrixMode != 0 || g_RaceSession.kind == kRaceKindCustom;
    if (classPanel) {
        DrawClassPanel(entry, o, b);
    }
    DrawCourseLabels(entry, o, b);
    if (g_GrandPrixMode != 0 && g_RaceSession.kind != kRaceKindCustom) {
        DrawPrizes(entry, o, b);
    }
    return *level;
}

// Each call moves a twelfth of the remaining distance, and at least one unit, so the angle lands
// exactly on the target. Example: from 2048000 to 0, the first step is -170666, and any distance
// under 12 closes one unit per frame.
static int32_t EaseCardAngle(int32_t angle, int32_t target)
{
    const int32_t distance = target - angle;
    if (distance == 0) {
        return angle;
    }
    int32_t step = distance / kCardEaseDivisor;
    if (step == 0) {
        step = distance > 0 ? 1 : -1;
    }
    return angle + step;
}

void UpdateAndDrawCourseCard(CourseSelectState *courseSelect)
{
    if (courseSelect == nullptr) {
        return;
    }
    courseSelect->cardAngle = EaseCardAngle(courseSelect->cardAngle, courseSelect->cardAngleTarget);
    // The pending place appears once the angle has eased to 1023999 or below. rcos takes 4096
    // units per turn, so 1024000 / 1000 is a quarter turn, and the place changes while the card is
    // edge-on.
    if (courseSelect->cardAngle <= kCourseCardPlaceShownAngle && courseSelect->pendingPlace >= 0) {
        courseSelect->shownPlace = courseSelect->pendingPlace;
        courseSelect->pendingPlace = -1;
    }
    const int32_t place = courseSelect->shownPlace;
    PacketTag *entry = OtEntry(0);
    // A place outside 1..3, including the 0 that ConfirmRow sets, draws no card.
    if (place < 1 || place > 3 || entry == nullptr) {
        return;
    }
    // Below 11000 the card is drawn at angle 11 instead of easing down to 0.
    const int32_t angle = courseSelect->cardAngle < kCardMinAngleLimit ? kCardMinAngle : courseSelect->cardAngle / 1000;
    const int32_t c = rcos(angle & 0xFFF);
    int32_t x[4], y[4];
    for (int32_t i = 0; i < 4; i++) {
        // Only x is scaled by the cosine: c = 2048 halves the card to corners at ±16.
        x[i] = kCardCentreX + g_CourseCardVerts[i][0] * c / 4096;
        y[i] = kCardCentreY + g_CourseCardVerts[i][1];
    }
    GameDrawTexturedQuad(entry, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], kCardU0, kCardV0, kCardU1, kCardV0,
                         kCardU0, kCardV1, kCardU1, kCardV1, kCardGrey, kCardGrey, kCardGrey,
                         g_CourseCardPalettes[place - 1], 0, 0, kCardPage);
}

// In a custom race all classes are open. Otherwise the count is the class reached + 1, clamped to
// 1..kGrandPrixClassCount, and 1 without race progress.
int32_t ClassPromptClassCount(void)
{
    if (g_RaceSession.kind == kRaceKindCustom) {
        return kGrandPrixClassCount;
    }
    const int32_t reached = g_RaceProgress != nullptr ? g_RaceProgress->classReached : 0;
    const int32_t count = reached + 1;
    return count < 1 ? 1 : count > kGrandPrixClassCount ? kGrandPrixClassCount : count;
}

void DrawClassList(int32_t chosenClass, int32_t draw, int32_t blink)
{
    PacketTag *entry = OtEntry(0);
    if (draw == 0 || entry == nullptr) {
        return;
    }
    const ClassListButtonLayout &button = g_ClassListButton;
    const int32_t count = ClassPromptClassCount();
    // The cursor box is drawn only for a class that is in the list.
    if (chosenClass >= 0 && chosenClass < count) {
        DrawMenuCursorBox(kClassListX, kClassListY + kClassListStep * chosenClass, kClassButtonW, kClassButtonH,
                          blink);
    }
    // The rows stand 30 pixels apart from y 108, and the digit sprite for class k starts at u = 8
    // + 8k.
    for (int32_t k = 0; k < count; k++) {
        const int32_t y = kClassListY + kClassListStep * k;
        DrawSprite(entry, kClassListX + button.wordX, y + button.wordY, 26, 16, 96, 204, kDraw2dNeutralColour,
                   kDraw2dNeutralColour, kDraw2dNeutralColour, kPanelClut, 1, 0, kFlagsClass);
        DrawSprite(entry, kClassListX + button.digitX, y + button.digitY, 8, 16, 8 + 8 * k, kDigitsV,
                   kDraw2dNeutralColour, kDraw2dNeutralColour, kDraw2dNeutralColour, kPanelClut, 1, 0, kFlagsClass);
        GameDrawMenuButton(kClassListX, y, kClassButtonW, kClassButtonH, button.r, button.g, button.b);
    }
}

void DrawSavePromptButtons(int32_t choice, int32_t draw, int32_t blink)
{
    PacketTag *entry = OtEntry(0);
    if (draw == 0 || entry == nullptr) {
        return;
    }
    // A nonzero choice puts the cursor on yes at the left, which matches DecideSavePrompt's LEFT
    // setting choice 1.
    DrawMenuCursorBox(choice != 0 ? kPromptYesX : kPromptNoX, kPromptY, kPromptButton, kPromptButton, blink);
    const MenuSpritePiece *glyphs[2] = {&g_SavePromptYesGlyph, &g_SavePromptNoGlyph};
    const int32_t xs[2] = {kPromptYesX, kPromptNoX};
    const int32_t *colours[2] = {kYesColour, kNoColour};
    for (int32_t i = 0; i < 2; i++) {
        DrawSprite(entry, xs[i] + kPromptGlyphInset, kPromptY + kPromptGlyphInset, glyphs[i]->width,
                   glyphs[i]->height, glyphs[i]->u, glyphs[i]->v, kDraw2dNeutralColour, kDraw2dNeutralColour,
                   kDraw2dNeutralColour, kPanelClut, 1, 0, kFlagsClass);
        GameDrawMenuButton(xs[i], kPromptY, kPromptButton, kPromptButton, colours[i][0], colours[i][1],
                           colours[i][2]);
    }
}

static void DrawCurtainAt(int32_t level)
{
    PacketTag *entry = OtEntry(0);
    if (entry == nullptr) {
        return;
    }
    // Two 320x240 halves meet at the middle. Level 0 gives an offset of -240, which puts both
    // halves off screen, and from level 15 up the halves are fully closed.
    const int32_t o = level < kCurtainOpenLevel ? (level - kCurtainSlide) * kCurtainStep : 0;
    DrawSolidRect(entry, 0, o, kScreenW, kHalfScreenH, kCurtainColour[0], kCurtainColour[1], kCurtainColour[2],
                  kDraw2dBlendNone);
    DrawSolidRect(entry, 0, kHalfScreenH - o, kScreenW, kHalfScreenH, kCurtainColour[0], kCurtainColour[1],
                  kCurtainColour[2], kDraw2dBlendNone);
}

int32_t DrawClassChangeCurtain(CourseSelectState *courseSelect, int32_t step)
{
    if (courseSelect == nullptr) {
        return 0;
    }
    int32_t &level = courseSelect->curtainLevel;
    if (step == 0) {
        level = 0;
        return 0;
    }
    // Closing draws the current level before advancing, capped at 25. Opening lowers the level
    // first, not below 0, and then draws. Example: closing from 24 draws 24 and returns 25.
    if (step > 0) {
        DrawCurtainAt(level);
        // The cap is compared as level > 25 - step, so a large step cannot overflow past the
        // maximum.
        level = level > kCourseCurtainLevelMax - step ? kCourseCurtainLevelMax : level + step;
        return level;
    }
    level = level < -step ? 0 : level + step > kCourseCurtainLevelMax ? kCourseCurtainLevelMax : level + step;
    DrawCurtainAt(level);
    return level;
}
