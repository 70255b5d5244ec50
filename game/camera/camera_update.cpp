// The camera frame: the nearest track camera, the mode it asks for, the
// in-car and orbit views, and the camera matrices.
#include "game/camera/camera_local.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/render/render_state.h"
#include "game/track/track_cameras.h"
#include "game/track/track_points.h"

// Each frame UpdateCamera finds the track camera whose section is nearest the car's section. Views
// 0 and 1 run in-car or chase directly. Higher views run the nearest record's mode, or in-car when
// there is none. A changed nearest index is passed to the path and sliding node views so they
// restart. After the view function sets the camera, the rotation matrix is built, and the player's
// car is drawn in views other than in-car.
enum {
    kInCarRise = -448, // the driver's eye, in sixteenths
    kInCarShift = 4,
};

int32_t FindNearestTrackCamera(const CarState *car)
{
    const int32_t sections = g_TrackSectionCount;
    if (sections <= 0 || g_TrackCameras == nullptr || car == nullptr) {
        return -1;
    }
    // The car's section is brought into 0..sections-1 so the distance below compares like with
    // like.
    const int32_t carSection = IntModNonNeg(car->trackSection, sections);
    int32_t best = -1;
    int32_t bestDistance = 0;
    // The scan relies on a record with section -1 ending the list.
    for (int32_t i = 0;; i++) {
        const int32_t section = CameraRecordSection(CameraRecordAt(i));
        if (section == -1) {
            break;
        }
        // Distances wrap round the lap. Example: 100 sections, camera at 95 and car at 3 give 92,
        // which is over 50, so the distance is 8.
        int32_t d = IntModNonNeg(section, sections) - carSection;
        d = d < 0 ? -d : d;
        if (d > sections / 2) {
            d = sections - d;
        }
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

static void CameraViewFromInCar(GameCamera *camera, const CarState *car)
{
    GteMatrix k;
    CameraBuildCarRotation(car, &k);
    CameraLoadViewPoseFromCar(camera, car);
    GteVector eye;
    // The eye offset is turned into the car's frame and divided by 16 below. With the car level
    // this moves the eye 28 units up, since y is down positive.
    CameraTransposeApply(&k, 0, kInCarRise, 0, &eye);
    camera->x = IntWrap32((int64_t)camera->x + (eye.x >> kInCarShift));
    camera->y = IntWrap32((int64_t)camera->y + (eye.y >> kInCarShift));
    camera->z = IntWrap32((int64_t)camera->z + (eye.z >> kInCarShift));
    // The car's tilt is added after the pose copy, so the eye pitches further than the body.
    camera->pitch = IntWrap32((int64_t)camera->pitch + car->tilt);
    camera->state = kCameraModeInCar;
}

void CameraViewFromOrbitPosition(GameCamera *camera, const CarState *car, int32_t view, int32_t yaw,
                                 int32_t distance, int32_t height)
{
    (void)view;
    GteMatrix k;
    CameraBuildCarRotation(car, &k);
    CameraLoadViewPositionFromCar(camera, car);
    GteVector pivot;
    CameraCarPoint(car, &k, 0, 0, kCameraPivotAhead, &pivot);
    GteMatrix turn = {};
    // The turn is multiplied onto K, so the orbit yaw is measured from the car's heading. 2048
    // puts the camera ahead of the car looking back.
    BuildRotMatrixY(&turn, IntWrap32(-(int64_t)yaw));
    MulMatrix2(&turn, &k);
    GteVector v;
    CameraTransposeApply(&k, 0, height, distance, &v);
    // The pitch uses the given distance, not v's horizontal length.
    camera->pitch = CameraAngleFromAtan(Atan2(v.y, distance));
    camera->yaw = CameraAngleFromAtan(Atan2(v.x, v.z));
    camera->roll = car->roll;
    camera->x = IntWrap32((int64_t)pivot.x - v.x);
    // The extra kCameraAimRise lifts the camera above the pivot, since y is down positive.
    camera->y = IntWrap32((int64_t)pivot.y - v.y - kCameraAimRise);
    camera->z = IntWrap32((int64_t)pivot.z - v.z);
    camera->state = kCameraModeOrbit;
}

void UpdateCamera(GameCamera *camera, int32_t view, CarState *car)
{
    if (camera == nullptr || car == nullptr) {
        return;
    }
    const int32_t n = FindNearestTrackCamera(car);
    const int changed = n != camera->nearest;
    camera->nearest = n;
    int32_t mode = view;
    if (view > kCameraModeChase) {
        // Modes for the record cases are taken only when n >= 0, so CameraRecordAt below never
        // sees -1.
        mode = n >= 0 ? CameraRecordMode(CameraRecordAt(n)) : kCameraModeInCar;
    }
    // A negative view or an unknown record mode falls back to in-car.
    if (mode < kCameraModeInCar || mode > kCameraModeOrbit) {
        mode = kCameraModeInCar;
    }
    switch (mode) {
    case kCameraModeChase:
        CameraViewFromChaseCamera(camera, car);
        break;
    case kCameraModeFixedNode:
        CameraViewFromBlendedNode(camera, car, CameraRecordAt(n));
        break;
    case kCameraModePath:
        CameraViewFromCamPath(camera, car, n, changed);
        break;
    case kCameraModeSlidingNode:
        CameraViewFromSlidingNode(camera, car, CameraRecordAt(n), changed);
        break;
    case kCameraModeOrbit:
        CameraViewFromOrbitPosition(camera, car, view, camera->orbitYaw, camera->orbitDistance, 0);
        break;
    default:
        CameraViewFromInCar(camera, car);
        break;
    }
    SetCameraRotMatrix(&g_RenderState, camera);
    // The player's car is drawn only for g_PlayerCar in views other than in-car.
    if (car == &g_PlayerCar && view > 0) {
        CameraDrawPlayerCar(car);
    }
}
