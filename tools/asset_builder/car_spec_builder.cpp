/*
 * Packs a CarSpecBuilderSpec into the 352-byte little-endian record at fixed offsets, and derives
 * the disc car from the default spec. BuildCarSpec fills a zeroed buffer, so bytes it never writes
 * (208..231 and 346..347) stay zero. The rpm axes of the torque and loss tables are computed from
 * a start and a step rather than stored in the spec.
 */
#include "tools/asset_builder/car_spec_builder.h"

#include "data/le_read.h"

std::vector<uint8_t> BuildCarSpec(const CarSpecBuilderSpec &spec)
{
    std::vector<uint8_t> out(352, 0);
    uint8_t *p = out.data();
    for (int j = 0; j < 16; j++) {
        LeWrite32(p + 4 * j, (uint32_t)spec.torque[j]);
        // Point j's rpm is bandStart + bandStep x j, so with the defaults point 15 sits at 0 + 600
        // x 15 = 9000.
        LeWrite32(p + 64 + 4 * j, (uint32_t)(spec.bandStart + spec.bandStep * j));
    }
    for (int i = 0; i < 10; i++) {
        LeWrite32(p + 128 + 4 * i, (uint32_t)spec.lossValue[i]);
        // The loss axis works the same way: with the defaults, point 9 sits at 500 + 1000 x 9 =
        // 9500.
        LeWrite32(p + 168 + 4 * i, (uint32_t)(spec.lossStart + spec.lossStep * i));
    }
    // Gears count from 1, so the ratios fill bytes 232..255 and the torque scales fill 276..287,
    // on either side of the ten scalars written at 256.
    for (int g = 1; g <= 6; g++) {
        LeWrite32(p + 228 + 4 * g, (uint32_t)spec.gearRatio[g - 1]);
        LeWrite16(p + 274 + 2 * g, (uint16_t)spec.torqueScale[g - 1]);
    }
    const int16_t fields[] = {spec.revLimit,           spec.autoAccelScale,     spec.topGear,
                              spec.redline,            spec.steeringGripResponse, spec.steerResponse,
                              spec.referenceTurnRadius, spec.torvaneAssistScale, spec.speedDragDivisor,
                              spec.baseSteeringGrip};
    for (int i = 0; i < 10; i++) {
        LeWrite16(p + 256 + 2 * i, (uint16_t)fields[i]);
    }
    for (int i = 0; i < 12; i++) {
        LeWrite16(p + 288 + 2 * i, (uint16_t)spec.shiftPoints[i]);
    }
    LeWrite16(p + 312, (uint16_t)spec.tachoCentre[0]);
    LeWrite16(p + 314, (uint16_t)spec.tachoCentre[1]);
    for (int i = 0; i < 4; i++) {
        LeWrite16(p + 316 + 4 * i, (uint16_t)spec.tachoOffsets[i][0]);
        LeWrite16(p + 318 + 4 * i, (uint16_t)spec.tachoOffsets[i][1]);
        p[332 + i] = spec.tachoNeedle[i];
    }
    LeWrite16(p + 336, (uint16_t)spec.tachoAngles[0]);
    LeWrite16(p + 338, (uint16_t)spec.tachoAngles[1]);
    for (int i = 0; i < 6; i++) {
        p[340 + i] = spec.tachoColours[i];
    }
    LeWrite32(p + 348, (uint32_t)spec.topSpeed);
    return out;
}

CarSpecBuilderSpec CarSpecBuilderDiscCar(void)
{
    CarSpecBuilderSpec car;
    for (int32_t &torque : car.torque) {
        // Integer division rounds toward zero, so the default peak of 300000 becomes 30000.
        torque /= 10;
    }
    for (int16_t &scale : car.torqueScale) {
        scale = 10;
    }
    return car;
}
