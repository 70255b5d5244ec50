// The rivals over hostile race data: the input's first seven bytes choose
// the direction, the duel and the computer chase, the oval (the builder's
// oval turning either way, or its roomier race oval) and whether race or
// background frames run, and where the player starts along the lap and how
// fast it moves; the next 24 are the race and attract grid slots (signed
// bytes); the rest overwrites the oval's rival tables in the event image
// (hints, start records, speed keys and AI rows, as they lie there), as far
// as it reaches. Then the grid is built and race frames run round the
// player, or background frames. The speed key, hint and track point of
// every rival must stay inside their tables.
//
// Bound: the ovals are built once; an input overwrites only the tables and
// they are put back after it. A race runs 8 frames and one more for every
// 512 bytes of input (12 at most), a background 4 and one more for every
// 1,024 bytes (7 at most): a whole set of tables runs 12 or 6. Where the
// rivals stand on the lap, and so which hints, keys and rows they read, is
// the input's (the grid slots and the player's start); more frames only
// move them on along the same rows (24 race frames reached no edge that 12
// did not).
#include "data/track_pack.h"
#include "fuzz/fuzz_seeds.h"
#include "game/car/car_state.h"
#include "game/data/game_data.h"
#include "game/race/race_state.h"
#include "game/rival/rival_ai.h"
#include "game/scene/scene_state.h"
#include "game/track/track_events.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

