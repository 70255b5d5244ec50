/*
 * Checks the image calls through the GpuTest fixture, which exposes the queued words through
 * QueueWords and the backend calls through Backend().calls. ClearImage and ClearImage2 clamp the
 * caller's rectangle in place and queue a fill that runs only at DrawSync. LoadImage and
 * StoreImage first execute the queued drawing and are done by the time they return. MoveImage
 * queues a copy and refuses a rectangle of zero height, LoadImage's rectangle checks only print,
 * and the page and palette loads size their rectangles themselves.
 */
#include "tests/tesk/gpu/draw_backend_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gputest::Backend;
using gputest::GpuTest;
using gputest::Printed;
using gputest::QueueWords;
using Calls = std::vector<std::string>;

TEST_F(GpuTest, ClearImageIsQueuedWithTheRectangleClampedInPlace)
{
    // clamped is the rectangle the call must leave behind, and fill is the backend call that
    // DrawSync must then make.
    struct Case {
        const char *name;
        RECT rect;
        bool second; // ClearImage2
        RECT clamped;
        const char *fill;
    };
    const Case cases[] = {
        {"full width", {0, 0, 1024, 10}, false, {0, 0, 1023, 10}, "ClearImage 0,0,1023,10 rgb=1,2,3"},
        {"full height", {0, 0, 8, 512}, false, {0, 0, 8, 511}, "ClearImage 0,0,8,511 rgb=1,2,3"},
        {"negative width clears nothing", {4, 4, -3, 2}, false, {4, 4, 0, 2}, "ClearImage 4,4,0,2 rgb=1,2,3"},
        {"the second form's flag is ignored", {1, 2, 3, 4}, true, {1, 2, 3, 4}, "ClearImage 1,2,3,4 rgb=1,2,3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RECT rect = c.rect;
        // A copy is passed because the call rewrites it: width 1024 at x 0 comes back as 1023,
        // height 512 as 511, and a negative width as 0.
        EXPECT_EQ((c.second ? ClearImage2 : ClearImage)(&rect, 1, 2, 3), 0);
        EXPECT_EQ(memcmp(&rect, &c.clamped, sizeof(rect)), 0);
        EXPECT_EQ(QueueWords().size(), 4u) << "queued behind the drawing, not executed";
        // Clearing the log first leaves only the calls made by executing the queue, where the mask
        // reset comes before the fill.
        Backend().calls.clear();
        DrawSync(0);
        EXPECT_EQ(Backend().calls, (Calls{"ResetBuffer", "SetMask 0,0", c.fill, "FlushBuffer", "ExequeSync"}));
    }
}

TEST_F(GpuTest, TransfersExecuteTheQueuedDrawingFirstAndCompleteBeforeReturning)
{
    // A one-entry table holding a Tile1 gives the transfer some queued drawing to run first.
    PacketTag ot[1];
    ClearOTag(ot, 1);
    Tile1Packet tile{};
    SetTile1(&tile);
    AddPrim(ot, &tile);
    DrawOTag(ot);

    RECT rect = {10, 20, 2, 2};
    const uint16_t pixels[4] = {0x1111, 0x8222, 0x0333, 0x7FFF};
    // LoadImage runs the queued tile, the flush and the sync before its own backend call, so the
    // image lands after the drawing.
    EXPECT_EQ(LoadImage(&rect, pixels), 0);
    EXPECT_EQ(Backend().calls, (Calls{"ResetBuffer", "PushPrim 68 2", "FlushBuffer", "ExequeSync",
                                      "LoadImage 10,20,2,2 px=1111,8222,0333,7fff"}));

    // The same table is queued again so that StoreImage also has drawing to execute first.
    DrawOTag(ot);
    Backend().calls.clear();
    uint16_t stored[4] = {};
    EXPECT_EQ(StoreImage(&rect, stored), 0);
    EXPECT_EQ(memcmp(stored, pixels, sizeof(pixels)), 0) << "the pixels are there when StoreImage returns";
    EXPECT_EQ(Backend().calls, (Calls{"ResetBuffer", "PushPrim 68 2", "FlushBuffer", "ExequeSync",
                                      "StoreImage 10,20,2,2"}));
}

TEST_F(GpuTest, MoveImageIsQueuedAndRefusesAnEmptyRectangle)
{
    // The refusal holds at every debug level from 0 to 2, and nothing is queued.
    for (int level : {0, 1, 2}) {
        SetGraphDebug(level);
        RECT flat = {0, 0, 16, 0};
        EXPECT_EQ(MoveImage(&flat, 8, 0), -1);
        EXPECT_TRUE(QueueWords().empty());
    }
    SetGraphDebug(0);
    RECT rect = {0, 0, 16, 16};
    EXPECT_EQ(MoveImage(&rect, 8, -2), 0);
    // A command word, then the source corner (0 for 0,0), then the destination packed with y high
    // and x low, so (8,-2) gives 0xFFFE0008, then the 16x16 size as 0x00100010.
    EXPECT_EQ(QueueWords(), (std::vector<uint32_t>{0x80000000, 0, 0xFFFE0008, 0x00100010}));
    Backend().calls.clear();
    DrawSync(0);
    EXPECT_EQ(Backend().calls,
              (Calls{"ResetBuffer", "MoveImage 0,0,16,16 -> 8,-2", "FlushBuffer", "ExequeSync"}));
}

TEST_F(GpuTest, RectangleChecksOnlyReport)
{
    struct Case {
        int level;
        RECT rect;
        const char *printed;
    };
    // Level 0 prints nothing even for a bad rectangle, and level 1 prints only bad ones: a
    // negative corner, a zero width or height, x+w past 1024 (1000+25=1025) or y+h past 512
    // (500+13=513). Level 2 traces every call.
    const Case cases[] = {
        {0, {-1, 0, 16, 1}, ""},
        {1, {0, 0, 16, 1}, ""},
        {1, {-1, 0, 16, 1}, "LoadImage:bad RECT(-1,0)-(16,1)\n"},
        {1, {0, -1, 16, 1}, "LoadImage:bad RECT(0,-1)-(16,1)\n"},
        {1, {0, 0, 0, 1}, "LoadImage:bad RECT(0,0)-(0,1)\n"},
        {1, {0, 0, 16, 0}, "LoadImage:bad RECT(0,0)-(16,0)\n"},
        {1, {1000, 0, 25, 1}, "LoadImage:bad RECT(1000,0)-(25,1)\n"},
        {1, {0, 500, 1, 13}, "LoadImage:bad RECT(0,500)-(1,13)\n"},
        {1, {0, 0, 1024, 512}, ""},
        {2, {0, 0, 16, 1}, "LoadImage:(0,0)-(16,1)\n"},
    };
    // Sized for the full 1024x512 case, so no case reads past the source.
    static const uint16_t pixels[1024 * 512] = {};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printed);
        SetGraphDebug(c.level);
        Printed().clear();
        RECT rect = c.rect;
        Backend().calls.clear();
        EXPECT_EQ(LoadImage(&rect, pixels), 0);
        EXPECT_EQ(Printed(), c.printed);
        EXPECT_EQ(Backend().calls.back().rfind("LoadImage", 0), 0u) << "the call proceeds";
    }
}

