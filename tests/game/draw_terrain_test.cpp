// Terrain faces one rule at a time: the far drop, each rejection with and
// without the near flags, half-resolution textures, levels, variants,
// colours and the capture. A face parallel to the screen at view depth Z
// has depth index Z / 128 and subdivision depth Z / 4096; projected corners
// come from RotTransPers, rescued ones are worked by hand from the clip at
// depth 8 and the software projection (256 × x / z + 160, toward zero).
#include "game/draw/draw_terrain.h"

#include "game/render/render_state.h"
#include "game/track/track_world.h"
#include "modern/modern.h"
#include "tests/game/draw_terrain_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using zvtest::Colour;
using zvtest::OtPacket;
using zvtest::UvClut;
using zvtest::Xy;

const uint8_t kGrey[3] = {128, 128, 128};
const uint8_t kUv[8] = {0, 0, 64, 0, 0, 64, 64, 64};

AssetTerrainFace Face(int8_t bias = 0)
{
    AssetTerrainFace face;
    for (int32_t k = 0; k < 8; k++) {
        face.uv[k] = kUv[k];
    }
    face.clut = 0x7F40;
    face.page = 0x001F;
    face.bias = bias;
    return face;
}

class DrawTerrainFaceTest : public zvtest::DrawTerrainTest {};

// Cells beyond depth 40959 drop faces with flag bit 1: nothing while the
// depth limit is 0, capture only with a limit.
TEST_F(DrawTerrainFaceTest, FarDrop)
{
    struct Row {
        int32_t z, flags, limit;
        bool drawn, captured;
        int32_t entry;
    } rows[] = {
        {40959, 2, 0, true, true, 128 + 319},    // mean 10239
        {40960, 2, 0, false, false, 0},
        {40960, 2, 400, false, true, 128 + 320},
        {40960, 0, 0, true, true, 128 + 320},
    };
    const std::vector<AssetVertex> square = zvtest::TerrainSquare(0, 0, 2560);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.z * 10 + row.flags);
        AssetTerrainFace face = Face();
        face.flags = (uint8_t)row.flags;
        InstallFace(3, face, square);
        ModernSetDrawLimitsForTests(0, row.limit);
        const TerrainCellDraw cell = Cell(0, 0, row.z);
        const std::vector<OtPacket> packets = Draw({cell});
        const std::vector<zvtest::RecordedFace> faces = CapturedFaces();
        ASSERT_EQ(packets.size(), row.drawn ? 1u : 0u);
        ASSERT_EQ(faces.size(), row.captured ? 1u : 0u);
        if (row.drawn) {
            EXPECT_EQ(packets[0].entry, row.entry);
            EXPECT_EQ(packets[0].words, QuadWords(kGrey, Corners(cell, square), kUv, 0x7F41, 0x1F));
        }
        if (row.captured) {
            EXPECT_EQ(faces[0].input.otIndex, row.entry);
        }
    }
}

struct RejectRow {
    const char *name;
    std::vector<AssetVertex> vertices;
    TerrainCellDraw cell;
    int8_t bias;
    int32_t screen, limit; // screen distance; depth limit
    ScreenRect rect;
    int32_t drawn;         // quads
    bool captured;
    int32_t entry;         // of what is drawn or captured
    std::vector<uint32_t> xy; // the first quad's corners when rescued, else from the unit
};

const ScreenRect kScreen = {0, 0, 319, 239};

// A ground quad from z -40 to 200 at x -20..20 passes under the camera:
// mean depth (200 + 200 + 0 + 0) / 16 = 25, index 0, near flags. The clip
// walks edges 0-1, 1-3, 3-2, 2-0: corner 1 (20, 200) at (185, 145), the
// crossing of edge 1-3 (20, 8) at (800, 760), that of edge 2-0 (-20, 8) at
// (-480, 760), corner 0 at (135, 145); as a console quad (p0, p1, p3, p2).
const std::vector<uint32_t> kUnderCamera = {Xy(185, 145), Xy(800, 760), Xy(135, 145), Xy(-480, 760)};
// A ground quad at x 30..60 from z 10 to 600 lies below a screen of rows
// 200..239 as the unit projects it (its near corners saturate at twice
// their offset), but not in software: (172, 128), (185, 128), (928, 632),
// (1023, 632) clamped. Mean depth 1220 / 16 = 76, index 2.
const std::vector<uint32_t> kBelowTheStrip = {Xy(172, 128), Xy(185, 128), Xy(928, 632), Xy(1023, 632)};

