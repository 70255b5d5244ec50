// Model drawing: faces placed by hand, packets read back through the
// ordering-table walker, screen positions from RotTransPers.
#include "game/draw/draw_3d.h"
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

// Builds model 0 of a one-slot bank by hand. m_model holds groups whose header has the face count
// in its upper 16 bits and the type in its low bits. m_vertices and m_normals are the shared
// tables the faces index.
class DrawModelsTest : public zvtest::Draw3dTest {
protected:
    // A model bank of one model at slot 0 over the vertex and normal tables.
    void Install(void)
    {
        // The bank and shared tables hold raw pointers into the vectors, so Install runs after the
        // last Put. An empty normal table becomes null.
        m_table[0] = m_model.data();
        g_RenderState.modelTable = m_table;
        g_RenderState.sharedVertices = m_vertices.data();
        g_RenderState.sharedNormals = m_normals.empty() ? nullptr : m_normals.data();
        // A bank count of 1 makes 0 the only model index SubmitModel draws.
        g_ModelBankCount = 1;
    }
    // Vertices 4n..4n+3 as the face's corners.
    void PutCorners(uint32_t square)
    {
        for (uint32_t k = 0; k < 4; k++) {
            Put16(m_model, square * 4 + k);
        }
    }
    void PutFlat(uint32_t square, uint8_t r, uint8_t g, uint8_t b, int8_t bias)
    {
        // This is the same 16-byte flat record the course drawer reads, with the bias at byte 13.
        PutCorners(square);
        const uint8_t rest[8] = {r, g, b, 0, 0, (uint8_t)bias, 0, 0};
        m_model.insert(m_model.end(), rest, rest + 8);
    }
    void PutTextureWords(uint32_t word0, uint32_t page)
    {
        // 12 bytes: word 0 (CLUT in the upper 16 bits, then v0 and u0), then u1 v1, the page, u2
        // v2 and u3 v3. The fixed pairs let the expectations use 0x11..0x32 directly.
        Put32(m_model, word0);
        Put16(m_model, 0x1211); // u1 0x11, v1 0x12
        Put16(m_model, page);
        Put16(m_model, 0x2221);
        Put16(m_model, 0x3231);
    }
    std::vector<uint32_t> Corners(uint32_t square) const
    {
        std::vector<uint32_t> out;
        for (uint32_t k = 0; k < 4; k++) {
            out.push_back(Project(zvtest::ReadVertex(m_vertices, square * 4 + k)));
        }
        return out;
    }
    std::vector<uint32_t> FlatWords(uint32_t square, uint8_t r, uint8_t g, uint8_t b) const
    {
        const std::vector<uint32_t> c = Corners(square);
        // An expected flat quad is code 0x28 with the colour, then square n's four screen
        // positions.
        return {Colour(0x28, r, g, b), c[0], c[1], c[2], c[3]};
    }

    std::vector<uint8_t> m_vertices, m_normals, m_model;
    // One slot, null until Install fills it.
    const uint8_t *m_table[1] = {};
};

// Depth index = projected depth (z / 4) >> 1 at the menu shift; drawn for
// 1..447, at entry 128 + index + bias.
TEST_F(DrawModelsTest, DepthIndexBoundsAndBias)
{
    struct Row {
        int32_t z, bias;
        int32_t entry; // -1 not drawn
    } rows[] = {
        {4, 0, -1},       // 4 / 4 >> 1 = 0
        {8, 0, 129},      // index 1
        {8, -128, 1},     // index 1, lowest bias
        {3576, 0, 575},   // 894 >> 1 = 447
        {3576, -128, 447},
        {3576, 127, 702},
        {3584, 0, -1},    // 896 >> 1 = 448
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.z * 1000 + row.bias);
        UseContext(1);
        m_vertices.clear();
        m_model.clear();
        // There is no SetDepth here; the vertices sit at depth z. The half-size is held to at
        // least 1, so the z 4 and 8 rows do not shrink the square to a point.
        PutSquare(m_vertices, 0, 0, row.z < 16 ? 1 : row.z / 16, row.z);
        // One flat face.
        Put32(m_model, 1u << 16 | 0);
        PutFlat(0, 10, 20, 30, (int8_t)row.bias);
        Put32(m_model, 0);
        Install();
        SubmitModel(0);
        const std::vector<zvtest::OtPacket> packets = Packets();
        if (row.entry < 0) {
            EXPECT_TRUE(packets.empty());
            continue;
        }
        ASSERT_EQ(packets.size(), 1u);
        // Worked case: 3576 / 4 = 894, and >> 1 gives 447, so the entry is 575. Bias -128 gives
        // 447 and 127 gives 702, and z 8 with bias -128 reaches entry 1.
        EXPECT_EQ(packets[0].entry, row.entry);
        EXPECT_EQ(packets[0].words, FlatWords(0, 10, 20, 30));
    }
}

