// A copy of every global a save block or header carries, to compare the
// game state before and after a load byte for byte.
#pragma once

#include "game/car/car_identity.h"
#include "game/car/car_tables.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/save/save_data.h"
#include "game/sound/bgm_order.h"
#include "game/sound/sound_settings.h"

#include <string.h>

#include <string>
#include <vector>

namespace zvtest {

struct SavedGlobals {
    // Raw bytes of each global in a fixed order, so two captures are equal only if every byte
    // matches.
    std::vector<uint8_t> bytes;

    // withHeader: also the team name and play time, which travel in the
    // header row rather than the block.
    static SavedGlobals Capture(bool withHeader = true)
    {
        // Both captures in a comparison must use the same withHeader, because the header globals
        // are appended last.
        SavedGlobals s;
        auto add = [&s](const void *data, size_t size) {
            const uint8_t *p = (const uint8_t *)data;
            s.bytes.insert(s.bytes.end(), p, p + size);
        };
        add(&g_PadMappingIndex, sizeof(g_PadMappingIndex));
        add(&g_TorvaneMappingIndex, sizeof(g_TorvaneMappingIndex));
        add(&g_TorvaneSteerNeutral, sizeof(g_TorvaneSteerNeutral));
        add(&g_TorvaneSteerPlay, sizeof(g_TorvaneSteerPlay));
        add(&g_TorvaneNeutralI, sizeof(g_TorvaneNeutralI));
        add(&g_TorvaneNeutralII, sizeof(g_TorvaneNeutralII));
        add(&g_TorvaneNeutralL, sizeof(g_TorvaneNeutralL));
        add(&g_TorvaneMaxTwist, sizeof(g_TorvaneMaxTwist));
        add(&g_GrandPrixSave, sizeof(g_GrandPrixSave));
        add(&g_ExtraGrandPrixSave, sizeof(g_ExtraGrandPrixSave));
        add(&g_TimeAttackSave, sizeof(g_TimeAttackSave));
        add(&g_BgmSelection, sizeof(g_BgmSelection));
        add(&g_ExtraGrandPrixUnlocked, sizeof(g_ExtraGrandPrixUnlocked));
        add(g_MaxClassReached, sizeof(g_MaxClassReached));
        add(&g_GrandPrixCars, sizeof(g_GrandPrixCars));
        add(&g_ExtraGrandPrixCars, sizeof(g_ExtraGrandPrixCars));
        add(&g_TimeAttackCars, sizeof(g_TimeAttackCars));
        add(g_ClassRecords, sizeof(g_ClassRecords));
        add(g_TeamLogoClut, sizeof(g_TeamLogoClut));
        add(g_TeamLogoCanvas, sizeof(g_TeamLogoCanvas));
        add(g_BestLapTimes, sizeof(g_BestLapTimes));
        add(g_BestTotalTimes, sizeof(g_BestTotalTimes));
        add(g_RankingRecords, sizeof(g_RankingRecords));
        add(g_TimeRecords, sizeof(g_TimeRecords));
        add(g_BestSectorTimes, sizeof(g_BestSectorTimes));
        add(&g_BgmVolumeSetting, sizeof(g_BgmVolumeSetting));
        add(&g_SfxVolumeSetting, sizeof(g_SfxVolumeSetting));
        add(&g_GrandPrixCourseProgress, sizeof(g_GrandPrixCourseProgress));
        add(&g_ExtraGrandPrixCourseProgress, sizeof(g_ExtraGrandPrixCourseProgress));
        // Block tests pass false: a block load does not restore these, and ResetSavedState sets
        // them back.
        if (!withHeader) {
            return s;
        }
        add(g_TeamNameChars, sizeof(g_TeamNameChars));
        add(&g_TeamNameLength, sizeof(g_TeamNameLength));
        add(&g_SaveElapsedTicks, sizeof(g_SaveElapsedTicks));
        return s;
    }
    bool operator==(const SavedGlobals &other) const { return bytes == other.bytes; }
};

// The new-game state with the record tables filled.
inline void ResetSavedState(void)
{
    InitRecordTables();
    InitSaveDefaults();
    LoadPadButtonMapping(0, 0);
    ResetPadState();
    // The logo, name, unlock flag and play time are set directly here, so the state is the same
    // whatever ran before.
    memset(g_TeamLogoClut, 0, sizeof(g_TeamLogoClut));
    memset(g_TeamLogoCanvas, 0, sizeof(g_TeamLogoCanvas));
    memset(g_TeamNameChars, 0, sizeof(g_TeamNameChars));
    g_TeamNameLength = kTeamNameStartLength;
    g_ExtraGrandPrixUnlocked = 0;
    g_SaveElapsedTicks = 0;
}

// A valid state where every saved value differs from the defaults, varied
// by seed.
inline void FillDistinctState(uint32_t seed)
{
    // Each value stays inside what LoadSaveStateBlock keeps, so a store and load returns it
    // unchanged: presets 1 to 7, steer centre -100 to -51, play 0 to 3, rest I 101 to 106, maximum
    // twist 1 to 3, music 1 to 10.
    g_PadMappingIndex = (int16_t)(1 + seed % 7);
    g_TorvaneMappingIndex = (int16_t)(7 - seed % 7);
    g_TorvaneSteerNeutral = (int16_t)(-100 + (int32_t)(seed % 50));
    g_TorvaneSteerPlay = (uint16_t)(seed % 4);
    g_TorvaneNeutralI = (uint16_t)(101 + seed % 6);
    g_TorvaneNeutralII = 102;
    g_TorvaneNeutralL = 103;
    g_TorvaneMaxTwist = (uint16_t)(1 + seed % 3);
    g_GrandPrixSave = ProgressRecord{1, 2, 3, 4, (int32_t)(123456789 + seed % 1000)};
    g_ExtraGrandPrixSave = ProgressRecord{2, 5, 1, 0, 777};
    g_TimeAttackSave = ProgressRecord{3, 12, 4, 2, 1};
    g_BgmSelection = (int32_t)(1 + seed % 10);
    g_ExtraGrandPrixUnlocked = 1;
    g_MaxClassReached[0] = 4;
    g_MaxClassReached[1] = 2;
    for (int32_t car = 0; car < kCarModelCount; car++) {
        // The stage is taken modulo the car's variant count, since a stage not below that count
        // loads as 0.
        uint8_t stage = (uint8_t)((seed + (uint32_t)car) % (uint32_t)CarModelVariantCount(car));
        // The tire is car % 5, within 0 to 4, and the colour is 17 - car, within 5 to 17, both
        // inside the load's bounds.
        g_GrandPrixCars.cars[car] = CarSlot{stage, (uint8_t)(car % 5), 1, (uint8_t)(17 - car), (uint8_t)car, 1, {}};
        g_ExtraGrandPrixCars.cars[car] = CarSlot{0, 4, 0, (uint8_t)car, 17, (uint8_t)(car & 1), {}};
        g_TimeAttackCars.cars[car] = CarSlot{0, 1, 1, 2, 3, 1, {}};
    }
    for (int32_t i = 0; i < kClassRecordCount; i++) {
        // Grades run from -1 to 3 and clears reach at most 90, inside the -1 to 3 and 0 to 99 the
        // load keeps.
        g_ClassRecords[i] = ClassRecord{(int16_t)(i % 5 - 1), (int16_t)(i * 9)};
    }
    for (int32_t i = 0; i < kTeamLogoColourCount; i++) {
        g_TeamLogoClut[i] = (uint16_t)(0x8000 | (seed * 31 + (uint32_t)i * 1093));
    }
    for (int32_t i = 0; i < kTeamLogoWordCount; i++) {
        g_TeamLogoCanvas[i] = seed * 2654435761u + (uint32_t)i * 40503u;
    }
    int32_t *lists[] = {&g_BestLapTimes[0][0][0], &g_BestTotalTimes[0][0][0], &g_BestSectorTimes[0][0][0]};
    // Each three-dimensional table is walked as a flat run of 4-byte words from its first element.
    size_t counts[] = {sizeof(g_BestLapTimes) / 4, sizeof(g_BestTotalTimes) / 4, sizeof(g_BestSectorTimes) / 4};
    for (int32_t l = 0; l < 3; l++) {
        for (size_t i = 0; i < counts[l]; i++) {
            lists[l][i] = (int32_t)(1000 + seed % 10000 + (uint32_t)l * 100000 + (uint32_t)i * 7);
        }
    }
    RaceRecord *tables[] = {&g_RankingRecords[0][0][0], &g_TimeRecords[0][0][0]};
    for (RaceRecord *table : tables) {
        // There are 40 records per table. Names use only codes 32 to 126, which load without
        // turning into '?'. memset keeps bytes 6 and 7 zero, matching the load clearing the
        // seventh byte. Cars stay within 0 to 12.
        for (int32_t i = 0; i < 40; i++) {
            RaceRecord &r = table[i];
            memset(&r, 0, sizeof(r));
            for (int32_t c = 0; c < 6; c++) {
                r.name[c] = (uint8_t)(32 + (seed + (uint32_t)(i * 6 + c)) % 95);
            }
            r.time = 5000 + i * 1000 + (int32_t)(seed % 500);
            r.car = (int16_t)(((uint32_t)i + seed) % 13);
        }
    }
    g_BgmVolumeSetting = (int32_t)(seed % 16);
    g_SfxVolumeSetting = (int32_t)(15 - seed % 16);
    // Place 255 and retries up to 5 are values the load keeps.
    g_GrandPrixCourseProgress = CourseProgress{{1, 2, 3, 255}, 1, 0, 4};
    g_ExtraGrandPrixCourseProgress = CourseProgress{{3, 0, 2, 1}, 0, 0, (int16_t)(seed % 6)};
    for (int32_t i = 0; i < 7; i++) {
        // Name codes stay within 0 to 41 and the length within 1 to 6, the range a header load
        // keeps.
        g_TeamNameChars[i] = (uint8_t)((seed + (uint32_t)i * 5) % 42);
    }
    g_TeamNameLength = (uint8_t)(1 + seed % 6);
    // Ticks start at one hour plus the seed remainder, so slot tests can tell which seed wrote a
    // file.
    g_SaveElapsedTicks = 216000 + seed % 1000;
}

} // namespace zvtest
