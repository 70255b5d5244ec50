// Stand-in until the render world's scenery instances land: each submission
// is recorded, the rest of the frame's dropped.
#include "render/game_render_world.h"

// Records are kept in submission order; a clear does not reset the entries themselves, so only the
// first g_RenderWorldSceneryRecordCount of them hold this frame's submissions.
RenderWorldSceneryRecord g_RenderWorldSceneryRecords[kRenderWorldSceneryRecordMax];
int32_t g_RenderWorldSceneryRecordCount;

// Only the count is reset, so the next submission overwrites the record at index 0.
void RenderWorldSceneryRecordsClear(void)
{
    g_RenderWorldSceneryRecordCount = 0;
}

static void RenderWorldRecordScenery(int32_t kind, int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                     const GteMatrix *matrix, int32_t fog, int32_t pass)
{
    // A null matrix or a full array drops the submission silently; once the maximum is reached,
    // every submission is dropped until the next clear.
    if (matrix == nullptr || g_RenderWorldSceneryRecordCount >= kRenderWorldSceneryRecordMax) {
        return;
    }
    // The matrix is copied by value, so the caller may change or reuse its matrix after the call.
    g_RenderWorldSceneryRecords[g_RenderWorldSceneryRecordCount++] = {kind, n, model, x, y, z, *matrix, fog, pass};
}

// The three submitters differ only in the kind tag they store with the record.
void GameRenderWorldSubmitDynamicCourseObject(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                              const GteMatrix *matrix, int32_t fog, int32_t pass)
{
    RenderWorldRecordScenery(kRenderWorldSceneryObject, n, model, x, y, z, matrix, fog, pass);
}

void GameRenderWorldSubmitStartGridScenery(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                           const GteMatrix *matrix, int32_t fog, int32_t pass)
{
    RenderWorldRecordScenery(kRenderWorldSceneryStartGrid, n, model, x, y, z, matrix, fog, pass);
}

void GameRenderWorldSubmitDynamicCourseOverlay(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                               const GteMatrix *matrix, int32_t fog, int32_t pass)
{
    RenderWorldRecordScenery(kRenderWorldSceneryOverlay, n, model, x, y, z, matrix, fog, pass);
}
