// The presented frame's layout: target sizes for a scale and aspect, the
// mirror panel's band at its places on and off the screen, and the
// displayed-target rule over its three switches.
#include "modern/modern_present.h"
#include "port/base/port_config.h"

#include <gtest/gtest.h>

namespace {

TEST(ModernFrameLayout, SizesForScaleAndAspect)
{
    const struct {
        float scale;
        int32_t aspect;
        int32_t w, h, mw, mh;
        float logicalWidth, aspectRatio;
    } rows[] = {
        // 426.6667 x 4 + 0.5 = 1707.17, even: 1706.
        {4.0f, kPortAspect16x9, 1706, 960, 592, 144, 426.6667f, 1.7777778f},
        {1.0f, kPortAspect4x3, 320, 240, 148, 36, 320.0f, 1.3333334f},
        {1.0f, kPortAspectAuto, 320, 240, 148, 36, 320.0f, 1.3333334f},
        // Below 0.5: 120 lines, half the logical width made even.
        {0.25f, kPortAspect16x9, 212, 120, 74, 18, 426.6667f, 1.7777778f},
        {0.25f, kPortAspect4x3, 160, 120, 74, 18, 320.0f, 1.3333334f},
        // 240 x 1.3 + 0.5 = 312.5, 148 x 1.3 + 0.5 = 192.9, 36 x 1.3 + 0.5 = 47.3, each made even.
        {1.3f, kPortAspect4x3, 416, 312, 192, 46, 320.0f, 1.3333334f},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.scale << " aspect " << row.aspect);
        const ModernFrameSize s = ModernFrameSizeFor(row.scale, row.aspect);
        EXPECT_EQ(s.width, row.w);
        EXPECT_EQ(s.height, row.h);
        EXPECT_EQ(s.mirrorWidth, row.mw);
        EXPECT_EQ(s.mirrorHeight, row.mh);
        EXPECT_EQ(s.logicalWidth, row.logicalWidth);
        EXPECT_FLOAT_EQ(s.aspect, row.aspectRatio);
    }
}

TEST(ModernFrameLayout, MirrorPanelBand)
{
    // Scale 4 at 16:9: 4 target rows a logical row, 4 mirror rows a panel
    // row; the panel's left edge 86 + 53.33 logical units in, 148 wide.
    const ModernFrameSize size = ModernFrameSizeFor(4.0f, kPortAspect16x9);
    const struct {
        int32_t y;
        int shown;
        ModernBlitRect source, destination;
    } rows[] = {
        {-10, 1, {0, 40, 592, 104}, {557, 0, 592, 104}},   // 26 rows, the panel's lower part
        {220, 1, {0, 0, 592, 80}, {557, 880, 592, 80}},    // 20 rows
        {18, 1, {0, 0, 592, 144}, {557, 72, 592, 144}},    // the race's shown panel: all 36
        {-36, 0, {}, {}},
        {240, 0, {}, {}},
        {-44, 0, {}, {}}, // the race's hidden panel
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.y);
        ModernBlitRect source = {-1, -1, -1, -1}, destination = {-1, -1, -1, -1};
        ASSERT_EQ(ModernMirrorPanelBlit(row.y, &size, &source, &destination), row.shown);
        if (!row.shown) {
            continue;
        }
        EXPECT_EQ(source.x, row.source.x);
        EXPECT_EQ(source.y, row.source.y);
        EXPECT_EQ(source.width, row.source.width);
        EXPECT_EQ(source.height, row.source.height);
        EXPECT_EQ(destination.x, row.destination.x);
        EXPECT_EQ(destination.y, row.destination.y);
        EXPECT_EQ(destination.width, row.destination.width);
        EXPECT_EQ(destination.height, row.destination.height);
    }
}

TEST(ModernFrameLayout, DisplayedTarget)
{
    SDL_GPUTexture *main = (SDL_GPUTexture *)0x10, *fxaa = (SDL_GPUTexture *)0x20, *graded = (SDL_GPUTexture *)0x30;
    SDL_GPUGraphicsPipeline *pipeline = (SDL_GPUGraphicsPipeline *)0x40;
    const struct {
        int32_t grading;
        SDL_GPUTexture *graded;
        SDL_GPUGraphicsPipeline *pipeline;
        int32_t post;
        SDL_GPUTexture *fxaa;
        SDL_GPUTexture *want;
    } rows[] = {
        {1, graded, pipeline, 1, fxaa, graded},  {1, graded, nullptr, 1, fxaa, fxaa},
        {1, nullptr, pipeline, 0, fxaa, main},   {0, graded, pipeline, 1, fxaa, fxaa},
        {0, graded, pipeline, 1, nullptr, main}, {0, nullptr, nullptr, 0, nullptr, main},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(ModernDisplayedTarget(row.grading, row.graded, row.pipeline, row.post, row.fxaa, main), row.want);
    }
}

} // namespace
