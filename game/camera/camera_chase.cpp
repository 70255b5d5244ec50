// The chase view: behind and above the car, its yaw trailing the car's
// heading with a rate that rises while the gap lasts and a stiffness that
// grows with speed. The player's chase options scale and turn it.
#include "game/camera/camera_local.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "port/chase_camera.h"

enum {
    kChaseDeadZone = 4,       // a yaw gap up to this never moves the lag
    kChaseRateStep = 8,       // the lag rate rises by this each frame
    kChaseStepLimit = 64,
    kChaseLimitDivisor = 17,
    kChaseFastSpeed = 800,    // above: the stiffness of the fast formula
    kChaseSpeedRef = 1250,
    kChaseTilt = -128,        // the view looks down on the car a little
    kChasePivotRise = -60,
    kChasePresetCount = 3,
};

struct ChasePreset {
    int32_t height, distance, pitchTrim;
};
// Kinds 0, 1 and 2: closer and lower to further and higher.
static const ChasePreset k_ChasePresets[kChasePresetCount] = {
    {58, 280, 144},
    {89, 320, 96},
    {151, 400, 96},
};
// Any other kind: the pivot offset itself.
static const ChasePreset k_ChaseOtherPreset = {-60, 50, 96};

static int32_t ChaseStiffness(int32_t speed)
{
    int64_t s;
    if (speed > kChaseFastSpeed) {
        int64_t a = (int64_t)kChaseSpeedRef - speed;
        a = a < 6 ? 6 : a;
        s = ((8 * a) / 50 + 8) / 10 + 1;
    } else {
        // a >= 450 here; 6a^2/2500 split so that no product leaves 64 bits.
        const int64_t a = (int64_t)kChaseSpeedRef - speed;
        const uint64_t square = (uint64_t)a * (uint64_t)a;
        const int64_t sixths = (int64_t)(6 * (square / 2500) + 6 * (square % 2500) / 2500);
        s = IntWrap32((-(70 * a / 50) + sixths + 224) / 10);
    }
    return s < 1 ? 1 : IntWrap32(s);
}

// One frame of the lag: the limit of this frame, the rate rising toward it,
// the step taken toward the car's yaw.
static void ChaseStepLag(GameCamera *camera, int32_t d)
{
    const int32_t carYaw = camera->carYaw;
    const int32_t lag = camera->lagYaw;
    int32_t limit;
    int up;
    if (d >= -kChaseDeadZone && d <= kChaseDeadZone) {
        camera->lagRateDown = 0;
        camera->lagRateUp = 0;
        return;
    } else if (d > 0 && d <= 2047) {
        limit = 2 * (d / kChaseLimitDivisor);
        up = 1;
    } else if (d > 2047) {
        limit = 2 * ((lag - carYaw + kAngleTurn) / kChaseLimitDivisor);
        up = 0;
    } else if (d >= -2047) {
        limit = (2 * ((lag - carYaw) / kChaseLimitDivisor)) & 0xFFE;
        up = 0;
    } else {
        limit = 2 * ((d + kAngleTurn) / kChaseLimitDivisor);
        up = 1;
    }
    limit = limit > kChaseStepLimit ? kChaseStepLimit : limit;
    camera->lagLimit = limit;
    int32_t *rate = up ? &camera->lagRateUp : &camera->lagRateDown;
    *(up ? &camera->lagRateDown : &camera->lagRateUp) = 0;
    *rate += kChaseRateStep;
    int32_t step = (int32_t)((int64_t)*rate * *rate / camera->stiffness);
    if (step > limit) {
        step = limit;
        *rate = SquareRoot0(IntSat32((int64_t)camera->stiffness * limit));
    }
    camera->lagStep = step;
    camera->lagYaw = up ? lag + step : lag - step;
}

void CameraViewFromChaseCamera(GameCamera *camera, const CarState *car)
{
    CameraLoadViewPositionFromCar(camera, car);
    camera->carYaw = car->heading & kAngleMask;
    camera->speed = car->speed;
    int32_t d = 0;
    if (camera->state == kCameraModeChase) {
        camera->lagYaw &= kAngleMask;
        camera->lagRateDown &= kAngleMask;
        camera->lagRateUp &= kAngleMask;
        d = camera->carYaw - camera->lagYaw;
    } else {
        camera->lagYaw = camera->carYaw;
        camera->lagRateDown = 0;
        camera->lagRateUp = 0;
    }
    camera->stiffness = ChaseStiffness(camera->speed);
    ChaseStepLag(camera, d);
    camera->newLagYaw = camera->lagYaw & kAngleMask;
    int32_t r = camera->carYaw - camera->newLagYaw;
    if (r > kAngleHalfTurn) {
        r -= kAngleTurn;
    } else if (r < -2047) {
        r += kAngleTurn;
    }
    camera->relativeYaw = r;
    camera->lagYaw = camera->newLagYaw;

    GteMatrix k;
    CameraBuildCarRotation(car, &k);
    GteVector pivot;
    CameraCarPoint(car, &k, 0, kChasePivotRise, kCameraPivotAhead, &pivot);
    GteMatrix a = {}, turn = {};
    BuildRotMatrixY(&a, -r);
    BuildRotMatrixX(&turn, kChaseTilt);
    MulMatrix2(&turn, &a);
    MulMatrix2(&a, &k); // k = A x K
    const ChasePreset &preset =
        camera->chaseKind >= 0 && camera->chaseKind < kChasePresetCount ? k_ChasePresets[camera->chaseKind]
                                                                        : k_ChaseOtherPreset;
    GteVector v;
    CameraTransposeApply(&k, 0, ChaseCameraHeight(preset.height), ChaseCameraDistance(preset.distance), &v);
    camera->x = IntWrap32((int64_t)pivot.x - v.x);
    camera->y = IntWrap32((int64_t)pivot.y - v.y);
    camera->z = IntWrap32((int64_t)pivot.z - v.z);
    const int32_t pitch = CameraAngleFromAtan(Atan2(IntWrap32((int64_t)v.y + kCameraAimRise),
                                                    CameraHorizontalDistance(v.x, v.z)));
    camera->yaw = CameraAngleFromAtan(Atan2(v.x, v.z)) + ChaseCameraYawOffset(car->wheelAngle);
    camera->roll = IntWrap32((int64_t)car->roll - car->rollRate);
    camera->pitch = pitch + ChaseCameraPitchOffset() - preset.pitchTrim;
    camera->state = kCameraModeChase;
}
