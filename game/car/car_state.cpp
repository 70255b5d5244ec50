#include "game/car/car_state.h"

#include "game/math/game_math.h"
#include "game/math/int_wrap.h"

CarState g_PlayerCar;
CarState g_Cars[kRivalCarCount];
int16_t g_GripLossTimer;

void CarKeepPreviousPose(CarState *car)
{
    car->previousPitch = car->pitch;
    car->previousHeading = car->heading;
    car->previousRoll = car->roll;
    car->previousY = car->y;
}

// Codes 0 and 1 bounce by the speed and the angle to the road; 2 and 3 by a
// fixed 20 units; 4 and above (taken unsigned, so negative codes too) by
// half the push itself.
void SetTrackBoundaryKnockback(CarState *car, int32_t px, int32_t pz, int32_t code)
{
    if (car == nullptr) {
        return;
    }
    const int32_t h = ((car->lateralOffset < 0 ? -2048 : 0) - car->trackHeading) & kAngleMask;
    const uint16_t kind = (uint16_t)code;
    int64_t kx;
    int64_t kz;
    if (kind < 2) {
        const int32_t e = rsin(GetAngleDistance(IntWrap16(3072 - (int64_t)car->trackHeading), car->heading));
        int64_t g;
        if (car->speed <= 800) {
            g = (int64_t)e * 50 / 4096 + 10;
        } else {
            g = (int64_t)e * (car->speed < 1800 ? car->speed : 1800) / 65536 + 10;
        }
        g = IntWrap32(g);
        car->knockbackFrames = 30;
        kx = g * rsin(h) / 4096;
        kz = g * rcos(h) / 4096;
    } else if (kind < 4) {
        car->knockbackFrames = 15;
        kx = (int64_t)rsin(h) * 20 / 4096;
        kz = (int64_t)rcos(h) * 20 / 4096;
    } else {
        car->knockbackFrames = 15;
        kx = px / 2;
        kz = pz / 2;
    }
    car->knockbackX = IntWrap16(kx);
    car->knockbackZ = IntWrap16(kz);
    car->knockbackActive = 1;
}
