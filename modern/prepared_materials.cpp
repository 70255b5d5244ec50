// The prepared-materials table: a short linear array searched by key; a
// published world's materials number a few dozen.
#include "modern/prepared_materials.h"

#include "render/render_world.h"

#include <stdlib.h>
#include <string.h>

PreparedMaterialKey PreparedMaterialKeyOf(const RenderInstance *instance, uint32_t material, uint8_t variant)
{
    // The key is zeroed before the fields are set, so any bytes not named stay zero.
    PreparedMaterialKey key;
    memset(&key, 0, sizeof(key));
    key.asset = instance->assetId;
    key.kind = instance->kind;
    key.material = material;
    key.variant = variant;
    key.hasPaint = instance->hasPaint;
    key.paint0 = instance->paint0;
    key.paint1 = instance->paint1;
    return key;
}

// Field-by-field comparison means padding bytes never affect a match.
int32_t PreparedMaterialKeySame(const PreparedMaterialKey &a, const PreparedMaterialKey &b)
{
    return a.asset == b.asset && a.kind == b.kind && a.material == b.material && a.variant == b.variant &&
           a.hasPaint == b.hasPaint && a.paint0 == b.paint0 && a.paint1 == b.paint1;
}

// A linear scan that returns the first entry with the same key.
static const PreparedMaterial *Find(const PreparedMaterials *table, const PreparedMaterialKey &key)
{
    for (uint32_t n = 0; n < table->count; n++) {
        if (PreparedMaterialKeySame(table->entries[n].key, key)) {
            return &table->entries[n];
        }
    }
    return nullptr;
}

static int32_t CopyImage(const RgbaImage &from, RgbaImage *to)
{
    // *to is cleared first, so a failed copy leaves an empty image. A zero size or one too large
    // for size_t fails with nothing allocated.
    memset(to, 0, sizeof(*to));
    uint8_t *pixels = from.size != 0 && from.size <= SIZE_MAX ? (uint8_t *)malloc((size_t)from.size) : nullptr;
    if (pixels == nullptr) {
        return 0;
    }
    memcpy(pixels, from.pixels, (size_t)from.size);
    *to = from;
    to->pixels = pixels;
    return 1;
}

void ModernPreparedMaterialsClear(PreparedMaterials *table)
{
    // Frees each kept image, then resets the counts, byte total, budget flag and passed list
    // together.
    for (uint32_t n = 0; n < table->count; n++) {
        ModernAssetsFreeMaterialImage(&table->entries[n].image);
    }
    table->count = 0;
    table->bytes = 0;
    table->budgetReached = 0;
    table->passedCount = 0;
}

int32_t ModernPreparedMaterialsContains(const PreparedMaterials *table, const RenderInstance *instance,
                                        uint32_t material, uint8_t variant)
{
    return Find(table, PreparedMaterialKeyOf(instance, material, variant)) != nullptr;
}

int32_t ModernPreparedMaterialsCopy(const PreparedMaterials *table, const RenderInstance *instance, uint32_t material,
                                    uint8_t variant, RenderMaterial *outMaterial, RgbaImage *outImage,
                                    char paths[kModernMaterialPathBytes])
{
    const PreparedMaterial *entry = Find(table, PreparedMaterialKeyOf(instance, material, variant));
    // The caller owns outImage on success. When storing the paths fails, the new copy is freed
    // before returning 0.
    if (entry == nullptr || !CopyImage(entry->image, outImage)) {
        return 0;
    }
    *outMaterial = entry->material;
    if (!RenderMaterialStorePaths(outMaterial, paths)) {
        ModernAssetsFreeMaterialImage(outImage);
        return 0;
    }
    return 1;
}

int32_t ModernPreparedMaterialsStore(PreparedMaterials *table, const RenderInstance *instance, uint32_t material,
                                     uint8_t variant, const RenderMaterial *sourceMaterial, RgbaImage *image)
{
    // A full table is not an error: the store reports 1 and only sets budgetReached.
    if (table->count >= kPreparedMaterialsMax) {
        table->budgetReached = 1;
        return 1;
    }
    // Because bytes grow only after this test passes, they never exceed the budget and the
    // subtraction cannot wrap. An image too large is skipped, and its key is recorded once in the
    // passed list while that list has room.
    if (image->size > kPreparedMaterialsBudget - table->bytes) {
        const PreparedMaterialKey key = PreparedMaterialKeyOf(instance, material, variant);
        if (table->passedCount < kPreparedMaterialsMax && !ModernPreparedMaterialsPassed(table, instance, material, variant)) {
            table->passed[table->passedCount++] = key;
        }
        return 1;
    }
    PreparedMaterial &entry = table->entries[table->count];
    entry.key = PreparedMaterialKeyOf(instance, material, variant);
    entry.material = *sourceMaterial;
    // A path failure returns 0 with the entry unused, since count has not moved.
    if (!RenderMaterialStorePaths(&entry.material, entry.paths)) {
        return 0;
    }
    RgbaImage copy;
    if (!CopyImage(*image, &copy)) {
        return 1; // not kept; the caller still has its image
    }
    // The table keeps the caller's buffer and hands back the fresh copy, so the caller's image
    // stays valid whether or not it was kept.
    entry.image = *image;
    *image = copy;
    table->count++;
    table->bytes += entry.image.size;
    return 1;
}

int32_t ModernPreparedMaterialsBudgetReached(const PreparedMaterials *table)
{
    return table->budgetReached;
}

int32_t ModernPreparedMaterialsPassed(const PreparedMaterials *table, const RenderInstance *instance,
                                      uint32_t material, uint8_t variant)
{
    const PreparedMaterialKey key = PreparedMaterialKeyOf(instance, material, variant);
    // A linear search of the keys skipped for lack of byte budget.
    for (uint32_t n = 0; n < table->passedCount; n++) {
        if (PreparedMaterialKeySame(table->passed[n], key)) {
            return 1;
        }
    }
    return 0;
}
