// Shared pieces of the camera module's files; nothing outside includes it.
#pragma once

#include "game/camera/game_camera.h"

#include <stdint.h>

enum {
    kCameraPivotAhead = 50,        // the car's pivot lies this far ahead of its position
    kCameraAimRise = 40,           // views aim this far above the pivot
    kCameraNodeWeightScale = 10000,
    kCameraRecordWeight = 12,      // fixed node weight, path distance, sliding node height
    kCameraRecordOffset = 16,      // fixed node target offset, path pivot offset, sliding node B
    kCameraRecordDuration = 28,
    kCameraRecordMode = 32,
    kCameraRecordSection = 34,
};

// A field of a track camera record.
int32_t CameraRecordWord(const uint8_t *record, int32_t offset);
// The record of camera index in the selected list (no bounds: the list was
// validated when it was installed).
const uint8_t *CameraRecordAt(int32_t index);
// The record's section (-1 ends the list) and its mode read as signed.
int32_t CameraRecordSection(const uint8_t *record);
int32_t CameraRecordMode(const uint8_t *record);
// The record's duration, 1 for 0 or less.
int32_t CameraRecordDuration(const uint8_t *record);

// out = transpose(m) x (x, y, z).
void CameraTransposeApply(const GteMatrix *m, int32_t x, int32_t y, int32_t z, GteVector *out);
// The car's position plus transpose(K) x (x, y, z).
void CameraCarPoint(const CarState *car, const GteMatrix *k, int32_t x, int32_t y, int32_t z, GteVector *out);
// dx^2 + dz^2 in 64 bits, quartered until below 2^31; shifts counts the
// quarterings (the root is shifted back left by as many).
int64_t CameraQuarteredSquares(int32_t dx, int32_t dz, int32_t *shifts);
// 1024 - (angle & 0xFFF): an Atan2 result turned into a camera angle.
int32_t CameraAngleFromAtan(int32_t angle);

// The player's own car in the views that show it: bank 0, then the model.
void CameraDrawPlayerCar(CarState *player);
