// The cars as mesh instances: each car near the camera is assembled from
// its lower and upper body, rear wheel set and two front wheels as the
// classic car drawing places them, a car at middle distance is one model.
// The part memory keeps each part's last transform, so the presentation
// can move it between logic frames. After the scene the rivals drawn at
// any distance are replaced by near ones, and the mirror pass's instances
// are dropped.
#include "render/game_render_world_local.h"

#include "data/car_model.h"
#include "data/le_read.h"
#include "game/car/car_draw.h"
#include "game/car/car_identity.h"
#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/data/game_data.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/track/environment.h"
#include "game/track/track_world.h"
#include "port/base/runtime_config.h"

#include <string.h>

// The entry is chosen by race.rival_body / 5; for example, 15 picks index 3 (entry 3) and 30 picks
// index 6 (entry 8).
const int32_t kRivalModelIndex[kRivalModelCount] = {0, 1, 2, 3, 4, 6, 8};

// -1 means no race asset, and CarTextureAsset then falls back to the player's car. Only
// GameRenderWorldSetTrackCarAsset writes it.
int32_t g_RenderWorldTrackCarAsset = -1;

namespace {

// Every car part is drawn at a quarter of its model size.
constexpr float kInstanceScale = 0.25f;
constexpr uint32_t kFlagsCar = kRenderFlagFog | kRenderFlagLit;
constexpr int32_t kHalfTurn = 2048;
constexpr int32_t kRivalBodyStep = 5;
constexpr int32_t kRivalBodyMax = 30;
constexpr int32_t kRivalSteerScale = 2;
constexpr int32_t kRivalBodySteer = -300; // the player's steer x this / 4096
constexpr int32_t kPlayerSteerDivisor = 12;
// The player's rear wheel model is 2·tires + 3, plus 10 when bit 0x1000 of wheelSpin is set. For
// example, tires 2 gives 7, or 17 when that bit is set, and the front wheel is one model lower.
constexpr int32_t kTireCompounds = 5;
constexpr int32_t kFastWheelBit = 0x1000;
constexpr int32_t kPlayerWheelFirst = 3, kPlayerWheelFast = 10, kPlayerWheelLast = 21;
constexpr int32_t kPlayerAssetBase = 10; // the player's model asset a is mesh set 2a + 10
constexpr int32_t kCarAssetCount = 32;
// A track model's texture mode is 3·asset + variant, with a variant of 3 or more read as 0. For
// example, asset 5 with variant 2 gives 17.
constexpr int32_t kVariantsPerAsset = 3;
// Only player car indices 0..9 get paint, and both colours must be below 18.
constexpr int32_t kPaintedCarLast = 9;
constexpr int32_t kPaintColours = 18;
// Within a bank entry, the body is the first model, the upper body the next, the front wheel +2
// and the rear wheel +3.
constexpr int32_t kModelFront = 2, kModelRear = 3;
// These are byte offsets of signed little-endian 16-bit values in the player model's header.
constexpr int32_t kHeaderWheelX = 0, kHeaderWheelY = 2, kHeaderWheelZ = 4, kHeaderHeight = 6;
// The part number is the second index of the part memory, so each piece of a car keeps its own
// last transform.
constexpr uint8_t kPartBody = 0, kPartUpper = 1, kPartRear = 2, kPartFrontRight = 3, kPartFrontLeft = 4;

// What one car's assembly needs beyond its state.
struct CarLook {
    uint32_t id, kind, assetId;
    // These are model numbers: body, front wheel and rear wheel. The upper body is always body +
    // 1.
    int32_t body, front, rear; // models
    int32_t variant;
    // The wheel offsets are in model units and turned with the car. height is subtracted from y to
    // place the model.
    int32_t wheelX, wheelY, wheelZ, height;
    int32_t steering;
    int32_t hidden;
    int32_t pass;
};

void Apply(const float m[9], float x, float y, float z, float out[3])
{
    // Multiplies row-major m by the column (x, y, z).
    out[0] = m[0] * x + m[1] * y + m[2] * z;
    out[1] = m[3] * x + m[4] * y + m[5] * z;
    out[2] = m[6] * x + m[7] * y + m[8] * z;
}

// The race's car asset, else the player's car at its stage; 0 when unknown.
int32_t CarTextureAsset(void)
{
    if (g_RenderWorldTrackCarAsset >= 0) {
        return g_RenderWorldTrackCarAsset;
    }
    if (!g_CarTable || g_PlayerCarIndex < 0 || g_PlayerCarIndex >= kCarModelCount) {
        return 0;
    }
    // The asset depends on the player's car and its tune-up stage. Anything outside 0..31 falls
    // back to 0.
    const int32_t asset = GetCarAssetIndex(g_PlayerCarIndex, g_CarTable->cars[g_PlayerCarIndex].tuneUpStage);
    return asset >= 0 && asset < kCarAssetCount ? asset : 0;
}

void SetPaint(RenderInstance *instance)
{
    if (!g_CarTable || g_PlayerCarIndex < 0 || g_PlayerCarIndex > kPaintedCarLast) {
        return;
    }
    const CarSlot &slot = g_CarTable->cars[g_PlayerCarIndex];
    // If either colour is out of range, no paint is set and hasPaint stays 0.
    if (slot.bodyColour < kPaintColours && slot.secondColour < kPaintColours) {
        instance->hasPaint = 1;
        instance->paint0 = slot.bodyColour;
        instance->paint1 = slot.secondColour;
    }
}

RenderInstance CarInstance(const CarState *car, const CarLook &look)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.id = look.id;
    instance.kind = look.kind;
    instance.assetId = look.assetId;
    // Track-model cars choose a texture set; the player's own model gets paint instead. Any other
    // case gets neither.
    if (look.kind == kAssetKindTrackModel1) {
        const int32_t asset = CarTextureAsset();
        instance.textureMode = (uint8_t)(kVariantsPerAsset * asset + (look.variant < kVariantsPerAsset ? look.variant : 0));
    } else if (look.id == kRenderIdPlayerCar) {
        SetPaint(&instance);
    }
    // In 3D scenes, the tint comes from the track zone at the car's lap position; otherwise it is
    // plain white.
    if (PublisherSceneHas3d()) {
        const TrackZoneEffect zone = GetTrackZoneEffect(car->lapPosition);
        TrackZoneLightColor(zone.weight, zone.mode != 0 ? 1 : 0, &instance.lightTint);
    } else {
        instance.lightTint = RenderVec3{1.0f, 1.0f, 1.0f};
    }
    // A hidden car is still submitted, flagged never drawn, so its part memory keeps advancing.
    instance.renderFlags = kFlagsCar | (look.hidden ? (uint32_t)kRenderFlagNeverDrawn : 0u);
    instance.pass = (uint32_t)look.pass;
    instance.current.scale = RenderVec3{kInstanceScale, kInstanceScale, kInstanceScale};
    instance.current.hasQuaternion = 1;
    return instance;
}