namespace {

enum {
    kControlBytes = 7,
    kSlotBytes = 24,
    kTablesAt = kOvalEventHintsForward, // hints, start records, speed keys, AI rows
    kTablesBytes = kOvalEventZones - kOvalEventHintsForward,
    kBackgroundBit = 0x80, // of the oval byte
    kRaceFrames = 8,
    kRaceBytesPerFrame = 512,
    kRaceFramesMax = 12,
    kBackgroundFrames = 4,
    kBackgroundBytesPerFrame = 1024,
    kBackgroundFramesMax = 7,
};

struct Oval {
    std::vector<uint8_t> pristine;
    std::vector<uint8_t> pack; // the installed copy; its tables put back after each input
    size_t tablesAt;
};

std::vector<Oval> s_ovals;

void BuildOvals(void)
{
    TrackOvalSpec left;
    left.rivalGrid = 1;
    TrackOvalSpec right = left;
    right.turn = 1;
    for (const TrackOvalSpec &spec : {left, right, TrackOvalRivalRaceSpec()}) {
        const TrackOvalBuilt built = TrackOvalBuild(spec);
        s_ovals.push_back({built.pack.bytes, built.pack.bytes, built.pack.offsets[9] + (size_t)kTablesAt});
    }
}

// Seeds: each oval with its own tables (the pack as built) and the grid
// as the race builds it, one with all twelve slots filled, one under a duel
// and one under the computer chase; races and backgrounds.
void MakeSeeds(FuzzSeedSink *sink)
{
    const struct {
        uint8_t control[kControlBytes];
        int8_t lastSlot;
    } kSeeds[] = {
        {{0, 0, 0, 0, 0, 0, 60}, -1},
        {{1, 0, 0, 0, 1, 40, (uint8_t)-50}, -1},
        {{0, 0, 0, 0, 2, 0, 90}, 11},
        {{2, 3, 0, 20, 0, (uint8_t)-20, 30}, -1},
        {{4, 0, 5, 40, 2, 10, 70}, -1},
        {{0, 0, 0, 0, kBackgroundBit | 0, 0, 0}, -1},
        {{1, 0, 0, 0, kBackgroundBit | 2, 0, 0}, 11},
    };
    for (const auto &seed : kSeeds) {
        std::vector<uint8_t> input(seed.control, seed.control + kControlBytes);
        for (int32_t i = 0; i < kSlotBytes; i++) {
            const int32_t slot = i % kGridSlotCount;
            input.push_back((uint8_t)(slot < 11 ? slot : seed.lastSlot));
        }
        const Oval &oval = s_ovals[(seed.control[4] & ~kBackgroundBit) % s_ovals.size()];
        FuzzSeedExpect(sink, IsValidTrackRuntimeAssetPack(oval.pristine.data(), oval.pristine.size(), 88, 1),
                       "an oval's pack is refused");
        input.insert(input.end(), oval.pristine.begin() + oval.tablesAt,
                     oval.pristine.begin() + oval.tablesAt + kTablesBytes);
        FuzzSeedAdd(sink, input);
    }
}

void CheckRivals(void)
{
    for (const CarState &car : g_Cars) {
        if (car.route == -1) {
            continue;
        }
        if (car.rival.speedKey < 0 || car.rival.speedKey >= kRivalSpeedKeyCount || car.rival.hintIndex < 0 ||
            car.rival.hintIndex >= kRivalHintCount || car.trackPoint < 0 || car.trackPoint >= g_TrackPointCount) {
            __builtin_trap();
        }
    }
    for (CarState *ranked : g_RankedCars) {
        if (ranked != nullptr && (ranked < g_Cars || ranked >= g_Cars + kRivalContenderCount)) {
            __builtin_trap();
        }
    }
}

// Race frames with the player moving along the lap from its start at its
// pace, swinging across the road, or background frames.
void RunRivals(const uint8_t *control, int background, size_t frames)
{
    g_GrandPrixSeries = control[0] & 1;
    g_DuelEnabled = (control[0] >> 1) & 1;
    g_CpuChaseMode = (control[0] >> 2) % 3;
    g_DuelRivalCar = control[1] % 12;
    g_CpuChaseRivalCar = control[2] % 11;
    g_CpuChaseSpeedPercent = 100 + control[3];
    g_CpuChaseNearDistance = (int8_t)control[3] * 8;
    g_CpuChaseFarDistance = 1 + control[2] * 4;
    g_CourseIndex = control[1] & 7;
    g_RivalCueEnabled = 1;
    g_RivalCueFlags = 510;
    memset(g_RivalCueCooldowns, 0, sizeof g_RivalCueCooldowns);
    const int32_t start = (int8_t)control[5] * 64;
    const int32_t pace = (int8_t)control[6];

    memset(&g_PlayerCar, 0, sizeof g_PlayerCar);
    g_PlayerCar.speed = 700;
    g_SceneId = background ? 20 : kRivalRaceEntryScene;
    g_RacePhase = 2;
    BuildStartingGrid();
    CheckRivals();
    for (int32_t frame = 0; frame < (int32_t)frames; frame++) {
        g_AnimTimer = frame;
        g_SceneTimer = frame;
        if (background) {
            UpdateAttractCars();
        } else {
            g_PlayerCar.lapBase = start + frame * pace;
            g_PlayerCar.lapPosition = (g_PlayerCar.lapBase % g_TrackLength + g_TrackLength) % g_TrackLength;
            g_PlayerCar.lateralOffset = (frame * 17) % 120 - 60;
            for (CarState &car : g_Cars) {
                car.contact = 0;
            }
            UpdateRaceCars();
        }
        CheckRivals();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    BuildOvals();
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t raceFrames = kRaceFrames + size / kRaceBytesPerFrame;
    const size_t backgroundFrames = kBackgroundFrames + size / kBackgroundBytesPerFrame;
    uint8_t control[kControlBytes] = {};
    for (size_t i = 0; i < kControlBytes && i < size; i++) {
        control[i] = data[i];
    }
    const size_t skip = size < kControlBytes ? size : kControlBytes;
    data += skip;
    size -= skip;
    for (int32_t i = 0; i < kGridSlotCount; i++) {
        g_RaceGridSlots[i] = size > (size_t)i ? (int8_t)data[i] : (i < 11 ? i : -1);
        g_AttractGridSlots[i] = size > (size_t)(12 + i) ? (int8_t)data[12 + i] : (i < 11 ? i : -1);
    }
    const size_t slots = size < kSlotBytes ? size : kSlotBytes;
    data += slots;
    size -= slots;
    Oval &oval = s_ovals[(control[4] & ~kBackgroundBit) % s_ovals.size()];
    const size_t tables = size < kTablesBytes ? size : kTablesBytes;
    if (tables > 0) {
        memcpy(oval.pack.data() + oval.tablesAt, data, tables);
    }
    const int installed = InstallTrackRuntimeAssetPack(oval.pack.data(), oval.pack.size(), 88, 1);
    if (installed == 1) {
        if (control[4] & kBackgroundBit) {
            RunRivals(control, 1, backgroundFrames < kBackgroundFramesMax ? backgroundFrames : kBackgroundFramesMax);
        } else {
            RunRivals(control, 0, raceFrames < kRaceFramesMax ? raceFrames : kRaceFramesMax);
        }
    }
    UninstallTrackData();
    memcpy(oval.pack.data() + oval.tablesAt, oval.pristine.data() + oval.tablesAt, tables);
    return 0;
}
