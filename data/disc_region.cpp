#include "data/disc_region.h"

#include <string.h>

static const RegionProfile kRegionProfiles[] = {
    {0, "unknown", 50},
    {1, "PAL", 50},
    {2, "NTSC-U", 60},
    {3, "NTSC-J", 60},
};

const RegionProfile *ZorvRegionByName(const char *name)
{
    if (name != nullptr) {
        for (const RegionProfile &profile : kRegionProfiles) {
            if (profile.id != 0 && strcmp(profile.name, name) == 0) {
                return &profile;
            }
        }
    }
    return &kRegionProfiles[0];
}