TEST_F(DrawTerrainFaceTest, RejectionsTakenInOrder)
{
    using zvtest::GroundQuad;
    using zvtest::TerrainSquare;
    const RejectRow rows[] = {
        // Screen distance 64: a face at depth 100 has index 0 and the unit
        // still projects it (it saturates only at depth 32 or less).
        {"index 0, no near flags: forced to 1", TerrainSquare(0, 0, 50), Cell(0, 0, 100), 0, 64, 0, kScreen, 1, true,
         129, {}},
        {"forced, with bias", TerrainSquare(0, 0, 50), Cell(0, 0, 100), 4, 64, 0, kScreen, 1, true, 133, {}},
        {"forced, bias clamped", TerrainSquare(0, 0, 50), Cell(0, 0, 100), -5, 64, 0, kScreen, 1, true, 129, {}},
        {"forced but turned away", TerrainSquare(0, 0, 50, true), Cell(0, 0, 100), 0, 64, 0, kScreen, 0, false, 0,
         {}},
        {"forced but off screen", TerrainSquare(0, 0, 50), Cell(1000, 0, 100), 0, 64, 0, kScreen, 0, false, 0, {}},
        {"index 0 under the camera: rescued", GroundQuad(-20, 20, -40, 200), Cell(0, 0, 0), 0, 256, 0, kScreen, 1,
         true, 129, kUnderCamera},
        {"rescued, with bias", GroundQuad(-20, 20, -40, 200), Cell(0, 0, 0), 100, 256, 0, kScreen, 1, true, 228,
         kUnderCamera},
        {"rescued, bias clamped", GroundQuad(-20, 20, -40, 200), Cell(0, 0, 0), -3, 256, 0, kScreen, 1, true, 129,
         kUnderCamera},
        // Index 2 (mean depth 1200 / 16 = 75), kept as projected, but two
        // corners lie behind the camera: drawn from the rescue, corners
        // 1 (168, 128), the crossing of 1-3, 0 (152, 128), the crossing of
        // 2-0.
        {"kept across the near plane: rescued", GroundQuad(-20, 20, -40, 600), Cell(0, 0, 0), 0, 256, 0, kScreen, 1,
         true, 130, {Xy(168, 128), Xy(800, 760), Xy(152, 128), Xy(-480, 760)}},
        {"index 0 wholly behind", GroundQuad(-20, 20, -40, 7), Cell(0, 0, 0), 0, 256, 0, kScreen, 0, false, 0, {}},
        {"index 448", TerrainSquare(0, 0, 3584), Cell(0, 0, 57344), 0, 256, 0, kScreen, 0, false, 0, {}},
        {"index 448 under a limit of 500", TerrainSquare(0, 0, 3584), Cell(0, 0, 57344), 0, 256, 500, kScreen, 0,
         true, 576, {}},
        {"index 448 at a limit of 448", TerrainSquare(0, 0, 3584), Cell(0, 0, 57344), 0, 256, 448, kScreen, 0, false,
         0, {}},
        // Far to the right at screen distance 4096: the unit saturates x
        // (near flags), nothing is near enough to rescue; mean depth 15000,
        // index 468.
        {"index 468 saturated, nothing rescued", TerrainSquare(0, 0, 100), Cell(20000, 0, 60000), 0, 4096, 500,
         kScreen, 0, true, 596, {}},
        {"off screen", TerrainSquare(0, 0, 100), Cell(2000, 0, 1024), 0, 256, 0, kScreen, 0, false, 0, {}},
        {"off the strip as projected, on it rescued", GroundQuad(30, 60, 10, 600), Cell(0, 0, 0), 0, 256, 0,
         {0, 200, 319, 239}, 1, true, 130, kBelowTheStrip},
        {"turned away at index 95", TerrainSquare(0, 0, 400, true), Cell(0, 0, 12160), 0, 256, 200, kScreen, 0, false,
         0, {}},
        {"turned away at index 96", TerrainSquare(0, 0, 400, true), Cell(0, 0, 12288), 0, 256, 200, kScreen, 0, true,
         224, {}},
        {"turned away at index 96 without a limit", TerrainSquare(0, 0, 400, true), Cell(0, 0, 12288), 0, 256, 0,
         kScreen, 0, false, 0, {}},
    };
    for (const RejectRow &row : rows) {
        SCOPED_TRACE(row.name);
        InstallFace(3, Face(row.bias), row.vertices);
        SetGeomScreen(row.screen);
        ModernSetDrawLimitsForTests(0, row.limit);
        g_RenderState.screen = row.rect;
        const std::vector<OtPacket> packets = Draw({row.cell});
        const std::vector<zvtest::RecordedFace> faces = CapturedFaces();
        ASSERT_EQ(packets.size(), (size_t)row.drawn);
        ASSERT_EQ(faces.size(), row.captured ? 1u : 0u);
        if (row.captured) {
            EXPECT_EQ(faces[0].input.otIndex, row.entry);
        }
        if (row.drawn == 0) {
            continue;
        }
        EXPECT_EQ(packets[0].entry, row.entry);
        if (row.xy.empty()) {
            EXPECT_EQ(packets[0].words, QuadWords(kGrey, Corners(row.cell, row.vertices), kUv, 0x7F41, 0x1F));
        } else {
            EXPECT_EQ(packets[0].words[1], row.xy[0]);
            EXPECT_EQ(packets[0].words[3], row.xy[1]);
            EXPECT_EQ(packets[0].words[5], row.xy[2]);
            EXPECT_EQ(packets[0].words[7], row.xy[3]);
        }
    }
}

