// The publisher's frames: three worlds rotating through building,
// published and previous, the lamp levels carried from one published car
// body to the next, and the optional check that nothing writes into the
// published worlds while a frame is built.
#include "render/car_lights.h"
#include "render/game_render_world_local.h"
#include "render/render_hash.h"

#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/track/environment.h"
#include "port/base/port_config.h"
#include "port/timing_control.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Shared by every publisher function: the three worlds with their instance arrays, the indices
// naming which world is building, published and previous, how many have been published (capped at
// 2), whether a frame is open, and the verify switch, which is read from the environment while
// negative.
GameRenderPublisher g_RenderPublisher;

namespace {

constexpr uint32_t kLastCarId = kRenderIdPlayerCar;
// In a race, frames whose number is a multiple of 128 print a match line while verifying.
constexpr int32_t kVerifyLineFrames = 128;
constexpr int32_t kVSyncUnitsPerDisplayFrame = 256;

// The record's bytes (zeroed padding included) and its instances.
uint64_t HashWorld(const RenderWorld *world)
{
    // The hash chains the record's bytes into the hash of its instances, so a write to either the
    // fields or the instance list changes it.
    const uint64_t hash = RenderHashBytes(kRenderHashBasis, world, sizeof(*world));
    return RenderHashBytes(hash, world->instances, (size_t)world->instanceCount * sizeof(RenderInstance));
}

void PublisherInit(void)
{
    GameRenderPublisher &p = g_RenderPublisher;
    for (int32_t i = 0; i < kPublisherWorldCount; i++) {
        // Each world is bound to its own instance array of 4096 entries; the lazy call from
        // BeginFrame sets this up once.
        RenderWorldInit(&p.worlds[i], p.instances[i], kGameRenderWorldInstanceCapacity);
    }
    p.initialised = 1;
}

int32_t VerifyEnabled(void)
{
    if (g_RenderPublisher.verify < 0) {
        // The variable only has to be set; its value is never read.
        g_RenderPublisher.verify = getenv("ZORV_VERIFY_WORLD_PUBLICATION") != nullptr ? 1 : 0;
    }
    return g_RenderPublisher.verify;
}

void TakeHashes(uint64_t *published, uint64_t *previous)
{
    // These hashes are taken at BeginFrame and again at EndFrame, before the rotation, so both
    // describe the same two worlds.
    const GameRenderPublisher &p = g_RenderPublisher;
    *published = HashWorld(&p.worlds[p.published]);
    *previous = HashWorld(&p.worlds[p.previous]);
}

// A logic frame lasts (threshold + 255) / 256 display frames: one in the
// menus, two in races.
float LogicFrameSeconds(void)
{
    if (g_RacePaused) {
        // A paused race hands the lamp update zero time.
        return 0.0f;
    }
    // For example, a threshold of 256 gives (256 + 255) / 256 = 1 display frame, and 512 gives 2;
    // the count is then divided by the timing base rate.
    const int32_t displayFrames = (g_FrameSyncThreshold + kVSyncUnitsPerDisplayFrame - 1) / kVSyncUnitsPerDisplayFrame;
    return (float)displayFrames / (float)TimingBaseHz();
}

const CarState *CarOfInstance(uint32_t id)
{
    // Any other id indexes g_Cars directly, so callers pass only ids that IsCarBody has accepted.
    return id == kRenderIdPlayerCar ? &g_PlayerCar : &g_Cars[id];
}

int32_t IsCarBody(const RenderInstance *instance)
{
    // Part 0 is the body, and ids above the player's are not cars.
    return instance->part == 0 && instance->id <= kLastCarId &&
           (instance->kind == kAssetKindModel || instance->kind == kAssetKindTrackModel1);
}

// The same car body in the published world: same id, asset, kind and pass.
const RenderInstance *PublishedBody(const RenderWorld *published, const RenderInstance *body)
{
    // This is a linear search that returns the first match.
    for (uint32_t i = 0; i < published->instanceCount; i++) {
        const RenderInstance *other = &published->instances[i];
        if (other->id == body->id && other->part == 0 && other->assetId == body->assetId &&
            other->kind == body->kind && other->pass == body->pass) {
            return other;
        }
    }
    return nullptr;
}

// Each car body takes the lamp levels its predecessor had and steps them.
void UpdateLamps(RenderWorld *building)
{
    const GameRenderPublisher &p = g_RenderPublisher;
    // Before the first publication there is no predecessor, and each body steps the levels it was
    // submitted with.
    const RenderWorld *published = p.publishedCount > 0 ? &p.worlds[p.published] : nullptr;
    const float daylight = CarLightDaylight(&building->camera.skyTop, &building->camera.skyHorizon);
    const float dt = LogicFrameSeconds();
    for (uint32_t i = 0; i < building->instanceCount; i++) {
        RenderInstance *body = &building->instances[i];
        if (!IsCarBody(body)) {
            continue;
        }
        const RenderInstance *before = published ? PublishedBody(published, body) : nullptr;
        if (before) {
            // Copying before stepping lets lamps fade continuously across frames; a body with no
            // match keeps its own levels.
            body->lights = before->lights;
        }
        const CarState *car = CarOfInstance(body->id);
        // The zone daylight comes from the track zone at the car's lap position.
        const float zone = TrackZoneDaylight(GetTrackZoneEffect(car->lapPosition).weight);
        UpdateCarLights(&body->lights, car->brake > 0, daylight, zone, dt);
    }
}

void VerifyPublication(const RenderWorld *building)
{
    uint64_t published = 0, previous = 0;
    TakeHashes(&published, &previous);
    // Any difference means something wrote into the published or previous world while this frame
    // was built.
    if (published != g_RenderPublisher.publishedHash || previous != g_RenderPublisher.previousHash) {
        fprintf(stderr, "world-publication verify=MISMATCH\n");
        fflush(stderr);
        abort();
    }
    if (g_SceneId == kPublisherSceneRace && building->frame % kVerifyLineFrames == 0) {
        fprintf(stderr, "world-publication verify=match frame=%llu\n", (unsigned long long)building->frame);
    }
}

} // namespace

