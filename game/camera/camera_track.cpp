// The track's placed cameras: a fixed node pulled toward the car, a node
// sliding from A to B, and a scripted path that eases from the values it
// starts with to its record's over the record's duration.
#include "game/camera/camera_local.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"

// Runs three kinds of placed track camera, each reading 32-bit words from a track camera record.
// The fixed node pulls the record's point toward a target fixed to the car by weight / 10000. The
// sliding node moves linearly from point A to point B over the record's duration. The path eases
// offsets, angles and distance along a half cosine, then sets the camera that distance back from a
// pivot in the car's frame. The sliding node and path share camera->frames and restart it on a new
// nearest camera or a mode change. Each writes camera->state, so the next frame can tell whether
// it is continuing.
void CameraViewFromBlendedNode(GameCamera *camera, const CarState *car, const uint8_t *record)
{
    GteMatrix k;
    CameraBuildCarRotation(car, &k);
    GteVector target;
    CameraCarPoint(car, &k, CameraRecordWord(record, kCameraRecordOffset),
                   CameraRecordWord(record, kCameraRecordOffset + 4),
                   IntWrap32((int64_t)CameraRecordWord(record, kCameraRecordOffset + 8) + kCameraPivotAhead), &target);
    const int64_t w = CameraRecordWord(record, kCameraRecordWeight);
    const int32_t t[3] = {target.x, target.y, target.z};
    int32_t *position[3] = {&camera->x, &camera->y, &camera->z};
    for (int axis = 0; axis < 3; axis++) {
        // With weight w the result is a - w(a - t) / 10000. w = 0 keeps the record's point and w =
        // 10000 lands on the target. Example: a = 1000, t = 3000, w = 2500 gives 1000 + 500 =
        // 1500.
        const int64_t a = CameraRecordWord(record, 4 * axis);
        *position[axis] = IntWrap32(a - w * (a - t[axis]) / kCameraNodeWeightScale);
    }
    camera->carried = CameraRecordWord(record, kCameraRecordWeight);
    CameraAimAt(camera, target.x, target.y, target.z);
    camera->roll = 0;
    camera->state = kCameraModeFixedNode;
}

void CameraViewFromSlidingNode(GameCamera *camera, const CarState *car, const uint8_t *record, int changed)
{
    const int32_t duration = CameraRecordDuration(record);
    // The slide starts over from A when the nearest camera changes or the last frame ran another
    // mode. Otherwise it advances one frame and holds at B once the duration is reached.
    if (changed || camera->state != kCameraModeSlidingNode) {
        camera->frames = 0;
    } else if (camera->frames < duration) {
        camera->frames++;
    }
    // A frame count carried in from elsewhere stays within the duration.
    camera->frames = IntClamp(camera->frames, 0, duration);
    int32_t *position[3] = {&camera->x, &camera->y, &camera->z};
    for (int axis = 0; axis < 3; axis++) {
        const int64_t a = CameraRecordWord(record, 4 * axis);
        const int64_t b = CameraRecordWord(record, kCameraRecordOffset + 4 * axis);
        *position[axis] = IntWrap32(a + (int64_t)camera->frames * (b - a) / duration);
    }
    GteMatrix k;
    CameraBuildCarRotation(car, &k);
    GteVector target;
    // The aim point is the car's pivot moved along the car's y axis by the record's height word.
    CameraCarPoint(car, &k, 0, CameraRecordWord(record, kCameraRecordWeight), kCameraPivotAhead, &target);
    CameraAimAt(camera, target.x, target.y, target.z);
    camera->roll = 0;
    camera->state = kCameraModeSlidingNode;
}

// Start values from the current path values or from the record itself, and
// the deltas toward the record.
static void CameraPathSetUp(GameCamera *camera, const uint8_t *record, int fromCurrent)
{
    const int32_t current[3] = {camera->pathPitch, camera->pathYaw, camera->pathRoll};
    for (int axis = 0; axis < 3; axis++) {
        const int32_t offset = CameraRecordWord(record, kCameraRecordOffset + 4 * axis);
        const int32_t angle = CameraRecordWord(record, 4 * axis);
        // When continuing from a running path, the new ease starts from the values currently
        // shown, so switching records does not jump.
        camera->startOffset[axis] = fromCurrent ? camera->pathOffset[axis] : offset;
        camera->startAngles[axis] = fromCurrent ? current[axis] : angle;
        camera->offsetDelta[axis] = IntWrap32((int64_t)offset - camera->startOffset[axis]);
        camera->angleDelta[axis] = GetAngleDelta(camera->startAngles[axis], angle);
    }
    const int32_t distance = CameraRecordWord(record, kCameraRecordWeight);
    camera->startDistance = fromCurrent ? camera->pathDistance : distance;
    camera->distanceDelta = IntWrap32((int64_t)distance - camera->startDistance);
}

