// The car shop (menu screen 11): browse the cars the player may buy, say
// yes to one, and leave as its owner. GameMenuBusy is 0 idle, -1 the
// prompt, -2 the no-funds message, -3 bought (the prompt flashes, then
// closes), 1 leaving, 2 leaving after a purchase.
//
// The price is latched when the player says yes; the car becomes owned and
// the latched price is charged in one step when the prompt has closed, so
// no frame holds the one without the other.
#include "data/car_model.h"
#include "game/car/car_identity.h"
#include "game/car/car_tables.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/car_panels.h"
#include "game/menu/menu_views.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/shop_screens.h"
#include "game/menu/showroom_local.h"
#include "game/menu/team_logo.h"
#include "game/race/race_state.h"
#include "game/scene/frame_context.h"
#include "game/sound/sound_cues.h"

enum {
    kCarShopIdle = 0,
    kCarShopPrompt = -1,
    kCarShopNoFunds = -2,
    kCarShopBought = -3,
    kCarShopLeaving = 1,
    kCarShopLeavingBought = 2,
    kRowBuy = 0,
};

// The purchase said yes to: its car and latched price.
static int32_t s_boughtCar = -1;
static int32_t s_boughtPrice;

static void DrawShopChrome(int32_t step, int32_t price)
{
    DrawCarShopPricePanel(step, g_PlayerMoney, price);
    DrawBrowseArrows(MenuBrowseArrows(), step, 0, MenuCarBrowse()->previousCar >= 0, MenuCarBrowse()->nextCar >= 0);
}

static int32_t RunScreenScript(int32_t step)
{
    DrawFadingMenuSprites(g_UiScriptProgress, kShowroomShopRows - 1, g_CarShopDialog.row);
    return RunTimedDrawScript(ScriptOf(g_NativeCarShopScreenScript), &g_UiScriptProgress, step);
}

static void OpenPrompt(ShopDialogState *shop, int32_t car)
{
    PlaySoundCue(kShowroomCueAccept);
    shop->promptChoice = 0;
    GameMenuBusy = kCarShopPrompt;
    g_UiScriptProgress2 = 0;
    const int32_t maker = GetCarMaker(car);
    shop->dialogScript = CarShopPrompt((uint32_t)maker < kCarShopPromptCount ? maker : 0);
}

static void StartLeaving(const CarBrowseState *browse)
{
    if (browse->carShown != g_PlayerCarIndex && MenuSpinBackToPlayerCar(browse->carShown) == 0) {
        return; // the loader is busy: the player asks again
    }
    PlaySoundCue(kShowroomCueBack);
    GameMenuBusy = kCarShopLeaving;
    g_MenuOverlayPattern = kShowroomOverlayBack;
    struct MenuWidgetState *widgets = MenuWidgetState();
    widgets->panelADirection = kShowroomWidgetOut;
    widgets->panelBDirection = kShowroomWidgetOut;
}

static void UpdateIdle(ShopDialogState *shop, CarBrowseState *browse, int32_t price)
{
    struct MenuWidgetState *widgets = MenuWidgetState();
    widgets->namePlateCar = browse->carShown;
    widgets->panelADirection =
        ShowroomModelByte(kCarModelHeaderAvailability) == 0 ? kShowroomWidgetIn : kShowroomWidgetOut;
    DrawShopChrome(kShowroomWidgetIn, price);
    RunTimedDrawScript(shop->dialogScript, &g_UiScriptProgress2, kShowroomWidgetOut);
    if (RunScreenScript(kShowroomWidgetIn) == 0 || g_UiScriptProgress2 >= 1) {
        return;
    }
    ShowroomMoveRow(&shop->row, kShowroomShopRows);
    UpdateCarListCursor(browse);
    const int32_t direction = ShowroomHeldDirection(browse->previousCar, browse->nextCar);
    if (direction != 0) {
        const int32_t to = direction < 0 ? browse->previousCar : browse->nextCar;
        MenuSpinToCar(&browse->carShown, browse->carShown, to, ShowroomSpinTarget(direction));
    }
    if (!ShowroomViewReady()) {
        return;
    }
    // A swap whose model failed to load left the old car on show: the shop
    // names (and sells) the car on show.
    if ((uint32_t)g_CarSwapFromIndex < kCarModelCount) {
        browse->carShown = g_CarSwapFromIndex;
    }
    const int32_t car = browse->carShown;
    if ((g_PadPressed & kShowroomConfirm) != 0 && shop->row == kRowBuy) {
        if (CarShopPrice(car, &price) != 0 && g_CarTable->cars[car].owned == 0) {
            OpenPrompt(shop, car);
        }
    } else if ((g_PadPressed & (kShowroomConfirm | kShowroomCancel)) != 0) {
        StartLeaving(browse);
    }
}

