// The screen-space effects in the renderer on the real backend (software
// Vulkan driver): made and released as their settings switch live, never
// restarting the frame resources; a set-up that fails turns its setting
// off; and a classic-enhanced frame with grading on is the same frame
// ungraded passed through the grading formula.
#include "modern/modern.h"
#include "modern/modern_frame.h"
#include "modern/modern_local.h"
#include "modern/modern_native_local.h"
#include "modern/modern_post.h"
#include "modern/modern_present.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tests/modern/window/modern_window_kit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"
#include "tests/window/window_test_kit.h"

#include <SDL3/SDL_gpu.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zvwin;
using zvmodern::AddPacket;

class ModernPostWindowTest : public zvmodern::ModernWindowTest {
protected:
    // The classic enhanced presentation at scale 1, 4:3 (a 320 x 240
    // target), its frame resources made.
    static void Start(int32_t post, int32_t ssao, int32_t grading)
    {
        PortConfig &config = s_config;
        config = zvmodern::ClassicScale1Config(0);
        config.post = post;
        config.ssao = ssao;
        config.grading = grading;
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernInit(&config), 1);
        ASSERT_EQ(ModernCreateFrameResources(), 1);
    }
    // The settings in force with the three switches changed; the log.
    static std::string Switch(int32_t post, int32_t ssao, int32_t grading)
    {
        PortConfig pending = s_config;
        pending.post = post;
        pending.ssao = ssao;
        pending.grading = grading;
        zvtest::StderrCapture log;
        EXPECT_EQ(ModernApplyConfig(&pending), 1);
        return log.take();
    }
    static inline PortConfig s_config;
};

// Which of each effect's objects exist.
struct Made {
    bool sampler, fxaa, grading, ssao;
};

Made Objects(void)
{
    const ModernPostObjects *p = ModernPostState();
    EXPECT_EQ(p->fxaaTarget != nullptr, p->fxaaPipeline != nullptr) << "FXAA's target and pipeline go together";
    EXPECT_EQ(p->gradedTarget != nullptr, p->gradingPipeline != nullptr) << "grading's go together";
    return Made{p->linearSampler != nullptr, p->fxaaTarget != nullptr, p->gradedTarget != nullptr,
                ModernSsaoReady() != 0};
}

::testing::AssertionResult Is(const Made &made, const Made &want)
{
    if (made.sampler == want.sampler && made.fxaa == want.fxaa && made.grading == want.grading &&
        made.ssao == want.ssao) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "sampler " << made.sampler << " fxaa " << made.fxaa << " grading "
                                         << made.grading << " ssao " << made.ssao;
}

// Off at the start, each switched on and off again in turn through the
// settings, the linear sampler going only when both of its users have;
// with the lifecycle diagnostic on no switch restarts the resources.
TEST_F(ModernPostWindowTest, EffectsSwitchLiveWithoutARestart)
{
    Store("diagnostics.renderer_lifecycle", "1");
    Start(0, 0, 0);
    EXPECT_TRUE(Is(Objects(), {false, false, false, false}));
    int32_t w = 0, h = 0;
    ASSERT_NE(ModernPresentedTexture(&w, &h), nullptr);
    struct Step {
        int32_t post, ssao, grading;
        Made made;
    };
    const Step steps[] = {
        {1, 0, 0, {true, true, false, false}},  {1, 0, 1, {true, true, true, false}},
        {0, 0, 1, {true, false, true, false}},  {0, 0, 0, {false, false, false, false}},
        {0, 1, 0, {false, false, false, true}}, {1, 1, 1, {true, true, true, true}},
        {0, 0, 0, {false, false, false, false}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << "post " << step.post << " ssao " << step.ssao << " grading "
                                        << step.grading);
        EXPECT_EQ(Switch(step.post, step.ssao, step.grading), "");
        EXPECT_TRUE(Is(Objects(), step.made));
        EXPECT_EQ(PortActiveConfig()->post, step.post);
        EXPECT_EQ(PortActiveConfig()->ssao, step.ssao);
        EXPECT_EQ(PortActiveConfig()->grading, step.grading);
    }
}

