/*
 * Prepares and restores global state around each 3D drawer test. SetUp saves the model counts and
 * animation timer for TearDown to restore and clears the recorded capture, as TearDown does. It
 * puts the geometry library on an identity rotation (4096 is 1.0 in its 4.12 fixed point), with
 * zero translation, offset (160, 120) and distance 256. The screen is 320 by 240 with menu and
 * course depth shifts, and each test starts on a new frame number.
 */
#include "tests/game/draw_3d_fixture.h"

#include "data/model_assets.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"

namespace zvtest {

// Shared by all tests and only counted up, so each NextFrame value differs from every earlier one
// in the run.
static int32_t s_nextFrame = 0x40000000;

void Draw3dTest::SetUp()
{
    FrameContextTest::SetUp();
    m_savedModelCount = g_ModelBankCount;
    m_savedCourseCount = g_CourseModelCount;
    m_savedAnimTimer = g_AnimTimer;
    ClearRecordedCapture();
    InitGeom();
    SetGeomOffset(160, 120);
    SetGeomScreen(256);
    GteMatrix identity{};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 4096;
    SetRotMatrix(&identity);
    SetTransMatrix(&identity);
    g_RenderState.screen = {0, 0, 319, 239};
    g_RenderState.modelDepthShift = kModelDepthShiftMenu;
    g_RenderState.courseDepthShift = kCourseDepthShift;
    g_RenderState.secondDepthShift = kCourseDepthShift;
    g_RenderState.mirrorFlag = 0;
    g_RenderState.objectFlags = 0;
    UseAuxiliaryModelTextures(0);
    NextFrame();
}

void Draw3dTest::TearDown()
{
    g_ModelBankCount = m_savedModelCount;
    g_CourseModelCount = m_savedCourseCount;
    g_AnimTimer = m_savedAnimTimer;
    UseAuxiliaryModelTextures(0);
    ClearRecordedCapture();
    FrameContextTest::TearDown();
}

uint32_t Draw3dTest::Project(const GteShortVector &v)
{
    int32_t sxy = 0, p = 0, flag = 0;
    RotTransPers(&v, &sxy, &p, &flag);
    return (uint32_t)sxy;
}

void Draw3dTest::SetDepth(int32_t z)
{
    // SetTransMatrix takes only the translation, so the zero rotation rows here leave the identity
    // rotation in place.
    GteMatrix m{};
    m.t[2] = z;
    SetTransMatrix(&m);
}

void Draw3dTest::NextFrame(void)
{
    g_FrameCounter = s_nextFrame++;
}

void PutSquare(std::vector<uint8_t> &out, int32_t cx, int32_t cy, int32_t s, int32_t z, bool reversed)
{
    const int32_t xs[4] = {cx - s, cx + s, cx - s, cx + s};
    const int32_t ys[4] = {cy - s, cy - s, cy + s, cy + s};
    for (int32_t k = 0; k < 4; k++) {
        // k ^ 1 swaps corners 0 with 1 and 2 with 3, reversing the winding.
        const int32_t c = reversed ? k ^ 1 : k;
        PutVertex(out, xs[c], ys[c], z);
    }
}

GteShortVector ReadVertex(const std::vector<uint8_t> &table, uint32_t index)
{
    GteShortVector v{};
    // Vertex records are 8 bytes: signed 16-bit little-endian x, y, z, then two bytes of padding.
    v.x = LeReadS16(&table[index * 8]);
    v.y = LeReadS16(&table[index * 8 + 2]);
    v.z = LeReadS16(&table[index * 8 + 4]);
    return v;
}

} // namespace zvtest
