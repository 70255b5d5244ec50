// Material catalogs: the text beside each native mesh that names, per
// material number, its texture variants, an optional secondary texture and
// (version 6) its shading properties.
//
//   # zorv-rmat v6
//   12 body.png body_alt.png | - | lit opaque 0.5 0 1 1 1 1 0 0 0
//
// A catalog is checked whole before it is used: any bad line leaves the
// previous contents as they were.
#pragma once

#include "modern/render_material.h"

#include <stddef.h>
#include <stdint.h>

enum {
    kMaterialCatalogTextMax = 16 * 1024 * 1024,
};

struct MaterialCatalogEntry {
    uint32_t number;
    MaterialText paths;     // first texture path to the end of the last, space-separated
    MaterialText secondary; // empty for "-" and before version 5
    RenderMaterial properties;
};

struct RenderMaterialCatalog {
    char *text; // the catalog's own copy
    size_t length;
    MaterialCatalogEntry *entries; // sorted by number
    uint32_t count;
};

// 1 with the catalog holding a copy of the text and its entries (the old
// contents freed only then); 0 with the catalog unchanged.
int RenderMaterialCatalogOpen(RenderMaterialCatalog *catalog, const char *text, size_t length);
// 1 with *out the entry's properties, its variant-th texture path and its
// secondary path (spans into the catalog's copy); 0 when the number is
// absent or the entry has fewer paths.
int RenderMaterialCatalogFind(const RenderMaterialCatalog *catalog, uint32_t number, uint32_t variant,
                              RenderMaterial *out);
void RenderMaterialCatalogRelease(RenderMaterialCatalog *catalog);
// Open and find on a catalog of its own; the spans point into text.
int RenderMaterialParse(const char *text, size_t length, uint32_t number, uint32_t variant, RenderMaterial *out);
