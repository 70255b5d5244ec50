// The drawers' hooks: draws, terrain records and faces, their limits and
// refusals, and the header the frame's end fills.
#include "tests/render/frame_capture_fixture.h"

#include "game/camera/game_camera.h"
#include "game/scene/scene_state.h"

#include <string.h>

namespace zvtest {
namespace {

// Every test here runs in classic mode, so captures are active without a trace file.
class CaptureHooksTest : public FrameCaptureTest {
protected:
    void SetUp() override
    {
        FrameCaptureTest::SetUp();
        UseClassic();
    }
};

TEST_F(CaptureHooksTest, The2049thDrawIsCountedAndItsFacesRefused)
{
    const CaptureSnapshot *s = Frame([] {
        // Runs one draw past the limit, so the loop makes kCaptureMaxDraws + 1 draws.
        for (int32_t i = 0; i <= kCaptureMaxDraws; i++) {
            CaptureModelBegin(0, i, 0);
            // One face goes on the last kept draw and one on the refused draw, so the test can
            // tell the kept face from the refused one.
            if (i == kCaptureMaxDraws - 1 || i == kCaptureMaxDraws) {
                FaceFixture face(0);
                CaptureFace3D(&face.input);
            }
            CaptureSubmitEnd();
        }
    });
    EXPECT_EQ(s->drawCount, kCaptureMaxDraws);
    EXPECT_EQ(s->draws[kCaptureMaxDraws - 1].modelId, kCaptureMaxDraws - 1);
    // The refused draw is not stored but is counted once in the draw overflow.
    EXPECT_EQ(s->overflow[kCaptureOverflowDraws], 1u);
    EXPECT_EQ(s->faceCount, 1);
    EXPECT_EQ(s->faces[0].ownerIndex, kCaptureMaxDraws - 1);
    EXPECT_EQ(s->overflow[kCaptureOverflowFaces], 1u);
}

TEST_F(CaptureHooksTest, TerrainKeepsAtMost64CellsAndRefusesFacesBeyondThem)
{
    TerrainCellDraw cells[70];
    for (int32_t i = 0; i < 70; i++) {
        // Each cell is filled with distinct values so the memcmp below can find a wrong or shifted
        // copy.
        cells[i] = {i, -i, 1000 + i, (uint32_t)(i % 5)};
    }
    g_RenderState.mirrorFlag = 1;
    g_RenderState.objectFlags = 0x20;
    // The terrain record takes its depth shift from courseDepthShift (9).
    g_RenderState.courseDepthShift = 9;
    const CaptureSnapshot *s = Frame([&] {
        CaptureTerrainBegin(cells, 70);
        FaceFixture inside(2);
        // Cell 63 is the last of the 64 cells kept, so this face is accepted.
        inside.input.cellIndex = 63;
        CaptureFace3D(&inside.input);
        FaceFixture beyond(2);
        // Cell 64 lies beyond the kept cells, so this face is refused and counted.
        beyond.input.cellIndex = 64;
        CaptureFace3D(&beyond.input);
        CaptureSubmitEnd();
    });
    ASSERT_EQ(s->terrainCount, 1);
    const CaptureTerrain &t = s->terrain[0];
    EXPECT_EQ(t.cellCount, 64);
    EXPECT_EQ(memcmp(t.cells, cells, 64 * sizeof(TerrainCellDraw)), 0);
    EXPECT_EQ(t.flags, 0x101);
    EXPECT_EQ(t.depthShift, 9);
    ASSERT_EQ(s->faceCount, 1);
    EXPECT_EQ(s->faces[0].ownerKind, 2);
    // Owner index 0 is the index of the terrain record, the only one in the frame.
    EXPECT_EQ(s->faces[0].ownerIndex, 0);
    EXPECT_EQ(s->faces[0].cell, 63);
    EXPECT_EQ(s->overflow[kCaptureOverflowFaces], 1u);
}

TEST_F(CaptureHooksTest, EachFaceRefusalIsCounted)
{
    struct Row {
        const char *name;
        bool scope;
        void (*spoil)(FaceFixture &);
    };
    // Each row spoils one field of an otherwise valid face; the first row instead opens no scope,
    // and the terrain row has only a model scope, so there is no terrain record.
    const Row rows[] = {
        {"no scope", false, [](FaceFixture &) {}},
        {"bad owner kind", true, [](FaceFixture &f) { f.input.ownerKind = 3; }},
        {"terrain without a record", true, [](FaceFixture &f) { f.input.ownerKind = 2; }},
        {"primitive type 4", true, [](FaceFixture &f) { f.input.primitiveType = 4; }},
        {"colour count 2", true, [](FaceFixture &f) { f.input.colourCount = 2; }},
        {"no colours", true, [](FaceFixture &f) { f.input.colours = nullptr; }},
        {"null vertex", true, [](FaceFixture &f) { f.input.vertices[3] = nullptr; }},
        {"null points", true, [](FaceFixture &f) { f.input.projected = nullptr; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Resetting before each row keeps the overflow count at 1 per row instead of adding up
        // across rows.
        CaptureResetForTests();
        const CaptureSnapshot *s = Frame([&] {
            if (row.scope) {
                CaptureModelBegin(0, 1, 0);
            }
            FaceFixture face(0);
            row.spoil(face);
            CaptureFace3D(&face.input);
            CaptureSubmitEnd();
        });
        EXPECT_EQ(s->faceCount, 0);
        EXPECT_EQ(s->overflow[kCaptureOverflowFaces], 1u);
    }
}

TEST_F(CaptureHooksTest, FaceRecordsTheSubmission)
{
    FaceFixture face(1);
    face.input.switches[0] = 0;
    face.input.switches[1] = 5;
    face.input.switches[2] = 1;
    face.input.attribute = -3;
    face.input.depthCue = 2048;
    const CaptureSnapshot *s = Frame([&] {
        CaptureModelBegin(1, 42, 1);
        // With two model scopes begun, the face is owned by the later draw, index 1.
        CaptureModelBegin(1, 43, 1);
        CaptureFace3D(&face.input);
        // The second face drops its uv and claims four colours, so the same fixture shows both the
        // zeroed-uv case and the multi-colour case.
        face.input.uv = nullptr;
        face.input.colourCount = 4;
        CaptureFace3D(&face.input);
        CaptureSubmitEnd();
    });
    ASSERT_EQ(s->faceCount, 2);
    const CaptureFace &f = s->faces[0];
    EXPECT_EQ(f.ownerKind, 1);
    EXPECT_EQ(f.primitiveType, 1);
    EXPECT_EQ(f.flags, 0b110);
    EXPECT_EQ(f.attribute, -3);
    EXPECT_EQ(f.ownerIndex, 1);
    EXPECT_EQ(f.cell, -1);
    EXPECT_EQ(f.otIndex, 300);
    EXPECT_EQ(f.depthCue, 2048);
    EXPECT_EQ(f.clut, 0x7FC0);
    EXPECT_EQ(f.page, 0x1A);
    // 21 is 0x15, -42 is 0xFFD6 and 302 is 0x012E, all little-endian; the fixture's 0x7777 pad
    // comes out as 0.
    const uint8_t vertexBytes[8] = {21, 0, 0xD6, 0xFF, 0x2E, 1, 0, 0}; // (21, -42, 302), pad written 0
    EXPECT_EQ(memcmp(&f.vertices[2], vertexBytes, 8), 0);
    EXPECT_EQ(f.projected[3], (uint32_t)(103 << 16 | 53));
    const uint8_t uv[8] = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47};
    EXPECT_EQ(memcmp(f.uv, uv, 8), 0);
    // With one colour, the first three colour bytes are repeated into all four slots, and each
    // fourth byte is written 0.
    const uint8_t one[16] = {0x80, 0x81, 0x82, 0, 0x80, 0x81, 0x82, 0, 0x80, 0x81, 0x82, 0, 0x80, 0x81, 0x82, 0};
    EXPECT_EQ(memcmp(f.colours, one, 16), 0);
    const CaptureFace &g = s->faces[1];
    const uint8_t none[8] = {};
    EXPECT_EQ(memcmp(g.uv, none, 8), 0);
    // With four colours, each slot takes the first three bytes of its own 4-byte group.
    const uint8_t four[16] = {0x80, 0x81, 0x82, 0, 0x84, 0x85, 0x86, 0, 0x88, 0x89, 0x8A, 0, 0x8C, 0x8D, 0x8E, 0};
    EXPECT_EQ(memcmp(g.colours, four, 16), 0);
}

TEST_F(CaptureHooksTest, DrawRecordsRenderStateAndGeometryRegisters)
{
    // The model table is static so its address stays the same for the comparison below.
    static const uint8_t *models[1] = {nullptr};
    g_RenderState.modelTable = models;
    g_RenderState.mirrorFlag = 1;
    g_RenderState.modelDepthShift = 5;
    g_RenderState.courseDepthShift = 10;
    g_RenderState.objectFlags = 0x40;
    for (int32_t i = 0; i < 24; i++) {
        // Register i gets 0x01000100 * (i + 1) + i, so each value is distinct.
        Tesk_GteCtrlWrite(i, 0x01000100 * (i + 1) + i);
    }
    Tesk_GteCtrlWrite(kGteCtrlOFX, 160 << 16);
    Tesk_GteCtrlWrite(kGteCtrlOFY, -8 << 16);
    Tesk_GteCtrlWrite(kGteCtrlH, 256);
    Tesk_GteCtrlWrite(kGteCtrlDQA, -100);
    Tesk_GteCtrlWrite(kGteCtrlDQB, 0x1400000);
    const CaptureSnapshot *s = Frame([] {
        // Table and entry index are found from where currentOt points: ot1 + 128 gives table 1,
        // index 128.
        g_RenderState.currentOt = g_DrawBuffer->ot1 + 128;
        CaptureModelBegin(0, 9, 0);
        CaptureSubmitEnd();
        g_RenderState.currentOt = g_DrawBuffer->ot0 + 5;
        // Mode 1 takes courseDepthShift (10), while mode 0 above takes modelDepthShift (5).
        CaptureModelBegin(1, 3, 1);
        CaptureSubmitEnd();
        // A pointer partway into entry 5 is recorded as table 0, index 0, not as entry 5.
        g_RenderState.currentOt = (PacketTag *)((uint8_t *)(g_DrawBuffer->ot0 + 5) + 4); // misaligned
        CaptureModelBegin(0, 4, 0);
        CaptureSubmitEnd();
    });
    ASSERT_EQ(s->drawCount, 3);
    const CaptureDraw &d = s->draws[0];
    EXPECT_EQ(d.mode, 0);
    EXPECT_EQ(d.mirror, 1);
    EXPECT_EQ(d.table, 1);
    EXPECT_EQ(d.otIndex, 128);
    EXPECT_EQ(d.depthShift, 5);
    EXPECT_EQ(d.modelId, 9);
    EXPECT_EQ(d.renderMode, 0x40);
    EXPECT_EQ(d.modelTable, (uint64_t)(uintptr_t)models);
    for (int32_t i = 0; i < 24; i++) {
        EXPECT_EQ(d.geometry.control[i], Tesk_GteCtrlRead(i)) << i;
    }
    EXPECT_EQ(d.geometry.control[kGteCtrlTranslation], 0x01000100 * 6 + 5); // full words read back as written
    EXPECT_EQ(d.geometry.offsetX, 160);
    EXPECT_EQ(d.geometry.offsetY, -8);
    EXPECT_EQ(d.geometry.projection, 256);
    EXPECT_EQ(d.geometry.dqa, -100);
    EXPECT_EQ(d.geometry.dqb, 0x1400000);
    EXPECT_EQ(d.zero2, 0u);
    EXPECT_EQ(s->draws[1].table, 0);
    EXPECT_EQ(s->draws[1].otIndex, 5);
    EXPECT_EQ(s->draws[1].depthShift, 10);
    EXPECT_EQ(s->draws[1].courseFlag, 1);
    EXPECT_EQ(s->draws[2].table, 0);
    EXPECT_EQ(s->draws[2].otIndex, 0);
}

TEST_F(CaptureHooksTest, HeaderTakesCameraClipAndScene)
{
    // These globals are saved and restored by hand; only EXPECT checks sit in between, so the
    // restore always runs.
    const int32_t savedFrame = g_FrameCounter, savedScene = g_SceneId, savedTimer = g_SceneTimer;
    const int32_t savedMirror = g_MirrorMode;
    const GameCamera savedCamera = g_Camera;
    g_FrameCounter = 77;
    g_SceneId = 12;
    g_SceneTimer = 345;
    g_MirrorMode = 1;
    g_Camera.x = -1000;
    g_Camera.y = 20;
    g_Camera.z = 300000;
    g_RenderState.cameraMatrix = {{{4096, 1, 2}, {3, 4096, 5}, {6, 7, -4096}}, {11, -22, 33}};
    // A clip rectangle of (0, 240, 320, 240) yields display height 240 and draw origin Y 240.
    g_DrawBuffer->draw.clip = {0, 240, 320, 240};
    const CaptureSnapshot *s = Frame([] {});
    EXPECT_EQ(s->frame, 77u);
    EXPECT_EQ(s->scene, 12);
    EXPECT_EQ(s->timer, 345);
    EXPECT_EQ(s->displayHeight, 240);
    EXPECT_EQ(s->drawOriginY, 240);
    EXPECT_EQ(s->mirror, 1);
    EXPECT_EQ(s->camera[0], -1000);
    EXPECT_EQ(s->camera[1], 20);
    EXPECT_EQ(s->camera[2], 300000);
    EXPECT_EQ(s->cameraMatrix.m[2][2], -4096);
    EXPECT_EQ(s->cameraMatrix.t[1], -22);
    // The layout is the dump format: the bytes at their offsets.
    const uint8_t *bytes = (const uint8_t *)s;
    int32_t word = 0;
    int16_t half = 0;
    memcpy(&word, bytes + 8, 4);
    EXPECT_EQ(word, 345);
    // The timer sits at offset 8 and the matrix at 24; nine 16-bit entries put m[2][2] at 24 + 16.
    memcpy(&half, bytes + 24 + 16, 2);
    EXPECT_EQ(half, -4096);
    // The two pad bytes after the rotation must be written as zero.
    EXPECT_EQ(bytes[42], 0);
    EXPECT_EQ(bytes[43], 0);
    // The translation follows at 44, so t[1] sits at 48; camera[2] sits at 64.
    memcpy(&word, bytes + 48, 4);
    EXPECT_EQ(word, -22);
    memcpy(&word, bytes + 64, 4);
    EXPECT_EQ(word, 300000);
    g_FrameCounter = savedFrame;
    g_SceneId = savedScene;
    g_SceneTimer = savedTimer;
    g_MirrorMode = savedMirror;
    g_Camera = savedCamera;
}

TEST_F(CaptureHooksTest, RecordsSitAtTheirDumpOffsets)
{
    TerrainCellDraw cell{1, 2, 3, 4};
    const CaptureSnapshot *s = Frame([&] {
        // Colour 0xABCDEF packs as r 0xEF, g 0xCD, b 0xAB below command byte 0x60, giving the word
        // 0x60ABCDEF checked at the packet's offset 8.
        QueueTile(0, 9, 0xABCDEF);
        CaptureModelBegin(0, 0x1234, 0);
        FaceFixture face(0);
        CaptureFace3D(&face.input);
        CaptureSubmitEnd();
        CaptureTerrainBegin(&cell, 1);
        CaptureSubmitEnd();
    });
    const uint8_t *bytes = (const uint8_t *)s;
    int32_t word = 0;
    // The four record counts are consecutive words starting at offset 68: draws, terrain, packets,
    // faces.
    memcpy(&word, bytes + 68, 4);
    EXPECT_EQ(word, 1); // draws
    memcpy(&word, bytes + 72, 4);
    EXPECT_EQ(word, 1); // terrain
    memcpy(&word, bytes + 76, 4);
    EXPECT_EQ(word, 1); // packets
    memcpy(&word, bytes + 80, 4);
    EXPECT_EQ(word, 1); // faces
    // The draw array starts at 104, and modelId sits 8 bytes into a draw.
    memcpy(&word, bytes + 104 + 8, 4);
    EXPECT_EQ(word, 0x1234);
    // The terrain records start at 311400; the word read here is the cell's third field, 3.
    memcpy(&word, bytes + 311400 + 8 + 8, 4);
    EXPECT_EQ(word, 3);
    memcpy(&word, bytes + 329768 + 8, 4);
    EXPECT_EQ((uint32_t)word, 0x60ABCDEFu);
    // Byte 3 of the packet is 3, the tile's word count (command, position, size).
    EXPECT_EQ(bytes[329768 + 3], 3);
    // The faces start at 2689064; otIndex sits 8 bytes in, holding the fixture's 300.
    memcpy(&word, bytes + 2689064 + 8, 4);
    EXPECT_EQ(word, 300);
}

} // namespace
} // namespace zvtest