static void UpdatePrompt(ShopDialogState *shop, const CarBrowseState *browse, int32_t price, int32_t priced)
{
    DrawShopChrome(kShowroomWidgetIn, price);
    RunScreenScript(kShowroomWidgetIn);
    const int32_t answer = ShowroomPromptAnswer(shop);
    if (answer < 0) {
        GameMenuBusy = kCarShopIdle;
    } else if (answer > 0 && (!priced || g_PlayerMoney < price)) {
        ShowroomShowMessage(shop, ScriptOf(g_NativeCarShopNoFundsScript), kCarShopNoFunds);
    } else if (answer > 0) {
        PlaySoundCue(kShowroomCueAccept);
        shop->countdown = kShowroomPromptFrames;
        GameMenuBusy = kCarShopBought;
        s_boughtCar = browse->carShown;
        s_boughtPrice = price;
    }
}

static void UpdateMessage(ShopDialogState *shop, int32_t price)
{
    DrawShopChrome(kShowroomWidgetIn, price);
    RunScreenScript(kShowroomWidgetIn);
    if (ShowroomMessageDismissed(shop)) {
        GameMenuBusy = kCarShopIdle;
    }
}

// Ownership and the charge together; a purchase that can no longer be paid
// (or a car table gone) is dropped whole.
static void CompletePurchase(void)
{
    const int32_t car = s_boughtCar;
    s_boughtCar = -1;
    if ((uint32_t)car >= kCarModelCount || g_CarTable == nullptr || s_boughtPrice < 0 ||
        g_PlayerMoney < s_boughtPrice) {
        PlaySoundCue(kShowroomCueRefused);
        GameMenuBusy = kCarShopIdle;
        return;
    }
    g_CarTable->cars[car].owned = 1;
    g_TimeAttackCars.cars[car].owned = 1;
    g_PlayerMoney -= s_boughtPrice;
    g_PlayerCarIndex = car;
    MenuWidgetState()->panelADirection = kShowroomWidgetOut;
    GameMenuBusy = kCarShopLeavingBought;
}

static void UpdateBought(ShopDialogState *shop, int32_t price)
{
    DrawShopChrome(kShowroomWidgetIn, price);
    RunScreenScript(kShowroomWidgetIn);
    if (ShowroomPromptClosing(shop)) {
        CompletePurchase();
    }
}

static void UpdateLeaving(ShopDialogState *shop, int32_t price)
{
    MenuBeginExit(kMenuScreenCarShop);
    DrawShopChrome(kShowroomWidgetOut, price);
    RunTimedDrawScript(shop->dialogScript, &g_UiScriptProgress2, kShowroomWidgetOut);
    RunScreenScript(kShowroomWidgetOut);
    if (g_UiScriptProgress > 0) {
        return;
    }
    MenuActivateScreen(kMenuScreenCarSelect);
    MenuCarSelect()->row = 0;
    g_UiScriptProgress = 0;
    GameMenuBusy = 0;
    UploadTeamNameTexture(g_TeamNameChars, g_TeamNameLength);
    UploadTeamLogoClut();
}

void UpdateCarShop(ShopDialogState *shop, CarBrowseState *browse)
{
    if (shop == nullptr || browse == nullptr) {
        return;
    }
    struct MenuWidgetState *widgets = MenuWidgetState();
    DrawMenuAltPanel(widgets);
    DrawCarNamePlate(widgets);
    DrawMenuCarView();
    int32_t price = 0;
    const int32_t priced = CarShopPrice(browse->carShown, &price);
    switch (GameMenuBusy) {
    case kCarShopIdle:
        UpdateIdle(shop, browse, price);
        break;
    case kCarShopPrompt:
        UpdatePrompt(shop, browse, price, priced);
        break;
    case kCarShopNoFunds:
        UpdateMessage(shop, price);
        break;
    case kCarShopBought:
        UpdateBought(shop, price);
        break;
    default:
        UpdateLeaving(shop, price);
        break;
    }
}

void UpdateCarShopScreen(void)
{
    UpdateCarShop(&g_CarShopDialog, MenuCarBrowse());
}