RenderWorld *PublisherBuildingWorld(void)
{
    GameRenderPublisher &p = g_RenderPublisher;
    // Outside an open frame this is null, so callers such as NativeRegionAllowsCell fall back to
    // their defaults.
    return p.initialised && p.open ? &p.worlds[p.building] : nullptr;
}

int32_t PublisherSceneHas3d(void)
{
    return GameRenderWorldSceneHas3d(g_SceneId);
}

void PublisherClearScene(RenderWorld *world)
{
    world->hasCamera = 0;
    world->hasMirrorCamera = 0;
    world->mirrorVisible = 0;
    world->instanceCount = 0;
    world->droppedCount = 0;
}

void GameRenderWorldBeginFrame(int64_t logicFrame)
{
    GameRenderPublisher &p = g_RenderPublisher;
    p.skyGridPresent[kPublisherViewMain] = 0;
    p.skyGridPresent[kPublisherViewMirror] = 0;
    PublisherClearMovingObjects();
    if (!p.initialised) {
        PublisherInit();
    }
    if (VerifyEnabled()) {
        TakeHashes(&p.publishedHash, &p.previousHash);
    }
    RenderWorld *building = &p.worlds[p.building];
    // The light, cameras and mirror state carry over from the published
    // world; the instance list starts empty.
    if (p.publishedCount > 0) {
        // The whole record is copied, then the instance pointer is re-aimed at this world's own
        // array; without that step, writes would land in the published world.
        memcpy(building, &p.worlds[p.published], sizeof(*building));
        building->instances = p.instances[p.building];
        building->instanceCapacity = kGameRenderWorldInstanceCapacity;
    }
    // Negative logic frames are clamped to 0.
    RenderWorldBeginFrame(building, (uint64_t)(logicFrame > 0 ? logicFrame : 0));
    if (!PublisherSceneHas3d()) {
        // Scenes with no 3D world drop the cameras and instances that were carried over.
        PublisherClearScene(building);
    }
    // The frame fields start from the building world's previous camera and mirror state, as
    // RenderWorldBeginFrame leaves them.
    memcpy(&p.frameCamera, &building->previousCamera, sizeof(RenderCamera));
    memcpy(&p.frameMirrorCamera, &building->previousMirrorCamera, sizeof(RenderCamera));
    p.frameHasCamera = building->hasCamera;
    p.frameHasMirrorCamera = building->hasMirrorCamera;
    p.frameMirrorPanelY = building->previousMirrorPanelY;
    p.open = 1;
}

void GameRenderWorldEndFrame(void)
{
    GameRenderPublisher &p = g_RenderPublisher;
    if (!p.initialised || !p.open) {
        return;
    }
    RenderWorld *building = &p.worlds[p.building];
    // The car-lights switch is re-read from the active config every frame.
    CarLightsSetEnabled(PortActiveConfig()->car_lights);
    if (PublisherSceneHas3d()) {
        UpdateLamps(building);
    }
    if (VerifyEnabled()) {
        VerifyPublication(building);
    }
    // With building 0, published 1 and previous 2, the rotation gives published 0, building 2 and
    // previous 1, so the oldest world is the next one rebuilt.
    const int32_t oldPublished = p.published;
    p.published = p.building;
    p.building = p.previous;
    p.previous = oldPublished;
    // The count saturates at 2 once both a published and a previous world exist.
    p.publishedCount = p.publishedCount < 2 ? p.publishedCount + 1 : 2;
    p.open = 0;
}

const RenderWorld *GameRenderWorldCurrent(void)
{
    const GameRenderPublisher &p = g_RenderPublisher;
    return p.publishedCount >= 1 ? &p.worlds[p.published] : nullptr;
}

const RenderWorld *GameRenderWorldPrevious(void)
{
    const GameRenderPublisher &p = g_RenderPublisher;
    return p.publishedCount >= 2 ? &p.worlds[p.previous] : nullptr;
}

RenderWorld *GameRenderWorldBuilding(void)
{
    return PublisherBuildingWorld();
}

void GameRenderWorldResetForTests(void)
{
    // Zeroing alone would leave all three indices at 0, so distinct ones are then set, and the
    // verify switch is set to unread.
    memset((void *)&g_RenderPublisher, 0, sizeof(g_RenderPublisher)); // plain data throughout
    g_RenderPublisher.building = 0;
    g_RenderPublisher.published = 1;
    g_RenderPublisher.previous = 2;
    g_RenderPublisher.verify = -1;
}

int32_t GameRenderWorldSceneHas3d(int32_t scene)
{
    return scene == kPublisherSceneRace || scene == kPublisherSceneReplay || scene == kPublisherSceneAttract ||
           scene == kPublisherScenePrologue;
}

int32_t GameRenderWorldSceneCanInterpolate(int32_t scene, int32_t timer)
{
    constexpr int32_t kRaceSettleFrames = 90;
    // In a race, the first 90 timer frames cannot be interpolated; every other case can.
    return scene == kPublisherSceneRace && timer < kRaceSettleFrames ? 0 : 1;
}

void Trace(const char *prefix, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    flockfile(stderr); // the line is written in pieces; no other thread's line lands inside it
    fprintf(stderr, "%s ", prefix);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    funlockfile(stderr);
    va_end(arguments);
}
