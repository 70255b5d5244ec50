// The live importer: the game data loaded at the moment (the car model
// bank, the track's two model banks, its course models and terrain cells)
// turned into runtime meshes in memory, with the console texture identities
// their faces use. A mesh is imported on first use of an (asset number,
// kind) pair and kept until shutdown; everything runs on the main thread.
#pragma once

#include "modern/runtime_mesh_cache.h"

#include <stdint.h>

struct RenderInstance;

enum : uint32_t {
    kImporterEntryMax = 256,
    kImporterKeyMax = 2048,
};

// A console texture identity. Two keys are one material when page, CLUT,
// CLUT variant and window present agree and, with a window, its four fields
// too; translucent is merged over the faces, not part of the identity.
struct MaterialKey {
    uint16_t page;  // texture page word as the face carries it
    uint16_t clut;  // CLUT word: x = (word & 63) × 16, y = word >> 6
    uint16_t windowWidthU, windowWidthV;
    uint16_t windowOffsetU, windowOffsetV; // texels, multiples of 8
    uint8_t windowPresent;
    uint8_t translucent;
    uint8_t clutVariant; // 1 for terrain faces of types 0 and 1
    uint8_t reserved;
};
static_assert(sizeof(MaterialKey) == 16, "sixteen bytes");

// One imported mesh: its asset number and kind are the mesh's first fields.
struct ImportedMeshEntry {
    RuntimeCachedMesh mesh;
    MaterialKey *keys; // kImporterKeyMax, owned
    uint32_t keyCount;
};

// Sets the ready flag and names the live importer on standard error; 1.
int NativeAssetImporterInit(void);
// Releases every entry and clears the ready flag.
void NativeAssetImporterShutdown(void);
int32_t NativeAssetImporterReady(void);
// The instance's mesh, imported on first use; null when not ready, refused
// (the loaded data belongs to another asset number), failed or the table is
// full. A failure is remembered until the identity it failed under changes.
const RuntimeCachedMesh *NativeAssetImporterFind(const RenderInstance *instance);
// The entry if it was imported already; never imports.
const ImportedMeshEntry *NativeAssetImporterPeek(uint32_t asset, uint32_t kind);
uint32_t NativeAssetImporterMeshCount(void);
// The n-th key of the instance's entry; 0 when not ready, no entry or n
// beyond the count.
int32_t NativeAssetImporterMaterialKey(const RenderInstance *instance, uint32_t n, MaterialKey *out);
// The first key of the instance's entry with that page and CLUT word that
// no translucent face uses, or -1.
int32_t NativeAssetImporterMaterialSlot(const RenderInstance *instance, uint16_t page, uint16_t clut);

// Test-only: the scan passes started since start-up.
uint32_t NativeAssetImporterScanPassesForTests(void);
