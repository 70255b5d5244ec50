// Car select and the two shops over hostile tables and input. The input
// sets the start screen (car select or its entry, either shop, or car
// select at the end of its leave, handing over to course select or
// customize) and mode, the showroom car model's header bytes 8, 9 and 10,
// the money, the progress record, the car table, the player's car and the
// browsed car, then each further byte is one frame's buttons (bit 0 LEFT,
// 1 RIGHT, 2 UP, 3 DOWN, 4 CROSS, 5 TRIANGLE, 6 START, 7 SQUARE). No disc is
// open, so every model the screens request fails to load after being
// accepted.
//
// Checked every frame: money never below 0; a car becomes owned, or a
// stage rises, only with money going down by exactly its price as the
// tables stood the frame before; money moves only so; every change to the
// car table is mirrored into time attack's.
//
// Bound: a frame costs tens of microseconds under the sanitizers, so an
// input runs its button bytes, 128 at most (max_len is the header and
// 128), then idle frames only while the menu still moves (a transition, a
// dialog, a countdown: until 8 frames pass with none of the state in
// Motion changing), 64 at most. The longest paths fit: a screen's entry
// script takes 31 frames (buttons are ignored meanwhile), a shop's prompt
// 24 to open, a purchase 59 more to close and commit (116 in all), and
// customize 52 to store a choice. Leaving car select for course select or
// customize and their entry take 63 frames more; those screens are reached
// by starting on car select at the end of its leave, as the first frame
// hands over. The two car models are reinstalled from copies.
#include "data/asset_loader.h"
#include "data/car_model.h"
#include "data/le_read.h"
#include "fuzz/draw_fuzz_kit.h"
#include "fuzz/fuzz_seeds.h"
#include "game/car/car_tables.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/car_select_local.h"
#include "game/menu/menu_mode.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/menu/shop_screens.h"
#include "game/menu/showroom_car.h"
#include "game/menu/showroom_local.h"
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

enum {
    kButtonFrames = 128,
    kIdleFramesMax = 64,
    kStillFramesToStop = 8,
    kHeaderBytes = 1 + 3 + 4 + 20 + kCarModelCount * 8 + 2,
    kMoneyCap = 999999999,
    kEntryFrames = 31,      // a screen's entry script; buttons wait for it
    kPromptFrames = 24,     // a shop's prompt opening
    kEngineerEntryFrames = 40,
    kEngineerPromptFrames = 20,
    kDialogFrames = 30,     // course select's class prompt opening
    kStoreFrames = 52,      // customize storing a choice
};

std::vector<uint8_t> s_models[kCarModelSlots];
std::vector<uint8_t> s_installed[kCarModelSlots];

const uint16_t kButtonOfBit[8] = {kPadLeft, kPadRight, kPadUp, kPadDown, kPadCross, kPadTriangle, kPadStart, kPadSquare};

// Frames of no button, then the buttons given, one frame each.
void AppendFrames(std::vector<uint8_t> &input, int32_t idle, std::initializer_list<uint8_t> buttons)
{
    input.resize(input.size() + (size_t)idle, 0);
    input.insert(input.end(), buttons);
}