// The previous transform is the one this part had in an earlier frame.
void RememberPart(RenderInstance *instance, uint64_t frame)
{
    // Memory is indexed by render id and part, so rivals and the player never share an entry.
    PublisherPartMemory &memory = g_RenderPublisher.parts[instance->id][instance->part];
    // On the first frame of a part, before equals current, so it shows no motion. On a later
    // frame, before takes the transform stored last frame. A second submission in the same frame,
    // such as the mirror pass, keeps the before already chosen.
    if (memory.present && memory.frame != frame) {
        memory.before = memory.current;
    } else if (!memory.present) {
        memory.before = instance->current;
    }
    instance->previous = memory.before;
    memory.current = instance->current;
    memory.frame = frame;
    memory.present = 1;
}

void SubmitPart(RenderWorld *world, RenderInstance instance, uint8_t part, int32_t model, const float position[3],
                const float rotation[9])
{
    instance.part = part;
    instance.subId = (uint32_t)model;
    // x is kept while y and z are negated into render axes.
    instance.current.position = RenderVec3{position[0], -position[1], -position[2]};
    PublisherConsoleQuaternion(rotation, instance.current.quaternion);
    RememberPart(&instance, world->frame);
    RenderWorldSubmitMesh(world, &instance);
}

// B0 = Ry(2048 - heading) Rx(pitch), the body B0 Rz(roll).
void BaseRotation(int32_t heading, int32_t pitch, float out[9])
{
    float yaw[9], tilt[9];
    // Heading h turns by 2048 - h; for example, heading 0 gives a half turn and heading 2048 gives
    // none.
    PublisherRotateY(kHalfTurn - heading, yaw);
    PublisherRotateX(pitch, tilt);
    PublisherMultiply(yaw, tilt, out);
}

