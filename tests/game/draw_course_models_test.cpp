// Course-model drawing: faces placed by hand, packets read back through the
// ordering-table walker, screen positions from RotTransPers. The camera sits
// so a vertex at depth 0 lands at depth Z; a vertex's projected depth is
// Z / 4, the face's depth index J = (2 × (Z / 4 >> 3)) >> 3 for a face
// parallel to the screen, and its subdivision depth (Z / 4) >> 10.
#include "data/model_assets.h"
#include "game/draw/draw_3d.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "tests/game/draw_3d_fixture.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

namespace {

using zvtest::Colour;
using zvtest::Put16;
using zvtest::Put32;
using zvtest::PutSquare;
using zvtest::UvClut;

// Builds one course model by hand. m_vertices holds the vertex bytes and m_faces holds the groups
// of face records. Each group starts with a 32-bit header whose upper 16 bits are the face count
// and whose low bits are the type, and the faces end at a zero word.
class DrawCourseModelsTest : public zvtest::Draw3dTest {
protected:
    void Install(void)
    {
        // The row holds raw pointers into the vectors, so Install has to run after the last Put
        // call; a later push could reallocate and leave the row on old storage.
        m_row.vertices = m_vertices.data();
        // The count treats each vertex as 8 bytes, so the one square's four vertices give 4.
        m_row.vertexCount = (uint32_t)(m_vertices.size() / 8);
        m_row.faces = m_faces.data();
        g_RenderState.courseModels = &m_row;
        // A count of 1 makes 0 the only index SubmitCourseModel draws; the last tests submit -1
        // and 1 and get nothing.
        g_CourseModelCount = 1;
    }
    void Reset(void)
    {
        // Each table row starts from nothing: context 1 again and no recorded scopes, so the row's
        // scope is index 0, and empty vectors for the new square and faces.
        UseContext(1);
        zvtest::ClearRecordedCapture();
        m_vertices.clear();
        m_faces.clear();
    }
    void PutCorners(void)
    {
        // Each face refers to vertices 0..3, the single square PutSquare writes.
        for (uint32_t k = 0; k < 4; k++) {
            Put16(m_faces, k);
        }
    }
    void PutFlat(uint8_t r, uint8_t g, uint8_t b, int8_t bias)
    {
        // A flat face is 16 bytes: four 16-bit corner indices, then r, g and b, two zero bytes,
        // the signed bias at byte 13 and two zero bytes.
        PutCorners();
        const uint8_t rest[8] = {r, g, b, 0, 0, (uint8_t)bias, 0, 0};
        m_faces.insert(m_faces.end(), rest, rest + 8);
    }
    // Types 1..3: the textured fields, then for 2 and 3 the level bases and
    // the window word.
    void PutTextured(int32_t type, uint32_t word0, const uint8_t uv[6], int8_t bias, uint8_t columnBase,
                     uint8_t rowBase, uint32_t window)
    {
        // The layout is corners at bytes 0..7, colour at 8, word 0 at 12, the u1 v1 word at 16,
        // the page at 18, u2 v2 at 20 and u3 v3 at 22, then the tail at 24.
        PutCorners();
        const uint8_t colour[4] = {100, 110, 120, 0};
        m_faces.insert(m_faces.end(), colour, colour + 4);
        // Word 0 keeps u0 in its low byte, v0 above it and the CLUT in the upper 16 bits:
        // 0x7F4006FF gives u0 0xFF, v0 0x06 and CLUT 0x7F40.
        Put32(m_faces, word0);
        Put16(m_faces, (uint32_t)uv[1] << 8 | uv[0]);
        // The page is fixed at 0x001F, which is why the second corner's expected uv word carries
        // 0x1F.
        Put16(m_faces, 0x001F);
        Put16(m_faces, (uint32_t)uv[3] << 8 | uv[2]);
        Put16(m_faces, (uint32_t)uv[5] << 8 | uv[4]);
        const uint8_t tail[4] = {0, (uint8_t)bias, columnBase, rowBase};
        // Type 1 takes only the zero byte and the bias at byte 25. Types 2 and 3 also take the
        // column and row bases at bytes 26 and 27.
        m_faces.insert(m_faces.end(), tail, tail + (type == 1 ? 2 : 4));
        if (type != 1) {
            // The window word at byte 28 brings types 2 and 3 to 32 bytes.
            Put32(m_faces, window);
        } else {
            m_faces.push_back(0); // 28 bytes
            m_faces.push_back(0);
        }
    }
    std::vector<uint32_t> Corners(void) const
    {
        // Expected packed screen positions come from the fixture's Project over the same vertex
        // bytes, so they follow whatever camera SetDepth set.
        std::vector<uint32_t> out;
        for (uint32_t k = 0; k < 4; k++) {
            out.push_back(Project(zvtest::ReadVertex(m_vertices, k)));
        }
        return out;
    }

