// Material catalogs under arbitrary bytes: whatever opens must give every
// entry's every texture variant, spans inside the catalog's own copy, and
// be refused at the variant after the last.
#include "data/asset_path.h"
#include "fuzz/fuzz_seeds.h"
#include "modern/material_catalog.h"
#include "tools/asset_builder/native_cache_writer.h"

#include <stdlib.h>

#include <string>

// Seeds: one catalog of each version, entries out of order, with comments,
// blank lines, several variants and secondary paths.
static void MakeSeeds(FuzzSeedSink *sink)
{
    const std::vector<NativeCatalogLine> lines = {
        {12, {"body.png", "body_alt.png"}, "glow/body.png", "lit opaque 0.5 0 1 1 1 1 0 0 0"},
        {3, {"wheel.png"}, "-", "unlit blend 0.25 0.5 0.125 0.375 1 0 1e-1 .75 0.0625"},
        {4294967295u, {"a/b/c.png", "d.png", "e.png"}, "-", "inherit auto 1 1 1 1 1 1 1 1 1"},
    };
    for (uint32_t version = 4; version <= 6; version++) {
        std::string text = NativeCatalogText(version, lines) + "\n# comment\n";
        FuzzSeedAdd(sink, text.data(), text.size());
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

static void CheckInside(const RenderMaterialCatalog &catalog, MaterialText span)
{
    if (span.text != nullptr &&
        (span.text < catalog.text || span.length > catalog.length ||
         span.text - catalog.text > (ptrdiff_t)(catalog.length - span.length))) {
        abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RenderMaterialCatalog catalog = {};
    if (!RenderMaterialCatalogOpen(&catalog, (const char *)data, size)) {
        return 0;
    }
    for (uint32_t i = 0; i < catalog.count; i++) {
        const uint32_t number = catalog.entries[i].number;
        if (i > 0 && catalog.entries[i - 1].number >= number) {
            abort(); // entries sorted, numbers unique
        }
        RenderMaterial material;
        uint32_t variant = 0;
        while (RenderMaterialCatalogFind(&catalog, number, variant, &material)) {
            if (!AssetPathIsRelativeFile(material.texture.text, material.texture.length)) {
                abort();
            }
            CheckInside(catalog, material.texture);
            CheckInside(catalog, material.secondaryTexture);
            variant++;
        }
        if (variant == 0) {
            abort(); // every entry has a path
        }
    }
    RenderMaterialCatalogRelease(&catalog);
    return 0;
}