void SubmitAssembly(RenderWorld *world, const CarState *car, const CarLook &look)
{
    const RenderInstance instance = CarInstance(car, look);
    // y is clamped by RenderClampCarToGround, which takes the smaller of y and previousY, and the
    // ride height is then subtracted in 64 bits before the conversion to float.
    const float at[3] = {(float)car->x,
                         (float)((int64_t)RenderClampCarToGround(car->y, car->previousY) - look.height),
                         (float)car->z};
    float base[9], roll[9], body[9], frame[9];
    BaseRotation(car->heading, car->pitch, base);
    PublisherRotateZ(car->roll, roll);
    PublisherMultiply(base, roll, body);
    // The wheels use roll minus rollRate rather than the body's roll.
    PublisherRotateZ(car->roll - car->rollRate, roll);
    PublisherMultiply(base, roll, frame);
    SubmitPart(world, instance, kPartBody, look.body, at, body);

    // The upper body (the cabin, the next model) lags the chassis as the
    // classic drawing shows it: last frame's rotation and height. Left out,
    // the modern picture showed the car without its cabin.
    float before[9], upper[9];
    BaseRotation(car->previousHeading, car->previousPitch, before);
    PublisherRotateZ(car->previousRoll, roll);
    PublisherMultiply(before, roll, upper);
    const float upperAt[3] = {at[0], (float)((int64_t)car->previousY - look.height), at[2]};
    SubmitPart(world, instance, kPartUpper, look.body + 1, upperAt, upper);

    float spin[9], rear[9], steer[9], front[9], left[9], turn[9];
    PublisherRotateX(car->wheelSpin, spin);
    // The rear wheels spin about x inside the wheel frame.
    PublisherMultiply(frame, spin, rear);
    SubmitPart(world, instance, kPartRear, look.rear, at, rear);

    PublisherRotateY(look.steering, steer);
    PublisherMultiply(frame, steer, front);
    // The front wheels are steered about y first and then spun. The left one gets an extra half
    // turn so its model faces outward.
    PublisherMultiply(front, spin, front);
    PublisherHalfTurnY(turn);
    PublisherMultiply(front, turn, left);
    // side 1 is the right wheel and -1 the left; only the x offset is mirrored, and the offset is
    // then turned by the wheel frame.
    for (int32_t side = 1; side >= -1; side -= 2) {
        float offset[3];
        Apply(frame, (float)(side * look.wheelX), (float)look.wheelY, (float)look.wheelZ, offset);
        const float wheel[3] = {at[0] + offset[0], at[1] + offset[1], at[2] + offset[2]};
        SubmitPart(world, instance, side > 0 ? kPartFrontRight : kPartFrontLeft, look.front, wheel,
                   side > 0 ? front : left);
    }
}

