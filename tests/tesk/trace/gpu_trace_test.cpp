// The primitive trace and per-frame digest, over a stand-in for the video
// statistics whose frame number the tests set. Every case runs in a child
// process of its own with its own variables, as the trace reads them once.
// The known-answer hash was worked out with a separate script from the
// digest's definition (64-bit FNV-1a over the listed fields).
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/platform/video.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

static uint64_t s_frame;
static bool s_statsFail;

int Tesk_VideoStats(VideoStats *out)
{
    if (s_statsFail || out == nullptr) {
        return -1;
    }
    *out = VideoStats{};
    out->vsyncCount = s_frame;
    return 0;
}

namespace {

const char *const kVariables[] = {"ZORV_GPU_TRACE_PIXEL", "ZORV_GPU_TRACE_FRAME",  "ZORV_GPU_TRACE_TPAGE",
                                  "ZORV_GPU_TRACE_CLUT",  "ZORV_GPU_DIGEST",       "ZORV_GPU_DIGEST_GROUPS"};

BatchVertex V(int16_t x, int16_t y, uint16_t u, uint16_t v, uint8_t r, uint8_t g, uint8_t b, uint8_t marker)
{
    BatchVertex vertex = {};
    vertex.x = x;
    vertex.y = y;
    vertex.u = u;
    vertex.v = v;
    vertex.r = r;
    vertex.g = g;
    vertex.b = b;
    vertex.marker = marker;
    vertex.twin[0] = vertex.twin[1] = 0xFF;
    return vertex;
}

struct Prim {
    uint32_t code;
    uint16_t tpage, clut;
    std::vector<BatchVertex> vertices;
    int32_t area[4];
};

// A flat triangle (offsets carry it below zero and past 255) and a
// semi-transparent sprite whose page word has bits 9 and 11 set.
Prim Triangle(void)
{
    return {0x20,
            0x8125,
            0xFFFF,
            {V(10, 20, 0, 0, 1, 2, 3, 0xFF), V(-20, 5, 0, 0, 1, 2, 3, 0xFF), V(300, 600, 0, 0, 1, 2, 3, 0xFF)},
            {0, 0, 319, 239}};
}

Prim Sprite(void)
{
    return {0x66,
            0x0A0C,
            0x7C81,
            {V(0, 0, 0x12, 0x34, 0x80, 0x80, 0x80, 0x80), V(16, 0, 0x22, 0x34, 0x80, 0x80, 0x80, 0x80),
             V(0, 16, 0x12, 0x44, 0x80, 0x80, 0x80, 0x80), V(16, 16, 0x22, 0x44, 0x80, 0x80, 0x80, 0x80)},
            {0, 0, 319, 239}};
}

void Trace(uint64_t frame, const Prim &p, int32_t offsetX = 16, int32_t offsetY = -3)
{
    s_frame = frame;
    TraceGpuPrimitive(p.vertices.data(), (int32_t)p.vertices.size(), p.code, p.tpage, p.clut, offsetX, offsetY,
                      p.area[0], p.area[1], p.area[2], p.area[3]);
}

// Runs the frames in a child with exactly these trace variables; with
// atExit the child leaves through exit(), so exit handlers run.
std::vector<std::string> Traced(const std::vector<std::pair<const char *, const char *>> &variables,
                                const std::function<void()> &frames, bool atExit = false)
{
    const zvtest::ChildResult child = zvtest::RunFunctionInChild([&] {
        for (const char *name : kVariables) {
            unsetenv(name);
        }
        for (const auto &variable : variables) {
            setenv(variable.first, variable.second, 1);
        }
        Trace_ResetForTests();
        frames();
        if (atExit) {
            exit(0);
        }
        return 0;
    });
    EXPECT_EQ(child.status, 0);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < child.err.size()) {
        size_t end = child.err.find('\n', start);
        end = end == std::string::npos ? child.err.size() : end;
        const std::string line = child.err.substr(start, end - start);
        if (line.rfind("gpu-", 0) == 0) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(GpuTrace, DigestOfATwoPrimitiveFrameHasTheKnownHash)
{
    const Lines lines = Traced({{"ZORV_GPU_DIGEST", "1"}, {"ZORV_GPU_DIGEST_GROUPS", "1"}},
                               [] {
                                   Trace(1, Triangle());
                                   Trace(1, Sprite());
                                   Trace(2, Triangle());
                               },
                               true);
    const Lines want = {
        "gpu-digest frame=1 count=2 hash=3733a0dd49a79b94 codes=20:1,66:1",
        "gpu-groups frame=1 groups=20/0125/ffff@0,0,319,239:1,66/080c/7c81@0,0,319,239:1",
        // The last frame, printed at exit.
        "gpu-digest frame=2 count=1 hash=0ec49ad67cb302b9 codes=20:1",
        "gpu-groups frame=2 groups=20/0125/ffff@0,0,319,239:1",
    };
    EXPECT_EQ(lines, want);

    // Without groups, and without an exit: the running frame stays unprinted.
    const Lines plain = Traced({{"ZORV_GPU_DIGEST", "1"}}, [] {
        Trace(1, Triangle());
        Trace(1, Sprite());
        Trace(2, Triangle());
    });
    EXPECT_EQ(plain, Lines{want[0]});
}

TEST(GpuTrace, OnlyFiveHundredTwelveGroupsAreCounted)
{
    const Lines lines = Traced({{"ZORV_GPU_DIGEST", "1"}, {"ZORV_GPU_DIGEST_GROUPS", "1"}}, [] {
        for (int32_t i = 0; i < 513; i++) {
            Prim p = Triangle();
            p.area[0] = i;
            Trace(5, p);
        }
        Trace(5, Triangle()); // the first group again
        Trace(6, Triangle());
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("gpu-digest frame=5 count=514 hash=", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" codes=20:514"), std::string::npos) << lines[0];
    size_t groups = 0;
    for (char c : lines[1]) {
        groups += c == '@';
    }
    EXPECT_EQ(groups, 512u);
    EXPECT_EQ(lines[1].rfind("gpu-groups frame=5 groups=20/0125/ffff@0,0,319,239:2,20/0125/ffff@1,", 0), 0u);
    EXPECT_NE(lines[1].find("@511,0,319,239:1"), std::string::npos);
    EXPECT_EQ(lines[1].find("@512,"), std::string::npos);
}

TEST(GpuTrace, AFrameFilterAloneOrAnUnparsablePixelPrintsNothing)
{
    auto frames = [] {
        Trace(1, Triangle());
        Trace(2, Sprite());
        Trace(3, Triangle());
    };
    EXPECT_TRUE(Traced({{"ZORV_GPU_TRACE_FRAME", "2"}}, frames).empty());
    EXPECT_TRUE(Traced({{"ZORV_GPU_TRACE_PIXEL", "left,top"}}, frames).empty());
    EXPECT_TRUE(Traced({{"ZORV_GPU_TRACE_PIXEL", "12"}}, frames).empty());
    EXPECT_TRUE(Traced({}, frames).empty());
}

TEST(GpuTrace, PageClutAndFrameFiltersSelectPrimitives)
{
    auto frames = [] {
        Trace(1, Triangle());
        Trace(1, Sprite());
        Trace(2, Sprite());
        Trace(2, Triangle());
    };
    const std::string sprite = " code=66 tpage=0a0c clut=7c81 area=0,0,319,239 v0=16,-3/18,52/80808080 "
                               "v1=32,-3/34,52/80808080 v2=16,13/18,68/80808080 v3=32,13/34,68/80808080";
    // The page filter compares the texture word AND 0x9FF.
    EXPECT_EQ(Traced({{"ZORV_GPU_TRACE_TPAGE", "80c"}}, frames),
              (Lines{"gpu-prim frame=1 order=1" + sprite, "gpu-prim frame=2 order=0" + sprite}));
    EXPECT_EQ(Traced({{"ZORV_GPU_TRACE_CLUT", "7C81"}, {"ZORV_GPU_TRACE_FRAME", "0x2"}}, frames),
              Lines{"gpu-prim frame=2 order=0" + sprite});
    EXPECT_EQ(Traced({{"ZORV_GPU_TRACE_CLUT", "ffff"}}, frames),
              (Lines{"gpu-prim frame=1 order=0 code=20 tpage=8125 clut=ffff area=0,0,319,239 "
                     "v0=26,17/0,0/010203ff v1=-4,2/0,0/010203ff v2=316,597/0,0/010203ff",
                     "gpu-prim frame=2 order=1 code=20 tpage=8125 clut=ffff area=0,0,319,239 "
                     "v0=26,17/0,0/010203ff v1=-4,2/0,0/010203ff v2=316,597/0,0/010203ff"}));
    // The frame number is 0 while the video statistics are not there.
    EXPECT_EQ(Traced({{"ZORV_GPU_TRACE_TPAGE", "80c"}, {"ZORV_GPU_TRACE_FRAME", "0"}},
                     [] {
                         s_statsFail = true;
                         Trace(7, Sprite());
                     }),
              Lines{"gpu-prim frame=0 order=0" + sprite});
}

// A textured quad (0, 0), (4, 0), (0, 4), (4, 4) with u and v 0 to 8.
Prim TexturedQuad(void)
{
    return {0x2C,
            0x0108,
            0x0000,
            {V(0, 0, 0, 0, 128, 128, 128, 0xFF), V(4, 0, 8, 0, 128, 128, 128, 0xFF), V(0, 4, 0, 8, 128, 128, 128, 0xFF),
             V(4, 4, 8, 8, 128, 128, 128, 0xFF)},
            {0, 0, 319, 239}};
}

TEST(GpuTrace, PixelCoverLinesNameTheCoveringTriangle)
{
    const std::string vertices = " v0=0,0/0,0/808080ff v1=4,0/8,0/808080ff v2=0,4/0,8/808080ff v3=4,4/8,8/808080ff";
    // On the shared diagonal: once, through the first triangle, on its edge
    // from vertex 1 to vertex 2.
    EXPECT_EQ(Traced({{"ZORV_GPU_TRACE_PIXEL", "2,2"}}, [] { Trace(3, TexturedQuad(), 0, 0); }),
              Lines{"gpu-cover frame=3 order=0 pixel=2,2 code=2c tpage=0108 clut=0000 area=0,0,319,239 edge=bc "
                    "values=8,0,8 tri=012 rawuv=4.0000,4.0000 duv=2.0000,2.0000 texel=4,4 window=4,4" +
                    vertices});
    // Inside the second triangle only; the offsets place the pixel.
    EXPECT_EQ(Traced({{"ZORV_GPU_TRACE_PIXEL", "13,6"}}, [] { Trace(0, TexturedQuad(), 10, 3); }),
              Lines{"gpu-cover frame=0 order=0 pixel=13,6 code=2c tpage=0108 clut=0000 area=0,0,319,239 edge= "
                    "values=4,4,8 tri=132 rawuv=6.0000,6.0000 duv=2.0000,2.0000 texel=6,6 window=6,6 "
                    "v0=10,3/0,0/808080ff v1=14,3/8,0/808080ff v2=10,7/0,8/808080ff v3=14,7/8,8/808080ff"});
    // Outside: nothing. An untextured primitive: no edge or texel part.
    EXPECT_TRUE(Traced({{"ZORV_GPU_TRACE_PIXEL", "9,9"}}, [] { Trace(0, TexturedQuad(), 0, 0); }).empty());
    EXPECT_EQ(Traced({{"ZORV_GPU_TRACE_PIXEL", "26,17"}}, [] { Trace(4, Triangle()); }),
              Lines{"gpu-cover frame=4 order=0 pixel=26,17 code=20 tpage=8125 clut=ffff area=0,0,319,239 "
                    "v0=26,17/0,0/010203ff v1=-4,2/0,0/010203ff v2=316,597/0,0/010203ff"});
    // A quad whose first three vertices lie on a line is found through its
    // second triangle.
    Prim collinear = TexturedQuad();
    collinear.vertices[1].x = 2;
    collinear.vertices[1].y = 2;
    collinear.vertices[2].x = 4;
    collinear.vertices[2].y = 4;
    collinear.vertices[3].x = 0;
    collinear.vertices[3].y = 4;
    const Lines found = Traced({{"ZORV_GPU_TRACE_PIXEL", "2,3"}}, [&] { Trace(0, collinear, 0, 0); });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find(" tri=132 "), std::string::npos) << found[0];
}

} // namespace
