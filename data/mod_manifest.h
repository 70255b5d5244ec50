// A mod's "mod.toml": its identity, schema version, required mods and the
// tables that map identifiers to files inside the mod (textures, meshes,
// audio) or to material property text. Parsed into one fixed-size record;
// lookups take the last entry of an identifier, so later lines win.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kModIdSize = 96,
    kModRequireMax = 16,
    kModKeySize = 160,
    kModPathSize = 512,
    kModPropertiesSize = 256,
    kModTextureMax = 512,
    kModMaterialMax = 512,
    kModMeshMax = 2048,
    kModAudioMax = 256,
    kModManifestLineMax = 1199,
};

enum ModManifestError : int32_t {
    kModManifestOk = 0,
    kModManifestInvalid = 1,
    kModManifestUnsupportedSchema = 2,
};

struct ModManifestPathEntry {
    char key[kModKeySize];
    char path[kModPathSize];
};

struct ModManifestMaterialEntry {
    char key[kModKeySize];
    char properties[kModPropertiesSize];
};

struct ModManifest {
    uint32_t schemaVersion;
    char id[kModIdSize];
    char requiredIds[kModRequireMax][kModIdSize];
    uint64_t requireCount;
    ModManifestPathEntry textures[kModTextureMax];
    uint64_t textureCount;
    ModManifestMaterialEntry materials[kModMaterialMax];
    uint64_t materialCount;
    ModManifestPathEntry meshes[kModMeshMax];
    uint64_t meshCount;
    ModManifestPathEntry audio[kModAudioMax];
    uint64_t audioCount;
    uint64_t errorLine; // 1-based line where parsing stopped
    int32_t errorCode;
};

struct ModManifestMatch {
    const ModManifestPathEntry *texture;
    const ModManifestMaterialEntry *material;
    const ModManifestPathEntry *mesh;
};

enum ModManifestKind : uint32_t {
    kModKindTexture = 1,
    kModKindMaterial = 2,
    kModKindMesh = 4,
};

int ModManifestParse(const char *text, size_t length, ModManifest *manifest);
const char *ModManifestFindTexture(const ModManifest *manifest, const char *id);
const char *ModManifestFindMesh(const ModManifest *manifest, const char *id);
const char *ModManifestFindMaterialProperties(const ModManifest *manifest, const char *id);
const char *ModManifestFindAudio(const ModManifest *manifest, const char *id);
ModManifestMatch *ModManifestResolve(ModManifestMatch *match, const ModManifest *manifest, const char *id,
                                     const char *fallbackId, uint32_t kinds);
const char *ModManifestErrorString(int32_t code);
// 1 when the record may be searched: parsed, schema 1, counts in range.
int ModManifestUsable(const ModManifest *manifest);
// Lowercase letters, digits, '-' and '.'.
int ModIdentifierChar(char c);

// Ordering of mods so that each comes after the mods it requires.
enum {
    kModSelectionMax = 128,
    kModSelectionRequireMax = 48,
    kModOrderMessageSize = 160,
};

enum ModRequirementKind : int32_t {
    kModRequireProvides = 0, // matches an entry's provides name
    kModRequireId = 1,       // matches an entry's id
};

struct ModSelectionRequirement {
    const char *id;
    const char *version; // null or empty: any
    int32_t kind;
};

struct ModSelectionEntry {
    const char *id;
    const char *provides;
    const char *version;
    const char *nameSpace;
    const ModSelectionRequirement *requirements;
    uint32_t requirementCount;
};

enum ModSelectionStatus : int32_t {
    kModSelectionOk = 0,
    kModSelectionInvalid = 1,
    kModSelectionMissingProvider = 2,
    kModSelectionMultipleProviders = 3,
    kModSelectionCycle = 4,
};

struct ModSelectionOrder {
    uint32_t order[kModSelectionMax];
    uint32_t count;
    int32_t status;
    char message[kModOrderMessageSize];
    int32_t entry;       // the entry being visited when it failed, else -1
    int32_t requirement; // its requirement, else -1
};

enum ModOrderStatus : int32_t {
    kModOrderOk = 0,
    kModOrderInvalid = 1,
    kModOrderDuplicateId = 2,
    kModOrderMissingRequired = 3,
    kModOrderCycle = 4,
};

struct ModManifestOrder {
    uint32_t order[kModRequireMax];
    uint32_t count;
    int32_t status;
    int32_t manifest;
    int32_t requirement;
};

int ModSelectionBuildOrder(const ModSelectionEntry *entries, uint32_t count, ModSelectionOrder *out);
int ModManifestBuildOrder(const ModManifest *const *manifests, uint32_t count, ModManifestOrder *out);
const char *ModManifestOrderErrorString(int32_t status);
