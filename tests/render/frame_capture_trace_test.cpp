// The scene trace's lines, its hash worked from the rule over a small
// fixed frame, and the publication check.
#include "tests/render/frame_capture_fixture.h"

#include "game/camera/game_camera.h"
#include "game/scene/scene_state.h"
#include "port/base/runtime_config.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvtest {
namespace {

class CaptureTraceTest : public FrameCaptureTest {
protected:
    void SetUp() override
    {
        FrameCaptureTest::SetUp();
        m_frame = g_FrameCounter;
        m_scene = g_SceneId;
        m_timer = g_SceneTimer;
        m_camera = g_Camera;
    }
    void TearDown() override
    {
        g_FrameCounter = m_frame;
        g_SceneId = m_scene;
        g_SceneTimer = m_timer;
        g_Camera = m_camera;
        unsetenv("ZORV_VERIFY_CAPTURE_PUBLICATION");
        FrameCaptureTest::TearDown();
    }

    // Frame 7 of scene 12 at timer 3: one red tile at (5, 6) under entry 2,
    // the camera at (1, 2, 3) with an identity matrix translated by -4.
    static void SmallFrame(void)
    {
        g_FrameCounter = 7;
        g_SceneId = 12;
        g_SceneTimer = 3;
        g_Camera.x = 1;
        g_Camera.y = 2;
        g_Camera.z = 3;
        g_RenderState.cameraMatrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, -4}};
        Frame([] { QueueTile(0, 2, 0x0000FF, 5, 6); });
    }

private:
    int32_t m_frame = 0, m_scene = 0, m_timer = 0;
    GameCamera m_camera{};
};

// The bytes the rule hashes, written out by hand: scene and timer, the
// matrix with its two pad bytes, the camera position, then the one packet.
uint64_t SmallFrameHash(void)
{
    const uint8_t header[] = {
        12, 0, 0, 0, 3, 0, 0, 0,                        // scene, timer
        0x00, 0x10, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0, 0, // rotation rows 0, 1
        0, 0, 0, 0, 0x00, 0x10, 0, 0,                   // row 2, pad
        0, 0, 0, 0, 0, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF, // translation
        1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,             // camera
    };
    uint8_t packet[72] = {2, 0, 0, 3, 0, 0, 0xFF, 0xFF};
    const uint8_t words[12] = {0xFF, 0, 0, 0x60, 5, 0, 6, 0, 8, 0, 8, 0};
    memcpy(packet + 8, words, sizeof(words));
    return Fnv1a(Fnv1a(kFnvBasis, header, sizeof(header)), packet, sizeof(packet));
}

TEST_F(CaptureTraceTest, WritesOneSceneFrameLinePerFrame)
{
    UseTraceOnly();
    SmallFrame();
    char expected[256];
    snprintf(expected, sizeof(expected),
             "scene-frame frame=7 scene=12 timer=3 draws=0 terrain=0 cells=0 packets=1 faces=0 skipped3d=0 "
             "overflow=0,0,0,0,0 hash=%016llx\n",
             (unsigned long long)SmallFrameHash());
    EXPECT_EQ(ReadTrace(), expected);
}

TEST_F(CaptureTraceTest, VerboseTraceListsEveryPacket)
{
    UseTraceOnly(true);
    SmallFrame();
    const std::string trace = ReadTrace();
    const size_t line = trace.find('\n');
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(trace.substr(line + 1), "scene-packet frame=7 index=0 table=0 bucket=2 flags=00 "
                                      "words=600000ff,00060005,00080008\n");
}

TEST_F(CaptureTraceTest, TraceCountsCellsAndRangeOverflow)
{
    UseTraceOnly();
    TerrainCellDraw cells[3] = {};
    Frame([&] {
        CaptureTerrainBegin(cells, 3);
        CaptureSubmitEnd();
        CaptureTerrainBegin(cells, 2);
        CaptureSubmitEnd();
        for (int32_t i = 0; i < 4097; i++) {
            CaptureModelBegin(0, 1, 0);
            g_RenderState.primWrite += 8;
            CaptureSubmitEnd();
        }
    });
    const std::string trace = ReadTrace();
    EXPECT_NE(trace.find(" draws=2048 terrain=2 cells=5 packets=0 faces=0 skipped3d=0 overflow=2049,0,0,0,1 "),
              std::string::npos)
        << trace;
}

// A folder that is not there, and a named pipe nobody reads: opening the
// pipe for writing would wait for a reader for ever, holding the game.
TEST_F(CaptureTraceTest, UnopenableTraceIsReportedOnceAndStaysOff)
{
    const std::string pipe = TracePath() + ".pipe";
    unlink(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string &path : {std::string("/nonexistent-folder/trace.txt"), pipe}) {
        SCOPED_TRACE(path);
        Store("diagnostics.scene_trace", path.c_str());
        CaptureResetForTests();
        testing::internal::CaptureStderr();
        EXPECT_EQ(CaptureActive(), 0);
        EXPECT_EQ(CaptureActive(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "zorv-port: cannot open scene trace " + path + "\n");
    }
    unlink(pipe.c_str());
}

TEST_F(CaptureTraceTest, UntouchedPublicationReportsOnlyThePeriodicMatch)
{
    setenv("ZORV_VERIFY_CAPTURE_PUBLICATION", "1", 1);
    UseClassic();
    CaptureResetForTests();
    g_SceneId = 12;
    testing::internal::CaptureStderr();
    for (int32_t frame = 1; frame <= 300; frame++) {
        g_FrameCounter = frame;
        Frame([] { QueueTile(0, 2); });
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "capture-publication verify=match frame=128\ncapture-publication verify=match frame=256\n");
}

TEST_F(CaptureTraceTest, TamperedPublicationAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("ZORV_VERIFY_CAPTURE_PUBLICATION", "1", 1);
    UseClassic();
    CaptureResetForTests();
    g_FrameCounter = 5;
    Frame([] { QueueTile(0, 2); });
    Frame([] { QueueTile(0, 3); });
    EXPECT_DEATH(Frame([] {
                     CaptureSnapshot *published = const_cast<CaptureSnapshot *>(CapturePrevious());
                     published->packets[0].words[1] ^= 1;
                 }),
                 "capture-publication verify=MISMATCH frame=5");
}

} // namespace
} // namespace zvtest
