// A car specification record built in code for tests, benchmarks and fuzz
// seeds: a rising torque curve whose maximum is repeated, torque points every
// 500 rpm from 1000, loss points every 1000 rpm from 500, six gear ratios and
// shift points. Fields can be changed before building to make variants.
#pragma once

#include <stdint.h>
#include <vector>

struct CarSpecBuilderSpec {
    int32_t torque[16] = {200000, 240000, 280000, 320000, 360000, 400000, 440000, 480000,
                          520000, 560000, 600000, 600000, 560000, 520000, 480000, 440000};
    int32_t bandStart = 1000; // rpm of torque point 0
    int32_t bandStep = 500;
    int32_t lossValue[10] = {10, 8, 6, 5, 5, 5, 6, 8, 10, 12};
    int32_t lossStart = 500; // rpm of loss point 0
    int32_t lossStep = 1000;
    int32_t gearRatio[6] = {3000, 2000, 1500, 1200, 1000, 850};
    int16_t torqueScale[6] = {100, 100, 100, 100, 100, 100};
    int16_t revLimit = 8000;
    int16_t autoAccelScale = 1000;
    int16_t topGear = 6;
    int16_t redline = 7500;
    int16_t steeringGripResponse = 800;
    int16_t steerResponse = 100;
    int16_t referenceTurnRadius = 1000;
    int16_t torvaneAssistScale = 1000;
    int16_t speedDragDivisor = 2000;
    int16_t baseSteeringGrip = 20;
    int16_t shiftPoints[12] = {6500, 2500, 6800, 3500, 7000, 4000, 7200, 4500, 7300, 5000, 7400, 5500};
    int32_t topSpeed = 280; // km/h
};

// The 352-byte record.
std::vector<uint8_t> BuildCarSpec(const CarSpecBuilderSpec &spec);
