// Course objects drawn in marked cells only, placed by the camera matrix
// times their yaw, with the per-object flag word and depth cueing their
// flags ask for. The camera sits at the origin with no rotation, the
// fixture's projection (centre (160, 120), distance 256); a quarter-turn yaw
// takes a model vertex (x, y, z) to (-z, y, x), so corners can be worked by
// hand. What was drawn is read from the recording capture.
#include "data/model_assets.h"
#include "game/camera/game_camera.h"
#include "game/draw/draw_world.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/track/environment.h"
#include "game/track/track_world.h"
#include "game/track/visible_cells.h"
#include "tests/game/draw_3d_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zvtest::Put16;
using zvtest::Put32;
using zvtest::Xy;

constexpr uint16_t kClut = 0x7C00;

class CourseObjectsTest : public zvtest::Draw3dTest {
protected:
    void SetUp() override
    {
        Draw3dTest::SetUp();
        m_savedCamera = g_Camera;
        m_savedObjects = g_CourseObjects;
        m_savedObjectCount = g_CourseObjectCount;
        m_savedMode4 = g_IsEnvironmentMode4;
        g_Camera = GameCamera{};
        GteMatrix identity{};
        identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 4096;
        g_RenderState.cameraMatrix = identity;
        g_VisibleCellMask = m_mask;
        g_IsEnvironmentMode4 = 0;
        // One textured face (type 1) standing across x = 0: after a quarter
        // turn it faces the camera, 32 units square.
        const int32_t corners[4][3] = {{0, -16, 16}, {0, -16, -16}, {0, 16, 16}, {0, 16, -16}};
        for (const int32_t *v : corners) {
            zvtest::PutVertex(m_vertices, v[0], v[1], v[2]);
        }
        Put16(m_faces, 1);
        Put16(m_faces, 1);
        for (uint32_t k = 0; k < 4; k++) {
            Put16(m_faces, k);
        }
        const uint8_t colour[4] = {100, 110, 120, 0};
        m_faces.insert(m_faces.end(), colour, colour + 4);
        Put32(m_faces, (uint32_t)kClut << 16);
        Put16(m_faces, 0x000F);
        Put16(m_faces, 0x001F);
        Put16(m_faces, 0x0F00);
        Put16(m_faces, 0x0F0F);
        Put32(m_faces, 0);
        Put32(m_faces, 0); // the ending group
        for (NativeCourseModel &row : m_rows) {
            row.vertices = m_vertices.data();
            row.vertexCount = 4;
            row.faces = m_faces.data();
        }
        g_RenderState.courseModels = m_rows;
        g_CourseModelCount = 2;
    }
    void TearDown() override
    {
        g_Camera = m_savedCamera;
        g_CourseObjects = m_savedObjects;
        g_CourseObjectCount = m_savedObjectCount;
        g_IsEnvironmentMode4 = m_savedMode4;
        g_VisibleCellMask = nullptr;
        Draw3dTest::TearDown();
    }
    void AddObject(int32_t model, int32_t yaw, int32_t x, int32_t y, int32_t z, uint32_t flags)
    {
        Put16(m_objects, (uint16_t)model);
        Put16(m_objects, (uint16_t)yaw);
        Put32(m_objects, (uint32_t)x);
        Put32(m_objects, (uint32_t)y);
        Put32(m_objects, (uint32_t)z);
        Put32(m_objects, flags);
        g_CourseObjects = m_objects.data();
        g_CourseObjectCount = (int32_t)(m_objects.size() / 20);
    }

    uint32_t m_mask[32] = {};
    std::vector<uint8_t> m_vertices, m_faces, m_objects;
    NativeCourseModel m_rows[2] = {};

private:
    GameCamera m_savedCamera;
    const uint8_t *m_savedObjects = nullptr;
    int32_t m_savedObjectCount = 0;
    int32_t m_savedMode4 = 0;
};

TEST_F(CourseObjectsTest, OnlyObjectsInMarkedCellsAreDrawnWherePlaced)
{
    m_mask[0] = 1u;        // cell (0, 0)
    m_mask[31] = 1u << 31; // cell (31, 31)
    AddObject(0, 1024, -1, 0, 64, 0);                  // x = -1 lies in column 0
    AddObject(1, 1024, -2049, 0, 64, 0);               // column -1
    AddObject(-1, 1024, 100, 0, 64, 0);                // no model
    AddObject(1, 1024, 2048, 0, 64, 0);                // cell (1, 0) is not marked
    AddObject(1, 0, 31 * 2048 + 5, 0, 31 * 2048 + 5, 0); // cell (31, 31)
    AddObject(1, 0, 65536, 0, 64, 0);                  // column 32
    DrawCourseObjects();
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 2u);
    EXPECT_EQ(zvtest::g_RecordedScopes[0].id, 0);
    EXPECT_EQ(zvtest::g_RecordedScopes[1].id, 1);
    // The first object's translation is (-1, 0, 64) x 4; its corners turn
    // to (-16, -16, 0) .. (16, 16, 0) around it.
    ASSERT_EQ(zvtest::g_RecordedScopes[0].faces.size(), 1u);
    const int32_t *corners = zvtest::g_RecordedScopes[0].faces[0].projected;
    EXPECT_EQ((uint32_t)corners[0], Xy(140, 104));
    EXPECT_EQ((uint32_t)corners[1], Xy(172, 104));
    EXPECT_EQ((uint32_t)corners[2], Xy(140, 136));
    EXPECT_EQ((uint32_t)corners[3], Xy(172, 136));
}

TEST_F(CourseObjectsTest, FlagsPickTheClutAndDepthCue)
{
    struct Row {
        uint32_t flags;
        int32_t timer, mode4;
        bool nextClut;
        int32_t cued;
    };
    const Row rows[] = {
        {0, 0, 0, false, 0},  {8, 0, 0, true, 0},   {8, 15, 0, true, 0},  {8, 16, 0, false, 0},
        {8, 31, 0, false, 0}, {8, 32, 0, true, 0},  {4, 16, 0, true, 0},  {12, 16, 0, false, 0},
        {1, 0, 0, false, 1},  {2, 0, 0, false, 0},  {1, 0, 1, false, 0},  {2, 0, 1, false, 1},
        {3, 0, 1, false, 1},
    };
    m_mask[0] = 1u;
    AddObject(0, 1024, 0, 0, 64, 0);
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "flags " << row.flags << " timer " << row.timer << " mode 4 "
                                          << row.mode4);
        m_objects[16] = (uint8_t)row.flags;
        g_AnimTimer = row.timer;
        g_IsEnvironmentMode4 = row.mode4;
        zvtest::ClearRecordedCapture();
        UseContext(1);
        DrawCourseObjects();
        ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
        EXPECT_EQ(zvtest::g_RecordedScopes[0].courseFlag, row.cued);
        ASSERT_EQ(zvtest::g_RecordedScopes[0].faces.size(), 1u);
        EXPECT_EQ(zvtest::g_RecordedScopes[0].faces[0].input.clut, kClut + (row.nextClut ? 1 : 0));
        EXPECT_EQ(g_RenderState.objectFlags, row.nextClut ? 0x10000 : 0);
    }
}

} // namespace
