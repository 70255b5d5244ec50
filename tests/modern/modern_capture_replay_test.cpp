// A capture through the replay: which of its packets each presentation
// draws, into which group and layer, and the classic trace's hash.
#include "modern/modern_overlay.h"
#include "render/frame_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Packs a vertex position into one word, x in the low 16 bits and y in the high 16. For example,
// Xy(3, 0) = 3 and Xy(2, 2) = 0x00020002.
constexpr uint32_t Xy(int32_t x, int32_t y)
{
    return (uint32_t)(uint16_t)y << 16 | (uint16_t)x;
}

// Appends a packet after the last one added. skyTile is set to -1 on every packet, including the
// one flagged as sky.
void Add(CaptureSnapshot *c, uint8_t table, uint16_t bucket, uint8_t flags, std::vector<uint32_t> words)
{
    CapturePacket &p = c->packets[c->packetCount++];
    p = CapturePacket{};
    p.table = table;
    p.bucket = bucket;
    p.flags = flags;
    p.skyTile = -1;
    p.wordCount = (uint8_t)words.size();
    for (size_t i = 0; i < words.size(); i++) {
        p.words[i] = words[i];
    }
}

// A tile whose x tells the packets apart.
std::vector<uint32_t> Tile(int32_t x)
{
    // Replay reads x back from each drawn quad's first vertex to tell which packet it came from.
    return {0x60FFFFFF, Xy(x, 0), Xy(2, 2)};
}

struct Drawn {
    int32_t x;
    uint8_t group, layer, hasScissor;
};

class CaptureReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ModernOverlayBatchesAllocate(&m_list, 1000, 64), 1);
        m_capture = std::make_unique<CaptureSnapshot>();
        CaptureSnapshot *c = m_capture.get();
        Add(c, 0, 703, kCapturePacketSky, Tile(1));
        Add(c, 0, 0, 0, Tile(2));
        Add(c, 0, 300, kCapturePacket3d, Tile(3));
        Add(c, 0, 600, 0, Tile(4)); // a 2D packet among the world's buckets
        Add(c, 0, 700, 0, {0xE1000040});
        Add(c, 1, 10, 0, Tile(5)); // table 1 before any drawing area
        Add(c, 1, 10, 0, {0xE3000000 | 100u | 20u << 10, 0xE4000000 | 260u | 60u << 10});
        Add(c, 1, 10, 0, Tile(6));
        Add(c, 1, 600, 0, Tile(7));
        Add(c, 1, 20, kCapturePacket3d, Tile(8));
    }
    void TearDown() override { ModernOverlayBatchesRelease(&m_list); }
    // Replays the capture into m_list in modern (0) or classic (1) mode. It checks that the replay
    // ends with no current packet and with group 0 and layer 1 selected.
    std::vector<Drawn> Replay(int32_t classic)
    {
        OverlayReplay replay{&m_list, 320.0f, 0.0f, 320, 240, classic, -1, 0.0f, nullptr, nullptr};
        ModernReplayCapture(&replay, m_capture.get());
        EXPECT_EQ(replay.packetIndex, -1);
        EXPECT_EQ(m_list.group, 0);
        EXPECT_EQ(m_list.layer, 1);
        std::vector<Drawn> drawn;
        for (uint32_t b = 0; b < m_list.batchCount; b++) {
            const OverlayBatch &batch = m_list.batches[b];
            // Each drawn tile is six vertices, so one x is read per six.
            for (uint32_t v = batch.firstVertex; v < batch.firstVertex + batch.vertexCount; v += 6) {
                // Maps the first vertex's x from -1..1 back to 0..320 and rounds. For example, x =
                // -0.99375 gives 0.00625 × 160 + 0.5 = 1.5, which becomes 1.
                const int32_t x = (int32_t)((m_list.vertices[v].x + 1.0f) * 160.0f + 0.5f);
                drawn.push_back({x, batch.group, batch.layer, batch.hasScissor});
            }
        }
        return drawn;
    }
    OverlayBatchList m_list{};
    std::unique_ptr<CaptureSnapshot> m_capture;
};

void ExpectDrawn(const std::vector<Drawn> &drawn, const std::vector<Drawn> &want)
{
    ASSERT_EQ(drawn.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].x, want[i].x);
        EXPECT_EQ(drawn[i].group, want[i].group);
        EXPECT_EQ(drawn[i].layer, want[i].layer);
        EXPECT_EQ(drawn[i].hasScissor, want[i].hasScissor);
    }
}

TEST_F(CaptureReplayTest, ModernReplaysTheSkyThe2dLayerAndTheMirrorPanel)
{
    // Modern mode draws only three tiles. The sky goes in layer 0. Tile 2 goes in layer 1. Tile 6,
    // after table 1's drawing area, goes in group 1, layer 2, with a scissor. Tiles 3, 4, 5, 7 and
    // 8 are not drawn.
    ExpectDrawn(Replay(0), {{1, 0, 0, 0}, {2, 0, 1, 0}, {6, 1, 2, 1}});
}

TEST_F(CaptureReplayTest, ClassicReplaysEveryPacket)
{
    // Classic mode draws all eight tiles in group 0, layer 1. Tiles 6 to 8, which come after the
    // drawing-area packet, carry a scissor.
    ExpectDrawn(Replay(1), {{1, 0, 1, 0},
                            {2, 0, 1, 0},
                            {3, 0, 1, 0},
                            {4, 0, 1, 0},
                            {5, 0, 1, 0},
                            {6, 0, 1, 1},
                            {7, 0, 1, 1},
                            {8, 0, 1, 1}});
}

// The hash reads only each vertex's x and y, so the u set on the second vertex changes nothing.
TEST(CaptureReplayHash, XyOfEveryVertex)
{
    OverlayBatchList list{};
    ASSERT_EQ(ModernOverlayBatchesAllocate(&list, 4, 1), 1);
    OverlayVertex v[2] = {};
    v[0].x = -1.0f;
    v[0].y = 1.0f;
    v[1].x = 0.5f;
    v[1].y = -0.25f;
    v[1].u = 9.0f; // not hashed
    ModernOverlayBatchesPush(&list, ModernOverlayBatchesBegin(&list, 0, nullptr), v, 2);
    // FNV-1a 64 over the little-endian bytes of -1, 1, 0.5, -0.25 (Python's
    // struct.pack('<ffff')).
    EXPECT_EQ(ModernOverlayXyHash(&list), 0x58bfc16e7ee90092ull);
    ModernOverlayBatchesRelease(&list);
}

} // namespace
