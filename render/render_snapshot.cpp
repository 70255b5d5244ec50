// Copying a world into a snapshot and releasing it.
#include "render/render_snapshot.h"

#include <stdlib.h>
#include <string.h>

int32_t RenderWorldSnapshotCopy(RenderWorldSnapshot *destination, const RenderWorld *source)
{
    if (!destination || !source || source->instanceCount > source->instanceCapacity ||
        source->instanceCount > kRenderSnapshotInstanceMax || (source->instanceCount > 0 && !source->instances)) {
        return 0;
    }
    const uint32_t count = source->instanceCount;
    const size_t bytes = (size_t)count * sizeof(RenderInstance);
    RenderInstance *array = destination->ownedInstances;
    // The stored capacity counts only while an owned array exists; a destination with none, zeroed
    // or released, has room for nothing, so any instance forces an allocation.
    uint32_t capacity = array ? destination->world.instanceCapacity : 0;
    if (count > capacity) {
        // The new array first: a failed allocation leaves the destination whole.
        RenderInstance *grown = (RenderInstance *)malloc(bytes);
        if (!grown) {
            return 0;
        }
        memcpy(grown, source->instances, bytes);
        free(array);
        array = grown;
        capacity = count;
    } else if (count > 0) {
        memmove(array, source->instances, bytes); // the source may be this very array
    }
    // When the source is the destination's own world the record is already in place, and memcpy
    // onto an overlapping copy of itself is undefined.
    if (&destination->world != source) {
        memcpy(&destination->world, source, sizeof(*source));
    }
    // The record copy carried the source's pointer and capacity; these lines point it back at the
    // owned array. For example, 5 instances into an owned array of 8 keep capacity 8.
    destination->world.instances = array;
    destination->world.instanceCapacity = capacity;
    destination->ownedInstances = array;
    return 1;
}

void RenderWorldSnapshotRelease(RenderWorldSnapshot *snapshot)
{
    if (!snapshot) {
        return;
    }
    free(snapshot->ownedInstances);
    // Zeroing after the free leaves a record that Copy reads as holding no array, so the snapshot
    // can be filled again.
    memset((void *)snapshot, 0, sizeof(*snapshot));
}