    std::vector<uint8_t> m_vertices, m_faces;
    NativeCourseModel m_row{};
};

const uint8_t kUv[6] = {64, 0, 0, 32, 64, 32}; // u1 v1, u2 v2, u3 v3 (u0, v0 in word 0)

// Each row places the square at depth 0 and moves the camera with SetDepth, so the projected depth
// is Z / 4. A face is queued at entry 128 + J + bias only while J runs from 1 to 447. The capture
// scope opens and closes whether or not anything is queued.
TEST_F(DrawCourseModelsTest, DepthIndexBoundsAndBias)
{
    struct Row {
        int32_t z, bias;
        int32_t entry; // -1 nothing
    } rows[] = {
        {64, 0, -1},         // (2 × 2) >> 3 = 0
        {128, 0, 129},       // (2 × 4) >> 3 = 1
        {57216, 0, 575},     // (2 × 1788) >> 3 = 447
        {57216, -128, 447},
        {57216, 127, 702},
        {57344, 0, -1},      // 448
        {64000, 0, -1},      // 500: nothing while the depth limit is 0
    };
    for (const Row &row : rows) {
        // z × 1000 + bias gives each row one number for the trace.
        SCOPED_TRACE(row.z * 1000 + row.bias);
        Reset();
        SetDepth(row.z);
        // The half-size Z / 16 grows with distance, so the square's screen size stays the same. By
        // the 512-to-64-pixel ratio at depth 2048 used further down, that is 16 pixels.
        PutSquare(m_vertices, 0, 0, row.z / 16, 0);
        // One face of type 0, the flat type.
        Put32(m_faces, 1u << 16);
        PutFlat(10, 20, 30, (int8_t)row.bias);
        // The zero header ends the groups.
        Put32(m_faces, 0);
        Install();
        SubmitCourseModel(0);
        const std::vector<zvtest::OtPacket> packets = Packets();
        ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
        EXPECT_TRUE(zvtest::g_RecordedScopes[0].closed);
        if (row.entry < 0) {
            EXPECT_TRUE(packets.empty());
            EXPECT_TRUE(zvtest::g_RecordedScopes[0].faces.empty());
            continue;
        }
        ASSERT_EQ(packets.size(), 1u);
        const std::vector<uint32_t> c = Corners();
        // Worked case: Z 57216 gives 14304, and >> 3 gives 1788. (2 × 1788) >> 3 = 447, so the
        // entry is 575. Bias -128 brings it to 447 and 127 to 702.
        EXPECT_EQ(packets[0].entry, row.entry);
        // A flat quad is a colour word with code 0x28, then the four screen positions and no uv.
        EXPECT_EQ(packets[0].words, (std::vector<uint32_t>{Colour(0x28, 10, 20, 30), c[0], c[1], c[2], c[3]}));
        ASSERT_EQ(zvtest::g_RecordedScopes[0].faces.size(), 1u);
        EXPECT_EQ(zvtest::g_RecordedScopes[0].faces[0].input.otIndex, row.entry);
    }
}

TEST_F(DrawCourseModelsTest, FacingFollowsTheMirrorFlag)
{
    // Each shared row gives the mirror flag, whether the square is wound the other way, and
    // whether the face should come out. So which winding is dropped is checked against the flag.
    for (const zvtest::FacingRow &row : zvtest::kFacingRows) {
        SCOPED_TRACE(row.mirror * 10 + row.reversed);
        Reset();
        SetDepth(2048);
        PutSquare(m_vertices, 0, 0, 200, 0, row.reversed);
        Put32(m_faces, 1u << 16);
        PutFlat(1, 2, 3, 0);
        Put32(m_faces, 0);
        Install();
        g_RenderState.mirrorFlag = row.mirror;
        SubmitCourseModel(0);
        EXPECT_EQ(Packets().size(), row.drawn ? 1u : 0u);
    }
}

// A textured face is modulated by its colour (code 0x2C); type 3 adds the
// timer to each u, v word: u 0xFF + 5 carries into v, and 0xFFFF wraps to 4
// without touching the CLUT.
TEST_F(DrawCourseModelsTest, TexturedFacesAndScroll)
{
    // For type 1 the expected first uv word differs only by objectFlags, which is added to word 0:
    // 0x10000 raises the CLUT from 0x7F40 to 0x7F41.
    struct Row {
        int32_t type;
        uint32_t word0;
        int32_t flags;
        uint32_t expectedUvClut;
    } rows[] = {
        {1, 0x7F4006FF, 0, UvClut(0xFF, 0x06, 0x7F40)},
        {1, 0x7F4006FF, 0x10000, UvClut(0xFF, 0x06, 0x7F41)},
        {3, 0x7F4006FF, 0, UvClut(0x04, 0x07, 0x7F40)},
        {3, 0x7F40FFFF, 0, UvClut(0x04, 0x00, 0x7F40)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type * 100 + row.flags);
        Reset();
        SetDepth(22528); // subdivision depth 5: levels clamp to 0
        PutSquare(m_vertices, 0, 0, 2000, 0);
        // The header carries one face and, in its low bits, the row's type.
        Put32(m_faces, 1u << 16 | (uint32_t)row.type);
        PutTextured(row.type, row.word0, kUv, 0, 3, 1, 0);
        Put32(m_faces, 0);
        Install();
        g_RenderState.objectFlags = row.flags;
        // The timer is 133, but only 5 reaches the coordinates, as t below shows for type 3.
        g_AnimTimer = 128 + 5;
        SubmitCourseModel(0);
        const std::vector<zvtest::OtPacket> packets = Packets();
        const std::vector<uint32_t> c = Corners();
        const uint32_t t = row.type == 3 ? 5 : 0;
        // In type 3 the same 5 lands on each corner's u: 64 becomes 69 and 0 becomes 5. Only the
        // first two uv words carry the CLUT and the page.
        const std::vector<uint32_t> quad = {Colour(0x2C, 100, 110, 120), c[0], row.expectedUvClut,
                                            c[1], UvClut(64 + t, 0, 0x1F), c[2], UvClut(0 + t, 32, 0),
                                            c[3], UvClut(64 + t, 32, 0)};
        // Type 1 has no window, so it gives one packet. Types 2 and 3 bracket the quad even when
        // the window word is 0.
        if (row.type == 1) {
            ASSERT_EQ(packets.size(), 1u);
            EXPECT_EQ(packets[0].words, quad);
        } else {
            // Window set, the quad, the reset, in drawing order.
            ASSERT_EQ(packets.size(), 3u);
            EXPECT_EQ(packets[1].words, quad);
        }
        // J = (2 × (22528 / 4 >> 3)) >> 3 = 176.
        EXPECT_EQ(packets[0].entry, 128 + 176);
    }
}

TEST_F(DrawCourseModelsTest, WindowWrapIsDrawnSetQuadReset)
{
    SetDepth(22528);
    PutSquare(m_vertices, 0, 0, 2000, 0);
    Put32(m_faces, 1u << 16 | 2);
    // Bias -2 and window 0xFFF12345. Only the low 20 bits, 0x12345, reach the set command
    // 0xE2012345 and the capture, and 0xE2000000 resets afterwards.
    PutTextured(2, 0x7F400000, kUv, -2, 3, 1, 0xFFF12345);
    Put32(m_faces, 0);
    Install();
    // Auxiliary textures raise the page from 0x1F to 0x21F, seen in the second uv word and the
    // capture.
    UseAuxiliaryModelTextures(1);
    SubmitCourseModel(0);
    const std::vector<zvtest::OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].words, (std::vector<uint32_t>{0xE2012345u, 0}));
    EXPECT_EQ(packets[1].code, 0x2Cu);
    EXPECT_EQ(packets[1].words[4], UvClut(64, 0, 0x21F));
    EXPECT_EQ(packets[2].words, (std::vector<uint32_t>{0xE2000000u, 0}));
    for (const zvtest::OtPacket &packet : packets) {
        // The set, the quad and the reset all sit at entry 176 + 128 - 2 = 302.
        EXPECT_EQ(packet.entry, 128 + 176 - 2);
    }
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
    ASSERT_EQ(zvtest::g_RecordedScopes[0].faces.size(), 1u);
    const zvtest::RecordedFace &face = zvtest::g_RecordedScopes[0].faces[0];
    EXPECT_EQ(face.input.textureWindow, 0xFFF12345u & 0xFFFFF);
    EXPECT_EQ(face.input.page, 0x21F);
    EXPECT_EQ(face.input.primitiveType, 1);
}

