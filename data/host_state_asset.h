// The fixed memory the game's assets are placed in: the asset area, the
// custom-preview area and the load buffer. Nothing is allocated for assets.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kAssetMemoryBytes = 64 * 1024 * 1024,
    kCustomPreviewBytes = 4 * 1024 * 1024,
    kLoadBufferBytes = 1037896,
};

extern uint8_t g_LoadBuffer[kLoadBufferBytes];
extern uint8_t *g_AssetBase;
// Where the loader's next step places its asset.
extern uint8_t *g_AssetLoadCursor;
// Size of the image held at the start of the load buffer.
extern uint64_t g_LoadBufferImageSize;

// Bytes from pointer to the end of the region holding it (asset area, then
// custom-preview area, then load buffer); 0 outside them.
size_t PortAssetRoomAt(const void *pointer);
uint8_t *CustomPreviewAssetBuffer(size_t *size);
uint8_t *AssetMemoryArea(void);
