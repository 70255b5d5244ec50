// The track event image's motion region as the scripted scenery reads it.
// The input's first byte picks the race direction (bit 0), the class
// (bits 1-3, less 1, so -1..6) and the laps (bits 4-7); the rest is a list
// of byte edits (u16 offset into the motion region, u8 value) to the
// builder's oval events. Validator and installer must agree; an accepted
// image seeds the route, flyby and path and runs 600 frames of their
// update and draw with the player wandering about them on random laps and
// sections. After every frame the key and record each kind stands on must
// lie inside its block.
//
// Bound: the oval is built and its pack (course models, model banks)
// installed once; 600 frames an input, a few microseconds each. A flyby
// runs 450 frames once started and ends; the oval's keys and records last
// 1 to 40 frames (one long record aside) and an edit can make any of them
// last one, so 600 frames see a flyby through to its end and take every
// sequence through its keys, loops and terminator; a longer run adds only
// more frames of one key (2,000 frames reached no edge over a corpus of
// 900 inputs that 600 did not).
#include "data/le_read.h"
#include "data/model_assets.h"
#include "data/track_pack.h"
#include "fuzz/draw_fuzz_kit.h"
#include "fuzz/fuzz_exact_buffer.h"
#include "fuzz/fuzz_seeds.h"
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery.h"
#include "game/track/track_events.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "tools/asset_builder/track_oval_scenery.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <vector>

enum {
    kFrames = 600,
    kDrawEvery = 25,
    kRegion = kTrackEventMotionRegion,
    kKeysAt = 80,
    kKeyBytes = 12,
    kPositionBytes = 20,
    kRotationBytes = 12,
};

static TrackOvalBuilt *s_oval;