// A rival-bodied car from model entry e of the track's bank: near as an
// assembly, far as its middle model. 0 when the entry has no row.
int32_t SubmitRivalBody(RenderWorld *world, const CarState *car, int32_t entry, CarLook look, int32_t far)
{
    CarRenderRow row{};
    // Without a render-table row for this entry, nothing is submitted.
    if (!TrackRenderTableCarRow(g_TrackRenderTable, entry, &row)) {
        return 0;
    }
    const CarModelBankEntry &bank = g_CarModelBankTable[entry];
    look.kind = kAssetKindTrackModel1;
    look.assetId = (uint32_t)GameRenderWorldTrackAssetId();
    look.body = bank.firstModel;
    look.front = bank.firstModel + kModelFront;
    look.rear = bank.firstModel + kModelRear;
    // The bank's clutOffset becomes the texture variant, and CarInstance folds it into the texture
    // mode.
    look.variant = bank.clutOffset;
    look.wheelX = row.wheelX, look.wheelY = row.wheelY, look.wheelZ = row.wheelZ;
    look.height = row.rideHeight;
    // Near cars are assembled from five parts. Far cars are a single middle model with body
    // rotation, placed at the unclamped y.
    if (!far) {
        SubmitAssembly(world, car, look);
        return 1;
    }
    float base[9], roll[9], body[9];
    BaseRotation(car->heading, car->pitch, base);
    PublisherRotateZ(car->roll, roll);
    PublisherMultiply(base, roll, body);
    const float at[3] = {(float)car->x, (float)((int64_t)car->y - look.height), (float)car->z};
    SubmitPart(world, CarInstance(car, look), kPartBody, bank.firstModel + kCarMiddleModel, at, body);
    return 1;
}

uint32_t CarId(const CarState *car)
{
    // Rivals are numbered by their index in g_Cars; any other car gets the player's id.
    for (uint32_t i = 0; i < kRivalCarCount; i++) {
        if (car == &g_Cars[i]) {
            return i;
        }
    }
    return kRenderIdPlayerCar;
}

void SubmitRival(RenderWorld *world, const CarState *car, int32_t pass, int32_t far)
{
    if (!g_TrackRenderTable || car->model < 0 || car->model >= kCarModelEntryCount) {
        return;
    }
    CarLook look{};
    look.id = CarId(car);
    // The product is formed as unsigned, so it wraps rather than overflowing a signed int.
    look.steering = (int32_t)((uint32_t)car->wheelAngle * kRivalSteerScale);
    look.pass = pass;
    // The model entry is looked up by the mapped course index and the car's model.
    SubmitRivalBody(world, car, g_CarModelByCourse[RecordCourseIndex(g_CourseIndex)][car->model], look, far);
}

// race.rival_body read once: 0..30 in steps of 5, else -1.
int32_t RivalBodySetting(void)
{
    GameRenderPublisher &p = g_RenderPublisher;
    // 0 means unread, so the value is stored plus 2. For example, 15 is kept as 17 and returned as
    // 15; 12 is not a step of 5, becomes -1, and is kept as 1.
    if (p.rivalBodySetting == 0) {
        int32_t value = RuntimeConfigInt("race.rival_body", -1, -1, kRivalBodyMax);
        value = value >= 0 && value % kRivalBodyStep == 0 ? value : -1;
        p.rivalBodySetting = value + 2;
    }
    return p.rivalBodySetting - 2;
}

// The player's model asset in the current slot, else its car and stage.
int32_t PlayerModelAsset(void)
{
    // The asset of the current model slot is used when the slot and its asset are valid.
    if (g_CarModelSlot >= 0 && g_CarModelSlot < kCarModelSlots && g_CarModelSlotAssetIndex[g_CarModelSlot] >= 0) {
        return g_CarModelSlotAssetIndex[g_CarModelSlot];
    }
    if (!g_CarTable || g_PlayerCarIndex < 0 || g_PlayerCarIndex >= kCarModelCount) {
        return 0;
    }
    const int32_t asset = GetCarAssetIndex(g_PlayerCarIndex, g_CarTable->cars[g_PlayerCarIndex].tuneUpStage);
    return asset >= 0 ? asset : 0;
}

} // namespace

void GameRenderWorldSetTrackCarAsset(int32_t variant)
{
    // The unsigned compare rejects negatives and values of 32 or more in one test; for example, -1
    // becomes a huge number and stores -1.
    g_RenderWorldTrackCarAsset = (uint32_t)variant < (uint32_t)kCarAssetCount ? variant : -1;
}

