// The replay's vertex and batch arrays: fixed capacities made with the
// frame resources; consecutive primitives of one state share a batch, and
// what does not fit is dropped for the rest of the frame.
#include "modern/modern_overlay.h"

#include <stdlib.h>
#include <string.h>

// Returns 1 with both arrays zero-filled, or 0 with the list left empty. A zero capacity or null
// list is refused before anything is freed, so the old arrays survive that case.
int ModernOverlayBatchesAllocate(OverlayBatchList *list, uint32_t vertexCapacity, uint32_t batchCapacity)
{
    if (list == nullptr || vertexCapacity == 0 || batchCapacity == 0) {
        return 0;
    }
    // Frees the arrays of an earlier allocation, so calling this again resizes the list rather
    // than keeping the old arrays.
    ModernOverlayBatchesRelease(list);
    list->vertices = (OverlayVertex *)calloc(vertexCapacity, sizeof(OverlayVertex));
    list->batches = (OverlayBatch *)calloc(batchCapacity, sizeof(OverlayBatch));
    if (list->vertices == nullptr || list->batches == nullptr) {
        ModernOverlayBatchesRelease(list);
        return 0;
    }
    list->vertexCapacity = vertexCapacity;
    list->batchCapacity = batchCapacity;
    return 1;
}

void ModernOverlayBatchesRelease(OverlayBatchList *list)
{
    if (list == nullptr) {
        return;
    }
    free(list->vertices);
    free(list->batches);
    *list = OverlayBatchList{};
}

// Keeps the arrays and capacities and only zeroes the counts. The group and layer set here are
// stamped on every batch begun until the next reset.
void ModernOverlayBatchesReset(OverlayBatchList *list, uint8_t group, uint8_t layer)
{
    list->vertexCount = 0;
    list->batchCount = 0;
    list->group = group;
    list->layer = layer;
}

static bool SameScissor(const OverlayBatch &batch, const OverlayRect *scissor)
{
    if (scissor == nullptr) {
        return !batch.hasScissor;
    }
    return batch.hasScissor && batch.scissorX == scissor->x && batch.scissorY == scissor->y &&
           batch.scissorWidth == scissor->width && batch.scissorHeight == scissor->height;
}

// Only the last batch is ever reused, so each batch's vertices stay one contiguous range from
// firstVertex. A change of state and back starts a new batch. Returns nullptr once the batch array
// is full, which turns the following push into a no-op.
OverlayBatch *ModernOverlayBatchesBegin(OverlayBatchList *list, uint8_t pipeline, const OverlayRect *scissor)
{
    if (list->batchCount > 0) {
        OverlayBatch &last = list->batches[list->batchCount - 1];
        if (last.pipeline == pipeline && last.group == list->group && last.layer == list->layer &&
            SameScissor(last, scissor)) {
            return &last;
        }
    }
    if (list->batchCount >= list->batchCapacity) {
        return nullptr;
    }
    OverlayBatch &batch = list->batches[list->batchCount++];
    batch = OverlayBatch{};
    batch.pipeline = pipeline;
    batch.group = list->group;
    batch.layer = list->layer;
    if (scissor != nullptr) {
        batch.hasScissor = 1;
        batch.scissorX = scissor->x;
        batch.scissorY = scissor->y;
        batch.scissorWidth = scissor->width;
        batch.scissorHeight = scissor->height;
    }
    batch.firstVertex = list->vertexCount;
    return &batch;
}

int ModernOverlayBatchesPush(OverlayBatchList *list, OverlayBatch *batch, const OverlayVertex *vertices, uint32_t n)
{
    // Written as a subtraction so that count plus n cannot wrap. A refused push adds nothing, and
    // a batch left with no vertices is skipped when drawn.
    if (batch == nullptr || n > list->vertexCapacity - list->vertexCount) {
        return 0;
    }
    memcpy(&list->vertices[list->vertexCount], vertices, (size_t)n * sizeof(OverlayVertex));
    list->vertexCount += n;
    batch->vertexCount += n;
    return 1;
}

void ModernOverlayBatchesEmitQuad(OverlayBatchList *list, OverlayBatch *batch, const OverlayVertex quad[4])
{
    // Corners come as top-left, top-right, bottom-left, bottom-right, as the replay builds them,
    // so the triangles are 0-1-2 and 1-3-2. A refused push is ignored.
    const OverlayVertex triangles[6] = {quad[0], quad[1], quad[2], quad[1], quad[3], quad[2]};
    ModernOverlayBatchesPush(list, batch, triangles, 6);
}

void ModernOverlayBatchesEmitTriangle(OverlayBatchList *list, OverlayBatch *batch, const OverlayVertex triangle[3])
{
    ModernOverlayBatchesPush(list, batch, triangle, 3);
}
