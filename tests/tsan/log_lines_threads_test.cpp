// Lines from two threads into one standard error: the GPU digest, written
// in pieces on the game thread, against the SDK log (through SDL's own
// output) and the port's messages from the audio thread. Every line must
// come back whole.
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kTeskModule[] = "tests/tsan/log_lines";

enum { kDigests = 1500, kOtherLines = 1500 };

// Four flat triangles of codes 0x20, 0x24, 0x28 and 0x2C, each counted once
// per frame: the digest lists the four codes and the groups line one group
// per code, each over the area 0,0..10,10 with texture word 0 and CLUT 0.
const uint32_t kCodes[] = {0x20, 0x24, 0x28, 0x2C};
const char kDigestCodes[] = " count=4 hash=";
const char kDigestTail[] = " codes=20:1,24:1,28:1,2c:1";
const char kGroupsLine[] = "gpu-groups frame=0 groups=20/0000/0000@0,0,10,10:1,24/0000/0000@0,0,10,10:1,"
                           "28/0000/0000@0,0,10,10:1,2c/0000/0000@0,0,10,10:1";

void DrawFrame(void)
{
    BatchVertex triangle[3] = {};
    triangle[1].x = 10;
    triangle[2].y = 10;
    for (uint32_t code : kCodes) {
        TraceGpuPrimitive(triangle, 3, code, 0, 0, 0, 0, 0, 0, 10, 10);
    }
    TraceGpuDigestFlush();
}

// "gpu-digest frame=0 count=4 hash=<16 hex digits> codes=…" whole.
bool IsDigestLine(const std::string &line)
{
    const std::string head = std::string("gpu-digest frame=0") + kDigestCodes;
    if (line.compare(0, head.size(), head) != 0 || line.size() != head.size() + 16 + strlen(kDigestTail)) {
        return false;
    }
    for (size_t i = head.size(); i < head.size() + 16; i++) {
        if (!isxdigit((unsigned char)line[i])) {
            return false;
        }
    }
    return line.compare(head.size() + 16, std::string::npos, kDigestTail) == 0;
}

std::string PortLine(int i)
{
    return "zorv-port: CD audio track 2 read " + std::to_string(i) + " sectors short";
}

std::string SdkMessage(int i)
{
    return "CD audio message " + std::to_string(i) + " " + std::string(120, 'x');
}

// SDL's output puts its priority's word before the layer's
// "[D][file:line][function] message".
bool IsSdkLine(const std::string &line, int i)
{
    const std::string tail = "][OtherThread] " + SdkMessage(i);
    const size_t open = line.find("[D][");
    return open != std::string::npos && open <= 10 && line.size() > tail.size() &&
           line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
           line.find("gpu-") == std::string::npos;
}

void OtherThread(void)
{
    for (int i = 0; i < kOtherLines; i++) {
        if (i % 2 == 0) {
            fprintf(stderr, "%s\n", PortLine(i).c_str());
        } else {
            TESK_LOG(kTeskLogDebug, "%s", SdkMessage(i).c_str());
        }
    }
}

TEST(LogLinesThreads, LinesInPiecesStayWholeAgainstAnotherThreadsLines)
{
    setenv("ZORV_GPU_DIGEST", "1", 1);
    setenv("ZORV_GPU_DIGEST_GROUPS", "1", 1);
    Trace_ResetForTests();
    std::string all;
    {
        zvtest::StderrCapture capture;
        std::thread other(OtherThread);
        for (int i = 0; i < kDigests; i++) {
            DrawFrame();
        }
        other.join();
        all = capture.take();
    }
    unsetenv("ZORV_GPU_DIGEST");
    unsetenv("ZORV_GPU_DIGEST_GROUPS");
    Trace_ResetForTests();

    int digests = 0, groups = 0, portLines = 0, sdkLines = 0, broken = 0;
    int nextPort = 0, nextSdk = 1;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "the output ends inside a line";
        const std::string line = all.substr(at, end - at);
        at = end + 1;
        if (IsDigestLine(line)) {
            digests++;
        } else if (line == kGroupsLine) {
            groups++;
        } else if (line == PortLine(nextPort)) {
            portLines++;
            nextPort += 2;
        } else if (IsSdkLine(line, nextSdk)) {
            sdkLines++;
            nextSdk += 2;
        } else if (++broken <= 5) {
            ADD_FAILURE() << "a line not whole: " << line.substr(0, 160);
        }
    }
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(digests, kDigests);
    EXPECT_EQ(groups, kDigests);
    EXPECT_EQ(portLines, kOtherLines / 2);
    EXPECT_EQ(sdkLines, kOtherLines / 2);
}

} // namespace
