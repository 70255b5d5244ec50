// Car lights: the per-frame lamp levels of a car body, the choice of its
// lamp table, and the spot lights its lit lamps cast.
#include "render/car_lights.h"

#include "render/car_lamp_tables.h"
#include "render/render_view.h"

#include <math.h>
#include <string.h>

namespace {

// Darkness: below the dark level for this long turns the headlights on;
// above the light level turns them off; in between they stay as they are.
constexpr float kCarLightDarkLevel = 0.28f;
constexpr float kCarLightLightLevel = 0.36f;
constexpr float kCarLightDarkSeconds = 0.6f;
// Level change per second: headlights fading in or out, brake lights
// dying away after braking.
constexpr float kCarLightHeadRate = 5.0f;
constexpr float kCarLightBrakeRate = 10.0f;
// Tail lamps glow at 0.2 and rise with the headlights to 0.4.
constexpr float kCarLightTailBase = 0.2f;
constexpr float kCarLightTailPerHead = 0.2f;
// Float steps of 1/50 s add up a hair short of 0.6 s (and of a whole level)
// in exactly the frame they should reach it: differences this small count
// as arrived, so 30 dark frames light the lamps and 5 bring the brakes to 0.
constexpr float kCarLightTimeSlack = 1e-5f;
constexpr float kCarLightLevelSnap = 1e-5f;

// Asset numbers: the player's own car sets 10, 12, ..., 72; custom courses
// 136, 138, ..., 198.
constexpr uint32_t kPlayerAssetFirst = 10;
constexpr uint32_t kPlayerAssetStep = 2;
constexpr uint32_t kCustomAssetFirst = 136;
constexpr uint32_t kCustomAssetLast = 198;
// A class row per model base 0, 5, ..., 30.
constexpr uint32_t kClassRowStep = 5;
// The lamp key of a retail track set is its own asset number for course 3
// (and odd numbers), else the class base, the asset number AND NOT 7.
constexpr uint32_t kKeyCourseBits = 6;
constexpr uint32_t kKeyClassMask = ~7u;
constexpr int32_t kKeyRivalTypes = -1;
struct LampKey {
    uint32_t key;
    int32_t classTable; // L0..L4, or kKeyRivalTypes
};
constexpr LampKey kLampKeys[] = {
    {88, 0}, {96, 1}, {104, 4}, {102, 4}, {110, 4}, {112, 3}, {118, 3},
    {120, 2}, {94, 2}, {126, 2}, {128, kKeyRivalTypes}, {134, kKeyRivalTypes},
};

struct SpotKind {
    float range, cosOuter, cosInner;
    RenderVec3 color; // per unit level
};
constexpr SpotKind kHeadlightSpot = {1200.0f, 0.8f, 0.96f, {12.0f, 11.28f, 9.6f}};
constexpr SpotKind kTailSpot = {160.0f, 0.25f, 0.75f, {1.5f, 0.025f, 0.01f}};
// Tail and brake lamps shine backward and a little down; headlights forward,
// tilted by the pitch setting.
constexpr RenderVec3 kTailDirection = {0.0f, -0.06f, -1.0f};
constexpr int32_t kPitchMaxDegrees = 45;

int32_t s_CarLightsEnabled = 1;

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// A darkness factor or a stored level: clamped to 0..1, non-finite as 1.
float Unit(float value)
{
    return isfinite(value) ? Clamp01(value) : 1.0f;
}

void CarLightsZero(CarLightState *state)
{
    state->headLevel = 0.0f;
    state->tailLevel = 0.0f;
    state->brakeLevel = 0.0f;
}

void CarLightsFollowDarkness(CarLightState *state, float level, float dt)
{
    // A darkTime that is not finite (a damaged carried state) counts as 0.
    const float darkTime = isfinite(state->darkTime) ? state->darkTime : 0.0f;
    if (level < kCarLightDarkLevel) {
        if (darkTime + dt >= kCarLightDarkSeconds - kCarLightTimeSlack) {
            state->lit = 1;
            state->darkTime = kCarLightDarkSeconds;
        } else {
            state->darkTime = darkTime + dt;
        }
        return;
    }
    state->darkTime = 0.0f;
    if (level > kCarLightLightLevel) {
        state->lit = 0;
    }
}

void CarLightsMoveLevels(CarLightState *state, int32_t braking, float dt)
{
    const float target = state->lit ? 1.0f : 0.0f;
    const float step = kCarLightHeadRate * dt;
    const float head = Unit(state->headLevel);
    float moved = head < target ? fminf(head + step, target) : fmaxf(head - step, target);
    if (fabsf(target - moved) <= kCarLightLevelSnap) {
        moved = target;
    }
    state->headLevel = moved;
    state->tailLevel = kCarLightTailBase + kCarLightTailPerHead * moved;
    float brake = braking ? 1.0f : fmaxf(Unit(state->brakeLevel) - kCarLightBrakeRate * dt, 0.0f);
    if (brake <= kCarLightLevelSnap) {
        brake = 0.0f;
    }
    state->brakeLevel = brake;
}

const CarLamp *PlayerLamps(uint32_t assetId, int32_t *count)
{
    const uint32_t row = (assetId - kPlayerAssetFirst) / kPlayerAssetStep;
    if (assetId < kPlayerAssetFirst || row >= (uint32_t)kCarLampPlayerRows ||
        g_CarLampPlayerTables[row].key != assetId) {
        return nullptr;
    }
    *count = g_CarLampPlayerTables[row].count;
    return g_CarLampPlayerTables[row].lamps;
}

const CarLamp *ClassLamps(int32_t classTable, uint32_t modelBase, int32_t *count)
{
    if (modelBase % kClassRowStep != 0 || modelBase / kClassRowStep >= (uint32_t)kCarLampClassRows) {
        return nullptr;
    }
    *count = kCarLampClassRowLamps;
    return g_CarLampClassTables[classTable][modelBase / kClassRowStep].lamps;
}

const CarLamp *RivalTypeLamps(uint32_t modelBase, int32_t *count)
{
    for (const CarLampTable &table : g_CarLampRivalTypeTables) {
        if (table.key == modelBase) {
            *count = table.count;
            return table.lamps;
        }
    }
    return nullptr;
}

const CarLamp *TrackBankLamps(uint32_t assetId, uint32_t modelBase, int32_t *count)
{
    // Custom courses use L0 for every car. Its row m / 5 is taken only for a
    // model base m <= 30 that is a multiple of 5, as on the retail courses;
    // any other model has no lamps.
    if (assetId >= kCustomAssetFirst && assetId <= kCustomAssetLast) {
        return assetId % 2 == 0 ? ClassLamps(0, modelBase, count) : nullptr;
    }
    const uint32_t key =
        (assetId % 2 != 0 || (assetId & kKeyCourseBits) == kKeyCourseBits) ? assetId : assetId & kKeyClassMask;
    for (const LampKey &entry : kLampKeys) {
        if (entry.key == key) {
            return entry.classTable == kKeyRivalTypes ? RivalTypeLamps(modelBase, count)
                                                      : ClassLamps(entry.classTable, modelBase, count);
        }
    }
    return nullptr;
}

void SubmitLampSpot(RenderWorld *world, const RenderInstance *instance, const float rows[9], const CarLamp *lamp,
                    float level, float recess, RenderVec3 headDirection)
{
    const int32_t head = lamp->levelKind == kCarLampHeadlight;
    const SpotKind &kind = head ? kHeadlightSpot : kTailSpot;
    RenderVec3 local = lamp->position;
    local.z -= head ? recess : 0.0f;
    const RenderVec3 &scale = instance->current.scale, &at = instance->current.position;
    const RenderVec3 scaled = {local.x * scale.x, local.y * scale.y, local.z * scale.z};
    const RenderVec3 turned = RenderMultiplyRows(rows, scaled);
    RenderSpotLight spot;
    memset(&spot, 0, sizeof(spot));
    spot.position = RenderVec3{turned.x + at.x, turned.y + at.y, turned.z + at.z};
    spot.range = kind.range;
    spot.direction = RenderMultiplyRows(rows, head ? headDirection : kTailDirection);
    spot.cosOuter = kind.cosOuter;
    spot.color = RenderVec3{kind.color.x * level, kind.color.y * level, kind.color.z * level};
    spot.cosInner = kind.cosInner;
    RenderWorldSubmitSpotLight(world, &spot); // refused past the world's 72
}

} // namespace

