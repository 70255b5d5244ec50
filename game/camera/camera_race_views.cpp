// The race scene's own views: looking behind the car, and the finish camera
// that drives its copy of the player's car along the centre line after the
// race and watches the player from it.
#include "game/camera/camera_local.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/render/render_state.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"

enum {
    kLookBehindYaw = 2048,
    kLookBehindDistance = 224,
    kLookBehindHeight = 80,
    kFinishLead = 2,         // track points ahead of the reference point
    kFinishEyeRise = 64,
};

static const TrackEdgeMargins k_FinishMargins = {0, 0, 0, 0};

void UpdateLookBehindCamera(GameCamera *camera, CarState *car)
{
    if (camera == nullptr || car == nullptr) {
        return;
    }
    CameraViewFromOrbitPosition(camera, car, camera->view, kLookBehindYaw, kLookBehindDistance, kLookBehindHeight);
    SetCameraRotMatrix(&g_RenderState, camera);
    CameraDrawPlayerCar(car);
}

static int32_t FinishStep(int32_t position, int32_t unit, int32_t speed)
{
    return IntWrap32((int64_t)position + (int64_t)unit * speed / 65536);
}

void UpdateFinishCamera(GameCamera *camera, FinishCamera *cameraCar, CarState *player)
{
    if (camera == nullptr || cameraCar == nullptr || player == nullptr) {
        return;
    }
    CarState *car = &cameraCar->car;
    // Steer for a point two ahead of the reference in the player's direction.
    const int32_t lead = player->backwards ? kFinishLead : -kFinishLead;
    const int32_t k = IntModNonNeg((int64_t)cameraCar->referencePoint + lead, g_TrackPointCount);
    GteVector p = {};
    InterpolateTrackPoint(k, &p, car->segmentFraction);
    const int32_t bearing = 1024 - Atan2(IntWrap32((int64_t)p.x - car->x), IntWrap32((int64_t)p.z - car->z));
    const int32_t turn = GetAngleDelta(cameraCar->driveHeading, bearing);
    cameraCar->driveHeading = IntWrap32((int64_t)cameraCar->driveHeading + turn);
    car->x = FinishStep(car->x, rsin(cameraCar->driveHeading), car->speed);
    car->z = FinishStep(car->z, rcos(cameraCar->driveHeading), car->speed);

    // The reference follows the car onto the segment it has reached before
    // the car is projected, so the projection never measures the car against
    // the segment it has just left (a lap position a segment ahead for a frame).
    AccumulateLapProgress(car);
    cameraCar->referencePoint = car->trackPoint;
    UpdateCarTrackState(car, cameraCar->referencePoint, &k_FinishMargins);
    cameraCar->textureSection = car->trackSection;

    camera->x = car->x;
    camera->y = IntWrap32((int64_t)car->y - kFinishEyeRise);
    camera->z = car->z;
    const int32_t dx = IntWrap32((int64_t)player->x - camera->x);
    const int32_t dy = IntWrap32((int64_t)player->y - camera->y);
    const int32_t dz = IntWrap32((int64_t)player->z - camera->z);
    camera->yaw = 1024 - Atan2(dx, dz);
    camera->pitch = 1024 - Atan2(dy, CameraHorizontalDistance12(dx, dz));
    camera->roll = 0;
    SetCameraRotMatrix(&g_RenderState, camera);
    CameraDrawPlayerCar(player);
}
