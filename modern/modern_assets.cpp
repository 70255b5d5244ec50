#include "modern/modern_assets.h"

#include <stdio.h>

// The car catalog and car export tools stay stubs in this edition; the
// exporters are stand-ins until native assets land.
int ExportRawCar(const char *source, int32_t bank, int32_t rival, int32_t part, const char *output)
{
    (void)bank;
    (void)rival;
    (void)part;
    (void)output;
    fprintf(stderr, "zorv-port: cannot export car %s: the exporter is not available yet\n", source);
    return 0;
}

int ExportTrack(const char *source, int32_t bank, const char *outputDirectory)
{
    (void)bank;
    (void)outputDirectory;
    fprintf(stderr, "zorv-port: cannot export track %s: the exporter is not available yet\n", source);
    return 0;
}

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
