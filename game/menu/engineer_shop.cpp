// The engineer shop (menu screen 12): the next tune-up stage of the car
// that races. GameMenuBusy is 0 idle, -1 the prompt, -2 upgrading (the
// prompt flashes, closes, and the upgraded model loads), -3 the no-funds
// message, 1 leaving, 2 leaving after an upgrade.
//
// Only an upgrade whose model loaded is committed: the stage rises and the
// price latched at yes is charged together as the screen is left. A model
// that failed to load leaves everything as it was.
#include "data/asset_loader.h"
#include "game/car/car_tables.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/car_panels.h"
#include "game/menu/menu_views.h"
#include "game/menu/shop_screens.h"
#include "game/menu/showroom_local.h"
#include "game/race/race_state.h"
#include "game/scene/frame_context.h"
#include "game/sound/sound_cues.h"

#include <stdio.h>

enum {
    kEngineerIdle = 0,
    kEngineerPrompt = -1,
    kEngineerUpgrading = -2,
    kEngineerNoFunds = -3,
    kEngineerLeaving = 1,
    kEngineerLeavingUpgraded = 2,
    kRowTuneUp = 0,
    kStageMax = 255,
};

// The upgrade said yes to: its car, the stage it starts from and the
// latched price.
static int32_t s_upgradeCar = -1;
static int32_t s_upgradeStage;
static int32_t s_upgradePrice;

static int32_t RunScreenScript(const ShopDialogState *shop, int32_t step, int32_t price)
{
    DrawEngineerShopPricePanel(step, g_PlayerMoney, price);
    DrawFadingMenuSprites(g_UiScriptProgress, kShowroomShopRows - 1, shop->row);
    return RunTimedDrawScript(ScriptOf(g_NativeEngineerShopScreenScript), &g_UiScriptProgress, step);
}

static void ShowNoFunds(ShopDialogState *shop)
{
    ShowroomShowMessage(shop, ScriptOf(g_NativeEngineerShopNoFundsScript), kEngineerNoFunds);
}

static void UpdateIdle(ShopDialogState *shop, int32_t price, int32_t priced)
{
    RunTimedDrawScript(shop->dialogScript, &g_UiScriptProgress2, kShowroomWidgetOut);
    if (RunScreenScript(shop, kShowroomWidgetIn, price) == 0 || g_UiScriptProgress2 >= 1) {
        return;
    }
    ShowroomMoveRow(&shop->row, kShowroomShopRows);
    if ((g_PadPressed & kShowroomConfirm) != 0 && shop->row == kRowTuneUp) {
        if (!priced || g_PlayerMoney < price) {
            ShowNoFunds(shop);
            return;
        }
        PlaySoundCue(kShowroomCueAccept);
        GameMenuBusy = kEngineerPrompt;
        shop->dialogScript = ScriptOf(g_NativeEngineerShopTuneUpPromptScript);
        shop->promptChoice = 0;
        g_UiScriptProgress2 = 0;
    } else if ((g_PadPressed & (kShowroomConfirm | kShowroomCancel)) != 0) {
        PlaySoundCue(kShowroomCueBack);
        GameMenuBusy = kEngineerLeaving;
        g_MenuOverlayPattern = kShowroomOverlayBack;
    }
}

static void UpdatePrompt(ShopDialogState *shop, int32_t price, int32_t priced)
{
    RunScreenScript(shop, kShowroomWidgetIn, price);
    const int32_t answer = ShowroomPromptAnswer(shop);
    if (answer < 0) {
        GameMenuBusy = kEngineerIdle;
        return;
    }
    if (answer == 0) {
        return;
    }
    if (!priced || g_PlayerMoney < price) {
        ShowNoFunds(shop);
        return;
    }
    const int32_t car = g_PlayerCarIndex;
    if (RequestUpgradedCarModel(car) <= 0) {
        return; // the loader is busy: the player asks again
    }
    PlaySoundCue(kShowroomCueAccept);
    shop->countdown = kShowroomPromptFrames;
    GameMenuBusy = kEngineerUpgrading;
    s_upgradeCar = car;
    s_upgradeStage = g_CarTable->cars[car].tuneUpStage;
    s_upgradePrice = price;
}

