// Car select and the two shops over hostile tables and input. The input
// sets the start screen and mode, the showroom car model's header bytes 8,
// 9 and 10, the money, the progress record, the car table, the player's
// car and the browsed car, then each further byte is one frame's buttons
// (bit 0 LEFT, 1 RIGHT, 2 UP, 3 DOWN, 4 CROSS, 5 TRIANGLE, 6 START, 7
// SQUARE) through 600 menu frames. No disc is open, so every model the
// screens request fails to load after being accepted.
//
// Checked every frame: money never below 0; a car becomes owned, or a
// stage rises, only with money going down by exactly its price as the
// tables stood the frame before; money moves only so; every change to the
// car table is mirrored into time attack's.
//
// Bound: 600 frames an input, and no more than 120 past its last button
// byte (time enough for every countdown and transition to end); the two
// car models reinstalled from copies.
#include "data/asset_loader.h"
#include "data/car_model.h"
#include "data/le_read.h"
#include "fuzz/draw_fuzz_kit.h"
#include "fuzz/fuzz_seeds.h"
#include "game/car/car_tables.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/menu_mode.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/menu/shop_screens.h"
#include "game/menu/showroom_car.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "tools/asset_builder/asset_builder.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

enum {
    kFrames = 600,
    kIdleFramesAfterInput = 120,
    kHeaderBytes = 1 + 3 + 4 + 20 + kCarModelCount * 8 + 2,
    kMoneyCap = 999999999,
};

std::vector<uint8_t> s_models[kCarModelSlots];
std::vector<uint8_t> s_installed[kCarModelSlots];

const uint16_t kButtonOfBit[8] = {kPadLeft, kPadRight, kPadUp, kPadDown, kPadCross, kPadTriangle, kPadStart, kPadSquare};

void MakeSeeds(FuzzSeedSink *sink)
{
    // Grand prix, screen 4: car 3 owned with 5,000; DOWN to the car shop,
    // confirm, yes; then to the engineer shop.
    std::vector<uint8_t> seed = {0x04, 1, 5, 1, 0x88, 0x13, 0, 0};
    const int32_t progress[5] = {1, 3, 0, 3, 5000};
    for (int32_t v : progress) {
        for (int i = 0; i < 4; i++) {
            seed.push_back((uint8_t)((uint32_t)v >> (8 * i)));
        }
    }
    for (int32_t car = 0; car < kCarModelCount; car++) {
        const uint8_t row[8] = {0, 1, 0, 0, 0, (uint8_t)(car == 3), 0, 0};
        seed.insert(seed.end(), row, row + 8);
    }
    seed.push_back(3 << 3 | 1); // car 3, course 1
    seed.push_back(0);
    FuzzSeedExpect(sink, seed.size() == kHeaderBytes, "the seed's header has its size");
    std::vector<uint8_t> frames(120, 0);
    for (uint8_t b : {0x08, 0x00, 0x08, 0x00, 0x10, 0x00}) {
        frames.push_back(b);
    }
    frames.resize(frames.size() + 120, 0);
    for (uint8_t b : {0x10, 0x00, 0x01, 0x00, 0x10, 0x00}) {
        frames.push_back(b);
    }
    std::vector<uint8_t> gp = seed;
    gp.insert(gp.end(), frames.begin(), frames.end());
    FuzzSeedAdd(sink, gp);
    // The car shop itself, car 0 on show, exactly its price.
    std::vector<uint8_t> shop = seed;
    shop[0] = 0x05;
    shop[4] = 0x28; // 2,600
    shop[5] = 0x0A;
    shop[kHeaderBytes - 1] = 0;
    // Confirm, let the prompt open, yes (LEFT), confirm.
    std::vector<uint8_t> buy(120, 0);
    buy.push_back(0x10);
    buy.resize(buy.size() + 100, 0);
    for (uint8_t b : {0x01, 0x00, 0x10}) {
        buy.push_back(b);
    }
    shop.insert(shop.end(), buy.begin(), buy.end());
    FuzzSeedAdd(sink, shop);
    // The engineer shop, and time attack's car select.
    std::vector<uint8_t> engineer = shop;
    engineer[0] = 0x06;
    FuzzSeedAdd(sink, engineer);
    std::vector<uint8_t> timeAttack = gp;
    timeAttack[0] = 0x00;
    FuzzSeedAdd(sink, timeAttack);
}

void Fail(const char *what, int32_t frame)
{
    fprintf(stderr, "showroom: %s at frame %d\n", what, (int)frame);
    abort();
}

void InstallModels(const uint8_t header[3])
{
    for (int32_t slot = 0; slot < kCarModelSlots; slot++) {
        s_installed[slot] = s_models[slot];
        if (!InstallCarModelAsset(s_installed[slot].data(), s_installed[slot].size(), slot, 12)) {
            Fail("the builder's car model is refused", -1);
        }
        memcpy(g_CarModelSlots[slot]->header + 8, header, 3);
    }
    g_CarModelSlot = 0;
    ActivateShowroomCarModel(0);
}

