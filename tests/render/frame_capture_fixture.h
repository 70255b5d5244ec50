// A frame for the frame capture: the game tests' frame being queued (frame
// context 1 cleared as the main loop leaves it), the capture reset, and
// packets queued with the SDK's own setters into the primitive buffer.
#pragma once

#include "render/frame_capture.h"
#include "tests/game/frame_context_fixture.h"

#include <stdint.h>
#include <string>
#include <vector>

namespace zvtest {

class FrameCaptureTest : public FrameContextTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Classic: presentation active, modern not enabled; modern: both;
    // trace only: neither, with a scene trace into TracePath().
    static void UseClassic(void);
    static void UseModern(void);
    void UseTraceOnly(bool verbose = false);
    std::string TracePath(void) const { return m_tracePath; }
    std::string ReadTrace(void) const;

    // The next bytes of the primitive buffer, write pointer moved past them.
    template <typename T> static T *Take(void)
    {
        T *p = (T *)g_RenderState.primWrite;
        g_RenderState.primWrite += sizeof(T);
        return p;
    }
    // A tile of the colour at (x, y) linked under the entry of a table.
    static TilePacket *QueueTile(int32_t table, int32_t entry, uint32_t rgb = 0x102030, int16_t x = 0,
                                 int16_t y = 0);
    // A textured quad (56 bytes) linked under the entry.
    static PolyFT4Packet *QueueQuad(int32_t table, int32_t entry);
    // A packet of raw packed words (the first carries the command).
    static void QueueWords(int32_t table, int32_t entry, const std::vector<uint32_t> &words);
    static PacketTag *Entry(int32_t table, int32_t entry);
    // One frame: the context cleared, begin, the body, end; the published
    // snapshot.
    template <typename F> static const CaptureSnapshot *Frame(F body)
    {
        FrameContextBegin(1);
        CaptureFrameBegin();
        body();
        CaptureFrameEnd();
        return CaptureCurrent();
    }

private:
    std::string m_tracePath;
};

// A face of the open scope with every pointer set: the vertices, points,
// texture bytes and colours live in the record.
struct FaceFixture {
    GteShortVector vertices[4]{};
    int32_t projected[4]{};
    uint8_t uv[8]{};
    uint8_t colours[16]{};
    CaptureFaceInput input{};
    explicit FaceFixture(int32_t ownerKind = 0, uint64_t packet = 0);
};

// FNV-1a 64 over bytes, continuing from a hash.
uint64_t Fnv1a(uint64_t hash, const void *data, size_t size);
constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;

} // namespace zvtest
