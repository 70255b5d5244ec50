// The car shop and the engineer shop.
#pragma once

#include "game/menu/menu_runtime.h"

// The car shop's dialog record (the engineer shop's lives in the menu
// runtime).
extern ShopDialogState g_CarShopDialog;

// No dialog on show (the empty script), cursor, countdown and choice 0.
void ResetCarShopScreen(void);
void ResetEngineerShopScreen(void);
