/*
 * Checks the GPU library's display and drawing environment calls through the recording backend.
 * DispEnvTest routes the library's GP1 control slot to CaptureCtl, so PutDispEnv, SetDispMask and
 * SetGraphReverse are judged by the exact words they send. Draw environment tests instead read the
 * queued GP0 words or the Draw_ calls made once the queue runs. Each PutDispEnv case starts from
 * ResetGraph(0), NTSC and a default 320 × 240 environment, then compares the words of its last put
 * and the environment GetDispEnv remembers. A last test walks ResetGraph's levels and small
 * setters that return their previous value.
 */
#include "tests/tesk/gpu/draw_backend_recorder.h"

#include "tesk/src/tesk/libetc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gputest::Backend;
using gputest::GpuTest;
using gputest::Printed;
using gputest::QueueWords;
using gputest::SentGp1;

// The NTSC words for a 320 x 240 display at (0, 0) with the default screen.
constexpr uint32_t kStart = 0x05000000;
constexpr uint32_t kHorizontal = 0x06C60260; // 608 .. 3168
constexpr uint32_t kVertical = 0x07040010;   // 16 .. 256
// Width code 0x01 covers 281 to 352 pixels in the width table below, which includes 320.
constexpr uint32_t kMode320 = 0x08000001;

class DispEnvTest : public GpuTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        // Set after the base SetUp, because that one calls ResetGraph(0); each PutDispEnv case
        // sets it again after its own reset.
        _gpucb.ctl = gputest::CaptureCtl;
    }
};