// Seeds: the oval's events as built in both directions and several
// classes, then a flyby key of 1 frame, a route whose first key ends it at
// once, a position loop to 2 and a rotation duration of 0x8000.
static void MakeSeeds(FuzzSeedSink *sink)
{
    FuzzSeedExpect(sink, IsValidTrackEventAsset(s_oval->events.data(), s_oval->events.size()),
                   "the oval's events are refused");
    for (uint8_t first : {0x38, 0x39, 0x18, 0x1A, 0x0E, 0x00}) {
        FuzzSeedAdd(sink, std::vector<uint8_t>{first});
    }
    std::vector<uint8_t> seed = {0x38};
    FuzzSeedAppendEdit(seed, (uint32_t)kOvalFlybyBlock + kKeysAt + 6, 1);
    FuzzSeedAppendEdit(seed, (uint32_t)kOvalRouteBlock + kKeysAt + kKeyBytes + 6, 0xFF);
    FuzzSeedAppendEdit(seed, (uint32_t)kOvalRouteBlock + kKeysAt + kKeyBytes + 7, 0xFF);
    FuzzSeedAdd(sink, seed);
    seed = {0x39};
    FuzzSeedAppendEdit(seed, (uint32_t)kOvalPathPositionBlock + 4 + 3 * kPositionBytes + 12, 2);
    FuzzSeedAppendEdit(seed, (uint32_t)kOvalPathRotationBlock + 4 + 10, 0x00);
    FuzzSeedAppendEdit(seed, (uint32_t)kOvalPathRotationBlock + 4 + 11, 0x80);
    FuzzSeedAdd(sink, seed);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    s_oval = new TrackOvalBuilt(TrackOvalBuild(TrackOvalSpec{}));
    const std::vector<uint8_t> &pack = s_oval->pack.bytes;
    if (!InstallTrackRuntimeAssetPack(pack.data(), pack.size(), 120, 1)) {
        __builtin_trap();
    }
    g_RenderState.courseModels = g_NativeCourseModels;
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

// A key or record at index of a sequence starting at first, of size bytes,
// must lie inside [low, high).
static void InBlock(const uint8_t *first, int64_t index, int64_t size, const uint8_t *low, const uint8_t *high)
{
    const uint8_t *at = first + index * size;
    if (index < 0 || at < low || at + size > high) {
        __builtin_trap();
    }
}

static void CheckIndices(void)
{
    const uint8_t *regionEnd = g_TrackEventData + kRegion + kTrackEventMotionSize;
    if (g_RouteSceneryKeyframe != nullptr) {
        InBlock(g_RouteSceneryKeyframe, g_RouteSceneryKeyIndex, kKeyBytes, g_RouteSceneryData + kKeysAt,
                g_RaceIntroCameraScript);
    }
    if (g_FlybySceneryKeyframe != nullptr) {
        InBlock(g_FlybySceneryKeyframe, g_FlybyScenery.keyIndex, kKeyBytes, g_FlybySceneryData + kKeysAt,
                g_RouteSceneryData);
    }
    if (g_PathSceneryPosKeys != nullptr) {
        InBlock(g_PathSceneryPosKeys, g_PathSceneryCursors[kPathCursorPositionRecord], kPositionBytes,
                g_PathSceneryPosData + 4, g_PathSceneryRotData);
        InBlock(g_PathSceneryRotKeys, g_PathSceneryCursors[kPathCursorRotationRecord], kRotationBytes,
                g_PathSceneryRotData + 4, regionEnd);
    }
}

// A small generator of the input's own, for the player's wandering.
static uint32_t Next(uint32_t *state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

static void RunScenery(uint8_t first, uint32_t noise)
{
    g_RaceSeries = first & 1;
    g_GrandPrixClass = ((first >> 1) & 7) - 1;
    g_LapCount = first >> 4;
    g_RacePhase = 2;
    g_Camera = GameCamera{};
    DrawFuzzSetUp();
    SeedRouteScenery();
    SeedFlybyScenery();
    InitPathScenery();
    for (int32_t frame = 0; frame < kFrames; frame++) {
        g_RenderState.primWrite = g_DrawBuffer->primitives;
        ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
        const uint32_t r = Next(&noise);
        // Mostly near the scripted objects, sometimes anywhere.
        const int32_t spread = (r & 3) == 0 ? 0x7FFFFF : 6000;
        g_PlayerCar.x = IntWrap32((int64_t)g_PathSceneryTransform.x + Next(&noise) % (2 * spread + 1) - spread);
        g_PlayerCar.y = IntWrap32((int64_t)g_FlybyScenery.y + Next(&noise) % 8001 - 4000);
        g_PlayerCar.z = IntWrap32((int64_t)g_FlybyScenery.z + Next(&noise) % (2 * spread + 1) - spread);
        g_PlayerCar.lap = (int16_t)((r >> 2) % (uint32_t)(g_LapCount + 2));
        g_PlayerCar.trackSection = (int16_t)((r >> 8) & 7);
        g_SceneTimer = frame;
        UpdateRouteScenery();
        UpdateFlybyScenery();
        UpdatePathScenery();
        // Drawing reads the same state the updates leave; a sample of the
        // frames keeps a run cheap.
        if (frame % kDrawEvery == 0) {
            DrawRouteScenery();
            DrawFlybyScenery();
            DrawPathScenery();
        }
        CheckIndices();
    }
    DrawScriptedScenery(1);
    g_PlayerCar = CarState{};
    g_RaceSeries = 0;
    g_GrandPrixClass = 0;
    g_LapCount = 0;
    g_RacePhase = 0;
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
    uint32_t noise = 0x9E3779B9u;
    for (size_t i = 1; i + 3 <= size; i += 3) {
        events[kRegion + LeRead16(data + i) % kTrackEventMotionSize] = data[i + 2];
        noise = noise * 31 + data[i] + data[i + 1] + data[i + 2];
    }
    const int valid = IsValidTrackEventAsset(events, base.size());
    if (InstallTrackEventData(events, base.size()) != valid) {
        __builtin_trap();
    }
    if (valid) {
        RunScenery(data[0], noise);
    }
    // Back to no event data: the next input installs its own.
    InstallTrackEventData(nullptr, 0);
    SeedRouteScenery();
    SeedFlybyScenery();
    InitPathScenery();
    return 0;
}
