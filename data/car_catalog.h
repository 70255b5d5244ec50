// Car catalog profiles that override car names, prices and specifications.
#pragma once

// Start-up: chooses the profile, loads it and applies its metadata. A
// catalog that cannot be used is reported and ignored.
void CarCatalogStartUp(void);
