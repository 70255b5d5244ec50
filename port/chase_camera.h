// Player options for the chase camera: the game's chase view calls these
// where it used fixed numbers. With the defaults the view is unchanged.
// The options load from the settings on the first call of any function here.
#pragma once

#include <stdint.h>

int32_t ChaseCameraHeight(int32_t height);
int32_t ChaseCameraDistance(int32_t distance);

// Extra pitch in 12-bit angle units (4096 to a turn).
int32_t ChaseCameraPitchOffset(void);
// Extra yaw in 12-bit angle units towards the steering; steer 4096 is full lock.
int32_t ChaseCameraYawOffset(int32_t steer);

float ChaseCameraHeightScale(void);
float ChaseCameraDistanceScale(void);
float ChaseCameraLookahead(void);

// Setters clamp into the option's range; a NaN leaves the value as it was.
void ChaseCameraSetHeightScale(float scale);
void ChaseCameraSetDistanceScale(float scale);
void ChaseCameraSetLookahead(float lookahead);
