// The camera record and its start values.
#include "game/camera/game_camera.h"
#include "game/data/game_data.h"

// Holds the single shared camera and the car index. InitGameCamera clears a camera, gives it a
// fixed start position and pitch, and copies the chase, orbit and nearest values from
// g_CameraStartValues.
GameCamera g_Camera;
int32_t g_CameraCarIndex;

enum {
    kCameraStartY = -64,
    kCameraStartZ = -256,
    kCameraStartPitch = 256,
};

void InitGameCamera(GameCamera *camera)
{
    *camera = GameCamera{};
    camera->y = kCameraStartY;
    camera->z = kCameraStartZ;
    camera->pitch = kCameraStartPitch;
    camera->chaseKind = g_CameraStartValues.chaseKind;
    camera->orbitYaw = g_CameraStartValues.orbitYaw;
    camera->orbitDistance = g_CameraStartValues.orbitDistance;
    camera->nearest = g_CameraStartValues.nearest;
}