struct Snapshot {
    CarSlotTable cars;
    int32_t money;
    int32_t carPrice[kCarModelCount];
    int32_t tuneUpPrice[kCarModelCount];
};

Snapshot Take(void)
{
    Snapshot s{};
    s.cars = g_GrandPrixCars;
    s.money = g_PlayerMoney;
    for (int32_t car = 0; car < kCarModelCount; car++) {
        CarShopPrice(car, &s.carPrice[car]);
        EngineerShopPrice(car, &s.tuneUpPrice[car]);
    }
    return s;
}

void Check(const Snapshot &before, int32_t frame)
{
    if (g_PlayerMoney < 0) {
        Fail("money below 0", frame);
    }
    int64_t charged = 0;
    int changes = 0;
    for (int32_t car = 0; car < kCarModelCount; car++) {
        const CarSlot &was = before.cars.cars[car], &now = g_GrandPrixCars.cars[car];
        if (now.owned != was.owned) {
            if (was.owned != 0 || now.owned != 1) {
                Fail("ownership changed other than by a purchase", frame);
            }
            charged += before.carPrice[car];
            changes++;
        }
        if (now.tuneUpStage != was.tuneUpStage) {
            if (now.tuneUpStage != was.tuneUpStage + 1) {
                Fail("a stage changed other than by one tune-up", frame);
            }
            charged += before.tuneUpPrice[car];
            changes++;
        }
        if ((now.owned != 0 && g_TimeAttackCars.cars[car].owned == 0) ||
            g_TimeAttackCars.cars[car].tuneUpStage < now.tuneUpStage) {
            Fail("a change not mirrored into time attack's table", frame);
        }
    }
    if (changes > 1 || (int64_t)before.money - g_PlayerMoney != charged) {
        Fail("money moved without its matching purchase", frame);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    DrawFuzzSetUp();
    if (!InitNativeGameData()) {
        fprintf(stderr, "showroom: the draw scripts were refused\n");
        abort();
    }
    s_models[0] = AssetBuildCarModelAsset(AssetBuildMinimalModelBank(), 3);
    s_models[1] = AssetBuildCarModelAsset(AssetBuildMinimalModelBank(), 9);
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kHeaderBytes) {
        return 0;
    }
    const uint8_t mode = data[0];
    g_RaceSession.kind = 0;
    g_GrandPrixMode = (mode & 4) != 0;
    g_SeriesSelection = (int16_t)((mode >> 3) & 1);
    memcpy(&g_GrandPrixCars, data + 28, sizeof g_GrandPrixCars);
    g_TimeAttackCars = g_GrandPrixCars;
    g_CarTable = &g_GrandPrixCars;
    static ProgressRecord progress;
    progress = ProgressRecord{LeReadS32(data + 8), LeReadS32(data + 12), LeReadS32(data + 16),
                              LeReadS32(data + 20), LeReadS32(data + 24)};
    g_RaceProgress = &progress;
    g_CourseProgress = nullptr;
    g_SceneId = kSceneMenuMode;
    InitMenuMode();
    g_CourseIndex = data[kHeaderBytes - 2] & 7;
    g_GrandPrixClass = progress.classIndex;
    g_PlayerCarIndex = (int8_t)data[kHeaderBytes - 2] >> 3;
    g_PlayerMoney = (int32_t)(LeRead32(data + 4) % (kMoneyCap + 1u));
    InstallModels(data + 1);
    g_CarSwapFromIndex = g_PlayerCarIndex;
    CarBrowseState *browse = MenuCarBrowse();
    browse->carShown = (int8_t)data[kHeaderBytes - 1];
    static const int32_t kStartScreens[4] = {kMenuScreenCarSelectEnter, kMenuScreenCarShop,
                                             kMenuScreenEngineerShop, kMenuScreenCarSelect};
    const int32_t screen = kStartScreens[mode & 3];
    MenuActivateScreen(screen);
    if (screen == kMenuScreenCarShop) {
        g_CarSwapFromIndex = browse->carShown;
    }
    GameMenuBusy = 0;
    uint16_t held = 0;
    const size_t inputFrames = size - kHeaderBytes + kIdleFramesAfterInput;
    const int32_t frames = inputFrames < (size_t)kFrames ? (int32_t)inputFrames : kFrames;
    for (int32_t frame = 0; frame < frames && g_SceneId == kSceneMenuMode; frame++) {
        const size_t at = kHeaderBytes + (size_t)frame;
        uint16_t buttons = 0;
        for (int bit = 0; bit < 8 && at < size; bit++) {
            buttons |= (data[at] >> bit & 1) != 0 ? kButtonOfBit[bit] : 0;
        }
        g_PadPressed = (uint16_t)(buttons & ~held);
        g_PadHeld = buttons;
        held = buttons;
        ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
        ClearOTagR(g_DrawBuffer->ot1, kOrderingTableEntries);
        g_RenderState.primWrite = g_DrawBuffer->primitives;
        const Snapshot before = Take();
        ServiceAssetLoad();
        UpdateMenuMode();
        Check(before, frame);
    }
    ResetAssetLoader();
    g_CarTable = nullptr;
    g_RaceProgress = nullptr;
    return 0;
}
