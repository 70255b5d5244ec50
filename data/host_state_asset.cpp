/*
 * Places assets in three fixed static regions and answers, for any pointer, how many bytes remain
 * from it to the end of the region that holds it, trying the asset area, then the custom-preview
 * area, then the load buffer. g_AssetBase starts at the asset area.
 */
#include "data/host_state_asset.h"

#include <stdint.h>

static uint8_t s_AssetMemory[kAssetMemoryBytes];
static uint8_t s_CustomPreviewAssets[kCustomPreviewBytes];
uint8_t g_LoadBuffer[kLoadBufferBytes];
uint8_t *g_AssetBase = s_AssetMemory;
uint8_t *g_AssetLoadCursor;
uint64_t g_LoadBufferImageSize;

static size_t AssetRoomIn(uintptr_t at, const uint8_t *region, size_t size)
{
    uintptr_t start = (uintptr_t)region;
    // The end is exclusive, so an inside pointer never gets 0: the region's last byte gives 1 and
    // start + size gives 0.
    if (at < start || at >= start + size) {
        return 0;
    }
    return (size_t)(start + size - at);
}

size_t PortAssetRoomAt(const void *pointer)
{
    uintptr_t at = (uintptr_t)pointer;
    size_t room = AssetRoomIn(at, s_AssetMemory, sizeof(s_AssetMemory));
    if (room == 0) {
        room = AssetRoomIn(at, s_CustomPreviewAssets, sizeof(s_CustomPreviewAssets));
    }
    if (room == 0) {
        room = AssetRoomIn(at, g_LoadBuffer, sizeof(g_LoadBuffer));
    }
    return room;
}

uint8_t *CustomPreviewAssetBuffer(size_t *size)
{
    if (size != nullptr) {
        *size = sizeof(s_CustomPreviewAssets);
    }
    return s_CustomPreviewAssets;
}

uint8_t *AssetMemoryArea(void)
{
    return s_AssetMemory;
}