// At depth 2048 the square of half-size 512 projects to (96, 56)..(224, 184);
// bases (3, 1) at subdivision depth 0 give 8 × 2 cells of 16 × 64 pixels and
// u, v steps of 8 and 16.
TEST_F(DrawCourseModelsTest, SubdividedFacesCutIntoCells)
{
    // 2048 / 4 = 512, and >> 10 gives subdivision depth 0, so the bases stand: 2^3 columns by 2^1
    // rows. That splits 128 screen pixels into 16-wide and 64-tall cells, and u 0..64 and v 0..32
    // into steps of 8 and 16.
    SetDepth(2048);
    PutSquare(m_vertices, 0, 0, 512, 0);
    Put32(m_faces, 1u << 16 | 2);
    PutTextured(2, 0x7F400000, kUv, 0, 3, 1, 0x12345);
    Put32(m_faces, 0);
    Install();
    SubmitCourseModel(0);
    const std::vector<zvtest::OtPacket> packets = Packets();
    // 16 cells with a set, a quad and a reset each make 48 packets.
    ASSERT_EQ(packets.size(), 8u * 2u * 3u);
    // The first cell queued is drawn last: the reset, the quad, the set.
    const std::vector<uint32_t> first = {Colour(0x2C, 100, 110, 120), zvtest::Xy(96, 56),  UvClut(0, 0, 0x7F40),
                                         zvtest::Xy(112, 56),          UvClut(8, 0, 0x1F), zvtest::Xy(96, 120),
                                         UvClut(0, 16, 0),             zvtest::Xy(112, 120), UvClut(8, 16, 0)};
    // Packets 45..47 are the first cell's triple: the top-left cell, x 96..112, y 56..120.
    EXPECT_EQ(packets[46].words, first);
    const std::vector<uint32_t> last = {Colour(0x2C, 100, 110, 120), zvtest::Xy(208, 120), UvClut(56, 16, 0x7F40),
                                        zvtest::Xy(224, 120),         UvClut(64, 16, 0x1F), zvtest::Xy(208, 184),
                                        UvClut(56, 32, 0),            zvtest::Xy(224, 184), UvClut(64, 32, 0)};
    // Packets 0..2 belong to the last cell queued, at the bottom right.
    EXPECT_EQ(packets[1].words, last);
    // Each triple in drawing order opens with the window set and closes with the reset.
    for (size_t k = 0; k < packets.size(); k += 3) {
        EXPECT_EQ(packets[k].words[0], 0xE2012345u);
        EXPECT_EQ(packets[k + 2].words[0], 0xE2000000u);
    }
    // One description for the whole face.
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
    // All 16 cells share the one capture face.
    EXPECT_EQ(zvtest::g_RecordedScopes[0].faces.size(), 1u);
}

