// The meshes already resident for a prepared world's instances, looked up
// once per preparation so that the draw builders of the main view, the
// shadow casters and the mirror view do not each ask the asset layer.
#pragma once

#include <stdint.h>

struct RenderInstance;
struct RenderWorld;
struct RuntimeMesh;

typedef const RuntimeMesh *(*ModernPreparedMeshSource)(void *context, const RenderInstance *instance);

// One entry per instance of the world, in its order: the mesh of an
// instance of pass 0, none for the others.
struct ModernPreparedMeshes {
    const RenderWorld *world;
    const RuntimeMesh **meshes;
    uint32_t count;
    uint32_t capacity;
};

// Fills the table for the world, growing it to the instance count; 1
// filled, 0 on a missing argument or when it cannot grow.
int ModernPreparedMeshesPrepare(ModernPreparedMeshes *table, const RenderWorld *world,
                                ModernPreparedMeshSource lookup, void *context);
// The entry of an instance record of the table's world (found by its place
// in the world's instance array); none for a record outside that array or
// past the table's count.
const RuntimeMesh *ModernPreparedMeshesLookup(const ModernPreparedMeshes *table, const RenderInstance *instance);
void ModernPreparedMeshesRelease(ModernPreparedMeshes *table);

// The look-up the native renderer hands to the draw builders: the table's
// entry when a table (the context) is given, else the asset layer's
// resident mesh, never loading anything.
const RuntimeMesh *ModernNativePreparedMeshLookup(void *table, const RenderInstance *instance);