// The rescued quad under the camera carries u, v along its edges: edge 1-3
// crosses at v = 0 + (8 - 200) × 64 / -240 = 51; edge 2-0 from corner 2 at
// v = 64 + 48 × -64 / 240 = 52 (toward zero). Corners as above: 1, the
// crossing on 1-3, 0, the crossing on 2-0.
TEST_F(DrawTerrainFaceTest, RescuedQuadWords)
{
    const std::vector<AssetVertex> quad = zvtest::GroundQuad(-20, 20, -40, 200);
    InstallFace(3, Face(), quad);
    const std::vector<OtPacket> packets = Draw({Cell(0, 0, 0)});
    ASSERT_EQ(packets.size(), 1u);
    const uint8_t uv[8] = {64, 0, 64, 51, 0, 0, 0, 52};
    EXPECT_EQ(packets[0].words, QuadWords(kGrey, kUnderCamera, uv, 0x7F41, 0x1F));
}

// Mean depth 2047 keeps the texture; 2048 with flag bit 0 halves every u
// and v and the window: ((0x12345 >> 1) & 0x7BDEF) | 0x210 = 0x093B2.
TEST_F(DrawTerrainFaceTest, HalfResolutionTextureFarAway)
{
    struct Row {
        int32_t z, flags;
        bool halved;
    } rows[] = {{8188, 1, false}, {8192, 1, true}, {8192, 0, false}};
    const std::vector<AssetVertex> square = zvtest::TerrainSquare(0, 0, 1024);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.z * 10 + row.flags);
        AssetTerrainFace face = Face();
        const uint8_t uv[8] = {64, 32, 129, 32, 64, 97, 129, 97};
        for (int32_t k = 0; k < 8; k++) {
            face.uv[k] = uv[k];
        }
        face.flags = (uint8_t)row.flags;
        face.window = 0xFFF12345;
        InstallFace(5, face, square);
        const TerrainCellDraw cell = Cell(0, 0, row.z);
        const std::vector<OtPacket> packets = Draw({cell});
        ASSERT_EQ(packets.size(), 3u);
        const uint8_t half[8] = {32, 16, 64, 16, 32, 48, 64, 48};
        EXPECT_EQ(packets[0].words, (std::vector<uint32_t>{row.halved ? 0xE20093B2u : 0xE2012345u, 0}));
        EXPECT_EQ(packets[1].words, QuadWords(kGrey, Corners(cell, square), row.halved ? half : uv, 0x7F41, 0x1F));
        EXPECT_EQ(packets[2].words, (std::vector<uint32_t>{0xE2000000u, 0}));
        const std::vector<zvtest::RecordedFace> faces = CapturedFaces();
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].input.textureWindow, row.halved ? 0x093B2u : 0x12345u);
        EXPECT_EQ(faces[0].uv[2], row.halved ? 64 : 129);
    }
}

// Subdivision depth = mean depth >> 10: at depth 4096 it is 1. Column base
// 8 gives level 7: described, not drawn; base 7 gives 64 columns.
TEST_F(DrawTerrainFaceTest, LevelsAboveSixAreCapturedOnly)
{
    struct Row {
        uint8_t columnBase, rowBase;
        size_t quads;
    } rows[] = {{8, 0, 0}, {0, 8, 0}, {7, 0, 64}, {2, 3, 8}, {1, 1, 1}, {0, 0, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.columnBase * 10 + row.rowBase);
        AssetTerrainFace face = Face();
        face.columnBase = row.columnBase;
        face.rowBase = row.rowBase;
        InstallFace(3, face, zvtest::TerrainSquare(0, 0, 512));
        const std::vector<OtPacket> packets = Draw({Cell(0, 0, 4096)});
        EXPECT_EQ(packets.size(), row.quads);
        EXPECT_EQ(CapturedFaces().size(), 1u);
    }
}

