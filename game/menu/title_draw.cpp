// What the title group draws: the logo and its banner, the white flash and
// the pulsing "press start", and the main menu's label plates, each drawn
// row by row as runs of 1-pixel-high tiles from the first picture source
// that has the label (title_label.cpp).
#include "game/draw/draw_2d.h"
#include "game/menu/frontend.h"
#include "game/menu/menu_runtime.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgte.h"

// kRowUnrollFrames is how many open counts each shown row waits after the row above before it
// starts unrolling.
enum {
    kLogoBrightMax = 127,
    kLogoBrightMin = 48,
    kBannerClut = 0x7DC0,
    kBannerLowerClut = 0x7DC1,
    kLogoClut = 0x7E00,
    kLogoClutPerfect = 0x7D80, // once every class but one is won perfectly
    kLogoPerfectWins = 10,     // more than this many perfect classes
    kBannerPage = 25,
    kLogoMirrorPage = 153,
    kFlashPage = 41,
    kPromptClut = 0x7E84,
    kPromptPage = 57,
    kPromptBase = 128,
    kPromptPhaseStep = 96,
    kPromptPhaseMask = 0xFE0,
    kPromptSineShift = 6,
    kRowX = 104,
    kRowFirstY = 100,
    kRowSpacing = 20,
    kRowSpacingLocked = 24,
    kRowUnrollFrames = 8,
};

// Entry 0 of ordering table 0, where the title draws; null without a frame.
static PacketTag *TitleEntry(void)
{
    if (g_DrawBuffer == nullptr || g_RenderState.primWrite == nullptr) {
        return nullptr;
    }
    return &g_DrawBuffer->ot0[0];
}

void UpdateTitleAttract(void)
{
    PacketTag *entry = TitleEntry();
    if (entry == nullptr) {
        return;
    }
    // Brightness falls by 2 per open count from 127 and is clamped to 48..127. For example,
    // openCount 20 gives 87, and 40 or more gives 48.
    int32_t level = kLogoBrightMax - 2 * MenuFrontend()->openCount;
    level = level < kLogoBrightMin ? kLogoBrightMin : level > kLogoBrightMax ? kLogoBrightMax : level;
    const int32_t clut =
        CountClassWins(g_ClassRecords, kClassRecordCount) > kLogoPerfectWins ? kLogoClutPerfect : kLogoClut;
    // Each queue call writes at `at` and returns the next free byte, so the calls chain; primWrite
    // is stored back only after the last one.
    uint8_t *at = g_RenderState.primWrite;
    at = GameQueueShadedSprite(entry, at, 40, 160, 240, 24, 0, 136, kBannerClut, level);
    at = GameQueueShadedSprite(entry, at, 32, 184, 256, 16, 0, 240, kBannerLowerClut, level);
    at = GameQueueShadedSprite(entry, at, 282, 175, 12, 8, 224, 176, kBannerClut, level);
    at = QueueDrawModePrim(entry, at, kBannerPage);
    at = GameQueueShadedSprite(entry, at, 52, 24, 108, 136, 0, 0, clut, level);
    // A width of -108 from x 160 mirrors the same source area next to the first half, which spans
    // 52 to 160.
    at = GameQueueShadedTexturedRect(entry, at, 160, 24, -108, 136, 0, 0, clut, kLogoMirrorPage, level);
    g_RenderState.primWrite = at;
}

void DrawPressStartPrompt(void)
{
    PacketTag *entry = TitleEntry();
    if (entry == nullptr) {
        return;
    }
    FrontendMenuState *frontend = MenuFrontend();
    uint8_t *at = g_RenderState.primWrite;
    // The flash is a translucent grey tile across the full 320-pixel width. It fades by 2 a frame
    // and stops at 0.
    if (frontend->flashLevel > 0) {
        const int32_t grey = frontend->flashLevel;
        at = GameQueueTileTrans(entry, at, 0, 24, 320, 192, grey, grey, grey);
        at = QueueDrawModePrim(entry, at, kFlashPage);
        frontend->flashLevel = frontend->flashLevel > 2 ? frontend->flashLevel - 2 : 0;
    }
    // The prompt's level is kPromptBase plus the sine divided by 64; for example, an rsin result
    // of 4096 gives 192.
    const int32_t sine = rsin((g_AnimTimer * kPromptPhaseStep) & kPromptPhaseMask);
    const int32_t level = kPromptBase + sine / (1 << kPromptSineShift);
    at = GameQueueShadedSprite(entry, at, 104, 200, 112, 16, 112, 160, kPromptClut, level);
    at = QueueDrawModePrim(entry, at, kPromptPage);
    g_RenderState.primWrite = at;
}

void DrawMainMenuRows(void)
{
    PacketTag *entry = TitleEntry();
    if (entry == nullptr) {
        return;
    }
    const FrontendMenuState *frontend = MenuFrontend();
    const int32_t spacing = g_ExtraGrandPrixUnlocked ? kRowSpacing : kRowSpacingLocked;
    uint8_t *at = g_RenderState.primWrite;
    int32_t shown = 0;
    for (int32_t label = 0; label < kMainMenuEntryCount; label++) {
        if (label == kMainMenuExtraGrandPrix && !g_ExtraGrandPrixUnlocked) {
            continue;
        }
        // Shown row n gets openCount - 8n pixel rows, clamped to 0..kTitleLabelRowsMax, so each
        // row starts 8 counts after the one above. A locked entry takes no place, and the rows
        // spread wider without it.
        int32_t rows = frontend->openCount - kRowUnrollFrames * shown;
        rows = rows < 0 ? 0 : rows > kTitleLabelRowsMax ? kTitleLabelRowsMax : rows;
        // The highlight is off while the menu is opening, and for every exitCount with bit 1 set,
        // such as 2, 3, 6 and 7.
        const int32_t highlighted = label == frontend->selectedEntry && frontend->step != kFrontendMainMenuOpening &&
                                    (frontend->exitCount & 2) == 0;
        at = DrawTitleMenuLabel(entry, at, label, kRowX, kRowFirstY + spacing * shown, rows, highlighted);
        shown++;
    }
    g_RenderState.primWrite = at;
}