// An entry offset pushes faces deeper (the menu's turntable base goes 30
// entries behind the car on it); the sum stays within the 704-entry table.
TEST_F(DrawModelsTest, EntryOffsetStaysWithinTheTable)
{
    struct Row {
        int32_t z, bias, offset, entry;
    } rows[] = {
        {8, 0, 30, 159},
        {3576, 0, 30, 605},
        {3576, 100, 30, 703}, // 705 limited to the last entry
        {3576, 127, 30, 703},
        {3576, 98, 30, 703},  // exactly the last entry
        {8, -128, -30, 0},    // never before entry 0
    };
    // Worked: 128 + 447 + 100 + 30 = 705 is held at 703, and bias 98 lands exactly on 703. z 8
    // with bias -128 and offset -30 gives -29, which is held at 0.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.z * 1000 + row.bias);
        UseContext(1);
        m_vertices.clear();
        m_model.clear();
        PutSquare(m_vertices, 0, 0, row.z < 16 ? 1 : row.z / 16, row.z);
        Put32(m_model, 1u << 16 | 0);
        PutFlat(0, 10, 20, 30, (int8_t)row.bias);
        Put32(m_model, 0);
        Install();
        // The offset applies to this submit and is cleared afterwards, so the next row starts
        // without it.
        SetModelEntryOffset(row.offset);
        SubmitModel(0);
        SetModelEntryOffset(0);
        const std::vector<zvtest::OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].entry, row.entry);
    }
}

TEST_F(DrawModelsTest, FacingFollowsTheMirrorFlag)
{
    for (const zvtest::FacingRow &row : zvtest::kFacingRows) {
        SCOPED_TRACE(row.mirror * 10 + row.reversed);
        UseContext(1);
        m_vertices.clear();
        m_model.clear();
        // The square has half-size 20 at depth 256, judged against the same shared facing table as
        // the course drawer.
        PutSquare(m_vertices, 0, 0, 20, 256, row.reversed);
        Put32(m_model, 1u << 16);
        PutFlat(0, 1, 2, 3, 0);
        Put32(m_model, 0);
        Install();
        g_RenderState.mirrorFlag = row.mirror;
        SubmitModel(0);
        EXPECT_EQ(Packets().size(), row.drawn ? 1u : 0u);
    }
}

// At depth 256 a vertex lands at (160 + x, 120 + y): a square of half-size
// 20 centred at x -180 reaches column 0, one at -181 does not; likewise at
// the right (319), top (0) and bottom (239) edges.
TEST_F(DrawModelsTest, OffScreenFacesAreCulled)
{
    struct Row {
        int32_t cx, cy;
        bool drawn;
    } rows[] = {{-180, 0, true}, {-181, 0, false}, {179, 0, true},  {180, 0, false},
                {0, -140, true}, {0, -141, false}, {0, 139, true}, {0, 140, false}};
    // Worked: with centre -180, the right edge at x -160 lands on column 0, so part of the face
    // shows. At -181 the whole face lies left of column 0 and is dropped; each other edge is
    // tested the same way.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.cx * 1000 + row.cy);
        UseContext(1);
        m_vertices.clear();
        m_model.clear();
        PutSquare(m_vertices, row.cx, row.cy, 20, 256);
        Put32(m_model, 1u << 16);
        PutFlat(0, 1, 2, 3, 0);
        Put32(m_model, 0);
        Install();
        SubmitModel(0);
        EXPECT_EQ(Packets().size(), row.drawn ? 1u : 0u);
    }
}

