// Car select (menu screens 3 and 4), the car shop (11) and the engineer
// shop (12): picking the car that races, buying further cars and buying the
// next tune-up stage of the car, with the panels these screens draw.
//
// Money, ownership and the tune-up stage change in one step each, at the
// end of a purchase that completed, and by the price latched when the
// player said yes: a screen left half-way never holds a car without its
// charge or a charge without its car.
#pragma once

#include "game/menu/menu_runtime.h"

struct FrameContext;

// The car shop's dialog record (the engineer shop's lives in the menu
// runtime).
extern ShopDialogState g_CarShopDialog;

// No dialog on show (the empty script), cursor, countdown and choice 0.
void ResetCarShopScreen(void);
void ResetEngineerShopScreen(void);

// ---- Screens: update functions of screens 3, 4, 11 and 12 and the
// transition of screen 4 ----
void EnterCarSelectScreen(void);
void UpdateCarSelectScreen(void);
int32_t DrawCarSelectScreen(int32_t *level, int32_t step);
void UpdateCarShopScreen(void);
void UpdateCarShop(ShopDialogState *shop, CarBrowseState *browse);
void UpdateEngineerShopScreen(void);

// ---- The cars the screens browse ----
// Previous and next car the player owns around g_PlayerCarIndex, -1 none;
// both -1 without a car table or for a player car outside 0..12.
void UpdateOwnedCarNeighbours(CarBrowseState *browse);
// The lowest car the player may buy now, -1 none (or no progress record).
void RefreshCarUnlockState(CarBrowseState *browse);
// Previous and next car the player may buy around the car shown.
void UpdateCarListCursor(CarBrowseState *browse);
// 1 when car 0..12 is not owned and its unlock level is within reach of
// the class reached: the class plus one up to class 3, the class itself
// from 4 on.
int32_t CarIsPurchasable(int32_t car);
// Cars 0..12 with a non-zero owned byte; 0 without a car table.
int32_t CountOwnedCars(void);
// 1 and *price for a priced variant (0..31, entry not negative); else 0
// and *price 0.
int32_t CarVariantPrice(int32_t variant, int32_t *price);
// 1 and *price for a variant 0..30 whose entry is not negative and a stage
// byte other than 255; else 0 and *price 0.
int32_t TuneUpVariantPrice(int32_t variant, int32_t stage, int32_t *price);
// The same for a car through its owned model variant.
int32_t CarShopPrice(int32_t car, int32_t *price);
int32_t EngineerShopPrice(int32_t car, int32_t *price);

// ---- Panels; a step of 0 parks the panel ----
// Two rows sliding up from below the screen: the player's money and the
// price. Nothing is drawn below slide 11.
void DrawCarShopPricePanel(int32_t step, int32_t money, int32_t price);
void DrawEngineerShopPricePanel(int32_t step, int32_t money, int32_t price);
// The counter row: the owned count (clamped 0..13) of 13, or the custom
// race's position of its total (clamped 0..99).
void DrawOwnedCarCounter(struct MenuWidgetState *widget, int32_t step, int32_t owned);
void DrawCarCounter(struct MenuWidgetState *widget, int32_t step, int32_t position, int32_t total);
// The yes and no buttons of a purchase prompt; choice 1 yes, 0 no; locked
// flashes the cursor. Nothing without a draw buffer.
void DrawShopPromptButtons(FrameContext *draw, int32_t choice, int32_t locked);
// The car select's transmission badge at brightness level: the
// transmission label (1 manual, 0 automatic) and the gear count, drawn only
// for 4..6 gears.
void DrawTransmissionBadge(int32_t transmission, int32_t gears, int32_t level);
