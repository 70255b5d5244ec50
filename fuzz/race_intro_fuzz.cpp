// The intro camera's script as the race's first 90 frames read it. The
// input's first byte picks the race direction (bit 0); the rest is a list
// of byte edits (u16 offset into the intro camera block and the 80 bytes
// after it, u8 value) to the builder's oval events. Validator and
// installer must agree; an accepted script runs frames 0..95 of the intro
// camera, whose current key must stay inside the motion region.
//
// Bound: the oval is built once; 96 frames an input.
#include "data/le_read.h"
#include "fuzz/draw_fuzz_kit.h"
#include "fuzz/fuzz_exact_buffer.h"
#include "fuzz/fuzz_seeds.h"
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/track/track_events.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "tools/asset_builder/track_oval_scenery.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <vector>

enum {
    kFrames = 96,
    kEditSpan = 4 + kOvalIntroKeyCount * 20 + 80,
    kKeyBytes = 20,
};

static TrackOvalBuilt *s_oval;

// Seeds: the script as built in both directions, a reverse start at key 2,
// a first key that is already the last, and a move of 0x7FFF frames.
static void MakeSeeds(FuzzSeedSink *sink)
{
    FuzzSeedExpect(sink, IsValidTrackEventAsset(s_oval->events.data(), s_oval->events.size()),
                   "the oval's events are refused");
    FuzzSeedAdd(sink, std::vector<uint8_t>{0});
    FuzzSeedAdd(sink, std::vector<uint8_t>{1});
    std::vector<uint8_t> seed = {1};
    FuzzSeedAppendEdit(seed, 2, 2);
    FuzzSeedAdd(sink, seed);
    seed = {0};
    FuzzSeedAppendEdit(seed, 4 + 12, 1);
    FuzzSeedAdd(sink, seed);
    seed = {0};
    FuzzSeedAppendEdit(seed, 4 + 18, 0xFF);
    FuzzSeedAppendEdit(seed, 4 + 19, 0x7F);
    FuzzSeedAdd(sink, seed);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    s_oval = new TrackOvalBuilt(TrackOvalBuild(TrackOvalRivalRaceSpec()));
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::vector<uint8_t> &base = s_oval->events;
    static FuzzExactBuffer s_events;
    uint8_t *events = FuzzExactBufferUse(&s_events, base.size());
    memcpy(events, base.data(), base.size());
    const size_t block = (size_t)kTrackEventMotionRegion + (size_t)kOvalCameraBlock;
    for (size_t i = 1; i + 3 <= size; i += 3) {
        events[block + LeRead16(data + i) % kEditSpan] = data[i + 2];
    }
    const int valid = IsValidTrackEventAsset(events, base.size());
    if (InstallTrackEventData(events, base.size()) != valid) {
        __builtin_trap();
    }
    if (valid) {
        g_RaceSeries = data[0] & 1;
        CarState car{};
        car.x = 1500;
        car.z = -2048;
        GameCamera camera{};
        DrawFuzzSetUp();
        for (int32_t frame = 0; frame < kFrames; frame++) {
            g_RenderState.primWrite = g_DrawBuffer->primitives;
            ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
            RunRaceIntroCamera(&camera, &car, frame);
        }
        g_RaceSeries = 0;
    }
    InstallTrackEventData(nullptr, 0);
    return 0;
}