int32_t RenderClampCarToGround(int32_t y, int32_t ground)
{
    return y < ground ? y : ground;
}

void GameRenderWorldSubmitCar(const CarState *car, int32_t pass, int32_t far)
{
    RenderWorld *world = PublisherBuildingWorld();
    // Rivals are submitted only with a building world and a 3D scene.
    if (world && car && PublisherSceneHas3d()) {
        SubmitRival(world, car, pass, far);
    }
}

void GameRenderWorldSubmitPlayerCar(const CarState *car, int32_t pass, int32_t hidden)
{
    RenderWorld *world = PublisherBuildingWorld();
    if (!world || !car || !g_CarModelAsset) {
        return;
    }
    CarLook look{};
    look.id = kRenderIdPlayerCar;
    look.hidden = hidden;
    look.pass = pass;
    const int32_t rivalBody = RivalBodySetting();
    // A valid rival-body setting and a render table make the player a track-bank car instead of
    // its own model.
    if (rivalBody >= 0 && g_TrackRenderTable) {
        // As the classic drawing shows a rival body for the player.
        const int32_t wheelAngle = (int32_t)((int64_t)car->player.steer * kRivalBodySteer / 4096);
        look.steering = (int32_t)((uint32_t)wheelAngle * kRivalSteerScale);
        SubmitRivalBody(world, car, kRivalModelIndex[rivalBody / kRivalBodyStep], look, 0);
        return;
    }
    const uint8_t *header = g_CarModelAsset->header;
    int32_t tires = car->player.tires % kTireCompounds;
    // The C remainder can be negative, so it is shifted into 0..4; for example, -1 becomes 4.
    tires += tires < 0 ? kTireCompounds : 0;
    int32_t wheel = 2 * tires + kPlayerWheelFirst + ((car->wheelSpin & kFastWheelBit) != 0 ? kPlayerWheelFast : 0);
    wheel = wheel > kPlayerWheelLast ? kPlayerWheelFirst : wheel;
    look.kind = kAssetKindModel;
    // For example, asset 3 gives mesh set 16.
    look.assetId = (uint32_t)(2 * PlayerModelAsset() + kPlayerAssetBase);
    look.body = 0;
    look.front = wheel - 1;
    look.rear = wheel;
    look.wheelX = LeReadS16(header + kHeaderWheelX);
    look.wheelY = LeReadS16(header + kHeaderWheelY);
    look.wheelZ = LeReadS16(header + kHeaderWheelZ);
    look.height = LeReadS16(header + kHeaderHeight);
    // For example, a wheel angle of 120 gives a steering of 10.
    look.steering = car->wheelAngle / kPlayerSteerDivisor;
    SubmitAssembly(world, car, look);
}

void GameRenderWorldPublishRaceCars(void)
{
    RenderWorld *world = PublisherBuildingWorld();
    // The race scene skips this pass unless it is grand prix mode.
    if (!world || !PublisherSceneHas3d() || (g_SceneId == kPublisherSceneRace && !g_GrandPrixMode)) {
        return;
    }
    uint32_t kept = 0;
    // The list is compacted in place, in order, dropping main-pass track-model cars other than the
    // player. The rivals are then added again below.
    for (uint32_t i = 0; i < world->instanceCount; i++) {
        const RenderInstance &instance = world->instances[i];
        if (instance.pass == kRenderPassMain && instance.kind == kAssetKindTrackModel1 &&
            instance.id != kRenderIdPlayerCar) {
            continue;
        }
        if (kept != i) {
            world->instances[kept] = instance;
        }
        kept++;
    }
    world->instanceCount = kept;
    for (const CarState &car : g_Cars) {
        // Only placed rivals on a route are resubmitted, and always as near assemblies.
        if (car.route != -1 && car.rival.placed == 1) {
            SubmitRival(world, &car, kRenderPassMain, 0);
        }
    }
}

void GameRenderWorldDiscardLegacyMirror(void)
{
    RenderWorld *world = PublisherBuildingWorld();
    if (world) {
        RenderWorldDiscardPass(world, kRenderPassMirror);
    }
}