void CarLightsSetEnabled(int32_t enabled)
{
    s_CarLightsEnabled = enabled != 0;
}

float CarLightDaylight(const RenderVec3 *skyTop, const RenderVec3 *skyHorizon)
{
    const float luma = RenderLuma709(skyTop);
    const float darkest = skyHorizon ? fminf(skyHorizon->x, fminf(skyHorizon->y, skyHorizon->z)) : 0.0f;
    return fmaxf(darkest, luma);
}

void UpdateCarLights(CarLightState *state, int32_t braking, float daylight, float zoneDaylight, float dt)
{
    if (!state) {
        return;
    }
    if (!isfinite(dt) || dt <= 0.0f) { // paused: the levels hold
        if (!s_CarLightsEnabled) {
            CarLightsZero(state);
        }
        return;
    }
    CarLightsFollowDarkness(state, Unit(daylight) * Unit(zoneDaylight), dt);
    if (!s_CarLightsEnabled) {
        CarLightsZero(state); // lit still follows, so switching on shows the right state
        return;
    }
    CarLightsMoveLevels(state, braking, dt);
}

float CarLampIntensity(const CarLightState *state, uint32_t kind)
{
    if (!state) {
        return 0.0f;
    }
    switch (kind) {
    case kCarLampHeadlight:
        return state->headLevel;
    case kCarLampTail:
        return state->tailLevel;
    case kCarLampBrake:
        return state->brakeLevel;
    case kCarLampTailOrBrake:
        return fmaxf(state->tailLevel, state->brakeLevel);
    default:
        return 0.0f;
    }
}

