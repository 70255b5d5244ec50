// The game's one 3D camera record and the views that move it: in-car,
// chase with a lagging yaw, the track's placed cameras (fixed node, path,
// sliding node, orbit), the look-behind view and the finish camera that
// drives along the track after the race. Integers only, main thread only.
#pragma once

#include "game/car/car_state.h"
#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

struct GameCamera {
    int32_t x, y, z;          // position, y down positive
    int32_t carried;          // copied from the car with the position
    int32_t pitch, yaw, roll; // 12-bit angles
    int32_t finishWord;       // kept by the finish camera, used by the mirror pass
    int32_t view;             // 0 in-car, 1 chase, 2 and above track cameras
    int32_t state;            // mode that ran last frame, 0..5
    int32_t nearest;          // nearest track camera, -1 none
    int32_t chaseKind;        // chase preset 0..2
    int32_t orbitYaw, orbitDistance;
    // Chase.
    int32_t carYaw;
    int32_t newLagYaw;
    int32_t lagYaw;
    int32_t relativeYaw;
    int32_t lagRateDown, lagRateUp;
    int32_t lagLimit;
    int32_t lagStep;
    int32_t stiffness;
    int32_t speed;
    // Path.
    int32_t pathOffset[3];
    int32_t offsetDelta[3];
    int32_t startOffset[3];
    int32_t pathPitch, pathYaw, pathRoll;
    int32_t pathDistance;
    int32_t angleDelta[3];
    int32_t distanceDelta;
    int32_t startAngles[3];
    int32_t startDistance;
    int32_t frames;           // path and sliding node
    int32_t pathCamera;
};

extern GameCamera g_Camera;
// The rival (0..10) whose track section the presentation scenes' track
// world follows.
extern int32_t g_CameraCarIndex;

// The car the finish camera drives: a copy of the player's car followed by
// its own heading, the track point it steers by, a heading copy and the
// track section whose texture page the race scene asks for.
struct FinishCamera {
    CarState car;
    int32_t driveHeading;
    int32_t referencePoint;
    int32_t headingCopy;
    int32_t textureSection;
};

// Camera modes, also the values of the state field.
enum {
    kCameraModeInCar = 0,
    kCameraModeChase = 1,
    kCameraModeFixedNode = 2,
    kCameraModePath = 3,
    kCameraModeSlidingNode = 4,
    kCameraModeOrbit = 5,
};

// The start position, rotation and view parameters, set once at start-up.
void InitGameCamera(GameCamera *camera);

// One frame of the camera following car in the given view (0 in-car,
// 1 chase, 2 and above the track's cameras); builds the camera matrices.
void UpdateCamera(GameCamera *camera, int32_t view, CarState *car);
// Behind-the-car view turned round: the camera ahead of the car looking back.
void UpdateLookBehindCamera(GameCamera *camera, CarState *car);
// Drives the finish camera's car one frame along the centre line and looks
// at the player from it.
void UpdateFinishCamera(GameCamera *camera, FinishCamera *cameraCar, CarState *player);
// The track camera whose section is nearest the car's, round the lap; the
// first on a tie; -1 without cameras.
int32_t FindNearestTrackCamera(const CarState *car);

// The modes and their pieces.
void CameraViewFromChaseCamera(GameCamera *camera, const CarState *car);
void CameraViewFromBlendedNode(GameCamera *camera, const CarState *car, const uint8_t *record);
void CameraViewFromCamPath(GameCamera *camera, const CarState *car, int32_t index, int changed);
void CameraViewFromSlidingNode(GameCamera *camera, const CarState *car, const uint8_t *record, int changed);
void CameraViewFromOrbitPosition(GameCamera *camera, const CarState *car, int32_t view, int32_t yaw,
                                 int32_t distance, int32_t height);
// x, y, z and the word after them.
void CameraLoadViewPositionFromCar(GameCamera *camera, const CarState *car);
// Also pitch, heading as yaw, roll and the word after them.
void CameraLoadViewPoseFromCar(GameCamera *camera, const CarState *car);
// K = Z(roll) x X(pitch) x Y(heading) of the car.
void CameraBuildCarRotation(const CarState *car, GteMatrix *out);
// Points the camera at (tx, ty, tz): pitch and yaw, roll left alone.
void CameraAimAt(GameCamera *camera, int32_t tx, int32_t ty, int32_t tz);
// sqrt(dx^2 + dz^2) without overflow: the 64-bit sum is quartered until it
// fits 31 bits, rooted and scaled back; saturated to 32 bits.
int32_t CameraHorizontalDistance(int32_t dx, int32_t dz);
// The same rooted as a 4.12 value (SquareRoot12), scaled back by n and then
// down by 6: the form the intro and finish cameras take. It gives what
// CameraHorizontalDistance gives (a quartered sum is at least 2^29, whose
// 4.12 root has no fraction left), so either reads the same.
int32_t CameraHorizontalDistance12(int32_t dx, int32_t dz);