TEST_F(DrawModelsTest, TexturedFacesTakeTheFlagWordAndAuxiliaryPage)
{
    struct Row {
        int32_t flags, auxiliary;
        uint32_t clut, u0, page;
    } rows[] = {
        {0, 0, 0x7F40, 0x05, 0x001F},
        {0x10000, 0, 0x7F41, 0x05, 0x001F}, // the next CLUT
        {0, 1, 0x7F40, 0x05, 0x021F},
        {-1, 0, 0x7F40, 0x04, 0x001F}, // 0x7F400605 + 0xFFFFFFFF = 0x7F400604
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.flags);
        UseContext(1);
        m_vertices.clear();
        m_model.clear();
        PutSquare(m_vertices, 0, 0, 20, 256);
        // One type-1 face: textured and not modulated, so the packet has code 0x2D and colour 128
        // whatever the record holds.
        Put32(m_model, 1u << 16 | 1);
        PutCorners(0);
        PutTextureWords(0x7F400605, 0x001F);
        Put32(m_model, 0); // bias at +21
        Put32(m_model, 0);
        Install();
        // objectFlags is added to word 0. 0x10000 raises the CLUT by one, and -1 lowers u0 from 5
        // to 4.
        g_RenderState.objectFlags = row.flags;
        // Auxiliary textures add 0x200 to the page, giving 0x21F.
        UseAuxiliaryModelTextures(row.auxiliary);
        SubmitModel(0);
        const std::vector<zvtest::OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 1u);
        const std::vector<uint32_t> c = Corners(0);
        // Unmodulated (code 0x2D), colour 128.
        const std::vector<uint32_t> expected = {Colour(0x2D, 128, 128, 128), c[0], UvClut(row.u0, 0x06, row.clut),
                                                c[1], UvClut(0x11, 0x12, row.page), c[2], UvClut(0x21, 0x22, 0),
                                                c[3], UvClut(0x31, 0x32, 0)};
        // 256 / 4 >> 1 = 32, so the entry is 160.
        EXPECT_EQ(packets[0].entry, 128 + (256 / 4 >> 1));
        EXPECT_EQ(packets[0].words, expected);
    }
}

