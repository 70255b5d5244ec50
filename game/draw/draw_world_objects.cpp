// Course objects: the track's fixed scenery models, drawn only in marked
// cells.
#include "game/draw/draw_world.h"

#include "data/le_read.h"
#include "game/draw/draw_3d.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/track/environment.h"
#include "game/track/track_world.h"
#include "game/track/visible_cells.h"

// Bits of a course object's flags word; which depth-cue bit is tested depends on environment mode
// 4, and the blinking bit overrides the highlighted one.
enum {
    kObjectDepthCued = 1 << 0,
    kObjectDepthCuedMode4 = 1 << 1,
    kObjectHighlighted = 1 << 2,
    kObjectBlinking = 1 << 3,
    kBlinkTimerBit = 1 << 4,   // 16 frames on, 16 off
    kNextClutFlag = 0x10000,   // textured faces take the next CLUT
};

struct CourseObject {
    int32_t model, yaw;
    GteVector position;
    uint32_t flags;
};

// Records are little-endian: signed 16-bit model and yaw, three signed 32-bit position words, then
// the flags word; the model is sign-extended, so 0xFFFF reads as -1, the empty slot skipped by the
// caller.
static CourseObject ReadCourseObject(const uint8_t *at)
{
    CourseObject object{};
    object.model = LeReadS16(at);
    object.yaw = LeReadS16(at + 2);
    object.position.x = LeReadS32(at + 4);
    object.position.y = LeReadS32(at + 8);
    object.position.z = LeReadS32(at + 12);
    object.flags = LeRead32(at + 16);
    return object;
}

// The cell by x / 2048 and z / 2048, rounding toward zero (unlike the
// marked-cell test, which centres its cells).
static int32_t ObjectCellMarked(const GteVector &position)
{
    // Division rounds toward zero, so x = -100 still counts as column 0.
    const int32_t column = position.x / kCellSize, row = position.z / kCellSize;
    if (column < 0 || column >= kTerrainGridSize || row < 0 || row >= kTerrainGridSize) {
        return 0;
    }
    return (int32_t)((g_VisibleCellMask[row] >> column) & 1u);
}

void DrawCourseObjects(void)
{
    if (g_CourseObjects == nullptr || g_VisibleCellMask == nullptr) {
        return;
    }
    for (int32_t i = 0; i < g_CourseObjectCount; i++) {
        const CourseObject object = ReadCourseObject(g_CourseObjects + (uint64_t)i * kCourseObjectSize);
        if (object.model == -1 || !ObjectCellMarked(object.position)) {
            continue;
        }
        GteMatrix placed{};
        // The yaw rotation is built first; MulMatrix2 then leaves camera times yaw in placed,
        // which is loaded together with the object's position.
        BuildRotMatrixY(&placed, object.yaw);
        MulMatrix2(&g_RenderState.cameraMatrix, &placed);
        SetGteObjectMatrix(&object.position, &placed);
        if ((object.flags & kObjectBlinking) != 0) {
            // Blinking objects take the next CLUT while bit 4 of the timer is clear, switching
            // every 16 ticks.
            g_RenderState.objectFlags = (g_AnimTimer & kBlinkTimerBit) == 0 ? kNextClutFlag : 0;
        } else {
            g_RenderState.objectFlags = (object.flags & kObjectHighlighted) != 0 ? kNextClutFlag : 0;
        }
        // Objects whose chosen cue bit is set go through the second submit routine.
        const uint32_t cueBit = g_IsEnvironmentMode4 != 0 ? kObjectDepthCuedMode4 : kObjectDepthCued;
        if ((object.flags & cueBit) != 0) {
            SubmitCourseModel2(object.model);
        } else {
            SubmitCourseModel(object.model);
        }
    }
}