// Depth 4096: subdivision depth 1 at shift 10 (levels 2, 0: four cells),
// 2 at the mirror pass's shift 9 (levels 1, 0: two cells).
TEST_F(DrawCourseModelsTest, MirrorPassShiftsTheSubdivisionDepth)
{
    for (int32_t shift : {10, 9}) {
        SCOPED_TRACE(shift);
        Reset();
        SetDepth(4096);
        PutSquare(m_vertices, 0, 0, 1024, 0);
        Put32(m_faces, 1u << 16 | 2);
        PutTextured(2, 0x7F400000, kUv, 0, 3, 1, 0);
        Put32(m_faces, 0);
        Install();
        // Both shifts get the same value, so the cell count depends only on the shift and not on
        // which field the submit reads.
        g_RenderState.courseDepthShift = shift;
        g_RenderState.secondDepthShift = shift;
        SubmitCourseModel(0);
        // 4096 / 4 = 1024. Shifting by 10 gives 1, so bases 3 and 1 drop to 2 and 0: four cells.
        // Shifting by 9 gives 2, so they drop to 1 and 0 (1 − 2 held at 0): two cells. Each cell
        // takes three packets.
        EXPECT_EQ(Packets().size(), (shift == 10 ? 4u : 2u) * 3u);
    }
}

