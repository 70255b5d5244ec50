/*
 * Shared steps of the car select and shop screens: clearing a shop's dialog record, moving a
 * wrapping row cursor, allowing car browsing only once the view has settled, and one frame each of
 * a yes/no prompt or a message box. A prompt calls ShowroomPromptAnswer each frame until it
 * returns non-zero, then after a yes calls ShowroomPromptClosing until it returns 1. A message
 * starts with ShowroomShowMessage and waits on ShowroomMessageDismissed, all stepping
 * g_UiScriptProgress2.
 */
#include "game/menu/shop_screens.h"

#include "data/car_model.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/menu_views.h"
#include "game/scene/frame_context.h"
#include "game/menu/showroom_local.h"
#include "game/sound/sound_cues.h"

ShopDialogState g_CarShopDialog = {ScriptOf(g_UiEmptyScript), 0, 0, 0};

static void ResetShopDialog(ShopDialogState *dialog)
{
    *dialog = ShopDialogState{ScriptOf(g_UiEmptyScript), 0, 0, 0};
}

void ResetCarShopScreen(void)
{
    ResetShopDialog(&g_CarShopDialog);
}

void ResetEngineerShopScreen(void)
{
    ResetShopDialog(MenuEngineerShop());
}

void ShowroomMoveRow(int32_t *row, int32_t rows)
{
    if (rows <= 0) {
        return;
    }
    // An out-of-range row counts as 0 before it moves, so with 2 rows a row of 5 and UP gives 1.
    const int32_t current = *row < 0 || *row >= rows ? 0 : *row;
    // UP wins when both are pressed; with neither pressed *row is not written, even if it is out
    // of range.
    if ((g_PadPressed & kPadUp) != 0) {
        *row = current == 0 ? rows - 1 : current - 1;
        PlaySoundCue(kShowroomCueMove);
    } else if ((g_PadPressed & kPadDown) != 0) {
        *row = current == rows - 1 ? 0 : current + 1;
        PlaySoundCue(kShowroomCueMove);
    }
}

int32_t ShowroomViewReady(void)
{
    return MenuCarViewSettled() != 0 && g_CarSwapToIndex < 0;
}

int32_t ShowroomHeldDirection(int32_t previous, int32_t next)
{
    if (!ShowroomViewReady()) {
        return 0;
    }
    // These are held buttons, not presses, so the result repeats every frame, and LEFT wins over
    // RIGHT.
    if ((g_PadHeld & kPadLeft) != 0 && previous >= 0) {
        return -1;
    }
    if ((g_PadHeld & kPadRight) != 0 && next >= 0) {
        return 1;
    }
    return 0;
}

int32_t ShowroomSpinTarget(int32_t direction)
{
    return direction > 0 ? kMenuSpinUpTarget : 0;
}

static void ShowroomPromptChoice(ShopDialogState *shop)
{
    // LEFT picks 1 (yes) and RIGHT picks 0 (no); the cue plays only when the choice actually
    // changes.
    const int32_t before = shop->promptChoice;
    if ((g_PadPressed & kPadLeft) != 0) {
        shop->promptChoice = 1;
    } else if ((g_PadPressed & kPadRight) != 0) {
        shop->promptChoice = 0;
    }
    if (shop->promptChoice != before) {
        PlaySoundCue(kShowroomCueMove);
    }
}

int32_t ShowroomPromptAnswer(ShopDialogState *shop)
{
    const int32_t shown = RunTimedDrawScript(shop->dialogScript, &g_UiScriptProgress2, 1);
    DrawShopPromptButtons(g_DrawBuffer, shop->promptChoice, 0);
    if (shown == 0) {
        return 0;
    }
    ShowroomPromptChoice(shop);
    // Confirm on "no" counts as a cancel, and cancel is tested first, so pressing both gives -1.
    if ((g_PadPressed & kShowroomCancel) != 0 ||
        ((g_PadPressed & kShowroomConfirm) != 0 && shop->promptChoice == 0)) {
        PlaySoundCue(kShowroomCueBack);
        return -1;
    }
    return (g_PadPressed & kShowroomConfirm) != 0 ? 1 : 0;
}

int32_t ShowroomPromptClosing(ShopDialogState *shop)
{
    // With a countdown of 0 the closing starts at once; the caller sets how many frames the locked
    // buttons flash.
    if (shop->countdown > 0) {
        shop->countdown--;
        RunTimedDrawScript(shop->dialogScript, &g_UiScriptProgress2, 1);
        DrawShopPromptButtons(g_DrawBuffer, shop->promptChoice, 1);
        return 0;
    }
    RunTimedDrawScript(shop->dialogScript, &g_UiScriptProgress2, -1);
    return g_UiScriptProgress2 < 1;
}

int32_t ShowroomMessageDismissed(const ShopDialogState *shop)
{
    return RunTimedDrawScript(shop->dialogScript, &g_UiScriptProgress2, 1) != 0 &&
           (g_PadPressed & kShowroomAnyButton) != 0;
}

void ShowroomShowMessage(ShopDialogState *shop, DrawScript script, int32_t busy)
{
    PlaySoundCue(kShowroomCueRefused);
    GameMenuBusy = busy;
    shop->dialogScript = script;
    g_UiScriptProgress2 = 0;
}

int32_t ShowroomModelByte(int32_t offset)
{
    // The unsigned cast brings negative offsets into the range test: -1 becomes 0xFFFFFFFF.
    if (g_CarModelAsset == nullptr || (uint32_t)offset >= kCarHeaderBytes) {
        return 0;
    }
    return g_CarModelAsset->header[offset];
}
