#include "game/menu/shop_screens.h"

#include "game/draw/draw_scripts.h"

ShopDialogState g_CarShopDialog = {g_UiEmptyScript, 0, 0, 0};

static void ResetShopDialog(ShopDialogState *dialog)
{
    *dialog = ShopDialogState{g_UiEmptyScript, 0, 0, 0};
}

void ResetCarShopScreen(void)
{
    ResetShopDialog(&g_CarShopDialog);
}

void ResetEngineerShopScreen(void)
{
    ResetShopDialog(MenuEngineerShop());
}