TEST_F(DrawCourseModelsTest, DepthCueReachesTheColourAndCapture)
{
    SetFarColor(200, 0, 0);
    SetFogNear(512, 256); // fog from depth 512 on
    SetDepth(2048);
    PutSquare(m_vertices, 0, 0, 200, 0);
    Put32(m_faces, 1u << 16);
    PutFlat(10, 20, 30, 4);
    Put32(m_faces, 0);
    Install();
    // SubmitCourseModel2 cues the face toward the far colour; the same row is drawn uncued after
    // it.
    SubmitCourseModel2(0);
    int32_t sxy = 0, p = 0, flag = 0;
    const GteShortVector last = zvtest::ReadVertex(m_vertices, 3);
    // The expected colour is rebuilt from the fourth corner's depth value p, then DpqColor on the
    // face colour.
    RotTransPers(&last, &sxy, &p, &flag);
    const GteColor in = {10, 20, 30, 0};
    GteColor cued{};
    DpqColor(&in, p, &cued);
    EXPECT_NE(cued.r, 10); // the cue did something
    const std::vector<zvtest::OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].words[0], Colour(0x28, cued.r, cued.g, cued.b));
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
    const zvtest::RecordedScope &scope = zvtest::g_RecordedScopes[0];
    // Mode 1 and switches[2] of 1 mark the cued pass, and attribute 4 is the face's bias.
    EXPECT_EQ(scope.mode, 1);
    EXPECT_EQ(scope.courseFlag, 1);
    ASSERT_EQ(scope.faces.size(), 1u);
    const zvtest::RecordedFace &face = scope.faces[0];
    const std::vector<uint32_t> c = Corners();
    EXPECT_EQ(face.input.packet, (uint64_t)(uintptr_t)packets[0].address);
    EXPECT_EQ(face.input.ownerKind, 1);
    EXPECT_EQ(face.input.primitiveType, 0);
    EXPECT_EQ(face.input.switches[0], 0);
    EXPECT_EQ(face.input.switches[1], 0);
    EXPECT_EQ(face.input.switches[2], 1);
    EXPECT_EQ(face.input.attribute, 4);
    EXPECT_EQ(face.input.otIndex, 128 + 16 + 4); // (2 × 64) >> 3 = 16
    EXPECT_EQ(face.input.depthCue, p);
    EXPECT_EQ(face.input.cellIndex, -1);
    EXPECT_FALSE(face.hasUv);
    EXPECT_EQ(face.input.colourCount, 1);
    EXPECT_EQ(face.colours[0], cued.r);
    EXPECT_EQ(face.colours[1], cued.g);
    EXPECT_EQ(face.colours[2], cued.b);
    EXPECT_EQ(face.input.textureWindow, 0u);
    for (uint32_t k = 0; k < 4; k++) {
        EXPECT_EQ((uint32_t)face.projected[k], c[k]);
        EXPECT_EQ(face.vertices[k].x, zvtest::ReadVertex(m_vertices, k).x);
    }
    // Without depth cueing the value is -1 and the colour the face's own.
    zvtest::ClearRecordedCapture();
    // The uncued submit records -1 and the raw colour 10.
    SubmitCourseModel(0);
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
    EXPECT_EQ(zvtest::g_RecordedScopes[0].faces[0].input.depthCue, -1);
    EXPECT_EQ(zvtest::g_RecordedScopes[0].faces[0].colours[0], 10);
}

