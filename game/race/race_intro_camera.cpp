// The intro camera: from the track's script of 20-byte keys (x, y, z, mode,
// the frame at which the next key is taken, the move's duration) the camera
// eases from each key toward the next while it looks just ahead of the
// player's car; the last key (mode non-zero) puts it in the car while the
// picture fades in.
#include "game/race/race_scene.h"

#include "data/le_read.h"
#include "data/model_assets.h"
#include "game/car/car_draw.h"
#include "game/draw/draw_2d.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/track/track_events.h"
#include "tesk/src/tesk/libgte.h"

enum {
    kIntroScriptHeader = 4, // two start keys: forward, reverse
    kIntroKeySize = 20,
    kIntroKeyMode = 12,
    kIntroKeyFrame = 16,
    kIntroKeyDuration = 18,
    // The installed script lies inside the event image's motion region.
    kIntroKeyLimit = (kTrackEventMotionSize - kIntroScriptHeader) / kIntroKeySize,
    kIntroLastFrame = 89,
    kIntroEyeHeight = 28,
    kIntroEaseQuarter = 1024,
    kIntroLookShift = 128, // the look point: the heading vector / 128 ahead
    kIntroFadeStep = 26,
};

static int32_t s_IntroKey;
// A change from the console, which keeps the move in 16 bits: keys more
// than 32,767 apart on an axis (0 and 40,000, say) would wrap there, fly
// the camera the wrong way and snap it at the next key.
static int32_t s_IntroDelta[3];
static int32_t s_IntroCounter;

static const uint8_t *IntroKey(int32_t index)
{
    return g_RaceIntroCameraScript + kIntroScriptHeader + (size_t)index * kIntroKeySize;
}

static int32_t IntroKeyAxis(int32_t index, int32_t axis)
{
    return LeReadS32(IntroKey(index) + 4 * axis);
}

static int32_t IntroKeyIsLast(int32_t index)
{
    return LeReadS32(IntroKey(index) + kIntroKeyMode) != 0;
}

// Makes key index current: its duration counts down, and an ordinary key
// moves toward the key after it.
static void TakeIntroKey(int32_t index)
{
    s_IntroKey = index;
    s_IntroCounter = LeReadS16(IntroKey(index) + kIntroKeyDuration);
    for (int32_t axis = 0; axis < 3; axis++) {
        s_IntroDelta[axis] = 0;
    }
    if (IntroKeyIsLast(index) || index + 1 >= kIntroKeyLimit) {
        return;
    }
    for (int32_t axis = 0; axis < 3; axis++) {
        s_IntroDelta[axis] = (int32_t)((int64_t)IntroKeyAxis(index + 1, axis) - IntroKeyAxis(index, axis));
    }
}

static void StepIntroKeys(int32_t frame)
{
    if (frame <= 1) {
        const int32_t start = LeReadS16(g_RaceIntroCameraScript + 2 * (g_RaceSeries == 1 ? 1 : 0));
        TakeIntroKey(start < 0 ? 0 : (start >= kIntroKeyLimit ? kIntroKeyLimit - 1 : start));
        return;
    }
    if (!IntroKeyIsLast(s_IntroKey) && frame == LeReadS16(IntroKey(s_IntroKey) + kIntroKeyFrame) &&
        s_IntroKey + 1 < kIntroKeyLimit) {
        TakeIntroKey(s_IntroKey + 1);
    }
}

// In the car: its position with the eye above it and its rotation.
static void SitInCar(GameCamera *camera, const CarState *car)
{
    DrawFullscreenFadeTile(kIntroFadeStep * s_IntroCounter, kDraw2dPageBrighten);
    CameraLoadViewPoseFromCar(camera, car);
    camera->y = IntWrap32((int64_t)car->y - kIntroEyeHeight);
    SetCameraRotMatrix(&g_RenderState, camera);
}

static void EaseTowardNextKey(GameCamera *camera, CarState *car)
{
    const int32_t duration = LeReadS16(IntroKey(s_IntroKey) + kIntroKeyDuration);
    const int32_t h = duration < 1 ? 0 : s_IntroCounter * kIntroEaseQuarter / duration;
    const int32_t c = rcos(h);
    int32_t *position[3] = {&camera->x, &camera->y, &camera->z};
    for (int32_t axis = 0; axis < 3; axis++) {
        *position[axis] = IntWrap32(IntroKeyAxis(s_IntroKey, axis) + (int64_t)s_IntroDelta[axis] * c / 4096);
    }
    // Far-off keys wrap as the console's 32-bit sums do.
    const int32_t dx = IntWrap32((int64_t)car->x + rsin(car->heading) / kIntroLookShift - camera->x);
    const int32_t dz = IntWrap32((int64_t)car->z + rcos(car->heading) / kIntroLookShift - camera->z);
    const int32_t dy = IntWrap32((int64_t)car->y - kIntroEyeHeight - camera->y);
    camera->yaw = 1024 - Atan2(dx, dz);
    camera->pitch = 1024 - Atan2(dy, CameraHorizontalDistance12(dx, dz));
    camera->roll = 0;
    SetCameraRotMatrix(&g_RenderState, camera);
    SelectModelBank(0);
    DrawRacePlayerCarModel(car);
}

void RunRaceIntroCamera(GameCamera *camera, CarState *car, int32_t frame)
{
    if (camera == nullptr || car == nullptr) {
        return;
    }
    if (frame > kIntroLastFrame || g_RaceIntroCameraScript == nullptr) {
        UpdateCamera(camera, 0, car);
        return;
    }
    StepIntroKeys(frame);
    s_IntroCounter = s_IntroCounter > 0 ? s_IntroCounter - 1 : 0;
    if (IntroKeyIsLast(s_IntroKey)) {
        SitInCar(camera, car);
    } else {
        EaseTowardNextKey(camera, car);
    }
}
