#include "data/mod_assets.h"

#include <stdio.h>

// Stand-in until mods land: no mods directory is ever active, so the
// generation stays 0 and no custom course exists.
int ModAssetsNeedsSource(void)
{
    return 0;
}

void ModAssetsSetSource(const char *region, const char *fingerprint)
{
    (void)region;
    (void)fingerprint;
}

int32_t ModAssetsGeneration(void)
{
    return 0;
}

int ModAssetExists(int32_t asset)
{
    (void)asset;
    return 0;
}

void ModAssetCourseLabel(int32_t course, char *name, size_t nameSize, char *label, size_t labelSize)
{
    if (course >= 32) {
        if (name != nullptr && nameSize > 0) {
            name[0] = '\0';
        }
        if (label != nullptr && labelSize > 0) {
            label[0] = '\0';
        }
        return;
    }
    if (name != nullptr && nameSize > 0) {
        snprintf(name, nameSize, "CUSTOM %d", (int)course + 1);
    }
    if (label != nullptr && labelSize > 0) {
        snprintf(label, labelSize, "CUSTOM");
    }
}
