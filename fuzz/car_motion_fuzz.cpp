// The player car's drivetrain and crest hops over a hostile specification,
// crest table and pedal script: the first 352 bytes are the car specification
// record, the next 128 the two crest tables (forward, then backwards; eight
// position/value pairs each), then three bytes a frame (throttle, brake, a
// byte of gear, pad, direction and steering bits), 300 frames from a
// standing start. The engine speed must stay in 0..15000.
#include "game/car/car_drivetrain.h"
#include "game/car/car_mechanics.h"
#include "game/car/car_motion.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/track/track_events.h"
#include "game/track/track_points.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace {

enum {
    kCrestTableBytes = 128, // event image bytes 4..131
    kFuzzTrackLength = 200000,
};

uint8_t s_EventImage[kTrackEventMinSize];

// Takes up to want bytes from the front of the input.
const uint8_t *Take(const uint8_t **data, size_t *size, size_t want, size_t *got)
{
    const uint8_t *at = *data;
    *got = *size < want ? *size : want;
    *data += *got;
    *size -= *got;
    return at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t got = 0;
    memset(g_CarSpecRuntime, 0, sizeof(g_CarSpecRuntime));
    const uint8_t *spec = Take(&data, &size, (size_t)kCarSpecBytes, &got);
    memcpy(g_CarSpecRuntime, spec, got);
    g_CarSpec = g_CarSpecRuntime;

    memset(s_EventImage, 0, sizeof(s_EventImage));
    const uint8_t *crest = Take(&data, &size, kCrestTableBytes, &got);
    memcpy(s_EventImage + 4, crest, got);
    const uint8_t *savedEvents = g_TrackEventData;
    const int32_t savedCount = g_TrackPointCount;
    const int32_t savedLength = g_TrackLength;
    g_TrackEventData = s_EventImage;
    g_TrackPointCount = 8;
    g_TrackLength = kFuzzTrackLength;

    const uint8_t *script = data;
    const size_t scriptBytes = size;

    CarState car = {};
    car.player.driveScale = 1;
    car.player.motionState = kCarMotionStandingStart;
    car.player.gear = 1;
    car.player.tires = scriptBytes > 0 ? script[0] : 0;
    PrepareCarPerformance(&car.player);
    g_GripLossTimer = 0;
    g_DragScale = 1000;
    g_RacePhase = 2;
    g_RaceSeries = 0;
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
        car.backwards = (int16_t)((bits >> 5) & 1);
        g_RaceSeries = (bits >> 7) & 1;
        car.player.steer = (bits & 0x40) ? 4096 : -300;
        UpdateCarDrivetrain(&car);
        car.player.lastGear = car.player.gear;
        if (car.player.engineRpm < 0 || car.player.engineRpm > kCarEngineRpmMax) {
            __builtin_trap();
        }

        // Along the lap by the speed, then the crest hop and its arc over a
        // flat road at height 0.
        car.previousLapPosition = car.lapPosition;
        int64_t lap = (int64_t)car.lapPosition + (car.speed < 0 ? 0 : car.speed / 16);
        car.lapPosition = (int32_t)(lap % kFuzzTrackLength);
        UpdateCarCrestHop(&car);
        if (car.hopState != 0) {
            AdvanceCarJumpArc(&car, 0);
            if (car.hopState == 0) {
                ApplyCarLandingPose(&car, 0);
            }
        }
        UpdateCarBodyKick(&car);
    }
    g_CarSpec = nullptr;
    g_TrackEventData = savedEvents;
    g_TrackPointCount = savedCount;
    g_TrackLength = savedLength;
    g_RaceSeries = 0;
    return 0;
}
