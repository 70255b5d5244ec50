// The player car's drivetrain over a hostile specification and pedal script:
// the first 352 bytes are the specification record, then three bytes a
// frame (throttle, brake, a byte of gear, pad and phase bits), 300 frames
// from a standing start. The engine speed must stay in 0..15000.
#include "game/car/car_drivetrain.h"
#include "game/car/car_motion.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    memset(g_CarSpecRuntime, 0, sizeof(g_CarSpecRuntime));
    size_t specBytes = size < (size_t)kCarSpecBytes ? size : (size_t)kCarSpecBytes;
    memcpy(g_CarSpecRuntime, data, specBytes);
    g_CarSpec = g_CarSpecRuntime;
    const uint8_t *script = data + specBytes;
    size_t scriptBytes = size - specBytes;

    CarState car = {};
    car.player.driveScale = 1;
    car.player.motionState = kCarMotionStandingStart;
    car.player.gear = 1;
    car.player.tires = scriptBytes > 0 ? script[0] : 0;
    PrepareCarPerformance(&car.player);
    g_GripLossTimer = 0;
    g_DragScale = 1000;
    g_RacePhase = 2;
    g_EngineRpm = scriptBytes > 1 ? script[1] * 60 : 0;
    BeginCarStandingStart(&car);
    for (int frame = 0; frame < 300; frame++) {
        size_t at = scriptBytes > 0 ? (size_t)frame * 3 % scriptBytes : 0;
        uint8_t bits = scriptBytes > 0 ? script[(at + 2) % scriptBytes] : 0;
        car.player.throttle = (int16_t)(scriptBytes > 0 ? script[at] : 0);
        car.brake = (int16_t)(scriptBytes > 0 ? script[(at + 1) % scriptBytes] : 0);
        car.player.gear = (int16_t)(bits & 7);
        car.player.transmission = (int16_t)((bits >> 3) & 1);
        g_PadType = (bits & 0x10) ? kPadTypeDigital : 0x73;
        car.hopState = (int16_t)((bits >> 5) & 1);
        car.player.steer = (bits & 0x40) ? 4096 : -300;
        UpdateCarDrivetrain(&car);
        car.player.lastGear = car.player.gear;
        if (car.player.engineRpm < 0 || car.player.engineRpm > kCarEngineRpmMax) {
            __builtin_trap();
        }
    }
    g_CarSpec = nullptr;
    return 0;
}
