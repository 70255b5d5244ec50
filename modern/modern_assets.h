// Native assets: the asset source and the export tool modes.
#pragma once

#include <stdint.h>

struct RenderInstance;
struct RenderWorld;
struct RuntimeMesh;
struct RgbaImage;

int ExportRawCar(const char *source, int32_t bank, int32_t rival, int32_t part, const char *output);
int ExportTrack(const char *source, int32_t bank, const char *outputDirectory);
int ModernAssetsCarCatalog(void);
// Frees a decoded image and empties the record.
void ModernAssetsFreeMaterialImage(RgbaImage *image);
int ModernAssetsExportCar(const char *name, const char *output);

// The native asset source: 1 when one is open afterwards.
int ModernAssetsInit(void);
void ModernAssetsShutdown(void);
int ModernAssetsReady(void);
// Changes whenever the source opens or closes, so caches of assets reload.
uint64_t ModernAssetsGeneration(void);
uint32_t ModernAssetsCachedMeshCount(void);
// The mesh an instance draws with, or null.
const RuntimeMesh *ModernAssetsMeshLookup(const RenderInstance *instance);
// Decodes the materials of every instance of a published world ahead of
// its drawing.
void ModernAssetsPrepareWorld(const RenderWorld *world);

// A span's material and texture for (instance, material number, variant):
// the variant wins over the instance's texture mode; paths are copied into
// the caller's buffer (texture path first, secondary at half way). 1 loaded.
enum { kModernMaterialPathBytes = 2048 };
struct RenderMaterial;
int ModernAssetsLoadMaterial(const RenderInstance *instance, uint32_t material, uint8_t variant,
                             RenderMaterial *outMaterial, RgbaImage *outImage, char paths[kModernMaterialPathBytes]);
