// Terrain faces cut into grids (seam lines, one window around the cells),
// a mirror-course frame against the plain one, and a frame whose primitive
// buffer runs out in the middle of a grid.
#include "data/model_assets.h"
#include "game/camera/game_camera.h"
#include "game/draw/draw_terrain.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "tests/game/draw_terrain_fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

namespace {

using zvtest::Colour;
using zvtest::OtPacket;
using zvtest::Xy;

const uint8_t kGrey[3] = {128, 128, 128};

AssetTerrainFace GridFace(uint8_t columnBase, uint8_t rowBase, uint32_t seam, int8_t bias = 0)
{
    AssetTerrainFace face;
    const uint8_t uv[8] = {0, 0, 64, 0, 0, 64, 64, 64};
    for (int32_t k = 0; k < 8; k++) {
        face.uv[k] = uv[k];
    }
    face.clut = 0x7F40;
    face.page = 0x001F;
    face.columnBase = columnBase;
    face.rowBase = rowBase;
    face.seam = seam;
    face.window = 0x4321;
    face.bias = bias;
    return face;
}

class DrawTerrainGridTest : public zvtest::DrawTerrainTest {};

// At depth 1024 the square of half-size 256 projects to (96, 56)..(224,
// 184), depth index 8, subdivision depth 0; bases (1, 1) cut it 2 × 2. The
// seam lines go 64 entries behind (128 + 8 + 64 = 200), drawn first; at the
// face's entry the window is set, the cells drawn (last queued first), the
// window reset.
TEST_F(DrawTerrainGridTest, GridWithSeamLinesAndOneWindow)
{
    InstallFace(5, GridFace(1, 1, 0x4A102030), zvtest::TerrainSquare(0, 0, 256));
    const std::vector<OtPacket> packets = Draw({Cell(0, 0, 1024)});
    ASSERT_EQ(packets.size(), 2u + 1u + 4u + 1u);
    for (size_t k = 0; k < 2; k++) {
        EXPECT_EQ(packets[k].entry, 200);
        EXPECT_EQ(packets[k].code, 0x4Au); // the seam's semi-transparency kept
        EXPECT_EQ(packets[k].words[0], Colour(0x4A, 0x30, 0x20, 0x10));
    }
    // Queued 0-1-3 then 0-2-3: drawn the other way round.
    EXPECT_EQ(std::vector<uint32_t>(packets[0].words.begin() + 1, packets[0].words.begin() + 4),
              (std::vector<uint32_t>{Xy(96, 56), Xy(96, 184), Xy(224, 184)}));
    EXPECT_EQ(std::vector<uint32_t>(packets[1].words.begin() + 1, packets[1].words.begin() + 4),
              (std::vector<uint32_t>{Xy(96, 56), Xy(224, 56), Xy(224, 184)}));
    for (size_t k = 2; k < packets.size(); k++) {
        EXPECT_EQ(packets[k].entry, 136);
    }
    EXPECT_EQ(packets[2].words, (std::vector<uint32_t>{0xE2004321u, 0}));
    EXPECT_EQ(packets[7].words, (std::vector<uint32_t>{0xE2000000u, 0}));
    const uint8_t last[8] = {32, 32, 64, 32, 32, 64, 64, 64};
    EXPECT_EQ(packets[3].words, QuadWords(kGrey, {Xy(160, 120), Xy(224, 120), Xy(160, 184), Xy(224, 184)}, last,
                                          0x7F41, 0x1F));
    const uint8_t first[8] = {0, 0, 32, 0, 0, 32, 32, 32};
    EXPECT_EQ(packets[6].words,
              QuadWords(kGrey, {Xy(96, 56), Xy(160, 56), Xy(96, 120), Xy(160, 120)}, first, 0x7F41, 0x1F));
}

// At index 447 with bias 127 the face sits at entry 702 and its seam at
// min(128 + 574 + 64, 703) = 703; a set top bit means no seam lines.
TEST_F(DrawTerrainGridTest, SeamEntryStopsAtTheLastEntry)
{
    struct Row {
        uint32_t seam;
        size_t lines;
    } rows[] = {{0x48FFFFFF, 2}, {0x80FFFFFF, 0}};
    for (const Row &row : rows) {
        // Depth 57216: mean depth 14304, index 447, subdivision depth 13;
        // bases (14, 13) give 2 × 1 cells.
        InstallFace(3, GridFace(14, 13, row.seam, 127), zvtest::TerrainSquare(0, 0, 7152));
        const std::vector<OtPacket> packets = Draw({Cell(0, 0, 57216)});
        ASSERT_EQ(packets.size(), row.lines + 2);
        for (size_t k = 0; k < packets.size(); k++) {
            EXPECT_EQ(packets[k].entry, k < row.lines ? 703 : 702);
        }
    }
}

// A grid cell the unit cannot place (under the camera) is rescued on its
// own: a ground face from z -1024 to 3072 cut 1 × 4 (row base 2 at
// subdivision depth 0) gives rows of 1024 units; the nearest row lies
// wholly behind, the next crosses depth 8, the two far rows the unit
// projects. No seam lines: the face itself carries the near flags.
TEST_F(DrawTerrainGridTest, GridCellsAcrossTheNearPlaneAreRescued)
{
    AssetTerrainFace face = GridFace(0, 2, 0x48FFFFFF);
    InstallFace(3, face, zvtest::GroundQuad(-200, 200, -1024, 3072));
    const std::vector<OtPacket> packets = Draw({Cell(0, 0, 0)});
    ASSERT_EQ(packets.size(), 3u);
    // The crossing row, queued last, drawn first: its near edge at depth
    // 8 projects to y = 256 × 20 / 8 + 120 = 760, its far edge (z 1024) to
    // 120 + 5 = 125.
    const OtPacket &crossing = packets[0];
    int32_t minY = 10000, maxY = -10000;
    for (int32_t k = 0; k < 4; k++) {
        const int32_t y = (int16_t)(crossing.words[1 + 2 * k] >> 16);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minY, 125);
    EXPECT_EQ(maxY, 760);
    for (const OtPacket &packet : packets) {
        EXPECT_EQ(packet.code, 0x2Cu);
    }
}

// Exhaustion in a windowed grid: room for the seam lines, the window pair
// and two of the four cells. The two cells are drawn inside their window,
// the counts are reported, the scope is closed and nothing more is read.
TEST_F(DrawTerrainGridTest, ExhaustionInTheMiddleOfAGrid)
{
    const AssetTerrainFace face = GridFace(1, 1, 0x48FFFFFF);
    Install({{{5, {face, face}}}}, zvtest::TerrainSquare(0, 0, 256));
    UseContext(1);
    zvtest::ClearRecordedCapture();
    const uint64_t room = 80 + 64 + 2 * 56 + 8;
    g_RenderState.primWrite = Start() + kGeometryBufferBytes - room;
    uint8_t *const before = g_RenderState.primWrite;
    const std::vector<TerrainCellDraw> cells = {Cell(0, 0, 1024)};
    testing::internal::CaptureStderr();
    SubmitTerrainCells(cells.data(), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "zorv geometry: primitive buffer exhausted (used=8388600 capacity=8388608)\n"
                   "zorv terrain: primitive buffer exhausted decoded=1 emitted=2\n");
    EXPECT_EQ(g_RenderState.primWrite, before + room - 8);
    const std::vector<OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 2u + 1u + 2u + 1u);
    EXPECT_EQ(packets[2].words[0], 0xE2004321u);
    EXPECT_EQ(packets[3].code, 0x2Cu);
    EXPECT_EQ(packets[4].code, 0x2Cu);
    EXPECT_EQ(packets[5].words[0], 0xE2000000u);
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
    EXPECT_TRUE(zvtest::g_RecordedScopes[0].closed);
    EXPECT_EQ(zvtest::g_RecordedScopes[0].faces.size(), 1u);
    // Room for the window pair but not one cell: the pair reserved before
    // the cells still closes, so no window is left set.
    NextFrame();
    UseContext(1);
    zvtest::ClearRecordedCapture();
    g_RenderState.primWrite = Start() + kGeometryBufferBytes - (80 + 64 + 8);
    testing::internal::CaptureStderr();
    SubmitTerrainCells(cells.data(), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("decoded=1 emitted=0"), std::string::npos);
    const std::vector<OtPacket> cut = Packets();
    ASSERT_EQ(cut.size(), 4u);
    EXPECT_EQ(cut[2].words[0], 0xE2004321u);
    EXPECT_EQ(cut[3].words[0], 0xE2000000u);
}