int32_t CarLamps(const RenderInstance *instance, const CarLamp **table)
{
    if (table) {
        *table = nullptr;
    }
    if (!instance || instance->part != 0) {
        return 0;
    }
    int32_t count = 0;
    const CarLamp *lamps = nullptr;
    // The player's own car sets are 10..72, so a custom course's number
    // (136..198) never has a player row: those sets carry no kind-0 cars.
    if (instance->kind == kAssetKindModel) {
        lamps = instance->subId == 0 ? PlayerLamps(instance->assetId, &count) : nullptr;
    } else if (instance->kind == kAssetKindTrackModel1) {
        lamps = TrackBankLamps(instance->assetId, instance->subId, &count);
    }
    if (!lamps) {
        return 0;
    }
    if (table) {
        *table = lamps;
    }
    return count;
}

void RenderCarSpotLightsWithSettings(RenderWorld *world, int32_t pitchDegrees, int32_t recess)
{
    if (!world || !world->instances) {
        return;
    }
    const int32_t pitch = pitchDegrees < 0 ? 0 : (pitchDegrees > kPitchMaxDegrees ? kPitchMaxDegrees : pitchDegrees);
    const RenderVec3 headDirection = {0.0f, (float)sin(pitch * kRenderDegreesToRadians),
                                      (float)cos(pitch * kRenderDegreesToRadians)};
    // Lamps follow the body's current placement, with its colour scaled by
    // the lamp's level. In the in-car view the player's headlights move back
    // behind the windscreen camera, so they do not light the bonnet from in
    // front of it; only the headlights of the player's car move.
    const float cockpitRecess = world->camera.cockpitView == 1 && recess > 0 ? (float)recess : 0.0f;
    for (uint32_t i = 0; i < world->instanceCount; i++) {
        const RenderInstance *instance = &world->instances[i];
        const CarLamp *lamps = nullptr;
        const int32_t count = instance->pass == kRenderPassMain ? CarLamps(instance, &lamps) : 0;
        if (count == 0) {
            continue;
        }
        float rows[9];
        RenderTransformRows(&instance->current, rows);
        const float recessHere = instance->id == kRenderIdPlayerCar ? cockpitRecess : 0.0f;
        for (int32_t n = 0; n < count; n++) {
            const float level = CarLampIntensity(&instance->lights, lamps[n].levelKind);
            if (lamps[n].levelKind > kCarLampTailOrBrake || !(level > 0.0f)) {
                continue;
            }
            SubmitLampSpot(world, instance, rows, &lamps[n], level, recessHere, headDirection);
        }
    }
}

void RenderCarSpotLights(RenderWorld *world)
{
    RenderCarSpotLightsWithSettings(world, kCarLightsDefaultPitchDegrees, kCarLightsDefaultRecess);
}
