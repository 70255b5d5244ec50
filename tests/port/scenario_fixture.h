// The scenario tests' common ground: an empty settings store, the scenario
// and autopilot before their first frame, and the game globals the scenario
// reads and writes (scene, pads, menu records, race selection, cars, track)
// at known values, put back after each test.
#pragma once

#include "data/asset_loader.h"
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/data/game_data.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/track/track_model.h"
#include "port/base/runtime_config.h"
#include "port/debug_autopilot.h"
#include "port/scenario.h"
#include "port/scenario_local.h"
#include "tests/port/port_test_state.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <string>

namespace zvtest {

inline void ResetScenarioWorld(void)
{
    ScenarioResetForTests();
    DebugAutopilotResetForTests();
    g_SceneId = 0;
    g_SceneTimer = 0;
    g_PadPressed = 0;
    g_PadHeld = 0;
    g_PadType = kPadTypeTorvane;
    MenuRuntimeReset();
    *MenuFrontend() = FrontendMenuState{};
    g_CarTable = nullptr;
    g_GrandPrixCars = g_SaveDefaults;
    for (int32_t &slot : g_RaceGridSlots) {
        slot = 77;
    }
    for (CarState &car : g_Cars) {
        car = CarState{};
        car.route = -1;
    }
    g_PlayerCar = CarState{};
    g_Camera.view = 1;
    g_RaceSeries = 0;
    g_GrandPrixMode = 0;
    g_SeriesSelection = 0;
    g_GrandPrixSeries = 0;
    g_GrandPrixClass = 0;
    g_PlayerCarIndex = 0;
    g_CourseIndex = 0;
    g_CourseProgress = nullptr;
    g_AssetLoadState = 0;
    g_AssetLoadFailed = 0;
    UninstallTrackData();
}

class ScenarioTest : public PortTest {
protected:
    void SetUp() override
    {
        PortTest::SetUp();
        ResetScenarioWorld();
    }
    void TearDown() override
    {
        ResetScenarioWorld();
        PortTest::TearDown();
    }

public:
    // key=value pairs; race.enabled is switched on unless given.
    static void Settings(std::initializer_list<std::pair<const char *, const char *>> pairs)
    {
        ASSERT_EQ(Store("race.enabled", "1"), 1);
        for (const auto &pair : pairs) {
            ASSERT_EQ(Store(pair.first, pair.second), 1) << pair.first;
        }
    }

    // Everything the first frame's read wrote, less the two summary lines.
    static std::string ReadSettingsMessages(void)
    {
        StderrCapture err;
        ScenarioReadSettings();
        std::string all = err.take();
        std::string kept;
        size_t at = 0;
        while (at < all.size()) {
            size_t end = all.find('\n', at);
            end = end == std::string::npos ? all.size() : end + 1;
            const std::string line = all.substr(at, end - at);
            if (line.rfind("zorv-port: scenario mode=", 0) != 0 && line.rfind("zorv-port: scenario boot=", 0) != 0) {
                kept += line;
            }
            at = end;
        }
        return kept;
    }
};

} // namespace zvtest
