// The record ranking (menu screen 2): a menu of race totals, best laps or
// back, and the table of the course's five best entries that slides up
// over the course preview.
#include "game/data/menu_sprites.h"
#include "game/draw/draw_2d.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/course_select.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/frame_context.h"
#include "game/sound/sound_cues.h"

#include <string.h>

// UpdateRankingScreen is a per-frame state machine on GameMenuBusy. Value 0 opens the menu and -1
// takes input; -2 closes the menu and starts the table. Values -3 and -5 raise the totals or
// best-laps table and wait for a close button; -4 and -6 lower it and return to the menu; 1 leaves
// for the course select. The table's slide level persists in the runtime's screenState slot for
// this screen. DrawRankingTable both steps that level and draws at it. The course direction and
// record course index derived from g_CourseIndex choose which five records are shown.
enum {
    kRankingIdle = 0,
    kRankingMenu = -1,
    kRankingMenuClosing = -2,
    kRankingTotals = -3,
    kRankingTotalsClosing = -4,
    kRankingLaps = -5,
    kRankingLapsClosing = -6,
    kRankingLeave = 1,
    kRankingRowLast = 2,
    kRankingKindTotals = 0,
    kRankingKindLaps = 1,
    kRankingSlideLevels = 12,
    kRankingSlideStep = 35,
    kRankingCloseButtons = kPadStart | kPadSquare | kPadCross | kPadCircle | kPadTriangle,
    kLightBurstOut = -9,
    kPieceClut = 580,
    kPieceFlags = 59,
    kTextClut = 580,
    kBoxX = 14,
    kBoxW = 292,
    kBoxH = 160,
    kBoxRestY = 540, // the box's top at level 0, below the screen
    kRowPitch = 32,
    kOutlineGrey = 128,
};

// Level 5 gives -175; any level from 12 up gives -420, which lifts the box's top from 540 to 120.
int32_t RankingTableOffset(int32_t level)
{
    const int32_t shown = level < kRankingSlideLevels ? level : kRankingSlideLevels;
    return -kRankingSlideStep * shown;
}

static void Piece(PacketTag *entry, int32_t x, int32_t y, const MenuSpritePiece &piece)
{
    DrawSprite(entry, x, y, piece.width, piece.height, piece.u, piece.v, kDraw2dNeutralColour, kDraw2dNeutralColour,
               kDraw2dNeutralColour, kPieceClut, 1, 0, kPieceFlags);
}

// The suffix pieces ST, ND, RD and TH: places 4 and 5 share TH.
static int32_t SuffixPiece(int32_t place)
{
    // Places are 0-based: 0, 1 and 2 take their own piece, and 3 and 4 both take piece 3.
    return place < 3 ? place : 3;
}

static void DrawRankingRow(PacketTag *entry, int32_t place, const RaceRecord &record, int32_t y)
{
    const RankingTablePieces &pieces = g_RankingTablePieces;
    Piece(entry, kBoxX + 10, y, pieces.placeDigit[place]);
    Piece(entry, kBoxX + 18, y, pieces.placeSuffix[SuffixPiece(place)]);
    char time[kLapTimeTextSize];
    FormatLapTime(time, record.time);
    DrawLargeText(kBoxX + 44, y, time, kDraw2dNeutralColour, kDraw2dNeutralColour, kDraw2dNeutralColour, kTextClut,
                  0);
    Piece(entry, kBoxX + 124, y, pieces.separator);
    char name[kRecordNameLength + 1];
    // Copying into a buffer one byte longer and terminating it gives DrawLargeText a string even
    // when all kRecordNameLength bytes are used.
    memcpy(name, record.name, kRecordNameLength);
    name[kRecordNameLength] = '\0';
    DrawLargeText(kBoxX + 136, y, name, kDraw2dNeutralColour, kDraw2dNeutralColour, kDraw2dNeutralColour, kTextClut,
                  0);
    Piece(entry, kBoxX + 192, y, pieces.separator);
    // The uint16_t cast rejects negative car values as well as those past the sprite table; such
    // rows are drawn without car name and badge.
    if ((uint16_t)record.car < kMenuSpriteCarCount) {
        Piece(entry, kBoxX + 204, y, pieces.carName[record.car]);
        Piece(entry, kBoxX + 204, y + 8, pieces.carBadge[record.car]);
    }
}