TEST_F(DrawModelsTest, LitFacesTakeTheLightingColours)
{
    GteMatrix light{};
    light.m[0][0] = 4096; // light 1 along x
    light.m[0][2] = -2048;
    SetLightMatrix(&light);
    GteMatrix colour{};
    colour.m[0][0] = 4096; // light 1 to red and a little green
    colour.m[1][0] = 1024;
    SetColorMatrix(&colour);
    SetBackColor(16, 32, 48);

    PutSquare(m_vertices, 0, 0, 20, 256);
    // Four normals of unit length 4096 point in different directions, so the lit colours differ
    // per corner.
    const int16_t normals[4][3] = {{4096, 0, 0}, {0, 4096, 0}, {2896, 0, -2896}, {-4096, 0, 0}};
    for (const auto &n : normals) {
        zvtest::PutVertex(m_normals, n[0], n[1], n[2]);
    }
    Put32(m_model, 1u << 16 | 2);
    PutCorners(0);
    for (uint32_t k = 0; k < 4; k++) {
        Put16(m_model, k);
    }
    // A type-2 record is the corners, four normal indices 0..3, r, g, b 200, 100, 50, code 0x38 at
    // byte 19, a zero, and bias -3 at byte 21.
    const uint8_t type2Rest[8] = {200, 100, 50, 0x38, 0, (uint8_t)-3, 0, 0};
    m_model.insert(m_model.end(), type2Rest, type2Rest + 8);
    Put32(m_model, 1u << 16 | 3);
    PutCorners(0);
    for (uint32_t k = 0; k < 4; k++) {
        // The type-3 face takes the normals in reverse, so corner 0 uses normal 3.
        Put16(m_model, 3 - k);
    }
    PutTextureWords(0x7F400605, 0x001F);
    // 8 corner bytes, 8 normal-index bytes and 12 texture bytes come before this word, so its
    // second byte is byte 29.
    Put32(m_model, 0x00000500); // bias 5 at +29
    Put32(m_model, 0);
    Install();
    SubmitModel(0);

    GteShortVector n[4];
    for (int32_t k = 0; k < 4; k++) {
        n[k] = zvtest::ReadVertex(m_normals, (uint32_t)k);
    }
    const GteColor in = {200, 100, 50, 0x38};
    GteColor col[4], plain[4];
    // Type-2 colours are the face colour lit per normal, in corner order.
    NormalColorCol3(&n[0], &n[1], &n[2], &in, &col[0], &col[1], &col[2]);
    NormalColorCol(&n[3], &in, &col[3]);
    // Type-3 colours leave out the face colour and follow the reversed indices: corners 0..3 take
    // normals 3, 2, 1 and 0.
    NormalColor3(&n[3], &n[2], &n[1], &plain[0], &plain[1], &plain[2]);
    NormalColor(&n[0], &plain[3]);
    const std::vector<uint32_t> c = Corners(0);
    // Only the first colour word carries the packet code; the later corners carry 0 there.
    auto word = [](const GteColor &k, uint32_t code) { return Colour(code, k.r, k.g, k.b); };

    const std::vector<zvtest::OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 2u);
    // Deeper entries are drawn first.
    const zvtest::OtPacket &gt4 = packets[0];
    const zvtest::OtPacket &g4 = packets[1];
    // 157 is 128 + 32 - 3 and 165 is 128 + 32 + 5. The higher entry, 165, comes out first, so gt4
    // is packets[0].
    EXPECT_EQ(g4.entry, 128 + 32 - 3);
    EXPECT_EQ(g4.words, (std::vector<uint32_t>{word(col[0], 0x38), c[0], word(col[1], 0), c[1], word(col[2], 0),
                                               c[2], word(col[3], 0), c[3]}));
    EXPECT_EQ(gt4.entry, 128 + 32 + 5);
    // Code 0x3C: each corner has a colour, a position and a uv word, with the CLUT and page on the
    // first two uv words.
    EXPECT_EQ(gt4.words,
              (std::vector<uint32_t>{word(plain[0], 0x3C), c[0], UvClut(5, 6, 0x7F40), word(plain[1], 0), c[1],
                                     UvClut(0x11, 0x12, 0x1F), word(plain[2], 0), c[2], UvClut(0x21, 0x22, 0),
                                     word(plain[3], 0), c[3], UvClut(0x31, 0x32, 0)}));
    // The lighting did something: not all four colours alike.
    EXPECT_NE(word(col[0], 0), word(col[3], 0));

    // The capture saw both faces with every field.
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
    const zvtest::RecordedScope &scope = zvtest::g_RecordedScopes[0];
    EXPECT_EQ(scope.mode, 0);
    EXPECT_EQ(scope.id, 0);
    EXPECT_EQ(scope.courseFlag, 0);
    EXPECT_TRUE(scope.closed);
    ASSERT_EQ(scope.faces.size(), 2u);
    const zvtest::RecordedFace &lit = scope.faces[0];
    const zvtest::RecordedFace &litTextured = scope.faces[1];
    EXPECT_EQ(lit.input.packet, (uint64_t)(uintptr_t)g4.address);
    EXPECT_EQ(litTextured.input.packet, (uint64_t)(uintptr_t)gt4.address);
    EXPECT_EQ(lit.input.primitiveType, 2);
    EXPECT_EQ(litTextured.input.primitiveType, 3);
    EXPECT_EQ(lit.input.switches[1], 0);
    EXPECT_EQ(litTextured.input.switches[1], 1);
    EXPECT_EQ(lit.input.attribute, -3);
    EXPECT_EQ(litTextured.input.attribute, 5);
    EXPECT_EQ(lit.input.otIndex, g4.entry);
    EXPECT_EQ(litTextured.input.otIndex, gt4.entry);
    EXPECT_FALSE(lit.hasUv);
    ASSERT_TRUE(litTextured.hasUv);
    // The capture's uv list starts with u0 and v0 from word 0, then the three fixed pairs.
    const uint8_t uv[8] = {5, 6, 0x11, 0x12, 0x21, 0x22, 0x31, 0x32};
    EXPECT_EQ(0, memcmp(litTextured.uv, uv, 8));
    EXPECT_EQ(litTextured.input.clut, 0x7F40);
    EXPECT_EQ(litTextured.input.page, 0x1F);
    for (const zvtest::RecordedFace *face : {&lit, &litTextured}) {
        EXPECT_EQ(face->input.ownerKind, 0);
        EXPECT_EQ(face->input.switches[0], 0);
        EXPECT_EQ(face->input.switches[2], 0);
        EXPECT_EQ(face->input.depthCue, -1);
        EXPECT_EQ(face->input.cellIndex, -1);
        EXPECT_EQ(face->input.colourCount, 4);
        EXPECT_EQ(face->input.textureWindow, 0u);
        for (uint32_t k = 0; k < 4; k++) {
            const GteShortVector v = zvtest::ReadVertex(m_vertices, k);
            EXPECT_EQ(face->vertices[k].x, v.x);
            EXPECT_EQ(face->vertices[k].y, v.y);
            EXPECT_EQ(face->vertices[k].z, v.z);
            EXPECT_EQ((uint32_t)face->projected[k], c[k]);
        }
    }
    for (int32_t k = 0; k < 4; k++) {
        // The capture keeps four colour bytes per corner.
        EXPECT_EQ(lit.colours[4 * k], col[k].r);
        EXPECT_EQ(lit.colours[4 * k + 1], col[k].g);
        EXPECT_EQ(lit.colours[4 * k + 2], col[k].b);
        EXPECT_EQ(litTextured.colours[4 * k], plain[k].r);
        EXPECT_EQ(litTextured.colours[4 * k + 2], plain[k].b);
    }
}