// The prompt has closed: the upgraded model must have loaded before the
// view turns to it.
static void FinishUpgrade(int32_t priced)
{
    if (g_AssetLoadState != 0) {
        return;
    }
    if (!priced || AssetLoadHasFailed()) {
        if (AssetLoadHasFailed()) {
            fprintf(stderr, "zorv menu: upgraded model of car %d failed to load; nothing bought\n", (int)s_upgradeCar);
        }
        PlaySoundCue(kShowroomCueRefused);
        s_upgradeCar = -1;
        GameMenuBusy = kEngineerIdle;
        return;
    }
    g_MenuViewAngle = kShowroomSlideSwapAngle;
    g_MenuViewAngleTarget = 0;
    g_CarSwapFromIndex = g_PlayerCarIndex;
    g_CarSwapToIndex = g_PlayerCarIndex;
    g_MenuOverlayPattern = kShowroomOverlayBack;
    GameMenuBusy = kEngineerLeavingUpgraded;
}

static void UpdateUpgrading(ShopDialogState *shop, int32_t price, int32_t priced)
{
    RunScreenScript(shop, kShowroomWidgetIn, price);
    if (ShowroomPromptClosing(shop)) {
        FinishUpgrade(priced);
    }
}

static void UpdateMessage(ShopDialogState *shop, int32_t price)
{
    RunScreenScript(shop, kShowroomWidgetIn, price);
    if (ShowroomMessageDismissed(shop)) {
        GameMenuBusy = kEngineerIdle;
    }
}

// The stage rises and the latched price is charged together; an upgrade
// that no longer matches the car table (or can no longer be paid) is
// dropped whole.
static void CommitUpgrade(void)
{
    const int32_t car = s_upgradeCar;
    s_upgradeCar = -1;
    if ((uint32_t)car >= kCarModelCount || g_CarTable == nullptr ||
        g_CarTable->cars[car].tuneUpStage != s_upgradeStage || s_upgradeStage >= kStageMax || s_upgradePrice < 0 ||
        g_PlayerMoney < s_upgradePrice) {
        return;
    }
    const uint8_t stage = (uint8_t)(s_upgradeStage + 1);
    g_CarTable->cars[car].tuneUpStage = stage;
    if (g_TimeAttackCars.cars[car].tuneUpStage < stage) {
        g_TimeAttackCars.cars[car].tuneUpStage = stage;
    }
    g_PlayerMoney -= s_upgradePrice;
}

static void UpdateLeaving(ShopDialogState *shop, int32_t price)
{
    MenuBeginExit(kMenuScreenEngineerShop);
    RunTimedDrawScript(shop->dialogScript, &g_UiScriptProgress2, kShowroomWidgetOut);
    RunScreenScript(shop, kShowroomWidgetOut, price);
    if (g_UiScriptProgress > 0) {
        return;
    }
    if (GameMenuBusy == kEngineerLeavingUpgraded) {
        CommitUpgrade();
    }
    MenuActivateScreen(kMenuScreenCarSelect);
    MenuCarSelect()->row = 0;
    GameMenuBusy = 0;
}

void UpdateEngineerShopScreen(void)
{
    ShopDialogState *shop = MenuEngineerShop();
    struct MenuWidgetState *widgets = MenuWidgetState();
    widgets->namePlateCar = g_PlayerCarIndex;
    DrawCarNamePlate(widgets);
    DrawMenuCarView();
    int32_t price = 0;
    const int32_t priced = EngineerShopPrice(g_PlayerCarIndex, &price);
    switch (GameMenuBusy) {
    case kEngineerIdle:
        UpdateIdle(shop, price, priced);
        break;
    case kEngineerPrompt:
        UpdatePrompt(shop, price, priced);
        break;
    case kEngineerUpgrading:
        UpdateUpgrading(shop, price, priced);
        break;
    case kEngineerNoFunds:
        UpdateMessage(shop, price);
        break;
    default:
        UpdateLeaving(shop, price);
        break;
    }
}