// The native renderer keeps the main depth only while occlusion needs it:
// occlusion switched off while the frame resources are absent, or off in a
// restart's settings, leaves nothing kept when the resources are made again.
TEST_F(ModernPostWindowTest, TheMainDepthIsKeptOnlyWhileOcclusionNeedsIt)
{
    auto kept = [] { return ModernNativeGpuStateForChecks()->keepMainDepth; };
    Start(0, 1, 0);
    EXPECT_EQ(kept(), 1);
    ModernDestroyFrameResources(0);
    EXPECT_EQ(Switch(0, 0, 0), "");
    EXPECT_EQ(kept(), 0) << "switched off without the frame resources";
    ASSERT_EQ(ModernCreateFrameResources(), 1);
    EXPECT_EQ(kept(), 0);
    EXPECT_EQ(Switch(0, 1, 0), "");
    EXPECT_EQ(kept(), 1);

    PortConfig pending = *PortActiveConfig();
    pending.internal_scale = 0.5f; // restarts
    pending.ssao = 0;
    {
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernApplyConfig(&pending), 1);
        ASSERT_EQ(ModernCreateFrameResources(), 1);
    }
    EXPECT_EQ(ModernSsaoReady(), 0);
    EXPECT_EQ(kept(), 0) << "off in the restart's settings";
}

// A target that cannot be made (0 x 0): the effect's line, its setting
// off in what the renderer publishes, the frame resources kept.
TEST_F(ModernPostWindowTest, AFailedSetupTurnsItsSettingOff)
{
    struct Case {
        int32_t post, ssao, grading;
        const char *line;
    };
    const Case cases[] = {
        {1, 0, 0, "zorv-port: post-process setup failed, disabling: "},
        {0, 0, 1, "zorv-port: grading setup failed, disabling: "},
        {0, 1, 0, "zorv-port: ambient occlusion unavailable, disabling\n"},
    };
    Start(0, 0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ModernPostFailNextSetupForTests();
        const std::string log = Switch(c.post, c.ssao, c.grading);
        EXPECT_EQ(log.rfind(c.line, 0), 0u) << log;
        EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line: " << log;
        EXPECT_EQ(PortActiveConfig()->post, 0);
        EXPECT_EQ(PortActiveConfig()->ssao, 0);
        EXPECT_EQ(PortActiveConfig()->grading, 0);
        EXPECT_EQ(ModernSsaoReady(), 0);
        int32_t w = 0, h = 0;
        EXPECT_NE(ModernPresentedTexture(&w, &h), nullptr) << "the frame resources stay";
    }
    EXPECT_EQ(ModernSsaoCreate(nullptr, nullptr, 320, 240), 0) << "no device";
}

// A full-screen tile and a sprite of varied texels, rendered ungraded and
// then graded: the second picture is the first through the formula, within
// one step, and opaque; the frame capture writes the graded picture.
TEST_F(ModernPostWindowTest, AGradedFrameIsItsUngradedFrameThroughTheFormula)
{
    Start(0, 0, 0);
    std::vector<uint16_t> texels = zvgpu::Pattern(16 * 16, 82);
    for (uint16_t &t : texels) {
        t |= 0x8000;
    }
    zvgpu::UploadVram(640, 0, 16, 16, texels);
    auto capture = std::make_unique<CaptureSnapshot>();
    capture->frame = 7;
    AddPacket(capture.get(), {0x601E140A, 0, 240u << 16 | 320u});
    AddPacket(capture.get(), {0xE1000000 | zvgpu::PageWord(10, 0, 2)});
    AddPacket(capture.get(), {0x65000000, 50u << 16 | 100u, 0, 16u << 16 | 16u});
    int32_t w = 0, h = 0;
    ASSERT_EQ(ModernRender(capture.get()), 1);
    SDL_GPUTexture *plain = ModernPresentedTexture(&w, &h);
    ASSERT_NE(plain, nullptr);
    const std::vector<uint8_t> before = zvgpu::ReadTextureRgba(plain, 0, 0, 320, 240);
    EXPECT_EQ(before[(5 * 320 + 5) * 4], 10) << "ungraded: the tile's own colour";

    EXPECT_EQ(Switch(0, 0, 1), "");
    capture->frame = 8;
    ASSERT_EQ(ModernRender(capture.get()), 1);
    SDL_GPUTexture *graded = ModernPresentedTexture(&w, &h);
    ASSERT_NE(graded, nullptr);
    EXPECT_NE(graded, plain);
    const std::vector<uint8_t> after = zvgpu::ReadTextureRgba(graded, 0, 0, 320, 240);
    ASSERT_EQ(after.size(), before.size());
    int wrong = 0;
    for (size_t i = 0; i < after.size(); i += 4) {
        for (int c = 0; c < 3; c++) {
            wrong += abs((int)after[i + c] - zvmodern::GradedChannel(&before[i], c)) > 1 ? 1 : 0;
        }
        wrong += after[i + 3] != 255 ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
    zvtest::TempDir dir;
    const std::string path = dir.sub("frame.ppm");
    ASSERT_EQ(ModernCaptureFrame(path.c_str()), 1);
    std::string expected = "P6\n320 240\n255\n";
    for (size_t i = 0; i < after.size(); i += 4) {
        expected.append((const char *)&after[i], 3);
    }
    EXPECT_TRUE(zvtest::ReadFile(path) == expected);
}

} // namespace