TEST_F(DrawModelsTest, FlatAndTexturedFacesReachTheCapture)
{
    PutSquare(m_vertices, 0, 0, 20, 256);
    Put32(m_model, 1u << 16);
    // A flat face with bias -1, then a type-1 face with bias 2 placed at byte 21 by the 0x200
    // word.
    PutFlat(0, 7, 8, 9, -1);
    Put32(m_model, 1u << 16 | 1);
    PutCorners(0);
    PutTextureWords(0x7F400605, 0x001F);
    Put32(m_model, 0x00000200); // bias 2 at +21
    Put32(m_model, 0);
    Install();
    SubmitModel(0);
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
    const std::vector<zvtest::RecordedFace> &faces = zvtest::g_RecordedScopes[0].faces;
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].input.primitiveType, 0);
    EXPECT_EQ(faces[0].input.colourCount, 1);
    EXPECT_EQ(faces[0].colours[0], 7);
    EXPECT_EQ(faces[0].colours[2], 9);
    EXPECT_EQ(faces[0].input.attribute, -1);
    EXPECT_EQ(faces[0].input.otIndex, 128 + 32 - 1);
    EXPECT_EQ(faces[0].input.switches[1], 0);
    EXPECT_FALSE(faces[0].hasUv);
    EXPECT_EQ(faces[1].input.primitiveType, 1);
    EXPECT_EQ(faces[1].input.colourCount, 1);
    // The textured face records its packet colour of 128, not a colour from the record.
    EXPECT_EQ(faces[1].colours[0], 128);
    EXPECT_EQ(faces[1].input.switches[1], 1);
    EXPECT_EQ(faces[1].input.attribute, 2);
    EXPECT_EQ(faces[1].input.otIndex, 128 + 32 + 2);
    EXPECT_TRUE(faces[1].hasUv);
    EXPECT_EQ(faces[1].input.clut, 0x7F40);
    // Packet of the flat face is where the buffer began.
    EXPECT_EQ(faces[0].input.packet, (uint64_t)(uintptr_t)Start());
    // The flat quad packet takes 40 bytes, so the textured packet follows it.
    EXPECT_EQ(faces[1].input.packet, (uint64_t)(uintptr_t)(Start() + 40));
}

// A group of no faces ends the model whatever its type, and so does a type
// above 3: the faces after either are never read or drawn.
TEST_F(DrawModelsTest, ModelsEndAtAnEmptyGroupOrUnknownType)
{
    // Terminators 1 and 3 are types 1 and 3 with no faces, 0 is a zero header, and (1 << 16) | 4
    // is one face of type 4. In every case only the colour-1 face comes out.
    for (uint32_t terminator : {1u, 0u, 3u, (1u << 16) | 4u}) {
        SCOPED_TRACE(terminator);
        UseContext(1);
        zvtest::ClearRecordedCapture();
        m_vertices.clear();
        m_model.clear();
        PutSquare(m_vertices, 0, 0, 20, 256);
        Put32(m_model, 1u << 16);
        PutFlat(0, 1, 1, 1, 0);
        Put32(m_model, terminator);
        if (terminator >> 16 != 0) {
            // The type-4 group gets a full face record, so the colour-9 group after it stays
            // aligned; it still must not be drawn.
            PutFlat(0, 5, 5, 5, 0); // the unknown group's face
        }
        Put32(m_model, 1u << 16);
        PutFlat(0, 9, 9, 9, 0);
        Put32(m_model, 0);
        Install();
        SubmitModel(0);
        const std::vector<zvtest::OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].words[0], Colour(0x28, 1, 1, 1));
        ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
        EXPECT_TRUE(zvtest::g_RecordedScopes[0].closed);
    }
}

