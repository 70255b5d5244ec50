// Validators and installers of the game's image and texture-pack assets
// (model banks and course models: data/model_assets.h). Every validator
// checks the whole asset and writes nothing; every installer runs its validator before its first write, so a
// rejected asset leaves video memory and the registries as they were.
// Installed assets are used in place: the registries point into the loaded
// bytes, which stay valid until a later load of the same kind reuses them.
#pragma once

#include "data/model_assets.h"
#include "tesk/src/tesk/libgpu.h"

#include <stddef.h>
#include <stdint.h>

enum {
    kImageEntryMinBytes = 20,
    kImageBlockHeaderBytes = 12,   // u32 length, u16 x, y, width, height
    kImageFlagPalette = 0x08,
    kImageAssetMinBytes = 8,
    kVramWidthPixels = 1024,
    kVramHeightPixels = 512,

    kTexturePackBlocks = 5,
    kTexturePackHeaderBytes = 20,
    kTrackTextureAreaBytes = 0x38000, // 448 x 256 texels of 16 bits
};

// The shadow copy of the track texture area (the installed track texture
// pack, whose first 0x38000 bytes were read back from video memory).
extern uint8_t *g_TrackTextureShadow;

extern RECT g_TrackTextureRect;
extern RECT g_TeamLogoClutLoadRect;
extern RECT g_TeamLogoClutMoveRect;

// Images: one entry (a console TIM image) and chains of entries.
int IsValidImageEntry(const uint8_t *entry, uint64_t size);
int UploadImageEntry(const uint8_t *entry, uint64_t size);
int IsValidImageAsset(const uint8_t *asset, uint64_t size);
int UploadImageAsset(const uint8_t *asset, uint64_t size);
// The image held at the start of the load buffer (g_LoadBufferImageSize).
int UploadLoadBufferImage(void);

// Track texture packs and custom-course preview packs (five blocks).
int IsValidTexturePack(const uint8_t *pack, uint64_t size);
void StoreTeamLogoImage(uint8_t *pack);
int InstallTrackTextureAssetPack(uint8_t *pack, uint64_t size);
int InstallTrackPreviewTexturePack(const uint8_t *pack, uint64_t size);

// Model banks and course models: data/model_assets.h.

// Clears every model bank, the course model table, the track texture shadow
// and every car model slot that points into the bytes given (a load has just
// written over them).
void ClearInstallationsIn(const uint8_t *start, uint64_t size);
