// The player car's drivetrain and crest hops over a hostile specification,
// crest table and pedal script: the first 352 bytes are the car specification
// record, the next 128 the two crest tables (forward, then backwards; eight
// position/value pairs each), then three bytes a frame (throttle, brake, a
// byte of gear, pad, direction and steering bits), 300 frames from a
// standing start. The engine speed must stay in 0..15000.
#include "fuzz/fuzz_seeds.h"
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
#include "tools/asset_builder/car_spec_builder.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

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

void PutCrest(std::vector<uint8_t> *table, int32_t slot, int32_t position, int32_t value)
{
    for (int b = 0; b < 4; b++) {
        (*table)[(size_t)slot * 8 + (size_t)b] = (uint8_t)(position >> (8 * b));
        (*table)[(size_t)slot * 8 + 4 + (size_t)b] = (uint8_t)(value >> (8 * b));
    }
}

// Seeds: the builder's car specification with crests both ways (a rise, a
// drop, a small rise; one going backwards) and three scripts: full throttle
// in gear 1, a manual climb through the six gears with a brake at the end,
// and throttle and brake alternating backwards on a digital pad.
void MakeSeeds(FuzzSeedSink *sink)
{
    const std::vector<uint8_t> spec = BuildCarSpec(CarSpecBuilderSpec{});
    std::vector<uint8_t> crests(kCrestTableBytes, 0);
    PutCrest(&crests, 0, 2000, 60);
    PutCrest(&crests, 1, 6000, -300);
    PutCrest(&crests, 2, 12000, 100);
    PutCrest(&crests, 3, 0, -1);
    PutCrest(&crests, 8, 3000, 80);
    PutCrest(&crests, 9, 0, -1);
    std::vector<std::vector<uint8_t>> scripts(3);
    scripts[0] = {255, 0, 1};
    for (int frame = 0; frame < 300; frame++) {
        const uint8_t gear = (uint8_t)(1 + frame / 50);
        scripts[1].insert(scripts[1].end(), {(uint8_t)(frame < 280 ? 255 : 0), (uint8_t)(frame < 280 ? 0 : 255),
                                             (uint8_t)(gear | 0x08 | (frame % 60 < 30 ? 0x40 : 0))});
    }
    scripts[2] = {200, 0, 0x31, 0, 255, 0x31, 128, 64, 0xB1};
    for (const std::vector<uint8_t> &script : scripts) {
        std::vector<uint8_t> seed = spec;
        seed.insert(seed.end(), crests.begin(), crests.end());
        seed.insert(seed.end(), script.begin(), script.end());
        FuzzSeedAdd(sink, seed);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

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
