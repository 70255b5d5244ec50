// Disc release regions and their refresh rates.
#pragma once

#include <stdint.h>

struct RegionProfile {
    int32_t id;
    const char *name;
    int32_t refreshHz;
};

const RegionProfile *ZorvRegionByName(const char *name);
