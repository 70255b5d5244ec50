// The active car catalog: loaded at start, applied to the game's car
// tables, and asked by the asset loader for specification overrides and
// the manual-only rule.
#pragma once

#include <stddef.h>
#include <stdint.h>

int CarCatalogLoadFile(const char *path, char *error, size_t errorSize);
void CarCatalogClearOverrides(void);
void CarCatalogSetRetailManualOnly(int32_t enabled);
void CarCatalogApplyMetadata(void);
// Overrides the set specification fields of the variant's entry in record,
// the car's driving specification (at least 312 bytes, little-endian).
void CarCatalogApplySpecification(int32_t model, int32_t grade, void *record);
void CarCatalogApplyModelAvailability(int32_t model, int32_t grade, uint8_t *carModelAsset);
int32_t CarCatalogUnlockClass(int32_t model, int32_t grade, int32_t fallback);

enum { kCarCatalogErrorSize = 256 };

// Chooses the profile ("cars.profile", else the active build's, else the
// default files) and makes it the active catalog: 1 and its path, else 0
// with the reason in error and no overrides.
int CarCatalogLoadProfile(const char *executable, char *path, size_t pathSize, char *error, size_t errorSize);

// Start-up: chooses the profile, loads it and applies its metadata. A
// catalog that cannot be used is reported and ignored.
void CarCatalogStartUp(const char *executable);
