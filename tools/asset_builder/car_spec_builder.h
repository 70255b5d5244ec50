// A car specification record built in code for tests, benchmarks and fuzz
// seeds: a rising torque curve whose maximum is repeated, torque points every
// 600 rpm from 0 (so the engine pulls from rest), loss points every 1000 rpm
// from 500, six gear ratios in km/h per 10000 rpm (a gear turns ratio x rpm /
// 10000 km/h) and shift points in internal speed units. A car on it pulls
// away from a standing start and reaches every gear on a long straight.
// Fields can be changed before building to make variants.
#pragma once

#include <stdint.h>
#include <vector>

struct CarSpecBuilderSpec {
    int32_t torque[16] = {100000, 120000, 140000, 160000, 180000, 200000, 220000, 240000,
                          260000, 280000, 300000, 300000, 280000, 260000, 240000, 220000};
    int32_t bandStart = 0; // rpm of torque point 0
    int32_t bandStep = 600;
    int32_t lossValue[10] = {10, 8, 6, 5, 5, 5, 6, 8, 10, 12};
    int32_t lossStart = 500; // rpm of loss point 0
    int32_t lossStep = 1000;
    int32_t gearRatio[6] = {130, 190, 250, 310, 370, 420}; // km/h per 10000 rpm
    int16_t torqueScale[6] = {100, 100, 100, 100, 100, 100};
    int16_t revLimit = 8000;
    int16_t autoAccelScale = 1000;
    int16_t topGear = 6;
    int16_t redline = 7500;
    int16_t steeringGripResponse = 800;
    int16_t steerResponse = 100;
    int16_t referenceTurnRadius = 1000;
    int16_t torvaneAssistScale = 2500;
    int16_t speedDragDivisor = 2000;
    int16_t baseSteeringGrip = 20;
    // Per gear {downshift, upshift} speed in internal units: up near 6500
    // rpm, down where the gear below would turn near 6000 rpm.
    int16_t shiftPoints[12] = {0, 617, 569, 901, 832, 1186, 1095, 1471, 1358, 1755, 1620, 32767};
    int32_t topSpeed = 280; // km/h
    // The tachometer layout at byte 312: centre, then the dial, speed digit,
    // gear digit and shift-light offsets (x, y each), the needle's tip
    // length, tip half-width, tail length and tail half-width, its angles at
    // 0 and 10,000 rpm, the normal and the alternate needle colour. Not the
    // game's built-in layout, so a test sees which one is used; a centre
    // off the screen makes the invalid variant.
    int16_t tachoCentre[2] = {268, 196};
    int16_t tachoOffsets[4][2] = {{-46, -44}, {-12, 20}, {-4, -12}, {26, -38}};
    uint8_t tachoNeedle[4] = {36, 3, 10, 5};
    int16_t tachoAngles[2] = {-1024, 1024};
    uint8_t tachoColours[6] = {250, 40, 10, 80, 80, 80};
};

// The 352-byte record.
std::vector<uint8_t> BuildCarSpec(const CarSpecBuilderSpec &spec);

// The car of the builder's disc, which players drive: the default car with
// its torque curve a tenth as high (10,000 .. 30,000) and every gear's torque
// scale 10 %, so each gear's torque row (curve / (ratio x scale / 100)) is
// the default's and the car pulls as it does, while the neutral row (curve /
// 20), which revs the engine before the start and sizes the wheelspin of a
// start from high revs, is a tenth: a start from the rev limiter spins the
// wheels about a second, not ten.
CarSpecBuilderSpec CarSpecBuilderDiscCar(void);
