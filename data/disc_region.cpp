/*
 * Maps a region name or a boot executable name to a fixed region profile. The boot name lookup
 * indexes kRegionProfiles by id, so that table must stay in id order. Every failed or null lookup
 * falls back to the unknown profile.
 */
#include "data/disc_region.h"

#include "data/disc_identify.h"

#include <string.h>
#include <strings.h>

enum { kRegionUnknown = 0, kRegionPal = 1, kRegionNtscU = 2, kRegionNtscJ = 3, kBootPrefixLength = 4 };

static const RegionProfile kRegionProfiles[] = {
    {kRegionUnknown, "unknown", 50},
    {kRegionPal, "PAL", 50},
    {kRegionNtscU, "NTSC-U", 60},
    {kRegionNtscJ, "NTSC-J", 60},
};

static const struct {
    const char *prefix;
    int32_t profile;
} kBootFamilies[] = {
    {"SCES", kRegionPal},   {"SLES", kRegionPal},   {"SCED", kRegionPal},
    {"SCUS", kRegionNtscU}, {"SLUS", kRegionNtscU}, {"SCPS", kRegionNtscJ},
    {"SLPS", kRegionNtscJ}, {"SLPM", kRegionNtscJ}, {"SCPM", kRegionNtscJ},
};

const RegionProfile *ZorvRegionByName(const char *name)
{
    if (name != nullptr) {
        for (const RegionProfile &profile : kRegionProfiles) {
            // An exact, case-sensitive match; unknown is never matched here but ends at the same
            // fallback.
            if (profile.id != kRegionUnknown && strcmp(profile.name, name) == 0) {
                return &profile;
            }
        }
    }
    return &kRegionProfiles[kRegionUnknown];
}

const RegionProfile *ZorvRegionByBootName(const DiscIdentity *identity)
{
    if (identity != nullptr && strlen(identity->bootName) >= kBootPrefixLength) {
        for (const auto &family : kBootFamilies) {
            // Only the first four letters count, in any case: SLUS_123.45 gives NTSC-U.
            if (strncasecmp(identity->bootName, family.prefix, kBootPrefixLength) == 0) {
                return &kRegionProfiles[family.profile];
            }
        }
    }
    return &kRegionProfiles[kRegionUnknown];
}

const char *DiscRegionForBootName(const DiscIdentity *identity)
{
    // The name is the profile table's static string, so the caller must not free it.
    return ZorvRegionByBootName(identity)->name;
}
