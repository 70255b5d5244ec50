// The arithmetic of a present, worked by hand: the display's aspect in both
// modes, the fit into the window, the uv rectangle, the choice of picture,
// where a movie frame lands, and the choices of pacing and present mode.
#include "tests/video/video_cpu_fixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string>

namespace {

// Sets both the current and the set display size to w x h. Every other field, including
// displayArea, starts at 0.
DisplayState Display(int32_t w, int32_t h, int32_t horiz, int32_t vert, bool pal)
{
    DisplayState d = {};
    d.curDisplaySize = {w, h};
    d.displaySize = {w, h};
    d.curDispHoriz = horiz;
    d.curDispVert = vert;
    d.isPal = pal ? 1 : 0;
    return d;
}

TEST(PresentMath, AspectFromTheDisplaySizeOrTheDisplayRanges)
{
    struct Case {
        const char *name;
        int32_t mode;
        DisplayState display;
        double expected;
    };
    // In mode 1 the aspect is width over height, and a height above 288 is halved with integer
    // division: 289 becomes 144, giving 320/144. A height of 0 falls back to 4/3. In mode 0 the
    // cases fit 4/3 × (horiz/256) ÷ (vert/full lines), where full is 240 for NTSC and 288 for PAL.
    // For example, PAL with 240 lines gives 4/3 × 288/240 = 1.6. A range of zero or below gives 0,
    // meaning the whole target.
    const Case cases[] = {
        {"size 320x240", 1, Display(320, 240, 256, 240, false), 4.0 / 3.0},
        {"size 256x240", 1, Display(256, 240, 256, 240, false), 256.0 / 240.0},
        {"size 640x480 halves its height", 1, Display(640, 480, 256, 240, false), 640.0 / 240.0},
        {"size 320x288 is one field", 1, Display(320, 288, 256, 240, false), 320.0 / 288.0},
        {"size 320x289 is halved", 1, Display(320, 289, 256, 240, false), 320.0 / 144.0},
        {"size with no height", 1, Display(320, 0, 256, 240, false), 4.0 / 3.0},
        {"NTSC full ranges", 0, Display(320, 240, 256, 240, false), 4.0 / 3.0},
        {"PAL full ranges", 0, Display(320, 256, 256, 288, true), 4.0 / 3.0},
        {"PAL with NTSC lines", 0, Display(320, 240, 256, 240, true), 1.6},
        {"half the width", 0, Display(320, 240, 128, 240, false), 2.0 / 3.0},
        {"half the lines", 0, Display(320, 240, 256, 120, false), 8.0 / 3.0},
        {"no lines: the whole target", 0, Display(320, 240, 256, 0, false), 0.0},
        {"no width: the whole target", 0, Display(320, 240, 0, 240, false), 0.0},
        {"negative range: the whole target", 0, Display(320, 240, -256, 240, false), 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(PresentDisplayAspect(c.mode, c.display), c.expected, 1e-12);
    }
}

TEST(PresentMath, FitPillarboxesAndLetterboxes)
{
    struct Case {
        int32_t w, h;
        double aspect;
        PresentView expected;
    };
    // The picture keeps its aspect and is centred with integer halving. For 1920x1080 at 4/3, the
    // width is 1080 × 4/3 = 1440 and the left edge is (1920 − 1440)/2 = 240. An aspect of zero or
    // below, NaN or infinity fills the window. A huge aspect squeezes the height to 0 at y 240,
    // and a tiny one squeezes the width to 0 at x 320.
    const Case cases[] = {
        {1920, 1080, 4.0 / 3.0, {240, 0, 1440, 1080}},
        {640, 480, 4.0 / 3.0, {0, 0, 640, 480}},
        {640, 480, 256.0 / 240.0, {64, 0, 512, 480}},
        {640, 480, 8.0 / 3.0, {0, 120, 640, 240}},
        {800, 600, 2.0, {0, 100, 800, 400}},
        {641, 480, 4.0 / 3.0, {0, 0, 640, 480}}, // one column over: left 1 / 2 = 0
        {102, 100, 1.0, {1, 0, 100, 100}},
        {0, 480, 4.0 / 3.0, {0, 0, 0, 480}},
        {640, 0, 4.0 / 3.0, {0, 0, 640, 0}},
        {640, 480, 0.0, {0, 0, 640, 480}},
        {640, 480, -1.0, {0, 0, 640, 480}},
        {640, 480, NAN, {0, 0, 640, 480}},
        {640, 480, INFINITY, {0, 0, 640, 480}},
        {640, 480, 1e300, {0, 240, 640, 0}},
        {640, 480, 1e-300, {320, 0, 0, 480}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " aspect " + std::to_string(c.aspect));
        const PresentView v = PresentFit(c.w, c.h, c.aspect);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.w, c.expected.w);
        EXPECT_EQ(v.h, c.expected.h);
    }
}

TEST(PresentMath, UvRectangleIsTheSourceOverTheTexture)
{
    // Each uv value is the source value over the texture size: 320/1024 = 0.3125 and 240/512 =
    // 0.46875.
    const PresentUv a = PresentUvRect({320, 240, 320, 240}, 1024, 512);
    EXPECT_FLOAT_EQ(a.x, 0.3125f);
    EXPECT_FLOAT_EQ(a.y, 0.46875f);
    EXPECT_FLOAT_EQ(a.w, 0.3125f);
    EXPECT_FLOAT_EQ(a.h, 0.46875f);
    const PresentUv b = PresentUvRect({0, 0, 256, 128}, 256, 128);
    EXPECT_FLOAT_EQ(b.x, 0.0f);
    EXPECT_FLOAT_EQ(b.w, 1.0f);
    EXPECT_FLOAT_EQ(b.h, 1.0f);
}

TEST(PresentMath, PictureFollowsScaleDebugViewAndPresentSource)
{
    // Tokens that are only compared against the returned texture.
    SDL_GPUTexture *native = reinterpret_cast<SDL_GPUTexture *>(0x1000);
    SDL_GPUTexture *scaled = reinterpret_cast<SDL_GPUTexture *>(0x2000);
    SDL_GPUTexture *source = reinterpret_cast<SDL_GPUTexture *>(0x3000);
    DisplayState d = Display(320, 240, 256, 240, false);
    // The picture is read from video memory starting at displayArea. So the source rectangle
    // starts at y 240.
    d.displayArea = {0, 240};

    PresentSourceRecord none = {};
    // With no source record and scale 1, the native texture is 1024x512 and the source is the
    // 320x240 display at displayArea. The aspect here is 320/240, and the sampling is not linear.
    PresentPicture p = PresentChoosePicture(none, false, 1, d, 1, native, nullptr);
    EXPECT_EQ(p.texture, native);
    EXPECT_EQ(p.textureWidth, 1024u);
    EXPECT_EQ(p.textureHeight, 512u);
    EXPECT_EQ(p.source.x, 0);
    EXPECT_EQ(p.source.y, 240);
    EXPECT_EQ(p.source.w, 320);
    EXPECT_EQ(p.source.h, 240);
    EXPECT_NEAR(p.aspect, 4.0 / 3.0, 1e-12);
    EXPECT_FALSE(p.linear);

    // At scale 3, the scaled texture is used and every size and position is tripled: 3072x1536, y
    // 720, 960x720.
    p = PresentChoosePicture(none, false, 1, d, 3, native, scaled);
    EXPECT_EQ(p.texture, scaled);
    EXPECT_EQ(p.textureWidth, 3072u);
    EXPECT_EQ(p.textureHeight, 1536u);
    EXPECT_EQ(p.source.y, 720);
    EXPECT_EQ(p.source.w, 960);
    EXPECT_EQ(p.source.h, 720);

    PresentSourceRecord record = {};
    record.texture = source;
    record.width = 1280;
    record.height = 720;
    record.filter = 1;
    // A record with a texture and a nonzero size replaces the display picture, and filter 1 gives
    // linear sampling. A record aspect of 0 or NaN falls back to 1280/720, while a positive one
    // such as 2 is used as it is.
    p = PresentChoosePicture(record, false, 1, d, 1, native, nullptr);
    EXPECT_EQ(p.texture, source);
    EXPECT_EQ(p.source.w, 1280);
    EXPECT_EQ(p.source.h, 720);
    EXPECT_NEAR(p.aspect, 1280.0 / 720.0, 1e-12) << "aspect 0 means width / height";
    EXPECT_TRUE(p.linear);
    record.aspect = 2.0f;
    EXPECT_NEAR(PresentChoosePicture(record, false, 1, d, 1, native, nullptr).aspect, 2.0, 1e-12);
    record.aspect = NAN;
    EXPECT_NEAR(PresentChoosePicture(record, false, 1, d, 1, native, nullptr).aspect, 1280.0 / 720.0, 1e-12);

    // The debug view wins over a source and shows all of video memory.
    p = PresentChoosePicture(record, true, 1, d, 1, native, nullptr);
    // The debug view shows the whole 1024x512 native texture, so its aspect is 1024/512 = 2.
    EXPECT_EQ(p.texture, native);
    EXPECT_EQ(p.source.x, 0);
    EXPECT_EQ(p.source.y, 0);
    EXPECT_EQ(p.source.w, 1024);
    EXPECT_EQ(p.source.h, 512);
    EXPECT_EQ(p.aspect, 2.0);
    EXPECT_FALSE(p.linear);

    // A texture without a size is ignored.
    record.height = 0;
    // A height of 0 makes the record count as absent, and the native picture returns.
    EXPECT_EQ(PresentChoosePicture(record, false, 1, d, 1, native, nullptr).texture, native);
}

TEST(PresentMath, MovieFramesAreCentredInEachDisplayBuffer)
{
    struct Case {
        int32_t w, h;
        bool accepted;
        int32_t top;
    };
    // h 224: rows 8..231 and 248..471.
    const Case cases[] = {{320, 224, true, 8},    {320, 240, true, 0},  {1024, 1, true, 119},
                          {320, 241, false, 0},   {320, 0, false, 0},   {0, 224, false, 0},
                          {1025, 224, false, 0},  {320, -5, false, 0},  {-320, 224, false, 0}};
    // The top row is (240 − h)/2, so h 224 gives 8 and h 1 gives 239/2 = 119. The second buffer
    // lies 240 rows lower, at rows 248..471 for h 224. Widths outside 1..1024 and heights outside
    // 1..240 are rejected.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        int32_t top = -1;
        EXPECT_EQ(VideoMovieFrameTop(c.w, c.h, &top), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(top, c.top);
            EXPECT_EQ(top + c.h - 1, (240 - c.h) / 2 + c.h - 1);
        }
    }
    int32_t top = 0;
    ASSERT_TRUE(VideoMovieFrameTop(320, 224, &top));
    EXPECT_EQ(top + 224 - 1, 231);
    EXPECT_EQ(top + 240, 248);
    EXPECT_EQ(top + 240 + 224 - 1, 471);
}

