// mod.toml and the material property text under arbitrary bytes; whatever
// parses must also survive every lookup.
#include "data/mod_manifest.h"
#include "fuzz/fuzz_seeds.h"
#include "modern/render_material.h"

#include <stdlib.h>
#include <string.h>

// Seeds: a manifest of every section with a material, one with requires,
// CRLF line ends and comments, and a material property text alone.
static void MakeSeeds(FuzzSeedSink *sink)
{
    static const char *const kTexts[] = {
        ("# a mod\n[mod]\nid = \"car-pack.v2\"\nschema_version = 1\nrequires = []\n\n[textures]\n"
         "\"sky\" = \"textures/sky.png\" # comment\n[materials]\n\"sky\" = \"lit opaque 0.5 0 1 1 1 1 0 0 0\"\n"
         "[meshes]\n\"car\" = \"meshes/car01.rmesh\"\n[audio]\n\"menu\" = \"audio/menu.wav\"\n"),
        ("[mod]\r\nid = \"track-pack\"\r\nrequires = [ \"car-pack.v2\", \"base\", ]\r\n[textures]\r\n"
         "\"a\" = \"textures/a.png\"\r\n\"a\" = \"textures/b.png\"\r\n[extra]\r\n\"x\" = 1\r\n"),
        "  unlit   blend 0.25 0.5 0.125 0.375 1 0 1e-1 .75 0.0625  ",
    };
    for (const char *text : kTexts) {
        FuzzSeedAdd(sink, text, strlen(text));
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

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
