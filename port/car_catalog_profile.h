// Which car catalog file the game loads: a configured profile, or the
// region's default file, copied into the user configuration folder when it
// is missing there.
#pragma once

#include <stddef.h>

const char *CarCatalogProfileNameForRegion(const char *region);
int CarCatalogPrepareProfile(const char *executable, const char *region, const char *profile, char *out,
                             size_t size);
