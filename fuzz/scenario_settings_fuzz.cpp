// The scenario's list settings over arbitrary text: the rival grid
// "race.grid" and the start points "start.player_track_point" and
// "start.rival_track_points" as the settings store hands them over. The
// input's first line is the grid, the second the player's point, the rest
// the rival list. A grid is taken whole (eleven slots -1..12) or not at
// all; a start list holds at most eleven points, each -1 (keep) or a point
// of 0 and above, and a refused list leaves the earlier one.
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_setting_line.h"
#include "port/base/runtime_config.h"
#include "port/scenario_local.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

// Seeds: a grid of eleven slots with empty items, the player's point in
// hexadecimal and the four kinds of rival item; a grid of ten with a list
// of twelve; the longest accepted texts.
static void MakeSeeds(FuzzSeedSink *sink)
{
    std::string longGrid = "12,11,10,9,8,7,6,5,4,3,-1";
    longGrid.append(kScenarioGridTextLimit - 1 - longGrid.size(), ',');
    std::string longList = " 0x7fffffff,\t-,default";
    longList.append(kScenarioRivalPointsTextLimit - 1 - longList.size(), ',');
    const std::string seeds[] = {
        ",0,,1,2,3,4,5,6,7,8,9,-1,\n0x20\n5,-,default,12\n",
        "0,1,2,3,4,5,6,7,8,9\n08\n1,2,3,4,5,6,7,8,9,10,11,12\n",
        longGrid + "\n2147483647\n" + longList,
        "default\n\n",
    };
    for (const std::string &seed : seeds) {
        FuzzSeedAdd(sink, seed.data(), seed.size());
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t at = 0;
    const std::string grid = FuzzSettingLine(data, size, &at);
    const std::string player = FuzzSettingLine(data, size, &at);
    const std::string rivals = FuzzSettingLine(data, size, &at);

    ScenarioResetForTests();
    ScenarioState *s = &g_ScenarioState;
    for (int32_t &slot : s->grid) {
        slot = 99;
    }
    const int set = ScenarioParseGrid(grid.c_str());
    for (const int32_t slot : s->grid) {
        if (set ? (slot < -1 || slot > 12) : slot != 99) {
            __builtin_trap();
        }
    }
    if (set != s->gridSet) {
        __builtin_trap();
    }

    RuntimeConfigReset();
    Store("start.player_track_point", player.c_str());
    Store("start.rival_track_points", rivals.c_str());
    s->playerStartPoint = -1;
    for (int32_t i = 0; i < kScenarioRivalCount; i++) {
        s->rivalStartPoints[i] = 1000 + i;
    }
    s->rivalStartCount = 77;
    ScenarioParseTrackStarts();
    if (s->playerStartPoint < -1) {
        __builtin_trap();
    }
    if (s->rivalStartCount != 77) {
        if (s->rivalStartCount < 0 || s->rivalStartCount > kScenarioRivalCount) {
            __builtin_trap();
        }
        for (int32_t i = 0; i < kScenarioRivalCount; i++) {
            const int32_t point = s->rivalStartPoints[i];
            if (point < -1 || (i >= s->rivalStartCount && point != -1)) {
                __builtin_trap();
            }
        }
    } else {
        for (int32_t i = 0; i < kScenarioRivalCount; i++) {
            if (s->rivalStartPoints[i] != 1000 + i) {
                __builtin_trap();
            }
        }
    }

    // The list parser alone over the whole input, however long, up to a NUL.
    int32_t points[kScenarioRivalCount];
    int32_t count = -5;
    const std::string whole(reinterpret_cast<const char *>(data), size);
    const std::string text = whole.substr(0, strnlen(whole.c_str(), whole.size()));
    if (ScenarioParseRivalPoints(text.c_str(), points, &count)) {
        if (count < 0 || count > kScenarioRivalCount || text.size() >= kScenarioRivalPointsTextLimit) {
            __builtin_trap();
        }
    } else if (count != -5) {
        __builtin_trap();
    }
    return 0;
}