TEST(PresentMath, CapturesAreClippedToVideoMemory)
{
    struct Case {
        VramRect want;
        bool inside;
        VramRect expected;
    };
    // Rectangles are clipped to 1024x512. Starting at y 480 leaves 512 − 480 = 32 rows, and
    // starting at x 900 leaves 124 columns. A negative start is cut at 0, so -10 + 30 gives width
    // 20. A rectangle whose x + w passes the int32 range is rejected.
    const Case cases[] = {
        {{0, 0, 320, 240}, true, {0, 0, 320, 240}},
        {{0, 480, 320, 240}, true, {0, 480, 320, 32}}, // a draw page past row 512
        {{900, 400, 320, 240}, true, {900, 400, 124, 112}},
        {{-10, -20, 30, 40}, true, {0, 0, 20, 20}},
        {{1024, 0, 10, 10}, false, {}},
        {{0, 512, 10, 10}, false, {}},
        {{0, 0, 0, 10}, false, {}},
        {{2147483000, 0, 2000, 10}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.want.x) + "," + std::to_string(c.want.y));
        VramRect inside = {};
        EXPECT_EQ(VideoClipToVram(c.want, &inside), c.inside);
        if (c.inside) {
            EXPECT_EQ(inside.x, c.expected.x);
            EXPECT_EQ(inside.y, c.expected.y);
            EXPECT_EQ(inside.w, c.expected.w);
            EXPECT_EQ(inside.h, c.expected.h);
        }
    }
}

