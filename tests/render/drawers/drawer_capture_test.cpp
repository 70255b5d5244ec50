// The model, course-model and terrain drawers drawing into a captured
// classic frame: every face the real capture keeps agrees with what the
// recording capture saw handed over, and each 3D packet leads back to the
// face that queued it.
#include "data/model_assets.h"
#include "game/draw/draw_3d.h"
#include "game/render/render_state.h"
#include "modern/modern.h"
#include "render/frame_capture.h"
#include "tests/game/draw_terrain_fixture.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

using zvtest::Put16;
using zvtest::Put32;
using zvtest::PutSquare;
using zvtest::RecordedFace;
using zvtest::RecordedScope;

// Clears both the real capture and the recording one before the frame begins, so every scope and
// face seen afterwards belongs to this frame alone and can be compared index by index.
void StartCapture(void)
{
    ModernSetPresentationForTests(1, 0);
    CaptureResetForTests();
    zvtest::ClearRecordedCapture();
    CaptureFrameBegin();
}

// Called from each fixture's TearDown, so it also runs when an ASSERT ends a test early, and the
// next test starts from an empty capture.
void StopCapture(void)
{
    ModernSetPresentationForTests(-1, -1);
    CaptureResetForTests();
}

// Compares one stored face, field by field, with what the drawer handed to the recording capture.
void ExpectFaceAgrees(const CaptureFace &got, const RecordedFace &handed)
{
    const CaptureFaceInput &in = handed.input;
    EXPECT_EQ(got.ownerKind, in.ownerKind);
    EXPECT_EQ(got.primitiveType, in.primitiveType);
    // The three switches become bits 1, 2 and 4; for example, switches {1, 0, 5} give flags 5.
    EXPECT_EQ(got.flags, (in.switches[0] != 0 ? 1 : 0) | (in.switches[1] != 0 ? 2 : 0) | (in.switches[2] != 0 ? 4 : 0));
    EXPECT_EQ(got.attribute, in.attribute);
    EXPECT_EQ(got.cell, in.cellIndex);
    EXPECT_EQ(got.otIndex, in.otIndex);
    EXPECT_EQ(got.depthCue, in.depthCue);
    EXPECT_EQ(got.clut, in.clut);
    EXPECT_EQ(got.page, in.page);
    for (int32_t k = 0; k < 4; k++) {
        EXPECT_EQ(got.vertices[k].x, handed.vertices[k].x);
        EXPECT_EQ(got.vertices[k].y, handed.vertices[k].y);
        EXPECT_EQ(got.vertices[k].z, handed.vertices[k].z);
        EXPECT_EQ(got.vertices[k].pad, 0);
        EXPECT_EQ(got.projected[k], (uint32_t)handed.projected[k]);
        // With four colours each vertex is checked against its own; otherwise all four are checked
        // against the first colour.
        const int32_t c = in.colourCount == 4 ? k : 0;
        EXPECT_EQ(memcmp(got.colours[k], handed.colours + 4 * c, 3), 0);
        EXPECT_EQ(got.colours[k][3], 0);
    }
    const uint8_t none[8] = {};
    // A face handed over without UVs must store eight zero bytes.
    EXPECT_EQ(memcmp(got.uv, handed.hasUv ? handed.uv : none, 8), 0);
}

// Every handed-over face in order, each scope's draw or terrain record, and
// the packets of the 3D scopes linked to their faces.
void ExpectCaptureAgrees(const CaptureSnapshot *s)
{
    // The recorded scopes are walked in order, and these counters step through the snapshot's
    // faces, draws and terrain records alongside them; mode 2 marks a terrain scope.
    int32_t face = 0, draws = 0, terrain = 0;
    for (const RecordedScope &scope : zvtest::g_RecordedScopes) {
        EXPECT_TRUE(scope.closed);
        if (scope.mode == 2) {
            ASSERT_LT(terrain, s->terrainCount);
            // The stored cell count is capped at 64, so a scope id of 70 expects 64 and an id of 3
            // expects 3.
            EXPECT_EQ(s->terrain[terrain].cellCount, scope.id < 64 ? scope.id : 64);
            terrain++;
        } else {
            ASSERT_LT(draws, s->drawCount);
            EXPECT_EQ(s->draws[draws].mode, scope.mode);
            EXPECT_EQ(s->draws[draws].modelId, scope.id);
            EXPECT_EQ(s->draws[draws].courseFlag, scope.courseFlag);
            draws++;
        }
        for (const RecordedFace &handed : scope.faces) {
            SCOPED_TRACE(face);
            ASSERT_LT(face, s->faceCount);
            ExpectFaceAgrees(s->faces[face], handed);
            // The draw or terrain record was counted just above, so the face's owner is the
            // counter minus one.
            EXPECT_EQ(s->faces[face].ownerIndex, scope.mode == 2 ? terrain - 1 : draws - 1);
            face++;
        }
    }
    EXPECT_EQ(face, s->faceCount);
    EXPECT_EQ(draws, s->drawCount);
    EXPECT_EQ(terrain, s->terrainCount);
    EXPECT_EQ(s->overflow[kCaptureOverflowFaces], 0u);
    const CaptureClassicSource *sources = CaptureClassicSources(s);
    ASSERT_NE(sources, nullptr);
    int32_t linked = 0;
    // Only 3D packets must lead back to a face, and the offset must lie inside the face's run.
    for (int32_t i = 0; i < s->packetCount; i++) {
        if ((s->packets[i].flags & kCapturePacket3d) != 0) {
            ASSERT_GE(sources[i].face, 0) << i;
            EXPECT_LT(sources[i].offset, sources[i].size);
            linked++;
        }
    }
    // Requires at least one linked packet, so a capture without 3D packets cannot pass.
    EXPECT_GT(linked, 0);
}