class DrawTerrainMirrorTest : public zvtest::DrawTerrainTest {
protected:
    struct Frame {
        std::vector<OtPacket> table0, table1;
    };

    // A frame of the race's order: a course model placed before the
    // terrain, the terrain (a second time into table 1 when asked), the
    // model again after it.
    Frame DrawFrame(int32_t mirror, bool terrainTwice)
    {
        g_RenderState.mirrorFlag = mirror;
        GameCamera camera{};
        camera.x = 300, camera.y = -300, camera.z = -1500;
        camera.pitch = 150, camera.yaw = 230;
        SetCameraRotMatrix(&g_RenderState, &camera);
        UseContext(1);
        zvtest::ClearRecordedCapture();
        const GteVector place = {600, -100, 1200, 0};
        SetGteObjectMatrix(&place, &g_RenderState.cameraMatrix);
        SubmitCourseModel(0);
        // Cells 2048 units apart ahead of the camera, placed as the
        // visible-cell scan does: the offset rotated by the camera matrix
        // and scaled by 4.
        std::vector<TerrainCellDraw> cells;
        for (int32_t row = 0; row < 3; row++) {
            for (int32_t column = -1; column <= 1; column++) {
                const GteShortVector offset = {(int16_t)(column * 2048 - camera.x), (int16_t)(0 - camera.y),
                                               (int16_t)(row * 2048 - 1024 - camera.z), 0};
                GteVector view{};
                ApplyMatrix(&g_RenderState.cameraMatrix, &offset, &view);
                cells.push_back(Cell(view.x * 4, view.y * 4, view.z * 4, (uint32_t)(row % 2)));
            }
        }
        SubmitTerrainCells(cells.data(), (int32_t)cells.size());
        if (terrainTwice) {
            g_RenderState.currentOt = g_DrawBuffer->ot1;
            SubmitTerrainCells(cells.data(), (int32_t)cells.size());
            g_RenderState.currentOt = g_DrawBuffer->ot0;
        }
        const GteVector again = {2300, -50, 2500, 0};
        SetGteObjectMatrix(&again, &g_RenderState.cameraMatrix);
        SubmitCourseModel(0);
        return {Packets(0), Packets(1)};
    }

