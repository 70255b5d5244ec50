#include "port/speed_display.h"

#include "data/host_disc.h"

#include <string.h>

// The game's speed units: 1168 of them read as 160 km/h.
enum {
    kSpeedUnitsPerStep = 1168,
    kSpeedKmhPerStep = 160,
    kSpeedMphPer160Kmh = 100, // 160 km/h is shown as 100 mph
    kSpeedDisplayMax = 999,   // three digits on the speedometer
};

// The region whose discs show miles per hour.
static const char kSpeedMphRegion[] = "NTSC-U";

int32_t SpeedDisplayValueForRegion(int32_t speed, const char *region)
{
    if (speed <= 0) {
        return 0;
    }
    int64_t value = (int64_t)speed * kSpeedKmhPerStep / kSpeedUnitsPerStep;
    if (region != nullptr && strcmp(region, kSpeedMphRegion) == 0) {
        value = value * kSpeedMphPer160Kmh / kSpeedKmhPerStep;
    }
    return value > kSpeedDisplayMax ? kSpeedDisplayMax : (int32_t)value;
}

int32_t SpeedDisplayValue(int32_t speed)
{
    return SpeedDisplayValueForRegion(speed, HostDiscRegion());
}
