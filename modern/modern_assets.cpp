// The export tool modes: the car catalog and car export stay stubs in
// this edition.
#include "modern/modern_assets.h"

#include "modern/rgba_image.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

void ModernAssetsFreeMaterialImage(RgbaImage *image)
{
    if (image) {
        free(image->pixels);
        memset(image, 0, sizeof(*image));
    }
}
