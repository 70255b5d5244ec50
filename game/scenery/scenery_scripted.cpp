// The scripted scenery of the track event image's motion blocks: the route
// object, which loops for the whole race, and the flyby object, which runs
// once a race from a random lap; both step from key to key of their block,
// blending angles and moving along their heading. The path object is
// scenery_path.cpp's. The validation of the image guarantees every sequence
// a start inside its block and a terminator (frames -1) after it, which
// the walks here stop at.
#include "data/le_read.h"
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scenery/scenery_local.h"
#include "game/sound/effect_voices.h"
#include "game/track/track_events.h"

enum {
    // Motion block layout.
    kBlockTriggerSection = 0, // + 4 in reverse races
    kBlockStartKey = 8,       // + 4 in reverse races
    kBlockStartPosition = 16, // + 32 in reverse races
    kBlockKeys = 80,
    kKeySize = 12,
    kKeyPitch = 0,
    kKeyYaw = 2,
    kKeyRoll = 4,
    kKeyFrames = 6,
    kKeySpeed = 8,
    kKeyEnd = -1,
    kKeySpeedScale = -4, // the heading's step is -4 x speed, a quarter kept

    kRouteBank = 1,
    kRouteModel = 37,
    kFlybyBank = 2,
    kFlybyModel = 0,
    kFlybyActiveEnd = 451,
    kFlybyPitch = 6400,
    kFlybyReachXZ = 22272,
    kFlybyReachY = 29696,
    kFlybyReachSquare = 0x3490000,
    kFlybyVolumeMax = 116,
    kLastSoundPhase = 2,
    kLastNamedCourse = 7,
    kScriptedClassKinds = 5,
    kFlybyFromKind = 1,
    kPathFromKind = 3,
};

static const uint8_t *SequenceStart(const uint8_t *block)
{
    return block + kBlockKeys + kKeySize * LeReadS16(block + kBlockStartKey + 4 * SceneryDirection());
}

static void StartPosition(const uint8_t *block, int32_t *x, int32_t *y, int32_t *z)
{
    const uint8_t *at = block + kBlockStartPosition + 32 * SceneryDirection();
    *x = LeReadS32(at), *y = LeReadS32(at + 4), *z = LeReadS32(at + 8);
}

static int16_t KeyFrames(const uint8_t *key)
{
    return LeReadS16(key + kKeyFrames);
}

// Key index of a sequence, or null when the key and its successor would
// not lie inside the block (a state the race's own steps never reach).
static const uint8_t *KeyAt(const uint8_t *first, int32_t index, const uint8_t *blockEnd)
{
    if (index < 0 || blockEnd == nullptr || first + (int64_t)kKeySize * (index + 2) > blockEnd) {
        return nullptr;
    }
    return first + kKeySize * index;
}

void SceneryKeyRotation(GteMatrix *out, int32_t pitch, int32_t yaw, int32_t roll)
{
    GteMatrix turn{}, tilt{};
    *out = GteMatrix{};
    BuildRotMatrixZ(out, roll);
    BuildRotMatrixX(&tilt, pitch);
    MulMatrix2(&tilt, out);
    BuildRotMatrixY(&turn, kAngleHalfTurn - yaw);
    MulMatrix2(&turn, out);
}

void BuildSceneryObjectMatrix(GteMatrix *out, int32_t pitch, int32_t yaw, int32_t roll)
{
    SceneryKeyRotation(out, pitch, yaw, roll);
    MulMatrix2(&g_RenderState.cameraMatrix, out);
}

static int32_t Blend(int32_t from, int32_t to, int32_t n, int32_t frames)
{
    return (int32_t)(((int64_t)(frames - n) * from + (int64_t)n * to) / frames);
}

void SceneryKeyMotion(const uint8_t *key, int32_t n, SceneryKeyPose *pose)
{
    const uint8_t *next = key + kKeySize;
    const int32_t frames = KeyFrames(key) > 0 ? KeyFrames(key) : 1;
    pose->pitch = Blend(LeReadS16(key + kKeyPitch), LeReadS16(next + kKeyPitch), n, frames);
    pose->yaw = Blend(LeReadS16(key + kKeyYaw), LeReadS16(next + kKeyYaw), n, frames);
    pose->roll = Blend(LeReadS16(key + kKeyRoll), LeReadS16(next + kKeyRoll), n, frames);
    GteMatrix m;
    SceneryKeyRotation(&m, pose->pitch, pose->yaw, pose->roll);
    // The matrix's third column times the step, as ApplyMatrix gives it in
    // range, in 64 bits so large speeds do not wrap.
    const int64_t step = (int64_t)kKeySpeedScale * LeReadS16(key + kKeySpeed);
    int32_t *axis[3] = {&pose->x, &pose->y, &pose->z};
    for (int32_t i = 0; i < 3; i++) {
        const int64_t v = (m.m[i][2] * step) >> 12;
        *axis[i] = IntWrap32(*axis[i] + v / 4);
    }
}