    void SetUp() override
    {
        DrawTerrainTest::SetUp();
        SetGeomScreen(320);
        g_RenderState.screen = {0, 0, 320, 240}; // symmetric about x 160
        m_savedCourseModels = g_RenderState.courseModels;
        m_savedCourseCount = g_CourseModelCount;
        // A course model of one flat face and one face turned away.
        for (int32_t k = 0; k < 8; k++) {
            const int32_t x = (k & 1) ? 300 : -300, y = (k & 2) ? 300 : -300;
            const bool away = k >= 4;
            zvtest::PutVertex(m_courseVertices, away ? -x : x, y, away ? 200 : 0);
        }
        for (uint32_t face = 0; face < 2; face++) {
            zvtest::Put32(m_courseFaces, 1u << 16);
            for (uint32_t k = 0; k < 4; k++) {
                zvtest::Put16(m_courseFaces, face * 4 + k);
            }
            const uint8_t rest[8] = {200, 30, 30, 0, 0, 0, 0, 0};
            m_courseFaces.insert(m_courseFaces.end(), rest, rest + 8);
        }
        zvtest::Put32(m_courseFaces, 0);
        m_course = {m_courseVertices.data(), 8, m_courseFaces.data()};
        g_RenderState.courseModels = &m_course;
        g_CourseModelCount = 1;
        // Two cell models: a flat ground cell of level 0, and one cut into
        // a grid near the camera with seam lines.
        const std::vector<AssetVertex> ground = {{0, 0, 8192}, {8192, 0, 8192}, {0, 0, 0}, {8192, 0, 0}};
        AssetTerrainFace flat = GridFace(0, 0, 0x80000000u);
        AssetTerrainFace cut = GridFace(6, 5, 0x48406080u);
        cut.r = 90, cut.g = 160, cut.b = 60;
        Install({{{3, {flat}}}, {{5, {cut}}}}, ground);
    }
    void TearDown() override
    {
        g_RenderState.courseModels = m_savedCourseModels;
        g_CourseModelCount = m_savedCourseCount;
        DrawTerrainTest::TearDown();
    }