TEST(PresentMath, PacingFollowsTheDisplayOnlyWhenItsRateIsKnownAndClose)
{
    struct Case {
        const char *name;
        int32_t mode;
        double refresh, target;
        bool canSync;
        bool driver, limiter;
    };
    // Mode 0 uses the driver's vsync only when the device can sync and the refresh is known and
    // close to the target. 62.9 is 4.8% above 60 and is accepted, while 63.2 is 5.3% above and is
    // not. Otherwise mode 0 falls back to the limiter. Mode 1 needs only the ability to sync, mode
    // 2 always limits, and mode 3 does neither.
    const Case cases[] = {
        {"60 on 60", 0, 60.0, 60.0, true, true, false},
        {"59.94 on 60", 0, 60.0, 59.94, true, true, false},
        {"60 on 144", 0, 144.0, 60.0, true, false, true},
        {"50 on 60", 0, 60.0, 50.0, true, false, true},
        {"60 on 62.9 (within 5%)", 0, 62.9, 60.0, true, true, false},
        {"60 on 63.2 (beyond 5%)", 0, 63.2, 60.0, true, false, true},
        {"refresh unknown", 0, 0.0, 60.0, true, false, true},
        {"refresh not a number", 0, NAN, 60.0, true, false, true},
        {"no swapchain", 0, 60.0, 60.0, false, false, true},
        {"forced driver", 1, 0.0, 60.0, true, true, false},
        {"forced driver, no swapchain", 1, 60.0, 60.0, false, false, true},
        {"forced limiter", 2, 60.0, 60.0, true, false, true},
        {"unpaced", 3, 60.0, 60.0, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PacingChoice choice = ChoosePacing(c.mode, c.refresh, c.target, c.canSync);
        EXPECT_EQ(choice.driverVsync, c.driver);
        EXPECT_EQ(choice.limiter, c.limiter);
    }
}

TEST(PresentMath, PresentModeIsVsyncOnlyWhenSomethingAsksForIt)
{
    struct Case {
        bool sync, immediate, mailbox;
        SDL_GPUPresentMode expected;
    };
    // Vsync wins whenever it is asked for. Otherwise the second flag picks immediate and the third
    // picks mailbox, and with neither set the mode is vsync.
    const Case cases[] = {
        {true, true, true, SDL_GPU_PRESENTMODE_VSYNC},
        {false, true, true, SDL_GPU_PRESENTMODE_IMMEDIATE},
        {false, false, true, SDL_GPU_PRESENTMODE_MAILBOX},
        {false, false, false, SDL_GPU_PRESENTMODE_VSYNC},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ChoosePresentMode(c.sync, c.immediate, c.mailbox), c.expected);
    }
}

} // namespace