static void DrawRankingAt(int32_t level, int32_t kind)
{
    PacketTag *entry = g_DrawBuffer != nullptr ? &g_DrawBuffer->ot0[0] : nullptr;
    // Level 0 or below is the fully hidden table, so nothing is queued.
    if (entry == nullptr || level <= 0) {
        return;
    }
    const RankingTablePieces &pieces = g_RankingTablePieces;
    // At level 12 the top is 540 - 420 = 120; the heading pieces sit 40 to 52 pixels above it.
    const int32_t top = kBoxRestY + RankingTableOffset(level);
    const int32_t direction = CourseValueReverse(g_CourseIndex);
    const int32_t course = RecordCourseIndex(g_CourseIndex);
    // The direction picks the first index of either table: best laps come from g_RankingRecords,
    // totals from g_TimeRecords.
    const RaceRecord *records =
        kind == kRankingKindLaps ? g_RankingRecords[direction][course] : g_TimeRecords[direction][course];
    if (direction != 0) {
        Piece(entry, kBoxX + 120, top - 40, pieces.reversePlate);
    }
    Piece(entry, kBoxX + 6, top - 52, pieces.coursePicture);
    Piece(entry, kBoxX + 44, top - 40, pieces.courseLabel[course]);
    Piece(entry, kBoxX + 200, top - 40, pieces.heading[kind == kRankingKindLaps ? 1 : 0]);
    for (int32_t place = 0; place < kRecordEntryCount; place++) {
        // Rows start 8 below the top and are 32 apart, so place 4 is at top + 136.
        DrawRankingRow(entry, place, records[place], top + 8 + kRowPitch * place);
    }
    // The title bar, outline and black fill are queued after the rows on the same entry.
    GameDrawMenuButton(kBoxX, top - 20, kBoxW, 16, 0, 0, 0);
    DrawRectOutline(entry, kBoxX, top, kBoxW, kBoxH, kOutlineGrey, kOutlineGrey, kOutlineGrey, kDraw2dBlendNone);
    DrawSolidRect(entry, kBoxX, top, kBoxW, kBoxH, 0, 0, 0, kDraw2dBlendNone);
}

// Step 0 resets the level to 0 and draws nothing. A negative step lowers the level before drawing;
// a positive step draws before raising. Both keep the level in 0..kRankingTableLevelMax. Returns 1
// once the level is at the maximum, and returns 0 for a null level.
int32_t DrawRankingTable(int32_t *level, int32_t step, int32_t kind)
{
    if (level == nullptr) {
        return 0;
    }
    if (step == 0) {
        *level = 0;
        return 0;
    }
    if (step < 0) {
        *level = *level < -step ? 0 : *level + step > kRankingTableLevelMax ? kRankingTableLevelMax : *level + step;
        DrawRankingAt(*level, kind);
    } else {
        if (*level < 0) {
            *level = 0;
        }
        DrawRankingAt(*level, kind);
        *level = *level > kRankingTableLevelMax - step ? kRankingTableLevelMax : *level + step;
    }
    return *level > kRankingTableLevelMax - 1;
}

static void UpdateRankingMenu(RankingState *ranking, int32_t chromeOpen)
{
    // Input is taken only when both this menu script and the chrome script have returned nonzero.
    const int32_t open = RunTimedDrawScript(ScriptOf(g_NativeRankingMenuScript), &g_UiScriptProgress2, 1);
    DrawFadingMenuSprites(g_UiScriptProgress2, kRankingRowLast, ranking->row);
    if (open == 0 || chromeOpen == 0) {
        return;
    }
    g_MenuOverlayPattern = -1;
    const uint16_t pressed = g_PadPressed;
    // Up and down are tested independently, so both in one frame move up and then down, leaving
    // the row where it was.
    if ((pressed & kPadUp) != 0) {
        ranking->row = ranking->row == 0 ? kRankingRowLast : ranking->row - 1;
        PlaySoundCue(kMenuCueMove);
    }
    if ((pressed & kPadDown) != 0) {
        ranking->row = ranking->row == kRankingRowLast ? 0 : ranking->row + 1;
        PlaySoundCue(kMenuCueMove);
    }
    const bool confirm = (pressed & kMenuConfirmButtons) != 0;
    // Rows 0 and 1 open the totals or best-laps table; confirm on row 2 or any back button leaves.
    if (confirm && ranking->row < kRankingRowLast) {
        PlaySoundCue(kMenuCueAccept);
        GameMenuBusy = kRankingMenuClosing;
    } else if (confirm || (pressed & kMenuBackButtons) != 0) {
        PlaySoundCue(kMenuCueBack);
        GameMenuBusy = kRankingLeave;
        g_MenuOverlayPattern = 2;
    }
}

