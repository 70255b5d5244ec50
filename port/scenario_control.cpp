// Scripted scenarios: the settings, the per-frame control that drives the
// menus like a player, places the cars at the race start and ends the run
// after the finish.
#include "port/scenario.h"

#include "data/asset_loader.h"
#include "game/car/car_tables.h"
#include "game/data/game_data.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "port/scenario_local.h"

#include <stdio.h>

ScenarioState g_ScenarioState;

int32_t ScenarioCourseValue(int32_t directBoot)
{
    const ScenarioState *s = &g_ScenarioState;
    if (s->course >= kFirstCustomCourseValue && directBoot) {
        return s->course;
    }
    const int32_t course = s->course < kFirstCustomCourseValue ? (s->course & 3) : s->course;
    return AssetCourseValue(s->series, course);
}

void ScenarioApplySelection(int32_t directBoot)
{
    const ScenarioState *s = &g_ScenarioState;
    g_GrandPrixMode = (int16_t)s->mode;
    g_SeriesSelection = (int16_t)s->series;
    if (s->mode != 0) {
        g_GrandPrixSeries = (int16_t)g_GrandPrixClassRules[s->classIndex].column[kClassRuleDirection + s->series];
    } else {
        g_GrandPrixSeries = (int16_t)s->series;
    }
    g_GrandPrixClass = s->classIndex;
    g_PlayerCarIndex = s->car;
    g_CourseIndex = ScenarioCourseValue(directBoot);
}

void ScenarioApplyCarRow(void)
{
    const ScenarioState *s = &g_ScenarioState;
    if (g_CarTable == nullptr) {
        return;
    }
    CarSlot *row = &g_CarTable->cars[s->car];
    if (s->transmission >= 0) {
        row->transmission = (uint8_t)s->transmission;
    }
    if (s->variant >= 0) {
        row->tuneUpStage = (uint8_t)s->variant;
    }
}

void ScenarioWriteLaunchSelection(void)
{
    const ScenarioState *s = &g_ScenarioState;
    fprintf(stderr, "zorv-port: scenario launch selection applied mode=%d series=%d class=%d course=%d car=%d\n",
            (int)s->mode, (int)s->series, (int)s->classIndex, (int)g_CourseIndex, (int)s->car);
}

void ScenarioApplyGrid(void)
{
    ScenarioState *s = &g_ScenarioState;
    if (!s->gridSet || s->gridApplied) {
        return;
    }
    for (int32_t i = 0; i < kScenarioRivalCount; i++) {
        g_RaceGridSlots[i] = s->grid[i];
    }
    s->gridApplied = 1;
    fprintf(stderr, "zorv-port: custom rival grid applied\n");
}

// Stand-ins until the per-frame control lands.
void PortScenarioBeforeSceneHandler(void)
{
}

int PortScenarioShouldExit(void)
{
    return 0;
}

int ScenarioParseGrid(const char *value)
{
    (void)value;
    return 0;
}

void ScenarioParseTrackStarts(void)
{
}

int ScenarioPlaceCar(CarState *car, int32_t point)
{
    (void)car;
    (void)point;
    return 0;
}

void ScenarioPlaceExact(void)
{
}

void ScenarioResetForTests(void)
{
    g_ScenarioState = ScenarioState{};
}
