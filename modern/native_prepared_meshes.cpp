/*
 * Fills a table with one resident-mesh pointer per instance of a world by calling a look-up
 * callback once for each instance, then answers later queries from that table by the instance
 * record's position in the world's array. Prepare must run before Lookup for a given world. The
 * table keeps the world pointer, not a copy of its instances, so the instance array must stay
 * where it is between the two calls. Release frees the pointer array and clears the table so it
 * can be prepared again.
 */
#include "modern/native_prepared_meshes.h"

#include "render/render_world.h"

#include <stdlib.h>
#include <string.h>

int ModernPreparedMeshesPrepare(ModernPreparedMeshes *table, const RenderWorld *world,
                                ModernPreparedMeshSource lookup, void *context)
{
    if (table == nullptr || world == nullptr || lookup == nullptr) {
        return 0;
    }
    // Count is zeroed before any growth, so a failed realloc leaves a table whose lookups all
    // return null.
    table->world = world;
    table->count = 0;
    const uint32_t count = world->instanceCount;
    // Capacity only grows; a smaller world reuses the existing array.
    if (count > table->capacity) {
        void *grown = realloc(table->meshes, (size_t)count * sizeof(*table->meshes));
        if (grown == nullptr) {
            return 0;
        }
        table->meshes = (const RuntimeMesh **)grown;
        table->capacity = count;
    }
    for (uint32_t i = 0; i < count; i++) {
        const RenderInstance *instance = &world->instances[i];
        // Only instances of pass 0 are handed to the callback; every other entry is null.
        table->meshes[i] = instance->pass == 0 ? lookup(context, instance) : nullptr;
    }
    table->count = count;
    return 1;
}

const RuntimeMesh *ModernPreparedMeshesLookup(const ModernPreparedMeshes *table, const RenderInstance *instance)
{
    if (table == nullptr || table->world == nullptr || instance == nullptr || table->world->instances == nullptr) {
        return nullptr;
    }
    // Compared as addresses: a record of another array has no place here.
    const uintptr_t base = (uintptr_t)table->world->instances;
    const uintptr_t at = (uintptr_t)instance;
    // The offset must land exactly on a record boundary: one record past the base gives index 1,
    // while an address inside a record fails the modulo test.
    if (at < base || (at - base) % sizeof(RenderInstance) != 0) {
        return nullptr;
    }
    const uintptr_t index = (at - base) / sizeof(RenderInstance);
    return index < table->count ? table->meshes[index] : nullptr;
}

void ModernPreparedMeshesRelease(ModernPreparedMeshes *table)
{
    if (table != nullptr) {
        free(table->meshes);
        memset(table, 0, sizeof(*table));
    }
}