TEST_F(DrawModelsTest, InvalidModelsDrawNothing)
{
    PutSquare(m_vertices, 0, 0, 20, 256);
    Put32(m_model, 1u << 16);
    PutFlat(0, 1, 1, 1, 0);
    Put32(m_model, 0);
    Install();
    // -1, 1 and 256 all lie outside a bank of one.
    for (int32_t model : {-1, 1, 256}) {
        SubmitModel(model);
    }
    m_table[0] = nullptr;
    SubmitModel(0);
    g_RenderState.modelTable = nullptr;
    SubmitModel(0);
    // No packet is queued and no scope is opened for any rejected model.
    EXPECT_TRUE(Packets().empty());
    EXPECT_TRUE(zvtest::g_RecordedScopes.empty());
    // A group drawn directly without a vertex table or with a bad type.
    ZorvSubmitModelFaces(0, 1, m_model.data() + 4, nullptr, nullptr);
    ZorvSubmitModelFaces(4, 1, m_model.data() + 4, m_vertices.data(), nullptr);
    EXPECT_TRUE(Packets().empty());
    ZorvSubmitModelFaces(0, 1, m_model.data() + 4, m_vertices.data(), nullptr);
    EXPECT_EQ(Packets().size(), 1u);
}

// The drawers count 8,388,608 bytes per buffer: 30 bytes before that end a
// flat quad (40 bytes) does not fit. Nothing is queued, the write pointer
// stays, the capture scope is closed, and the line appears once a frame.
TEST_F(DrawModelsTest, FullBufferStopsTheModelOnceAFrame)
{
    PutSquare(m_vertices, 0, 0, 20, 256);
    Put32(m_model, 2u << 16);
    PutFlat(0, 1, 1, 1, 0);
    PutFlat(0, 2, 2, 2, 0);
    Put32(m_model, 0);
    Install();
    // 30 bytes remain and a flat quad needs 40, so used = 8388608 − 30 = 8388578.
    uint8_t *const at = Start() + kGeometryBufferBytes - 30;
    g_RenderState.primWrite = at;
    testing::internal::CaptureStderr();
    SubmitModel(0);
    SubmitModel(0);
    // NextFrame lets the line print again, so three submits across two frames print it twice.
    // Unlike the course drawer, a refused face here is never captured, so all three scopes stay
    // empty.
    NextFrame();
    SubmitModel(0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_RenderState.primWrite, at);
    EXPECT_TRUE(Packets().empty());
    const std::string line = "zorv geometry: primitive buffer exhausted (used=8388578 capacity=8388608)\n";
    EXPECT_EQ(err, line + line);
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 3u);
    for (const zvtest::RecordedScope &scope : zvtest::g_RecordedScopes) {
        EXPECT_TRUE(scope.closed);
        EXPECT_TRUE(scope.faces.empty());
    }

    // Exactly 40 bytes: the first face fits, the second stops the model.
    uint8_t *const tight = Start() + kGeometryBufferBytes - 40;
    g_RenderState.primWrite = tight;
    testing::internal::CaptureStderr();
    SubmitModel(0);
    const std::string tightErr = testing::internal::GetCapturedStderr();
    // The first face's 40-byte quad moves the pointer; the second face finds no room.
    EXPECT_EQ(g_RenderState.primWrite, tight + 40);
    EXPECT_EQ(Packets().size(), 1u);
    EXPECT_EQ(tightErr, "");  // this frame already reported
}

TEST_F(DrawModelsTest, CursorOutsideBothBuffersDrawsNothing)
{
    PutSquare(m_vertices, 0, 0, 20, 256);
    Put32(m_model, 1u << 16);
    PutFlat(0, 1, 1, 1, 0);
    Put32(m_model, 0);
    Install();
    // A static array lies in neither frame buffer. Both submits leave the pointer on it and print
    // the line once between them, and each opens a scope that is closed.
    static uint8_t elsewhere[64];
    g_RenderState.primWrite = elsewhere;
    testing::internal::CaptureStderr();
    SubmitModel(0);
    SubmitModel(0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_RenderState.primWrite, elsewhere);
    EXPECT_EQ(err, "zorv geometry: primitive cursor outside frame buffers\n");
    EXPECT_TRUE(Packets().empty());
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 2u);
    EXPECT_TRUE(zvtest::g_RecordedScopes[1].closed);
}

} // namespace
