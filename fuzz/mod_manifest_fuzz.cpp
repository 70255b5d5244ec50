// mod.toml and the material property text under arbitrary bytes; whatever
// parses must also survive every lookup.
#include "data/mod_manifest.h"
#include "modern/render_material.h"

#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ModManifest *s_manifest = (ModManifest *)malloc(sizeof(ModManifest));
    RenderMaterial material;
    RenderMaterialDefault(&material);
    RenderMaterialParseProperties((const char *)data, size, &material);
    if (ModManifestParse((const char *)data, size, s_manifest)) {
        for (uint64_t i = 0; i < s_manifest->textureCount; i++) {
            ModManifestMatch match;
            ModManifestResolve(&match, s_manifest, s_manifest->textures[i].key, "fallback", 7);
        }
        ModManifestFindMesh(s_manifest, "a");
        ModManifestFindAudio(s_manifest, "a");
        ModManifestFindMaterialProperties(s_manifest, "a");
        const ModManifest *list[1] = {s_manifest};
        ModManifestOrder order;
        ModManifestBuildOrder(list, 1, &order);
    }
    return 0;
}