TEST_F(DrawCourseModelsTest, EndsAtAnEmptyGroupAndInvalidIndicesDrawNothing)
{
    SetDepth(2048);
    PutSquare(m_vertices, 0, 0, 200, 0);
    Put32(m_faces, 1u << 16);
    PutFlat(1, 1, 1, 0);
    // A header of 1 is type 1 with no faces, which ends the model, so the face coloured 9 after it
    // is never drawn.
    Put32(m_faces, 1); // type 1, no faces
    Put32(m_faces, 1u << 16);
    PutFlat(9, 9, 9, 0);
    Put32(m_faces, 0);
    Install();
    SubmitCourseModel(0);
    // Indices -1 and 1 fall outside a count of 1 and open no scope. Neither does a row without
    // faces or a missing course table, so the scope count stays at 1.
    SubmitCourseModel(-1);
    SubmitCourseModel(1);
    const std::vector<zvtest::OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].words[0], Colour(0x28, 1, 1, 1));
    EXPECT_EQ(zvtest::g_RecordedScopes.size(), 1u);
    m_row.faces = nullptr;
    SubmitCourseModel(0);
    g_RenderState.courseModels = nullptr;
    SubmitCourseModel(0);
    EXPECT_EQ(zvtest::g_RecordedScopes.size(), 1u);
}

// A buffer 10 bytes short of a windowed quad (120 bytes) takes nothing: both
// lines once a frame, the write pointer kept, the scope closed.
TEST_F(DrawCourseModelsTest, FullBufferStopsOnceAFrame)
{
    SetDepth(22528);
    PutSquare(m_vertices, 0, 0, 2000, 0);
    Put32(m_faces, 2u << 16 | 2);
    PutTextured(2, 0x7F400000, kUv, 0, 3, 1, 0);
    PutTextured(2, 0x7F400000, kUv, 0, 3, 1, 0);
    Put32(m_faces, 0);
    Install();
    // 110 bytes remain, but the set, quad and reset take 120, so used = 8388608 − 110 = 8388498.
    uint8_t *const at = Start() + kGeometryBufferBytes - 110;
    g_RenderState.primWrite = at;
    testing::internal::CaptureStderr();
    SubmitCourseModel(0);
    // The second call in the same frame prints nothing, so each line appears once.
    SubmitCourseModel(0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "zorv geometry: primitive buffer exhausted (used=8388498 capacity=8388608)\n"
                   "zorv course: primitive buffer exhausted\n");
    // A refused write leaves the pointer where it was.
    EXPECT_EQ(g_RenderState.primWrite, at);
    EXPECT_TRUE(Packets().empty());
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 2u);
    EXPECT_TRUE(zvtest::g_RecordedScopes[0].closed);
    EXPECT_TRUE(zvtest::g_RecordedScopes[1].closed);
    // The face was described before its packets were refused; the second
    // face is never reached.
    EXPECT_EQ(zvtest::g_RecordedScopes[0].faces.size(), 1u);
}

} // namespace