TEST_F(DispEnvTest, PutDispEnvSendsWhatChanged)
{
    struct Case {
        const char *name;
        void (*prepare)(DispEnv *); // may put environments first; only the last put is checked
        std::vector<uint32_t> sent;
    };
    const Case cases[] = {
        {"first put", [](DispEnv *) {}, {kStart, kHorizontal, kVertical, kMode320}},
        {"repeat", [](DispEnv *e) { PutDispEnv(e); }, {kStart}},
        {"after the display mask is cleared",
         [](DispEnv *e) {
             PutDispEnv(e);
             SetDispMask(0);
         },
         {kStart, kHorizontal, kVertical, kMode320}},
        {"display moved", [](DispEnv *e) {
             PutDispEnv(e);
             e->disp.x = 320;
             e->disp.y = 256;
         }, {0x05040140, kMode320}},
        {"480 lines", [](DispEnv *e) { e->disp.h = 480; }, {kStart, kHorizontal, kVertical, 0x08000025}},
        {"256 lines are not interlaced", [](DispEnv *e) { e->disp.h = 256; }, {kStart, kHorizontal, kVertical, kMode320}},
        {"257 lines are", [](DispEnv *e) { e->disp.h = 257; }, {kStart, kHorizontal, kVertical, 0x08000025}},
        {"24-bit, interlaced",
         [](DispEnv *e) {
             e->isrgb24 = 1;
             e->isinter = 1;
         },
         {kStart, kHorizontal, kVertical, 0x08000031}},
        {"reverse", [](DispEnv *) {
             SetGraphReverse(1);
             SentGp1().clear();
         }, {kStart, kHorizontal, kVertical, 0x08000081}},
        {"PAL", [](DispEnv *) { SetVideoMode(1); }, {kStart, kHorizontal, 0x07040C13, 0x08000009}},
        {"PAL 288 lines", [](DispEnv *e) {
             SetVideoMode(1);
             e->disp.h = 288;
         }, {kStart, kHorizontal, 0x07040C13, 0x08000009}},
        {"PAL 289 lines", [](DispEnv *e) {
             SetVideoMode(1);
             e->disp.h = 289;
         }, {kStart, kHorizontal, 0x07040C13, 0x0800002D}},
        {"screen shifted left past the limit", [](DispEnv *e) { e->screen.x = -20; },
         {kStart, 0x06B981F4, kVertical, kMode320}},
        {"screen shifted right past the limit", [](DispEnv *e) { e->screen.x = 300; },
         {kStart, 0x06CDACDA, kVertical, kMode320}},
        {"narrow screen", [](DispEnv *e) { e->screen.w = 5; }, {kStart, 0x062B0260, kVertical, kMode320}},
        {"screen up a little", [](DispEnv *e) { e->screen.y = -10; }, {kStart, kHorizontal, 0x0703D810, kMode320}},
        {"screen up and short", [](DispEnv *e) {
             e->screen.y = -20;
             e->screen.h = 5;
         }, {kStart, kHorizontal, 0x07004810, kMode320}},
        {"screen far down", [](DispEnv *e) { e->screen.y = 250; }, {kStart, kHorizontal, 0x07040900, kMode320}},
        {"screen of one line", [](DispEnv *e) {
             e->screen.y = 230;
             e->screen.h = 1;
         }, {kStart, kHorizontal, 0x0703E0F6, kMode320}},
        {"screen height", [](DispEnv *e) { e->screen.h = 100; }, {kStart, kHorizontal, 0x0701D010, kMode320}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetGraph(0);
        // Set again after ResetGraph, so the capture is in place whatever the reset does to the
        // call table.
        _gpucb.ctl = gputest::CaptureCtl;
        SetVideoMode(0);
        DispEnv env;
        SetDefDispEnv(&env, 0, 0, 320, 240);
        c.prepare(&env);
        // Cleared after prepare, so only the words of the put below are compared.
        SentGp1().clear();
        EXPECT_EQ(PutDispEnv(&env), &env);
        EXPECT_EQ(SentGp1(), c.sent);
        // pad0 must hold 1 under mode 1 and 0 under mode 0.
        EXPECT_EQ(env.pad0, GetVideoMode() == 1 ? 1 : 0) << "the video mode is written into the environment";
        DispEnv remembered;
        GetDispEnv(&remembered);
        // The remembered environment must match the one put, byte for byte, pad0 included.
        EXPECT_EQ(memcmp(&remembered, &env, sizeof(env)), 0);
    }
}

// Up to 280 pixels gives 0x00, up to 352 gives 0x01, up to 400 gives 0x40, up to 560 gives 0x02
// and up to 640 gives 0x03; each pair checks both sides of a boundary.
TEST_F(DispEnvTest, EveryWidthCode)
{
    const struct {
        int16_t width;
        uint32_t code;
    } cases[] = {{256, 0x00}, {280, 0x00}, {281, 0x01}, {352, 0x01}, {353, 0x40},
                 {400, 0x40}, {401, 0x02}, {560, 0x02}, {561, 0x03}, {640, 0x03}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        DispEnv env;
        SetDefDispEnv(&env, 0, 0, c.width, 240);
        SentGp1().clear();
        PutDispEnv(&env);
        // The cases share one library state without a ResetGraph, so only the last word sent, the
        // mode, is compared; the assert keeps back() off an empty vector.
        ASSERT_FALSE(SentGp1().empty());
        EXPECT_EQ(SentGp1().back(), 0x08000000 | c.code);
    }
}

TEST_F(DispEnvTest, DisplayMaskAndReverse)
{
    // Enabling sends 0x03000000 and disabling sends 0x03000001, the words that decode to
    // DisplayEnable 1 and 0.
    SetDispMask(1);
    SetDispMask(0);
    EXPECT_EQ(SentGp1(), (std::vector<uint32_t>{0x03000000, 0x03000001}));
    DispEnv forgotten;
    GetDispEnv(&forgotten);
    // Clearing the mask forgets the display environment, so its fields read -1.
    EXPECT_EQ(forgotten.disp.x, -1);
    EXPECT_EQ(forgotten.screen.h, -1);

    SentGp1().clear();
    // SetGraphReverse returns the previous setting and sends the mode word with 0x80 set or
    // cleared.
    EXPECT_EQ(SetGraphReverse(1), 0);
    EXPECT_EQ(SetGraphReverse(0), 1);
    EXPECT_EQ(SentGp1(), (std::vector<uint32_t>{0x08000080, 0x08000000}));
}

TEST_F(GpuTest, DefaultDrawEnvironmentAllowsDrawingToTheDisplayOnlyForShortPictures)
{
    const struct {
        int64_t videoMode;
        int height;
        uint8_t dfe;
    } cases[] = {{0, 240, 1}, {0, 256, 1}, {0, 257, 0}, {0, 480, 0}, {1, 288, 1}, {1, 289, 0}};
    // dfe is 1 only up to 256 lines under mode 0 and up to 288 under mode 1, with 257 and 289
    // checking the boundaries; the other defaults are the same in every case.
    for (const auto &c : cases) {
        SetVideoMode(c.videoMode);
        DrawEnv env;
        // The origin 8, 16 goes into both the clip rectangle and the drawing offset.
        EXPECT_EQ(SetDefDrawEnv(&env, 8, 16, 320, c.height), &env);
        EXPECT_EQ(env.dfe, c.dfe) << "mode " << c.videoMode << ", height " << c.height;
        EXPECT_EQ(env.clip.x, 8);
        EXPECT_EQ(env.clip.h, c.height);
        EXPECT_EQ(env.ofs[0], 8);
        EXPECT_EQ(env.ofs[1], 16);
        EXPECT_EQ(env.tpage, 10);
        EXPECT_EQ(env.dtd, 1);
        EXPECT_EQ(env.isbg, 0);
        EXPECT_EQ(env.tw.w, 0);
    }
}

TEST_F(GpuTest, PutDrawEnvQueuesItsStateInOrderWithDrawing)
{
    DrawEnv env;
    SetDefDrawEnv(&env, 0, 0, 320, 240);
    env.isbg = 1;
    env.r0 = 1;
    DrawEnv before;
    GetDrawEnv(&before);
    // Before any put, GetDrawEnv reports clip.x as -1.
    EXPECT_EQ(before.clip.x, -1) << "nothing put since ResetGraph";

    EXPECT_EQ(PutDrawEnv(&env), &env);
    // The environment's own tag ends the chain; the queue holds its own copy of the words.
    EXPECT_EQ(env.dr_env.tag.next, kGpuChainEnd);
    EXPECT_TRUE(Backend().calls.empty()) << "queued, not executed";
    memset(&env.dr_env, 0, sizeof(env.dr_env)); // the words were copied at once
    DrawSync(0);
    // The clip 0,0,320,240 becomes an inclusive area end of 319,239, and isbg with r0 = 1 adds a
    // ClearImage of the whole clip in that colour after the state calls.
    EXPECT_EQ(Backend().calls,
              (std::vector<std::string>{"ResetBuffer", "SetAreaStart 0,0", "SetAreaEnd 319,239", "SetOffset 0,0",
                                        "SetTexpageMode e100060a", "SetTextureWindow 0,0,0,0", "SetMask 0,0",
                                        "ClearImage 0,0,320,240 rgb=1,0,0", "FlushBuffer", "ExequeSync"}));
    DrawEnv remembered;
    GetDrawEnv(&remembered);
    EXPECT_EQ(remembered.clip.w, 320);
    EXPECT_EQ(remembered.isbg, 1);
}

TEST_F(GpuTest, DrawOTagEnvQueuesTheEnvironmentThenTheTable)
{
    PacketTag ot[2];
    ClearOTagR(ot, 2);
    TilePacket tile{};
    SetTile(&tile);
    AddPrim(&ot[1], &tile);
    DrawEnv env;
    SetDefDrawEnv(&env, 0, 0, 256, 240);
    DrawOTagEnv(&ot[1], &env);
    const std::vector<uint32_t> words = QueueWords();
    // The six environment words, starting with the 0xE3 area-start word, come before anything from
    // the table, and the tile's 0x60 word sits at index 6.
    ASSERT_EQ(words.size(), 6u + 3u + 4u);
    EXPECT_EQ(words[0], 0xE3000000u);
    EXPECT_EQ(words[6], 0x60000000u);
    DrawEnv remembered;
    GetDrawEnv(&remembered);
    // The environment is also remembered as the current one, as it is after PutDrawEnv.
    EXPECT_EQ(remembered.clip.w, 256);
}

TEST_F(GpuTest, ResetGraphLevelsAndDebugCalls)
{
    struct Case {
        int level;
        bool printsTable;
        bool resets;
    };
    // Levels 0 and 3 print the ResetGraph:jtb= line and reset, 5 resets without it, 8 prints it
    // without resetting, and 1 does neither; a reset shows as the debug level back at 0 and
    // exactly one ResetCallback.
    const Case cases[] = {{0, true, true}, {3, true, true}, {5, false, true}, {8, true, false}, {1, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        SetGraphDebug(1);
        Printed().clear();
        Backend().calls.clear();
        EXPECT_EQ(ResetGraph(c.level), 0);
        // rfind from position 0 checks that the printed text starts with the prefix.
        EXPECT_EQ(Printed().rfind("ResetGraph:jtb=", 0) == 0, c.printsTable) << Printed();
        EXPECT_EQ(GetGraphDebug(), c.resets ? 0 : 1);
        EXPECT_EQ(Backend().calls == std::vector<std::string>{"ResetCallback"}, c.resets);
    }
    EXPECT_STREQ(_gpucb.name, "tesk");
    EXPECT_EQ(GetGraphType(), 0);
    // Height goes in the high 16 bits and width in the low 16: 512 and 1024.
    EXPECT_EQ(get_vram_wh(), 512u << 16 | 1024u);

    Printed().clear();
    // Returns the previous level, 1 from the loop, and prints the new settings while debugging is
    // on.
    EXPECT_EQ(SetGraphDebug(2), 1);
    EXPECT_EQ(Printed(), "SetGraphDebug:level:2,type:0 reverse:0\n");
    Printed().clear();
    ResetGraph(1);
    EXPECT_EQ(Printed(), "ResetGraph(1)...\n");

    Backend().calls.clear();
    // Both calls return 1, the mode in force before each; only the change to 0 reaches the
    // backend.
    EXPECT_EQ(SetGraphQueue(1), 1);
    EXPECT_TRUE(Backend().calls.empty()) << "an unchanged mode does nothing";
    EXPECT_EQ(SetGraphQueue(0), 1);
    EXPECT_EQ(Backend().calls, std::vector<std::string>{"DMACallback 2"});

    DrawSyncCallbackFn fn = []() {};
    // DrawSyncCallback returns the callback it replaces, which is null at first.
    EXPECT_EQ(DrawSyncCallback(fn), nullptr);
    EXPECT_EQ(DrawSyncCallback(nullptr), fn);
    EXPECT_EQ(GetODE(), 0);
}

} // namespace
