// The scenery kinds' shared steps: course type, model resolution and
// placing an object in the geometry unit.
#include "data/model_assets.h"
#include "game/draw/draw_3d.h"
#include "game/math/game_math.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scenery/scenery_local.h"

// kModelsNeeded is 2 because an out-of-range index falls back to model 1, which exists only when a
// source holds at least two models.
enum {
    kLastNamedCourse = 7,
    kRaisedCourseType = 3,
    kFallbackModel = 1,
    kModelsNeeded = 2, // the fallback model must exist
};

int32_t SceneryCourseType(void)
{
    return RecordCourseIndex(g_CourseIndex);
}

// The raised placements apply only to course type 3 on course indices up to 7; a type-3 course
// with index 9 keeps the ground placements.
int32_t SceneryRaisedLayout(void)
{
    return SceneryCourseType() == kRaisedCourseType && g_CourseIndex <= kLastNamedCourse;
}

// Any nonzero g_RaceSeries gives 1, so the result can index the two-entry start-grid tables.
int32_t SceneryDirection(void)
{
    return g_RaceSeries != 0 ? 1 : 0;
}

// Returns -1 for a source of fewer than two models, which the draw helpers treat as "draw
// nothing"; otherwise an index outside 0..count-1 becomes 1. With 64 models, 62 stays 62 and 70
// becomes 1.
static int32_t ResolveModel(int32_t model, int32_t count)
{
    if (count < kModelsNeeded) {
        return -1;
    }
    return model >= 0 && model < count ? model : kFallbackModel;
}

int32_t SceneryCourseModel(int32_t model)
{
    return ResolveModel(model, g_CourseModelCount);
}

int32_t SceneryBankModel(int32_t slot, int32_t model)
{
    // The bank is selected before its count is read, so the count checked is the one for slot.
    SelectModelBank(slot);
    return ResolveModel(model, g_ModelBankCount);
}

// The result is the yaw turn times the second rotation, since MulMatrix2 writes the product into
// its second argument.
void SceneryYawMatrix(GteMatrix *out, int32_t yaw, void (*second)(GteMatrix *, int32_t), int32_t angle)
{
    GteMatrix turn{};
    *out = GteMatrix{};
    BuildRotMatrixY(&turn, yaw);
    second(out, angle);
    MulMatrix2(&turn, out);
}

void SceneryPlaceWorld(int32_t x, int32_t y, int32_t z, const GteMatrix *world)
{
    GteMatrix placed = *world;
    // Camera times object rotation, so the object is placed in view space before the GTE receives
    // it.
    MulMatrix2(&g_RenderState.cameraMatrix, &placed);
    const GteVector position = {x, y, z, 0};
    SetGteObjectMatrix(&position, &placed);
}

void SceneryDrawCourseObject(const SceneryCourseDraw *draw)
{
    if (draw->model < 0) {
        return;
    }
    // The flag word stays set for the direct submission below and is put back only on the path
    // that returns early.
    const int32_t saved = g_RenderState.objectFlags;
    g_RenderState.objectFlags = draw->flagWord;
    draw->submit(draw->n, draw->model, draw->x, draw->y, draw->z, draw->world, draw->fog, 0);
    if (draw->visible == 0) {
        g_RenderState.objectFlags = saved;
        return;
    }
    SceneryPlaceWorld(draw->x, draw->y, draw->z, draw->world);
    // depthCue chooses between the two course-model submit calls.
    if (draw->depthCue != 0) {
        SubmitCourseModel2(draw->model);
    } else {
        SubmitCourseModel(draw->model);
    }
}

void SceneryDrawBankModel(int32_t slot, int32_t model, int32_t x, int32_t y, int32_t z, const GteMatrix *matrix)
{
    const int32_t resolved = SceneryBankModel(slot, model);
    if (resolved < 0) {
        return;
    }
    // Bank models always draw with flag word 0. The matrix goes to the GTE as given, without the
    // camera product that SceneryPlaceWorld applies.
    g_RenderState.objectFlags = 0;
    const GteVector position = {x, y, z, 0};
    SetGteObjectMatrix(&position, matrix);
    SubmitModel(resolved);
}