// Variant = type × 2 + (flag word non-zero) for types 0 and 1, type - 2
// for 2..5: bit 0 takes the next CLUT, variants 0 and 2 are depth-cued,
// 2 and 3 windowed.
TEST_F(DrawTerrainFaceTest, VariantsByTypeAndFlagWord)
{
    struct Row {
        uint16_t type;
        int32_t flags;
        bool nextClut, cued, windowed;
    } rows[] = {
        {0, 0, false, true, false},      {0, 0x10000, true, false, false}, {1, 0, false, true, true},
        {1, 0x10000, true, false, true}, {2, 0, false, true, false},       {2, 0x10000, false, true, false},
        {3, 0, true, false, false},      {4, 0x10000, false, true, true},  {5, 0, true, false, true},
    };
    const std::vector<AssetVertex> square = zvtest::TerrainSquare(0, 0, 256);
    const TerrainCellDraw cell = Cell(0, 0, 1024);
    SetFogNear(256, 256); // a depth-cue factor well above 0 at depth 1024
    SetFarColor(20, 40, 60);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type * 0x100000 + row.flags);
        AssetTerrainFace face = Face();
        face.r = 200, face.g = 100, face.b = 50;
        face.window = 0x4321;
        InstallFace(row.type, face, square);
        g_RenderState.objectFlags = row.flags;
        const std::vector<uint32_t> xy = Corners(cell, square);
        int32_t sxy = 0, p = 0, flag = 0;
        const GteShortVector last = {square[3].x, square[3].y, square[3].z, 0};
        RotTransPers(&last, &sxy, &p, &flag);
        ASSERT_GT(p, 0);
        const GteColor in = {200, 100, 50, 0};
        GteColor out = in;
        if (row.cued) {
            DpqColor(&in, p, &out);
            ASSERT_NE(out.r, 200);
        }
        const uint8_t colour[3] = {out.r, out.g, out.b};
        const std::vector<OtPacket> packets = Draw({cell});
        ASSERT_EQ(packets.size(), row.windowed ? 3u : 1u);
        const OtPacket &quad = packets[row.windowed ? 1 : 0];
        EXPECT_EQ(quad.words, QuadWords(colour, xy, kUv, row.nextClut ? 0x7F41 : 0x7F40, 0x1F));
        if (row.windowed) {
            EXPECT_EQ(packets[0].words[0], 0xE2004321u);
            EXPECT_EQ(packets[2].words[0], 0xE2000000u);
        }
        const std::vector<zvtest::RecordedFace> faces = CapturedFaces();
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].input.depthCue, row.cued ? p : -1);
        EXPECT_EQ(faces[0].input.clut, row.nextClut ? 0x7F41 : 0x7F40);
    }
}

// A face without a colour is neutral grey; any colour is kept.
TEST_F(DrawTerrainFaceTest, ColourZeroIsGrey)
{
    const std::vector<AssetVertex> square = zvtest::TerrainSquare(0, 0, 256);
    const TerrainCellDraw cell = Cell(0, 0, 1024);
    const uint8_t colours[][3] = {{0, 0, 0}, {0, 0, 1}, {255, 0, 0}};
    const uint8_t expected[][3] = {{128, 128, 128}, {0, 0, 1}, {255, 0, 0}};
    for (size_t n = 0; n < 3; n++) {
        AssetTerrainFace face = Face();
        face.r = colours[n][0], face.g = colours[n][1], face.b = colours[n][2];
        InstallFace(3, face, square);
        const std::vector<OtPacket> packets = Draw({cell});
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].words[0], Colour(0x2C, expected[n][0], expected[n][1], expected[n][2]));
        ASSERT_EQ(CapturedFaces().size(), 1u);
        EXPECT_EQ(CapturedFaces()[0].colours[2], expected[n][2]);
    }
}

