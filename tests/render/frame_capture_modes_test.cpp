// The three capture modes over the same frame, and the sky scopes: classic
// flags 3D packets and links them to their faces, modern leaves them out,
// a trace alone records everything plainly.
#include "tests/render/frame_capture_fixture.h"

namespace zvtest {
namespace {

class CaptureModesTest : public FrameCaptureTest {
protected:
    // A 2D tile, then a model scope of two faces (a quad and a tile, then a
    // quad), then another 2D tile; every packet in its own bucket so the
    // walk meets them in a known order: 2D, face 0's two, face 1's, 2D.
    const CaptureSnapshot *ModelFrame(void)
    {
        return Frame([&] {
            QueueTile(0, 600, 0x01);
            CaptureModelBegin(0, 7, 0);
            FaceFixture first(0, (uint64_t)(uintptr_t)g_RenderState.primWrite);
            QueueQuad(0, 500);
            QueueTile(0, 499, 0x02);
            CaptureFace3D(&first.input);
            FaceFixture second(0, (uint64_t)(uintptr_t)g_RenderState.primWrite);
            QueueQuad(0, 498);
            CaptureFace3D(&second.input);
            CaptureSubmitEnd();
            QueueTile(0, 1, 0x03);
        });
    }
    // One scope of two quads, a face each; backwards: the second quad's
    // face is submitted first.
    static void TwoFaces(bool backwards)
    {
        CaptureModelBegin(0, 1, 0);
        const uint64_t start = (uint64_t)(uintptr_t)g_RenderState.primWrite;
        FaceFixture low(0, start), high(0, start + 56);
        QueueQuad(0, 500);
        QueueQuad(0, 400);
        CaptureFace3D(backwards ? &high.input : &low.input);
        CaptureFace3D(backwards ? &low.input : &high.input);
        CaptureSubmitEnd();
    }
};

TEST_F(CaptureModesTest, ClassicFlags3dPacketsWithTheirFaceRuns)
{
    UseClassic();
    const CaptureSnapshot *s = ModelFrame();
    ASSERT_EQ(s->packetCount, 5);
    ASSERT_EQ(s->faceCount, 2);
    const CaptureClassicSource *sources = CaptureClassicSources(s);
    ASSERT_NE(sources, nullptr);
    struct Row {
        uint8_t flags;
        int32_t face, offset, size;
    };
    // Face 0 queued a 56-byte quad and a 32-byte tile; face 1 one quad.
    const Row expected[] = {{0, -1, 0, 0}, {2, 0, 0, 88}, {2, 0, 56, 88}, {2, 1, 0, 56}, {0, -1, 0, 0}};
    for (int32_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->packets[i].flags, expected[i].flags);
        EXPECT_EQ(sources[i].face, expected[i].face);
        EXPECT_EQ(sources[i].offset, expected[i].offset);
        EXPECT_EQ(sources[i].size, expected[i].size);
    }
    EXPECT_EQ(s->overflow[kCaptureSkipped3d], 0u);
}

TEST_F(CaptureModesTest, ModernSkipsAndCounts3dPackets)
{
    UseModern();
    const CaptureSnapshot *s = ModelFrame();
    ASSERT_EQ(s->packetCount, 2);
    EXPECT_EQ(s->packets[0].words[0], 0x60000001u);
    EXPECT_EQ(s->packets[1].words[0], 0x60000003u);
    EXPECT_EQ(s->overflow[kCaptureSkipped3d], 3u);
    EXPECT_EQ(s->faceCount, 2);
    EXPECT_EQ(CaptureClassicSources(s), nullptr);
}

TEST_F(CaptureModesTest, TraceAloneRecordsEveryPacketUnflagged)
{
    UseTraceOnly();
    const CaptureSnapshot *s = ModelFrame();
    ASSERT_EQ(s->packetCount, 5);
    for (int32_t i = 0; i < 5; i++) {
        EXPECT_EQ(s->packets[i].flags, 0) << i;
    }
    EXPECT_EQ(s->overflow[kCaptureSkipped3d], 0u);
    EXPECT_EQ(CaptureClassicSources(s), nullptr);
}

TEST_F(CaptureModesTest, NothingIsCapturedWithoutPresentationOrTrace)
{
    const CaptureSnapshot *s = ModelFrame();
    EXPECT_EQ(CaptureActive(), 0);
    EXPECT_EQ(s->packetCount, 0);
    EXPECT_EQ(s->faceCount, 0);
    EXPECT_EQ(s->drawCount, 0);
}

TEST_F(CaptureModesTest, PresentationSwitchTakesEffectWithTheNextFrame)
{
    UseClassic();
    CaptureFrameBegin();
    QueueTile(0, 600, 0x01);
    CaptureModelBegin(0, 7, 0);
    QueueQuad(0, 500);
    CaptureSubmitEnd();
    UseModern(); // mid-frame: this frame stays classic
    CaptureFrameEnd();
    const CaptureSnapshot *classic = CaptureCurrent();
    EXPECT_EQ(classic->packetCount, 2);
    EXPECT_NE(CaptureClassicSources(classic), nullptr);
    const CaptureSnapshot *modern = ModelFrame();
    EXPECT_EQ(modern->packetCount, 2);
    EXPECT_EQ(CaptureClassicSources(modern), nullptr);
    EXPECT_EQ(CapturePrevious(), classic);
    EXPECT_NE(CaptureClassicSources(CapturePrevious()), nullptr);
}

// The face lookup searches runs by their rising first bytes: a frame whose
// 3D scopes or whose faces' runs go back down keeps its packets (flagged
// 3D) but withholds its sources. Two 56-byte quads each time, the first
// walked first.
TEST_F(CaptureModesTest, ClassicSourcesOfOutOfOrderRangesAreWithheld)
{
    struct Case {
        const char *name;
        void (*body)(void);
        bool withheld;
    };
    const Case cases[] = {
        {"a scope below the last one",
         [] {
             uint8_t *start = g_RenderState.primWrite;
             g_RenderState.primWrite = start + 4096;
             CaptureModelBegin(0, 1, 0);
             QueueQuad(0, 500);
             CaptureSubmitEnd();
             g_RenderState.primWrite = start;
             CaptureModelBegin(0, 2, 0);
             QueueQuad(0, 400);
             CaptureSubmitEnd();
         },
         true},
        {"a face beginning below the last one", [] { TwoFaces(true); }, true},
        {"faces in order", [] { TwoFaces(false); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UseClassic();
        const CaptureSnapshot *s = Frame(c.body);
        ASSERT_EQ(s->packetCount, 2);
        EXPECT_EQ(s->packets[0].flags, kCapturePacket3d);
        EXPECT_EQ(s->packets[1].flags, kCapturePacket3d);
        const CaptureClassicSource *sources = CaptureClassicSources(s);
        if (c.withheld) {
            EXPECT_EQ(sources, nullptr);
            continue;
        }
        ASSERT_NE(sources, nullptr);
        for (int32_t i = 0; i < 2; i++) {
            EXPECT_EQ(sources[i].face, i);
            EXPECT_EQ(sources[i].offset, 0);
            EXPECT_EQ(sources[i].size, 56);
        }
    }
}

TEST_F(CaptureModesTest, SkyPacketsCarryTheirTileIndex)
{
    UseClassic();
    const CaptureSnapshot *s = Frame([] {
        for (int32_t scope = 0; scope < 3; scope++) {
            CaptureSkyBegin();
            for (int32_t k = 0; k < 3 - scope; k++) {
                QueueQuad(scope == 1 ? 1 : 0, 703 - scope);
            }
            CaptureSkyEnd();
        }
    });
    // Table 0: scope 0 at 703 (3 quads), the ignored third at 701 (1);
    // table 1: scope 1 at 702 (2). Linked last, drawn first.
    struct Row {
        uint8_t flags;
        int16_t tile;
    };
    const Row expected[] = {{1, 2}, {1, 1}, {1, 0}, {0, -1}, {1, 1}, {1, 0}};
    ASSERT_EQ(s->packetCount, 6);
    for (int32_t i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->packets[i].flags, expected[i].flags);
        EXPECT_EQ(s->packets[i].skyTile, expected[i].tile);
    }
}

} // namespace
} // namespace zvtest
