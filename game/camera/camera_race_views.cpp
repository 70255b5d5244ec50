// The race scene's own views: looking behind the car.
#include "game/camera/camera_local.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"

enum {
    kLookBehindYaw = 2048,
    kLookBehindDistance = 224,
    kLookBehindHeight = 80,
};

void UpdateLookBehindCamera(GameCamera *camera, CarState *car)
{
    if (camera == nullptr || car == nullptr) {
        return;
    }
    CameraViewFromOrbitPosition(camera, car, camera->view, kLookBehindYaw, kLookBehindDistance, kLookBehindHeight);
    SetCameraRotMatrix(&g_RenderState, camera);
    CameraDrawPlayerCar(car);
}
