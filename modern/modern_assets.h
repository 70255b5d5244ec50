// Native assets: the export tool modes.
#pragma once

#include <stdint.h>

int ExportRawCar(const char *source, int32_t bank, int32_t rival, int32_t part, const char *output);
int ExportTrack(const char *source, int32_t bank, const char *outputDirectory);
int ModernAssetsCarCatalog(void);
int ModernAssetsExportCar(const char *name, const char *output);