static int32_t CameraPathEase(int32_t start, int32_t delta, int32_t t)
{
    // t runs from 0 to 8192, so the full delta is reached only when frames equals the duration.
    return IntWrap32((int64_t)start + (int64_t)delta * t / 8192);
}

void CameraViewFromCamPath(GameCamera *camera, const CarState *car, int32_t index, int changed)
{
    if (changed) {
        // Values carry over only if last frame was already in path mode. Otherwise the ease starts
        // at the record's own values.
        const int fromCurrent = camera->state == kCameraModePath;
        camera->pathCamera = index;
        camera->frames = 0;
        CameraPathSetUp(camera, CameraRecordAt(index), fromCurrent);
    } else if (camera->state == kCameraModePath) {
        // Frames stop at the duration, so the view holds the record's final values until the
        // nearest camera changes.
        const int32_t duration = CameraRecordDuration(CameraRecordAt(camera->pathCamera));
        if (camera->frames < duration) {
            camera->frames++;
        }
    } else {
        // This branch covers entering path mode with the same nearest camera, for example after a
        // view switch. It starts from the record's values.
        camera->pathCamera = index;
        camera->frames = 0;
        CameraPathSetUp(camera, CameraRecordAt(index), 0);
    }
    const int32_t duration = CameraRecordDuration(CameraRecordAt(camera->pathCamera));
    const int32_t frames = IntClamp(camera->frames, 0, duration);
    // rcos takes 4096 as a full turn and 1.0, so frames / duration maps to 0..2048 (a half turn).
    // t then goes 0, 4096, 8192 at the start, middle and end. Example: halfway gives rcos(1024) =
    // 0, so t = 4096 and half of each delta.
    const int32_t t = 4096 - rcos((int32_t)((int64_t)frames * 2048 / duration));
    for (int axis = 0; axis < 3; axis++) {
        camera->pathOffset[axis] = CameraPathEase(camera->startOffset[axis], camera->offsetDelta[axis], t);
    }
    camera->pathPitch = CameraPathEase(camera->startAngles[0], camera->angleDelta[0], t) & kAngleMask;
    camera->pathYaw = CameraPathEase(camera->startAngles[1], camera->angleDelta[1], t) & kAngleMask;
    camera->pathRoll = CameraPathEase(camera->startAngles[2], camera->angleDelta[2], t) & kAngleMask;
    camera->pathDistance = CameraPathEase(camera->startDistance, camera->distanceDelta, t);

    GteMatrix k;
    CameraBuildCarRotation(car, &k);
    // Only the carried word survives from this load; the position is replaced below.
    CameraLoadViewPositionFromCar(camera, car);
    GteVector pivot;
    CameraCarPoint(car, &k, camera->pathOffset[0], camera->pathOffset[1],
                   IntWrap32((int64_t)camera->pathOffset[2] + kCameraPivotAhead), &pivot);
    GteMatrix r = {}, axis = {};
    // K already holds the car's heading, so the path yaw is made relative to it before R is
    // multiplied onto K.
    BuildRotMatrixY(&r, IntWrap32((int64_t)camera->pathYaw - car->heading));
    BuildRotMatrixX(&axis, camera->pathPitch);
    MulMatrix2(&axis, &r);
    BuildRotMatrixZ(&axis, camera->pathRoll);
    MulMatrix2(&axis, &r);
    MulMatrix2(&r, &k); // k = R x K
    GteVector v;
    // v points from the camera to the pivot, pathDistance long along the combined frame's z axis,
    // so the camera is put at pivot - v.
    CameraTransposeApply(&k, 0, 0, camera->pathDistance, &v);
    camera->x = IntWrap32((int64_t)pivot.x - v.x);
    camera->y = IntWrap32((int64_t)pivot.y - v.y);
    camera->z = IntWrap32((int64_t)pivot.z - v.z);
    // Pitch and yaw come from v, so the camera looks back along v at the pivot.
    camera->pitch = CameraAngleFromAtan(Atan2(v.y, CameraHorizontalDistance(v.x, v.z)));
    const int32_t q = Atan2(v.x, v.z) & kAngleMask;
    camera->yaw = 1024 - q;
    // The view's right-hand axis, carried through the same turns, gives the roll.
    GteMatrix turn = {};
    BuildRotMatrixY(&turn, q - 1024);
    const GteVector unit = {4096, 0, 0, 0};
    GteVector side, u;
    ApplyMatrixLV(&turn, &unit, &side);
    ApplyMatrixLV(&k, &side, &u);
    camera->roll = CameraAngleFromAtan(Atan2(u.y, u.x));
    camera->state = kCameraModePath;
}