void MakeSeeds(FuzzSeedSink *sink)
{
    // Grand prix, car select's entry: car 3 owned with 5,000.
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
    // DOWN twice and confirm: on to the car shop.
    std::vector<uint8_t> gp = seed;
    AppendFrames(gp, kEntryFrames + 1, {0x08, 0x00, 0x08, 0x00, 0x10});
    FuzzSeedAdd(sink, gp);
    // Time attack's car select the same way.
    std::vector<uint8_t> timeAttack = gp;
    timeAttack[0] = 0x00;
    FuzzSeedAdd(sink, timeAttack);
    // The car shop itself, car 0 on show, exactly its price: confirm, let
    // the prompt open, yes (LEFT), confirm.
    std::vector<uint8_t> shop = seed;
    shop[0] = 0x05;
    shop[4] = 0x28; // 2,600
    shop[5] = 0x0A;
    shop[kHeaderBytes - 1] = 0;
    AppendFrames(shop, kEntryFrames, {0x10});
    AppendFrames(shop, kPromptFrames, {0x01, 0x00, 0x10});
    FuzzSeedAdd(sink, shop);
    // The engineer shop's tune-up, whose scripts run longer; its model
    // fails to load (no disc), so nothing is charged.
    std::vector<uint8_t> engineer(shop.begin(), shop.begin() + kHeaderBytes);
    engineer[0] = 0x06;
    AppendFrames(engineer, kEngineerEntryFrames, {0x10});
    AppendFrames(engineer, kEngineerPromptFrames, {0x01, 0x00, 0x10});
    FuzzSeedAdd(sink, engineer);
    // The car shop left at once with TRIANGLE.
    std::vector<uint8_t> leave(shop.begin(), shop.begin() + kHeaderBytes);
    AppendFrames(leave, kEntryFrames, {0x20});
    FuzzSeedAdd(sink, leave);
    // Back to course select in the grand prix: the class prompt, then a
    // class chosen.
    std::vector<uint8_t> course = seed;
    course[0] = 0x14;
    AppendFrames(course, kEntryFrames + 1, {0x08, 0x00, 0x10});
    AppendFrames(course, kDialogFrames, {0x08, 0x00, 0x10});
    FuzzSeedAdd(sink, course);
    // The same in time attack: on to the ranking, and back.
    std::vector<uint8_t> ranking(seed.begin(), seed.end());
    ranking[0] = 0x10;
    AppendFrames(ranking, kEntryFrames + 1, {0x08, 0x00, 0x10});
    AppendFrames(ranking, 2 * kEntryFrames, {0x20});
    FuzzSeedAdd(sink, ranking);
    // On to customize: the tire dialog, a harder compound stored, then the
    // transmission dialog.
    std::vector<uint8_t> customize = seed;
    customize[0] = 0x15;
    AppendFrames(customize, kEntryFrames + 1, {0x10});
    AppendFrames(customize, kPromptFrames, {0x02, 0x00, 0x10});
    AppendFrames(customize, kStoreFrames, {0x08, 0x00, 0x10});
    FuzzSeedAdd(sink, customize);
    for (const std::vector<uint8_t> *input : {&gp, &shop, &engineer, &leave, &course, &ranking, &customize}) {
        FuzzSeedExpect(sink, input->size() <= kHeaderBytes + kButtonFrames, "a seed runs past the button frames");
    }
    LLVMFuzzerTestOneInput(shop.data(), shop.size());
    FuzzSeedExpect(sink, g_PlayerMoney == 0 && g_GrandPrixCars.cars[0].owned == 1, "the car shop's seed buys no car");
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
        if (!InstallCarModelAsset(s_installed[slot].data(), s_installed[slot].size(), slot, 12, kModelOwnerUnknown)) {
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

// What the menu moves while it is not idle: its screens, the current
// screen's sub-state, the script clocks, the screens' countdowns, rows and
// choices (car select, the shops, course select, customize), the browsed
// cars, the car view's easing and pending swap, the
// asset loader's state, money and the car table. Pure animations (arrows, panels, graph bars, fades)
// are left out: they loop without end.
struct Motion {
    int32_t screens[3];
    int32_t busy;
    int32_t scripts[2];
    ShopDialogState shops[2];
    CarSelectState carSelect;
    CarBrowseState carBrowse;
    CourseSelectState courseSelect;
    int32_t customize[3];
    int32_t view[3];
    int32_t assetLoad;
    int32_t money;
    CarSlotTable cars;
};

void TakeMotion(Motion *m)
{
    memset(m, 0, sizeof *m);
    const MenuRuntime *menu = MenuRuntimeCurrent();
    m->screens[0] = menu->currentScreen;
    m->screens[1] = menu->enteringScreen;
    m->screens[2] = menu->outgoingScreen;
    m->busy = GameMenuBusy;
    m->scripts[0] = g_UiScriptProgress;
    m->scripts[1] = g_UiScriptProgress2;
    m->shops[0] = g_CarShopDialog;
    m->shops[1] = menu->engineerShop;
    m->carSelect = menu->carSelect;
    m->carBrowse = menu->carBrowse;
    m->courseSelect = menu->courseSelect;
    m->customize[0] = menu->customize.row;
    m->customize[1] = menu->customize.countdown;
    m->customize[2] = menu->customize.dialogValue;
    m->view[0] = g_MenuViewAngle;
    m->view[1] = g_MenuViewOffset;
    m->view[2] = g_CarSwapToIndex;
    m->assetLoad = g_AssetLoadState;
    m->money = g_PlayerMoney;
    m->cars = g_GrandPrixCars;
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
    const int32_t screen = (mode & 0x10) != 0 ? kMenuScreenCarSelect : kStartScreens[mode & 3];
    MenuActivateScreen(screen);
    if ((mode & 0x10) != 0) {
        // Car select at the end of its leave (the menu script run out, the
        // car sunk out of sight): its first frame hands over to course
        // select or customize as the game does.
        MenuRuntimeSetScreenState(kMenuScreenCarSelect, (mode & 1) != 0 ? kCarSelectToCustomize : kCarSelectBack);
        g_UiScriptProgress = 0;
        g_MenuViewOffset = kShowroomViewLowered;
        g_MenuViewOffsetTarget = kShowroomViewLowered;
    }
    if (screen == kMenuScreenCarShop) {
        g_CarSwapFromIndex = browse->carShown;
    }
    GameMenuBusy = 0;
    uint16_t held = 0;
    const size_t buttonFrames = size - kHeaderBytes < kButtonFrames ? size - kHeaderBytes : kButtonFrames;
    static Motion last, now;
    TakeMotion(&last);
    int32_t still = 0;
    for (int32_t frame = 0; g_SceneId == kSceneMenuMode; frame++) {
        if ((size_t)frame >= buttonFrames &&
            (still >= kStillFramesToStop || (size_t)frame >= buttonFrames + kIdleFramesMax)) {
            break;
        }
        uint16_t buttons = 0;
        for (int bit = 0; bit < 8 && (size_t)frame < buttonFrames; bit++) {
            buttons |= (data[kHeaderBytes + frame] >> bit & 1) != 0 ? kButtonOfBit[bit] : 0;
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
        TakeMotion(&now);
        still = memcmp(&now, &last, sizeof now) == 0 ? still + 1 : 0;
        last = now;
    }
    ResetAssetLoader();
    g_CarTable = nullptr;
    g_RaceProgress = nullptr;
    return 0;
}
