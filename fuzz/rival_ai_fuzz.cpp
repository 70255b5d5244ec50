// The rivals over hostile race data: the input's first four bytes choose the
// direction, the duel and the computer chase; the next 24 are the race and
// attract grid slots (signed bytes); the rest is XORed over the builder
// oval's rival tables in the event image (start records, AI rows, speed keys
// and hints, as they lie there). Then 600 race frames round a player driving
// backwards and forwards, and 600 background frames. The speed key, hint
// and track point of every rival must stay inside their tables.
#include "data/track_pack.h"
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

// The rival tables of the event image, in image order.
const struct {
    size_t at, size;
} k_Regions[] = {
    {kOvalEventHintsForward, 720}, // both directions' hints
    {kOvalEventStartForward, 288},
    {kOvalEventKeysForward, 1152},
    {kOvalEventAiRows, 384},
};

std::vector<uint8_t> &Pristine(size_t *eventsAt)
{
    static std::vector<uint8_t> s_pack;
    static size_t s_eventsAt;
    if (s_pack.empty()) {
        TrackOvalSpec spec;
        spec.rivalGrid = 1;
        const TrackOvalBuilt built = TrackOvalBuild(spec);
        s_pack = built.pack.bytes;
        s_eventsAt = built.pack.offsets[9];
    }
    *eventsAt = s_eventsAt;
    return s_pack;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t eventsAt = 0;
    static std::vector<uint8_t> s_pack;
    s_pack = Pristine(&eventsAt);
    uint8_t control[4] = {};
    for (size_t i = 0; i < 4 && i < size; i++) {
        control[i] = data[i];
    }
    const size_t skip = size < 4 ? size : 4;
    data += skip;
    size -= skip;
    for (int32_t i = 0; i < kGridSlotCount; i++) {
        g_RaceGridSlots[i] = size > (size_t)i ? (int8_t)data[i] : (i < 11 ? i : -1);
        g_AttractGridSlots[i] = size > (size_t)(12 + i) ? (int8_t)data[12 + i] : (i < 11 ? i : -1);
    }
    const size_t slots = size < 24 ? size : 24;
    data += slots;
    size -= slots;
    for (const auto &region : k_Regions) {
        for (size_t i = 0; i < region.size && size > 0; i++, data++, size--) {
            s_pack[eventsAt + region.at + i] ^= *data;
        }
    }
    if (InstallTrackRuntimeAssetPack(s_pack.data(), s_pack.size(), 88, 1) != 1) {
        return 0;
    }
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

    for (int scene = 0; scene < 2; scene++) {
        memset(&g_PlayerCar, 0, sizeof g_PlayerCar);
        g_PlayerCar.speed = 700;
        g_SceneId = scene == 0 ? kRivalRaceEntryScene : 20;
        g_RacePhase = 2;
        BuildStartingGrid();
        CheckRivals();
        for (int32_t frame = 0; frame < 600; frame++) {
            g_AnimTimer = frame;
            g_SceneTimer = frame;
            if (scene == 0) {
                // The player swings to and fro along the lap.
                g_PlayerCar.lapBase = (frame % 200 - 100) * 60;
                g_PlayerCar.lapPosition = (g_PlayerCar.lapBase % g_TrackLength + g_TrackLength) % g_TrackLength;
                g_PlayerCar.lateralOffset = frame % 120 - 60;
                for (CarState &car : g_Cars) {
                    car.contact = 0;
                }
                UpdateRaceCars();
            } else {
                UpdateAttractCars();
            }
            CheckRivals();
        }
    }
    UninstallTrackData();
    return 0;
}
