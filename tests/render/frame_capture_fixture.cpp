/*
 * Builds the frame-capture test fixture on top of the frame-context one. SetUp resets runtime
 * config, presentation and capture, and gives each test its own trace file; TearDown undoes this
 * in reverse and deletes the file. The queue helpers write packets at g_RenderState.primWrite,
 * advance it, and link each packet under an entry of ot0 or ot1 with AddPrim. FaceFixture fills a
 * CaptureFaceInput whose pointers lead into its own arrays, so a copied FaceFixture still points
 * into the original.
 */
#include "tests/render/frame_capture_fixture.h"

#include "modern/modern.h"
#include "port/base/runtime_config.h"

#include <fstream>
#include <sstream>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace zvtest {

void FrameCaptureTest::SetUp()
{
    FrameContextTest::SetUp();
    RuntimeConfigReset();
    ModernSetPresentationForTests(0, 0);
    CaptureResetForTests();
    // The process id and test name in the path keep parallel test processes and different tests
    // from sharing one trace file.
    m_tracePath = ::testing::TempDir() + "scene_trace_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
}

void FrameCaptureTest::TearDown()
{
    ModernSetPresentationForTests(-1, -1);
    CaptureResetForTests();
    RuntimeConfigReset();
    remove(m_tracePath.c_str());
    FrameContextTest::TearDown();
}

void FrameCaptureTest::UseClassic(void)
{
    ModernSetPresentationForTests(1, 0);
}

void FrameCaptureTest::UseModern(void)
{
    ModernSetPresentationForTests(1, 1);
}

void FrameCaptureTest::UseTraceOnly(bool verbose)
{
    ModernSetPresentationForTests(0, 0);
    Store("diagnostics.scene_trace", m_tracePath.c_str());
    if (verbose) {
        Store("diagnostics.scene_trace_verbose", "1");
    }
    // The reset comes after the settings are stored, as in the unopenable-trace test, so the
    // capture starts over with the new trace path in place.
    CaptureResetForTests();
}

std::string FrameCaptureTest::ReadTrace(void) const
{
    // A missing or unreadable file yields an empty string rather than an error.
    std::ifstream in(m_tracePath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

PacketTag *FrameCaptureTest::Entry(int32_t table, int32_t entry)
{
    // Table 0 picks ot0 and any other value picks ot1.
    return (table == 0 ? g_DrawBuffer->ot0 : g_DrawBuffer->ot1) + entry;
}

TilePacket *FrameCaptureTest::QueueTile(int32_t table, int32_t entry, uint32_t rgb, int16_t x, int16_t y)
{
    TilePacket *p = Take<TilePacket>();
    SetTile(p);
    // The colour is read low byte first: 0x102030 gives r 0x30, g 0x20, b 0x10.
    p->r0 = (uint8_t)rgb;
    p->g0 = (uint8_t)(rgb >> 8);
    p->b0 = (uint8_t)(rgb >> 16);
    p->x0 = x;
    p->y0 = y;
    p->w = 8;
    p->h = 8;
    AddPrim(Entry(table, entry), p);
    return p;
}

PolyFT4Packet *FrameCaptureTest::QueueQuad(int32_t table, int32_t entry)
{
    PolyFT4Packet *p = Take<PolyFT4Packet>();
    memset(p, 0, sizeof(*p));
    SetPolyFT4(p);
    AddPrim(Entry(table, entry), p);
    return p;
}

void FrameCaptureTest::QueueWords(int32_t table, int32_t entry, const std::vector<uint32_t> &words)
{
    uint8_t *p = g_RenderState.primWrite;
    PacketTag tag{0, words.size()};
    memcpy(p, &tag, sizeof(tag));
    memcpy(p + sizeof(tag), words.data(), words.size() * 4);
    // The advance is rounded up to a multiple of 8, so a 20-byte tag plus words moves the pointer
    // 24 bytes.
    g_RenderState.primWrite += (sizeof(tag) + words.size() * 4 + 7) / 8 * 8;
    AddPrim(Entry(table, entry), p);
}

FaceFixture::FaceFixture(int32_t ownerKind, uint64_t packet)
{
    for (int32_t k = 0; k < 4; k++) {
        // Vertex k is (10k+1, -20k-2, 300+k) with pad 0x7777; k = 2 gives (21, -42, 302).
        vertices[k] = {(int16_t)(10 * k + 1), (int16_t)(-20 * k - 2), (int16_t)(300 + k), (int16_t)0x7777};
        // Packs 100+k into the high half and 50+k into the low half; k = 3 gives 103 << 16 | 53.
        projected[k] = (int32_t)((uint32_t)(100 + k) << 16 | (uint32_t)(50 + k));
        input.vertices[k] = &vertices[k];
    }
    for (int32_t i = 0; i < 8; i++) {
        uv[i] = (uint8_t)(0x40 + i);
    }
    for (int32_t i = 0; i < 16; i++) {
        colours[i] = (uint8_t)(0x80 + i);
    }
    input.packet = packet;
    input.ownerKind = ownerKind;
    input.primitiveType = 1;
    input.otIndex = 300;
    input.depthCue = -1;
    // Owner kind 2 gets cell 0 and every other kind gets -1.
    input.cellIndex = ownerKind == 2 ? 0 : -1;
    input.projected = projected;
    input.uv = uv;
    input.clut = 0x7FC0;
    input.page = 0x1A;
    input.colours = colours;
    input.colourCount = 1;
}

uint64_t Fnv1a(uint64_t hash, const void *data, size_t size)
{
    const uint8_t *bytes = (const uint8_t *)data;
    for (size_t i = 0; i < size; i++) {
        // Each byte is XORed in before the multiply by the 64-bit FNV prime; the hash passed in
        // lets calls chain over several buffers.
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    }
    return hash;
}

} // namespace zvtest
