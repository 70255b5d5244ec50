#include "modern/modern_assets.h"

#include "modern/rgba_image.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The car catalog and car export tools stay stubs in this edition; the
// asset source is a stand-in until native assets land: it opens with
// nothing in it.
static int s_assetsOpen;

int ModernAssetsCarCatalog(void)
{
    fputs("{\"parts\":[\n]}\n", stdout);
    fflush(stdout);
    return ferror(stdout) ? 0 : 1;
}

int ModernAssetsExportCar(const char *name, const char *output)
{
    if (output != nullptr && output[0] != '\0') {
        fprintf(stderr, "zorv-port: unknown car mesh %s\n", name != nullptr ? name : "");
    }
    return 0;
}

int ModernAssetsInit(void)
{
    s_assetsOpen = 1;
    return 1;
}

void ModernAssetsShutdown(void)
{
    s_assetsOpen = 0;
}

int ModernAssetsReady(void)
{
    return s_assetsOpen;
}

uint64_t ModernAssetsGeneration(void)
{
    return 0;
}

uint32_t ModernAssetsCachedMeshCount(void)
{
    return 0;
}

const RuntimeMesh *ModernAssetsMeshLookup(const RenderInstance *instance)
{
    (void)instance;
    return nullptr;
}

void ModernAssetsPrepareWorld(const RenderWorld *world)
{
    (void)world;
}

void ModernAssetsFreeMaterialImage(RgbaImage *image)
{
    if (image) {
        free(image->pixels);
        memset(image, 0, sizeof(*image));
    }
}