// Every face is described with kind 2, type 1 and its cell's position in
// the list; cells without a model, or with one past the installed count,
// are skipped.
TEST_F(DrawTerrainFaceTest, CaptureCarriesTheListPosition)
{
    const std::vector<AssetVertex> square = zvtest::TerrainSquare(0, 0, 256);
    AssetTerrainFace face = Face(3);
    Install({{{3, {face, face}}}, {{2, {face}}}}, square);
    const std::vector<TerrainCellDraw> cells = {Cell(0, 0, 1024, 0), Cell(0, 0, 1024, 0xFFFFFFFFu),
                                                Cell(0, 0, 1024, 2), Cell(0, 0, 1024, 2047),
                                                Cell(0, 0, 2048, 1)};
    const std::vector<OtPacket> packets = Draw(cells);
    EXPECT_EQ(packets.size(), 3u);
    ASSERT_EQ(zvtest::g_RecordedScopes.size(), 1u);
    EXPECT_EQ(zvtest::g_RecordedScopes[0].id, 5); // the count handed over
    const std::vector<zvtest::RecordedFace> faces = CapturedFaces();
    ASSERT_EQ(faces.size(), 3u);
    const int32_t expectedCells[3] = {0, 0, 4};
    const int32_t expectedEntries[3] = {128 + 8 + 3, 128 + 8 + 3, 128 + 16 + 3};
    for (size_t k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(faces[k].input.ownerKind, 2);
        EXPECT_EQ(faces[k].input.primitiveType, 1);
        EXPECT_EQ(faces[k].input.cellIndex, expectedCells[k]);
        EXPECT_EQ(faces[k].input.attribute, 3);
        EXPECT_EQ(faces[k].input.otIndex, expectedEntries[k]);
        EXPECT_EQ(faces[k].vertices[3].x, 256);
        EXPECT_TRUE(faces[k].hasUv);
    }
    EXPECT_EQ(faces[0].input.depthCue, -1); // type 3: variant 1
    EXPECT_GE(faces[2].input.depthCue, 0);  // type 2: variant 0, depth-cued
}

// The cell is placed under the rotation its caller loaded; only a mirrored
// picture loads the camera matrix (already turned left to right). The
// square of half-size 256 at depth 1024 projects each corner (x, y, 0),
// rotated to (x', y'), to (160 + x' / 4, 120 + y' / 4), in corner order.
TEST_F(DrawTerrainFaceTest, CellsArePlacedUnderTheLoadedRotation)
{
    struct Row {
        const char *name;
        GteMatrix loaded; // by the caller
        int32_t mirror;
        GteMatrix camera;
        std::vector<uint32_t> xy;
    };
    const GteMatrix identity = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    // (x, y) -> (-y, x).
    const GteMatrix quarterTurn = {{{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}}, {0, 0, 0}};
    // (x, y) -> (-x, -y).
    const GteMatrix halfTurn = {{{-4096, 0, 0}, {0, -4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    // The camera set-up's mirror: (x, y) -> (-x, y).
    const GteMatrix mirrored = {{{-4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    const Row rows[] = {
        // Corners (-256, -256), (256, -256), (-256, 256), (256, 256).
        {"identity", identity, 0, identity, {Xy(96, 56), Xy(224, 56), Xy(96, 184), Xy(224, 184)}},
        // To (256, -256), (256, 256), (-256, -256), (-256, 256).
        {"a quarter turn", quarterTurn, 0, identity, {Xy(224, 56), Xy(224, 184), Xy(96, 56), Xy(96, 184)}},
        // To (256, 256), (-256, 256), (256, -256), (-256, -256).
        {"a half turn", halfTurn, 0, identity, {Xy(224, 184), Xy(96, 184), Xy(224, 56), Xy(96, 56)}},
        // The camera's matrix replaces the quarter turn: (256, -256),
        // (-256, -256), (256, 256), (-256, 256); the mirror flag keeps the
        // reversed winding.
        {"mirrored: the camera's", quarterTurn, 1, mirrored, {Xy(224, 56), Xy(96, 56), Xy(224, 184), Xy(96, 184)}},
    };
    InstallFace(3, Face(), zvtest::TerrainSquare(0, 0, 256));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        g_RenderState.mirrorFlag = row.mirror;
        g_RenderState.cameraMatrix = row.camera;
        SetRotMatrix(&row.loaded);
        const std::vector<OtPacket> packets = Draw({Cell(0, 0, 1024)});
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].entry, 128 + 8);
        EXPECT_EQ(packets[0].words, QuadWords(kGrey, row.xy, kUv, 0x7F41, 0x1F));
    }
    g_RenderState.mirrorFlag = 0;
}

} // namespace