class DrawerCaptureTest : public zvtest::Draw3dTest {
protected:
    void TearDown() override
    {
        StopCapture();
        zvtest::Draw3dTest::TearDown();
    }
    std::vector<uint8_t> m_vertices, m_faces;
};

TEST_F(DrawerCaptureTest, ModelFacesAgreeWithWhatTheDrawerHandedOver)
{
    // One flat and one textured face on a square at depth 256.
    PutSquare(m_vertices, 0, 0, 20, 256);
    // The face stream is laid out by hand: a header word, four vertex indices per face, then the
    // face's remaining bytes.
    Put32(m_faces, 1u << 16);
    for (uint32_t k = 0; k < 4; k++) {
        Put16(m_faces, k);
    }
    const uint8_t flat[8] = {7, 8, 9, 0, 0, (uint8_t)-1, 0, 0};
    m_faces.insert(m_faces.end(), flat, flat + 8);
    Put32(m_faces, 1u << 16 | 1);
    for (uint32_t k = 0; k < 4; k++) {
        Put16(m_faces, k);
    }
    Put32(m_faces, 0x7F400605);
    Put16(m_faces, 0x1211);
    Put16(m_faces, 0x001F);
    Put16(m_faces, 0x2221);
    Put16(m_faces, 0x3231);
    Put32(m_faces, 0x00000200);
    Put32(m_faces, 0);
    // A one-entry model table whose only model is these face bytes; with the bank count at 1,
    // SubmitModel(0) finds it.
    const uint8_t *table[1] = {m_faces.data()};
    g_RenderState.modelTable = table;
    g_RenderState.sharedVertices = m_vertices.data();
    g_RenderState.sharedNormals = nullptr;
    g_ModelBankCount = 1;
    StartCapture();
    SubmitModel(0);
    CaptureFrameEnd();
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
    ASSERT_EQ(zvtest::g_RecordedScopes[0].faces.size(), 2u);
    ExpectCaptureAgrees(CaptureCurrent());
    // Each of the two faces yields one packet.
    EXPECT_EQ(CaptureCurrent()->packetCount, 2);
}

TEST_F(DrawerCaptureTest, CourseModelFacesAgreeWithWhatTheDrawerHandedOver)
{
    SetFarColor(200, 0, 0);
    SetFogNear(512, 256);
    SetDepth(2048);
    PutSquare(m_vertices, 0, 0, 200, 0);
    Put32(m_faces, 2u << 16);
    for (int32_t face = 0; face < 2; face++) {
        for (uint32_t k = 0; k < 4; k++) {
            Put16(m_faces, k);
        }
        const uint8_t rest[8] = {(uint8_t)(10 + face), 20, 30, 0, 0, 4, 0, 0};
        m_faces.insert(m_faces.end(), rest, rest + 8);
    }
    Put32(m_faces, 0);
    NativeCourseModel row{};
    row.vertices = m_vertices.data();
    row.vertexCount = (uint32_t)(m_vertices.size() / 8);
    row.faces = m_faces.data();
    g_RenderState.courseModels = &row;
    g_CourseModelCount = 1;
    StartCapture();
    // Two submissions of the same model give two recorded scopes and two draw records, each with
    // two faces, hence four packets.
    SubmitCourseModel2(0); // depth-cued
    SubmitCourseModel(0);
    CaptureFrameEnd();
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 2u);
    ExpectCaptureAgrees(CaptureCurrent());
    // Only the first draw, from SubmitCourseModel2, is checked for the course depth shift.
    EXPECT_EQ(CaptureCurrent()->draws[0].depthShift, kCourseDepthShift);
    EXPECT_EQ(CaptureCurrent()->packetCount, 4);
    // Sits after the checks, so it is skipped if an ASSERT above stops the test.
    Tesk_GteResetForTests();
}

class DrawerTerrainCaptureTest : public zvtest::DrawTerrainTest {
protected:
    void TearDown() override
    {
        StopCapture();
        zvtest::DrawTerrainTest::TearDown();
    }
};

TEST_F(DrawerTerrainCaptureTest, TerrainFacesAgreeWithWhatTheDrawerHandedOver)
{
    AssetTerrainFace face;
    const uint8_t uv[8] = {0, 0, 64, 0, 0, 64, 64, 64};
    memcpy(face.uv, uv, 8);
    face.clut = 0x7F40;
    face.page = 0x001F;
    face.bias = 3;
    Install({{{3, {face, face}}}, {{2, {face}}}}, zvtest::TerrainSquare(0, 0, 256));
    StartCapture();
    // Four cells are drawn, but only three faces are expected to be handed over.
    const std::vector<TerrainCellDraw> cells = {Cell(0, 0, 1024, 0), Cell(0, 0, 1024, 0xFFFFFFFFu),
                                                Cell(0, 0, 1024, 2), Cell(0, 0, 2048, 1)};
    Draw(cells);
    CaptureFrameEnd();
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
    ASSERT_EQ(zvtest::g_RecordedScopes[0].faces.size(), 3u);
    ExpectCaptureAgrees(CaptureCurrent());
    // The terrain record must keep the cell list exactly as handed to Draw, compared byte for
    // byte.
    EXPECT_EQ(memcmp(CaptureCurrent()->terrain[0].cells, cells.data(), cells.size() * sizeof(TerrainCellDraw)), 0);
}

} // namespace
