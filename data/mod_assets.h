// The mods folder as the rest of the port sees it: the active build, the
// manifest, raw asset and course-label overrides, legacy texture patches and
// a generation that changes whenever the mod state is reset. Everything is
// set up by the first call of any accessor, once per generation.
#pragma once

#include "data/mod_manifest.h"

#include <stddef.h>
#include <stdint.h>

enum {
    kModAssetCount = 199,
    kModAssetLastPatched = 134,
    kModCourseCount = 32,
    kModDirectorySize = 1024,
    kModRawFileMax = 0x7FFFFFFF,
    kModManifestFileMax = 2 * 1024 * 1024,
};

int ModAssetsNeedsSource(void);
void ModAssetsSetSource(const char *region, const char *fingerprint);
const char *ModAssetsDirectory(void);
const char *ModAssetsCarProfile(void);
const ModManifest *ModAssetsManifest(void);
int32_t ModAssetsGeneration(void);
void ModAssetsShutdown(void);

int ModAssetExists(int32_t asset);
int64_t ModAssetLoad(int32_t asset, void *destination, uint32_t discSize);
// The same with the room at destination bounded by limit as well.
int64_t ModAssetLoadWithin(int32_t asset, void *destination, uint32_t discSize, uint64_t limit);
int ModAssetWasReplaced(int32_t asset);
int ModAssetGeometryChanged(int32_t asset);
void ModAssetSetGeometryChanged(int32_t asset, int changed);
void ModAssetCourseLabel(int32_t course, char *name, size_t nameSize, char *label, size_t labelSize);
void ModPatchTextures(int32_t asset, void *data, size_t size);