// Runs the chrome and menu scripts backwards each frame, with the panel redrawn at the chrome's
// progress, until the chrome progress reaches 0.
static void LeaveRanking(void)
{
    MenuBeginExit(kMenuScreenRanking);
    RunTimedDrawScript(ScriptOf(g_UiChromeScript), &g_UiScriptProgress, -1);
    DrawTimedDrawScript(ScriptOf(g_NativeRankingPanelScript), g_UiScriptProgress);
    RunTimedDrawScript(ScriptOf(g_NativeRankingMenuScript), &g_UiScriptProgress2, -1);
    if (g_UiScriptProgress != 0) {
        return;
    }
    MenuActivateScreen(kMenuScreenCourseSelect);
    MenuCourseSelect()->row = 0;
    g_UiScriptProgress = 0;
    GameMenuBusy = 0;
    struct MenuWidgetState *widgets = MenuWidgetState();
    widgets->plateDirection = 0;
    // The time-attack plate is drawn once with direction 0, then its direction is set to 1 for a
    // reversed course and -1 otherwise.
    DrawTimeAttackPlate(widgets);
    widgets->plateDirection = CourseValueReverse(g_CourseIndex) != 0 ? 1 : -1;
}

void UpdateRankingScreen(void)
{
    RankingState *ranking = MenuRanking();
    ranking->row = ranking->row < 0 ? 0 : ranking->row > kRankingRowLast ? kRankingRowLast : ranking->row;
    DrawMenuCourseView(MenuCourseSelect());
    DrawMenuLightBurst(MenuWidgetState(), kLightBurstOut);
    // The leave state is handled before the chrome script runs forward, so the chrome only closes.
    if (GameMenuBusy == kRankingLeave) {
        LeaveRanking();
        return;
    }
    const int32_t chromeOpen = RunTimedDrawScript(ScriptOf(g_UiChromeScript), &g_UiScriptProgress, 1);
    DrawTimedDrawScript(ScriptOf(g_NativeRankingPanelScript), g_UiScriptProgress);
    int32_t *tableLevel = &MenuRuntimeCurrent()->screenState[kMenuScreenRanking];
    switch (GameMenuBusy) {
    case kRankingIdle:
        // Resetting the menu progress makes the menu open from its start.
        g_UiScriptProgress2 = 0;
        GameMenuBusy = kRankingMenu;
        break;
    case kRankingMenu:
        UpdateRankingMenu(ranking, chromeOpen);
        break;
    case kRankingMenuClosing:
        RunTimedDrawScript(ScriptOf(g_NativeRankingMenuScript), &g_UiScriptProgress2, -1);
        DrawFadingMenuSprites(g_UiScriptProgress2, kRankingRowLast, ranking->row);
        if (g_UiScriptProgress2 == 0) {
            // Step 0 resets the table level before it rises; the kind does not matter here.
            DrawRankingTable(tableLevel, 0, kRankingKindTotals);
            GameMenuBusy = ranking->row == 0 ? kRankingTotals : kRankingLaps;
        }
        break;
    case kRankingTotals:
    case kRankingLaps: {
        const int32_t kind = GameMenuBusy == kRankingLaps ? kRankingKindLaps : kRankingKindTotals;
        // Close buttons count only after DrawRankingTable returns 1, so the table must be fully
        // risen first.
        if (DrawRankingTable(tableLevel, 1, kind) != 0 && (g_PadPressed & kRankingCloseButtons) != 0) {
            PlaySoundCue(kMenuCueBack);
            GameMenuBusy = GameMenuBusy == kRankingLaps ? kRankingLapsClosing : kRankingTotalsClosing;
        }
        break;
    }
    case kRankingTotalsClosing:
    case kRankingLapsClosing: {
        const int32_t kind = GameMenuBusy == kRankingLapsClosing ? kRankingKindLaps : kRankingKindTotals;
        DrawRankingTable(tableLevel, -1, kind);
        // The table drops one level per frame; at 0 it is hidden and the menu takes input again.
        if (*tableLevel == 0) {
            GameMenuBusy = kRankingMenu;
        }
        break;
    }
    default:
        // Unlisted positive values fall back to the menu; unlisted negative values are left
        // unchanged.
        if (GameMenuBusy > 0) {
            GameMenuBusy = kRankingMenu;
        }
        break;
    }
}
