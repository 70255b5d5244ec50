// Mods as start-up and the frame hooks see them.
#pragma once

#include <stddef.h>
#include <stdint.h>

int ModAssetsNeedsSource(void);
void ModAssetsSetSource(const char *region, const char *fingerprint);
int32_t ModAssetsGeneration(void);
int ModAssetExists(int32_t asset);
void ModAssetCourseLabel(int32_t course, char *name, size_t nameSize, char *label, size_t labelSize);
