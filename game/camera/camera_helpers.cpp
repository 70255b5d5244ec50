// The pieces the camera views share: track camera records, turns into the
// car's frame, aiming, and drawing the player's car.
#include "game/camera/camera_local.h"
#include "data/le_read.h"
#include "data/model_assets.h"
#include "game/car/car_draw.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/track/track_cameras.h"

// Reads fields of the little-endian track camera records, places points given in the car's frame
// into the world, and turns Atan2 results into camera angles. CameraBuildCarRotation builds the
// car's rotation K. CameraCarPoint adds transpose(K) applied to an offset to the car's position.
// CameraAimAt takes pitch from the rise over the horizontal distance and yaw from dx and dz.
// Horizontal distances quarter the 64-bit sum of squares before rooting, so large offsets never
// overflow the root.
enum { kCameraPlayerBank = 0 };

int32_t CameraRecordWord(const uint8_t *record, int32_t offset)
{
    return LeReadS32(record + offset);
}

const uint8_t *CameraRecordAt(int32_t index)
{
    // The index is widened to 64 bits before scaling, so a large index cannot overflow the product
    // before the pointer is added.
    return g_TrackCameras + (int64_t)index * kTrackCameraRecordSize;
}

int32_t CameraRecordSection(const uint8_t *record)
{
    return LeReadS16(record + kCameraRecordSection);
}

int32_t CameraRecordMode(const uint8_t *record)
{
    return LeReadS16(record + kCameraRecordMode);
}

int32_t CameraRecordDuration(const uint8_t *record)
{
    const int32_t duration = CameraRecordWord(record, kCameraRecordDuration);
    // The sliding node and path views divide by this duration, so a zero or negative field becomes
    // 1 instead of a divide by zero.
    return duration < 1 ? 1 : duration;
}

void CameraTransposeApply(const GteMatrix *m, int32_t x, int32_t y, int32_t z, GteVector *out)
{
    GteMatrix t;
    TransposeMatrix(m, &t);
    const GteVector v = {x, y, z, 0};
    ApplyMatrixLV(&t, &v, out);
}

void CameraCarPoint(const CarState *car, const GteMatrix *k, int32_t x, int32_t y, int32_t z, GteVector *out)
{
    GteVector d;
    CameraTransposeApply(k, x, y, z, &d);
    // Each sum is formed in 64 bits and wrapped back to 32, so positions near the limits wrap
    // rather than overflow.
    out->x = IntWrap32((int64_t)car->x + d.x);
    out->y = IntWrap32((int64_t)car->y + d.y);
    out->z = IntWrap32((int64_t)car->z + d.z);
}

int32_t CameraAngleFromAtan(int32_t angle)
{
    // An Atan2 result of 0 gives 1024; the mask keeps the subtraction inside one turn's range
    // before it is flipped.
    return 1024 - (angle & kAngleMask);
}

void CameraLoadViewPositionFromCar(GameCamera *camera, const CarState *car)
{
    camera->x = car->x;
    camera->y = car->y;
    camera->z = car->z;
    camera->carried = car->bodyOffsetX;
}

void CameraLoadViewPoseFromCar(GameCamera *camera, const CarState *car)
{
    CameraLoadViewPositionFromCar(camera, car);
    camera->pitch = car->pitch;
    camera->yaw = car->heading;
    camera->roll = car->roll;
    camera->finishWord = car->trackPoint;
}

void CameraBuildCarRotation(const CarState *car, GteMatrix *out)
{
    GteMatrix axis = {};
    *out = GteMatrix{};
    // MulMatrix2(a, b) stores a x b in b, so each call multiplies onto the left: Y(heading) first,
    // then X(pitch), then Z(roll).
    BuildRotMatrixY(out, car->heading);
    BuildRotMatrixX(&axis, car->pitch);
    MulMatrix2(&axis, out);
    BuildRotMatrixZ(&axis, car->roll);
    MulMatrix2(&axis, out);
}

int64_t CameraQuarteredSquares(int32_t dx, int32_t dz, int32_t *shifts)
{
    uint64_t sum = (uint64_t)((int64_t)dx * dx) + (uint64_t)((int64_t)dz * dz);
    *shifts = 0;
    // Example: dx = dz = 40000 gives 3.2e9, which is at least 2^31, so one quartering leaves 8e8
    // with shifts 1. Its root, about 28284, shifted left once gives 56568, the true distance.
    while (sum >= (1ull << 31)) {
        sum >>= 2;
        ++*shifts;
    }
    return (int64_t)sum;
}

int32_t CameraHorizontalDistance(int32_t dx, int32_t dz)
{
    int32_t shifts = 0;
    const int64_t sum = CameraQuarteredSquares(dx, dz, &shifts);
    return IntSat32((int64_t)SquareRoot0(sum) << shifts);
}

int32_t CameraHorizontalDistance12(int32_t dx, int32_t dz)
{
    int32_t shifts = 0;
    const int64_t sum = CameraQuarteredSquares(dx, dz, &shifts);
    return IntSat32(((int64_t)SquareRoot12(sum) << shifts) >> 6);
}

void CameraAimAt(GameCamera *camera, int32_t tx, int32_t ty, int32_t tz)
{
    const int32_t dx = IntWrap32((int64_t)tx - camera->x);
    const int32_t dy = IntWrap32((int64_t)ty - camera->y);
    const int32_t dz = IntWrap32((int64_t)tz - camera->z);
    // Roll is not touched here; each caller sets it.
    camera->pitch = CameraAngleFromAtan(Atan2(dy, CameraHorizontalDistance(dx, dz)));
    camera->yaw = CameraAngleFromAtan(Atan2(dx, dz));
}

void CameraDrawPlayerCar(CarState *player)
{
    // DrawRacePlayerCarModel may select other banks while drawing a custom rival body, so bank 0
    // is selected again on every call.
    SelectModelBank(kCameraPlayerBank);
    DrawRacePlayerCarModel(player);
}
