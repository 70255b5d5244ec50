// The specification the engine-model tests worked their values by hand
// from: torque 200000..600000 rising by 40000 to points 10 and 11, torque
// points every 500 rpm from 1000, loss points every 1000 rpm from 500,
// ratios 3000/2000/1500/1200/1000/850, steering assist 1000, rev limit
// 8000, redline 7500. Its torque points leave the engine without torque
// below 1000 rpm, so a car on it cannot pull away from rest; the builder's
// own default can.
#pragma once

#include "game/car/car_spec.h"
#include "tools/asset_builder/car_spec_builder.h"

#include <string.h>
#include <vector>

// Builds the record into the runtime record and points g_CarSpec at it.
inline void InstallCarSpec(const CarSpecBuilderSpec &spec)
{
    const std::vector<uint8_t> bytes = BuildCarSpec(spec);
    memcpy(g_CarSpecRuntime, bytes.data(), kCarSpecBytes);
    g_CarSpec = g_CarSpecRuntime;
}

inline CarSpecBuilderSpec HandWorkedCarSpec(void)
{
    CarSpecBuilderSpec spec;
    const int32_t torque[16] = {200000, 240000, 280000, 320000, 360000, 400000, 440000, 480000,
                                520000, 560000, 600000, 600000, 560000, 520000, 480000, 440000};
    for (int i = 0; i < 16; i++) {
        spec.torque[i] = torque[i];
    }
    spec.bandStart = 1000;
    spec.bandStep = 500;
    const int32_t ratios[6] = {3000, 2000, 1500, 1200, 1000, 850};
    for (int i = 0; i < 6; i++) {
        spec.gearRatio[i] = ratios[i];
    }
    spec.torvaneAssistScale = 1000;
    const int16_t shift[12] = {6500, 2500, 6800, 3500, 7000, 4000, 7200, 4500, 7300, 5000, 7400, 5500};
    for (int i = 0; i < 12; i++) {
        spec.shiftPoints[i] = shift[i];
    }
    return spec;
}