TEST_F(GpuTest, TexturePageAndClutLoadsSizeTheirRectangles)
{
    static uint16_t pixels[256];
    // The rectangle width is the pixel width divided by 4, 2 or 1 for page modes 0, 1 and 2, so
    // 256 becomes 64, 128 and 256. The return value is the id that GetTPage gives.
    EXPECT_EQ(LoadTPage(pixels, 0, 1, 640, 256, 256, 1), GetTPage(0, 1, 640, 256));
    EXPECT_EQ(LoadTPage(pixels, 1, 0, 0, 0, 256, 1), GetTPage(1, 0, 0, 0));
    EXPECT_EQ(LoadTPage(pixels, 2, 0, 64, 0, 256, 1), GetTPage(2, 0, 64, 0));
    // LoadClut loads a 256x1 row and LoadClut2 a 16x1 row at the given corner.
    EXPECT_EQ(LoadClut(pixels, 0, 480), GetClut(0, 480));
    EXPECT_EQ(LoadClut2(pixels, 16, 481), GetClut(16, 481));
    std::vector<std::string> loads;
    for (const std::string &call : Backend().calls) {
        if (call.rfind("LoadImage", 0) == 0) {
            // The pixel payload is cut off so that only the rectangles are compared.
            loads.push_back(call.substr(0, call.find(" px=")));
        }
    }
    EXPECT_EQ(loads, (Calls{"LoadImage 640,256,64,1", "LoadImage 0,0,128,1", "LoadImage 64,0,256,1",
                            "LoadImage 0,480,256,1", "LoadImage 16,481,16,1"}));
}

} // namespace