// Route.

static void ClearRoute(void)
{
    g_RouteSceneryActive = 0;
    g_RouteSceneryFrame = 0;
    g_RouteSceneryKeyIndex = 0;
    g_RouteSceneryKeyframe = nullptr;
}

void SeedRouteScenery(void)
{
    ClearRoute();
    const uint8_t *block = g_RouteSceneryData;
    if (block == nullptr) {
        return;
    }
    g_RouteSceneryActive = 1;
    g_RouteSceneryKeyframe = SequenceStart(block);
    StartPosition(block, &g_RouteSceneryPosition[0], &g_RouteSceneryPosition[1], &g_RouteSceneryPosition[2]);
    g_RouteSceneryRotX = LeReadS16(g_RouteSceneryKeyframe + kKeyPitch);
    g_RouteSceneryRotY = LeReadS16(g_RouteSceneryKeyframe + kKeyYaw);
    g_RouteSceneryRotZ = LeReadS16(g_RouteSceneryKeyframe + kKeyRoll);
}

void UpdateRouteScenery(void)
{
    const uint8_t *first = g_RouteSceneryKeyframe;
    const uint8_t *key = first != nullptr ? KeyAt(first, g_RouteSceneryKeyIndex, g_RaceIntroCameraScript) : nullptr;
    if (g_RouteSceneryActive <= 0 || g_RouteSceneryData == nullptr || key == nullptr) {
        ClearRoute();
        return;
    }
    const int32_t n = (g_RouteSceneryFrame > 0 ? g_RouteSceneryFrame : 0) + 1;
    if (n < KeyFrames(key)) {
        g_RouteSceneryFrame = n;
    } else {
        g_RouteSceneryFrame = 0;
        g_RouteSceneryKeyIndex++;
        key += kKeySize;
        if (KeyFrames(key) == kKeyEnd) {
            g_RouteSceneryKeyIndex = 0;
            StartPosition(g_RouteSceneryData, &g_RouteSceneryPosition[0], &g_RouteSceneryPosition[1],
                          &g_RouteSceneryPosition[2]);
            key = first;
        }
    }
    SceneryKeyPose pose = {g_RouteSceneryPosition[0], g_RouteSceneryPosition[1], g_RouteSceneryPosition[2], 0, 0, 0};
    SceneryKeyMotion(key, g_RouteSceneryFrame, &pose);
    g_RouteSceneryPosition[0] = pose.x, g_RouteSceneryPosition[1] = pose.y, g_RouteSceneryPosition[2] = pose.z;
    g_RouteSceneryRotX = pose.pitch, g_RouteSceneryRotY = pose.yaw, g_RouteSceneryRotZ = pose.roll;
}

void DrawRouteScenery(void)
{
    GteMatrix m;
    BuildSceneryObjectMatrix(&m, g_RouteSceneryRotX, g_RouteSceneryRotY, g_RouteSceneryRotZ);
    SceneryDrawBankModel(kRouteBank, kRouteModel, g_RouteSceneryPosition[0], g_RouteSceneryPosition[1],
                         g_RouteSceneryPosition[2], &m);
}

// Flyby.

// Its pitched voice: channel 2 on courses 0..7 of type 2 or 3, else 1.
static int32_t FlybyChannel(void)
{
    return g_CourseIndex <= kLastNamedCourse && (g_CourseIndex & 3) >= 2 ? 2 : 1;
}

void SeedFlybyScenery(void)
{
    g_FlybyScenery = FlybyScenery{};
    g_FlybySceneryKeyframe = nullptr;
    const uint8_t *block = g_FlybySceneryData;
    if (block == nullptr) {
        return;
    }
    g_FlybyScenery.triggerLap = (int16_t)(g_LapCount <= 0 ? 1 : Random15() % g_LapCount + 1);
    g_FlybyScenery.soundOn = 1;
    StartPosition(block, &g_FlybyScenery.x, &g_FlybyScenery.y, &g_FlybyScenery.z);
    g_FlybySceneryKeyframe = SequenceStart(block);
}

