#include "modern/modern_assets.h"

// Stand-in until native materials land: no material loads.
int ModernAssetsLoadMaterial(const RenderInstance *instance, uint32_t material, uint8_t variant,
                             RenderMaterial *outMaterial, RgbaImage *outImage, char paths[kModernMaterialPathBytes])
{
    (void)instance;
    (void)material;
    (void)variant;
    (void)outMaterial;
    (void)outImage;
    (void)paths;
    return 0;
}