    std::vector<uint8_t> m_courseVertices, m_courseFaces;
    NativeCourseModel m_course{};
    const NativeCourseModel *m_savedCourseModels = nullptr;
    int32_t m_savedCourseCount = 0;
};

// The screen positions of a packet: GP0 words of polygons and lines whose
// code says where they are.
std::vector<std::pair<int32_t, int32_t>> Positions(const OtPacket &packet)
{
    std::vector<size_t> at;
    if (packet.code == 0x28) {
        at = {1, 2, 3, 4};
    } else if ((packet.code & 0xFC) == 0x2C) {
        at = {1, 3, 5, 7};
    } else if ((packet.code & 0xFC) == 0x48) {
        at = {1, 2, 3};
    }
    std::vector<std::pair<int32_t, int32_t>> out;
    for (size_t k : at) {
        out.push_back({(int16_t)(packet.words[k] & 0xFFFF), (int16_t)(packet.words[k] >> 16)});
    }
    return out;
}

// With the mirror flag set, what is drawn before the terrain, the terrain
// and what is drawn after it are the mirror image of the plain frame: the
// same packets in the same order, every x' = 320 - x within 2 (placements
// round the rotated offset down before scaling it by 4, the projection
// rounds down: a pixel each at most).
TEST_F(DrawTerrainMirrorTest, AMirrorCourseFrameMirrorsEverythingAlike)
{
    const Frame plain = DrawFrame(0, false);
    const Frame mirrored = DrawFrame(1, false);
    ASSERT_EQ(plain.table0.size(), mirrored.table0.size());
    size_t courseFaces = 0, terrainQuads = 0, lines = 0;
    for (size_t n = 0; n < plain.table0.size(); n++) {
        SCOPED_TRACE(n);
        const OtPacket &a = plain.table0[n], &b = mirrored.table0[n];
        ASSERT_EQ(a.code, b.code);
        EXPECT_EQ(a.entry, b.entry);
        const auto pa = Positions(a), pb = Positions(b);
        ASSERT_EQ(pa.size(), pb.size());
        for (size_t k = 0; k < pa.size(); k++) {
            EXPECT_LE(abs(pb[k].first - (320 - pa[k].first)), 2) << k;
            EXPECT_LE(abs(pb[k].second - pa[k].second), 1) << k;
        }
        courseFaces += a.code == 0x28 ? 1 : 0;
        terrainQuads += a.code == 0x2C ? 1 : 0;
        lines += a.code == 0x48 ? 1 : 0;
    }
    EXPECT_EQ(courseFaces, 2u); // one face of each placement faces the camera
    EXPECT_GT(terrainQuads, 20u);
    EXPECT_GT(lines, 0u);
}

// The camera matrix is mirrored once, when it is built: drawing the
// terrain a second time in the same frame draws it the same way.
TEST_F(DrawTerrainMirrorTest, TwoTerrainDrawsInOneFrameAgree)
{
    for (int32_t mirror = 0; mirror < 2; mirror++) {
        SCOPED_TRACE(mirror);
        const Frame frame = DrawFrame(mirror, true);
        std::vector<OtPacket> terrain;
        for (const OtPacket &packet : frame.table0) {
            if (packet.code != 0x28) {
                terrain.push_back(packet);
            }
        }
        ASSERT_EQ(terrain.size(), frame.table1.size());
        ASSERT_FALSE(terrain.empty());
        for (size_t n = 0; n < terrain.size(); n++) {
            EXPECT_EQ(terrain[n].words, frame.table1[n].words) << n;
            EXPECT_EQ(terrain[n].entry, frame.table1[n].entry) << n;
        }
    }
}

} // namespace
