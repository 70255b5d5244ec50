// The game's one 3D camera record. The scenes move it each frame; the
// camera matrices of the render state are built from its position and
// angles.
#pragma once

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