// One active frame: the counter, the frame within the key, the key motion.
static void StepActiveFlyby(void)
{
    FlybyScenery &f = g_FlybyScenery;
    const uint8_t *first = g_FlybySceneryKeyframe;
    const uint8_t *key = KeyAt(first, f.keyIndex, g_RouteSceneryData);
    if (key == nullptr) {
        f.keyIndex = 0;
        key = first;
    }
    f.active = f.active + 1 >= kFlybyActiveEnd ? 0 : f.active + 1;
    f.frame++;
    if (f.frame >= KeyFrames(key)) {
        f.frame = 0;
        f.keyIndex++;
        key += kKeySize;
        if (KeyFrames(key) == kKeyEnd) {
            f.keyIndex = 0;
            key = first;
        }
    }
    SceneryKeyPose pose = {f.x, f.y, f.z, 0, 0, 0};
    SceneryKeyMotion(key, f.frame, &pose);
    f.x = pose.x, f.y = pose.y, f.z = pose.z;
    f.pitch = pose.pitch, f.yaw = pose.yaw, f.roll = pose.roll;
}

static int64_t Magnitude(int64_t v)
{
    return v < 0 ? -v : v;
}

// The volume of the flyby dx, dy, dz away from the player: 116 at the
// player, 0 at the edge of its reach and beyond.
static int32_t FlybyVolume(int64_t dx, int64_t dy, int64_t dz)
{
    if (Magnitude(dx) >= kFlybyReachXZ || Magnitude(dy) >= kFlybyReachY || Magnitude(dz) >= kFlybyReachXZ) {
        return 0;
    }
    const int64_t s = dx * dx / 8 + dy * dy / 16 + dz * dz / 8;
    if (s >= kFlybyReachSquare) {
        return 0;
    }
    return IntClamp(kFlybyVolumeMax - (SquareRoot12(s) >> 12), 0, kFlybyVolumeMax);
}

void UpdateFlybyScenery(void)
{
    FlybyScenery &f = g_FlybyScenery;
    const uint8_t *block = g_FlybySceneryData;
    if (block == nullptr || g_FlybySceneryKeyframe == nullptr) {
        f.active = 0, f.soundOn = 0, f.volume = 0;
        SetPitchedSoundCue(FlybyChannel(), 0, 0);
        return;
    }
    const int16_t section = LeReadS16(block + kBlockTriggerSection + 4 * SceneryDirection());
    if (g_PlayerCar.lap == f.triggerLap && g_PlayerCar.trackSection == section) {
        StartPosition(block, &f.x, &f.y, &f.z);
        f.frame = 0, f.active = 1, f.soundOn = 1;
        f.triggerLap = 0, f.keyIndex = 0;
        f.pitch = 0, f.yaw = 0, f.roll = 0;
    }
    if (f.active > 0) {
        StepActiveFlyby();
    }
    int32_t pitch = 0, volume = 0;
    if (f.soundOn == 1 && f.active > 0) {
        volume = FlybyVolume((int64_t)f.x - g_PlayerCar.x, (int64_t)f.y - g_PlayerCar.y,
                             (int64_t)f.z - g_PlayerCar.z);
        pitch = kFlybyPitch;
    }
    if (g_RacePhase > kLastSoundPhase) {
        pitch = 0, volume = 0;
    }
    f.volume = volume;
    if (g_CourseIndex <= kLastNamedCourse && (g_CourseIndex & 3) == 1) {
        SetPitchedSoundCue(1, 0, 0);
    } else {
        SetPitchedSoundCue(FlybyChannel(), pitch, volume);
    }
}

void DrawFlybyScenery(void)
{
    if (g_FlybyScenery.active <= 0) {
        return;
    }
    GteMatrix m;
    BuildSceneryObjectMatrix(&m, g_FlybyScenery.pitch, g_FlybyScenery.yaw, g_FlybyScenery.roll);
    SceneryDrawBankModel(kFlybyBank, kFlybyModel, g_FlybyScenery.x, g_FlybyScenery.y, g_FlybyScenery.z, &m);
}

void DrawScriptedScenery(int32_t update)
{
    const int32_t k = g_GrandPrixClass % kScriptedClassKinds;
    if (k < 0) {
        return;
    }
    if (update) {
        UpdateRouteScenery();
    }
    DrawRouteScenery();
    if (k >= kFlybyFromKind) {
        if (update) {
            UpdateFlybyScenery();
        }
        DrawFlybyScenery();
    }
    if (k >= kPathFromKind) {
        if (update) {
            UpdatePathScenery();
        }
        DrawPathScenery();
    }
}
