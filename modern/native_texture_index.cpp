// The texture index: a key's position in insertion order is its cache
// entry number; a slot table of twice the capacity keeps probes short.
#include "modern/native_textures.h"
#include "render/native_draw.h"

#include <string.h>

TextureCacheKey ModernTextureKeyFromSpan(const RenderNativeDraw *span)
{
    TextureCacheKey key = {};
    key.assetKey = span->assetKey;
    key.material = (uint32_t)span->material;
    key.assetSet = span->assetSet;
    key.variant = span->variant;
    key.paint = span->paint;
    key.paint1 = span->paint1;
    key.paint2 = span->paint2;
    return key;
}

uint32_t ModernTextureKeyHash(const TextureCacheKey *key)
{
    // The paint byte moves by 23 rather than 16 so that it cannot cancel
    // the second paint index.
    uint32_t h = key->assetKey * 0x9E3779B1u ^ key->assetSet * 0x85EBCA77u ^ key->material * 0xC2B2AE3Du ^
                 (uint32_t)key->variant << 24 ^ (uint32_t)key->paint << 23 ^ (uint32_t)key->paint1 << 8 ^
                 (uint32_t)key->paint2 << 16;
    return h ^ (h >> 16);
}

int ModernTextureKeyEqual(const TextureCacheKey *a, const TextureCacheKey *b)
{
    return memcmp(a, b, sizeof(*a)) == 0;
}

// The slot holding the key, or the empty slot where it would go; -1 when
// neither exists after a full turn.
static int32_t Probe(const ModernTextureIndex *index, const TextureCacheKey *key)
{
    uint32_t slot = ModernTextureKeyHash(key) & (kTextureIndexSlots - 1);
    for (uint32_t step = 0; step < kTextureIndexSlots; step++) {
        const uint16_t held = index->slots[slot];
        if (held == 0 || ModernTextureKeyEqual(&index->keys[held - 1], key)) {
            return (int32_t)slot;
        }
        slot = (slot + 1) & (kTextureIndexSlots - 1);
    }
    return -1;
}

int32_t ModernTextureIndexFind(const ModernTextureIndex *index, const TextureCacheKey *key)
{
    const int32_t slot = Probe(index, key);
    return slot < 0 || index->slots[slot] == 0 ? -1 : (int32_t)index->slots[slot] - 1;
}

int ModernTextureIndexInsert(ModernTextureIndex *index, const TextureCacheKey *key)
{
    const int32_t slot = Probe(index, key);
    if (slot >= 0 && index->slots[slot] != 0) {
        return 1;
    }
    if (slot < 0 || index->count >= kTextureCacheCapacity) {
        return 0;
    }
    index->keys[index->count] = *key;
    index->count++;
    index->slots[slot] = (uint16_t)index->count;
    return 1;
}

void ModernTextureIndexClear(ModernTextureIndex *index)
{
    memset(index->slots, 0, sizeof(index->slots));
    index->count = 0;
}
