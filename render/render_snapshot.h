// A render world with an instance array of its own: the modern renderer's
// copy of the world it draws, independent of the publisher's rotating
// worlds, and the file the diagnostics write it to.
#pragma once

#include "render/render_world.h"

#include <stdint.h>

enum {
    kRenderSnapshotInstanceMax = 1000000,
    kRenderSnapshotVersion = 11, // written; versions 1..11 are read
};

// world.instances and world.instanceCapacity describe the owned array.
struct RenderWorldSnapshot {
    RenderWorld world;
    RenderInstance *ownedInstances; // freed by RenderWorldSnapshotRelease
};

// 1 after copying the world record and its instances; 0 (the destination
// untouched) when either is missing, the source holds more than its
// capacity or 1,000,000 instances, or instances without an array, or
// memory runs out. The destination's array is reused when it holds
// enough; otherwise one of exactly the count replaces it. The source may be
// the destination's own world.
int32_t RenderWorldSnapshotCopy(RenderWorldSnapshot *destination, const RenderWorld *source);
// Frees the owned array and zeroes the record.
void RenderWorldSnapshotRelease(RenderWorldSnapshot *snapshot);

// The snapshot file (version 11) at path, replaced whole through path +
// ".tmp": 1 when written. Everything is checked before the temporary is
// made, and a failed write removes it; an existing temporary fails the
// write and is left alone.
int32_t RenderWorldSnapshotWrite(const char *path, const RenderWorldSnapshot *snapshot);
// A snapshot file of versions 1..11, every field checked: 1 when it read
// whole, the snapshot then owning an array of exactly the count; 0 with
// the snapshot unchanged.
int32_t RenderWorldSnapshotRead(const char *path, RenderWorldSnapshot *snapshot);
