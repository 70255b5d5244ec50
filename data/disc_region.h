// Disc release regions and their refresh rates.
#pragma once

#include <stdint.h>

struct DiscIdentity;

struct RegionProfile {
    int32_t id;
    const char *name;
    int32_t refreshHz;
};

// "PAL", "NTSC-U" or "NTSC-J" exactly; anything else is the unknown profile.
const RegionProfile *ZorvRegionByName(const char *name);
// From the first four letters of the boot executable's name, any case.
const RegionProfile *ZorvRegionByBootName(const DiscIdentity *identity);
const char *DiscRegionForBootName(const DiscIdentity *identity);
