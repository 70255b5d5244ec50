// The start's quality by the kind of GPU device and the processors the
// program may use, both answers injected: on a software device each of
// internal scale, shadows, ambient occlusion and FXAA that was not given
// starts at the rung the software driver holds (scale 1, the rest off),
// and on two processors or fewer the presentation and the rate, when not
// given, are the classic one drawn once a logic frame; a given one, and
// everything on any other device, stays as the settings say. The expected
// values are the video settings' defaults (scale 4, shadows high, both
// switches on, the modern presentation at the display's rate) and that
// rung. The log names the presentation active once the device's kind is
// known.
#include "modern/modern.h"
#include "modern/native_importer.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/host_cpus.h"
#include "tesk/src/platform/video.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The values in force of the four fields, the presentation (1 modern), as
// published and as the renderer draws, and the rate (-1 the display's, 0
// the logic frames').
struct Quality {
    float scale;
    int32_t shadows, ssao, post;
    int32_t modern = 1;
    int32_t fps = -1;
};

constexpr int32_t kNoDevice = -1; // the seam off: no device is up to ask
constexpr int32_t kManyCpus = 8;
constexpr Quality kDefaults = {4.0f, 2, 1, 1};
constexpr Quality kRung = {1.0f, 0, 0, 0};
constexpr Quality kSmallRung = {1.0f, 0, 0, 0, 0, 0};

class ModernDeviceRungTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RuntimeConfigReset();
        PortConfigResetForTests();
        Tesk_VideoSetDeviceKindForTests(kNoDevice, nullptr);
        Tesk_HostCpuCountSetForTests(kManyCpus);
    }
    void TearDown() override
    {
        {
            zvtest::StderrCapture quiet;
            ModernShutdown();
        }
        unsetenv("ZORV_PORT_VIDEO_SHADOWS");
        Tesk_VideoSetDeviceKindForTests(kNoDevice, nullptr);
        Tesk_HostCpuCountSetForTests(0);
        PortConfigResetForTests();
        RuntimeConfigReset();
    }
    // Start-up's order: the record from the defaults and the settings,
    // the live importer, then the renderer; what it said.
    static std::string Start(void)
    {
        PortConfig config;
        PortConfigDefaults(&config);
        PortConfigApplyRuntime(&config);
        PortConfigSetActive(&config);
        {
            zvtest::StderrCapture quiet;
            NativeAssetImporterInit();
        }
        zvtest::StderrCapture log;
        EXPECT_EQ(ModernInit(&config), 1);
        return log.take();
    }
    static Quality InForce(void)
    {
        const PortConfig *active = PortActiveConfig();
        EXPECT_EQ(ModernIsEnabled(), active->modern) << "the presentation drawn is the one published";
        return {active->internal_scale, active->shadows, active->ssao, active->post, active->modern, active->fps};
    }
};

// What the backend does when it starts its device and when it destroys
// it: it calls the hooks on top.
void LendDevice(void)
{
    const OverlayInitHook top = Tesk_OverlayInit_SDL3GPU(nullptr);
    Tesk_OverlayInit_SDL3GPU(top);
    ASSERT_NE(top, nullptr);
    top(nullptr, nullptr);
}

void DestroyDevice(void)
{
    const OverlayDestroyHook top = Tesk_OverlayDestroyCB(nullptr);
    Tesk_OverlayDestroyCB(top);
    ASSERT_NE(top, nullptr);
    top();
}

void ExpectQuality(const Quality &want, const Quality &got)
{
    EXPECT_EQ(got.scale, want.scale);
    EXPECT_EQ(got.shadows, want.shadows);
    EXPECT_EQ(got.ssao, want.ssao);
    EXPECT_EQ(got.post, want.post);
    EXPECT_EQ(got.modern, want.modern);
    EXPECT_EQ(got.fps, want.fps);
}

TEST_F(ModernDeviceRungTest, EachSettingGivenOrNotOnEachKindOfDevice)
{
    const struct {
        const char *name;
        int32_t kind;
        std::vector<std::pair<const char *, const char *>> settings;
        Quality want;
        int32_t cpus = kManyCpus;
    } rows[] = {
        {"hardware, nothing given", kVideoDeviceHardware, {}, kDefaults},
        {"hardware, one processor", kVideoDeviceHardware, {}, kDefaults, 1},
        {"software, two processors", kVideoDeviceSoftware, {}, kSmallRung, 2},
        {"software, one processor", kVideoDeviceSoftware, {}, kSmallRung, 1},
        {"software, three processors", kVideoDeviceSoftware, {}, kRung, 3},
        {"software, two processors, the modern presentation given", kVideoDeviceSoftware,
         {{"video.renderer", "modern"}}, {1.0f, 0, 0, 0, 1, 0}, 2},
        {"software, two processors, the scale given", kVideoDeviceSoftware, {{"video.internal_scale", "2"}},
         {2.0f, 0, 0, 0, 0, 0}, 2},
        {"software, two processors, the rate given", kVideoDeviceSoftware, {{"video.fps", "vsync"}},
         {1.0f, 0, 0, 0, 0, -1}, 2},
        {"software, two processors, both given", kVideoDeviceSoftware,
         {{"video.fps", "30"}, {"video.renderer", "modern"}}, {1.0f, 0, 0, 0, 1, 30}, 2},
        {"hardware, all given",
         kVideoDeviceHardware,
         {{"video.internal_scale", "2"}, {"video.shadows", "standard"}, {"video.ssao", "off"}, {"video.post", "none"}},
         {2.0f, 1, 0, 0}},
        {"no device yet", kNoDevice, {}, kDefaults},
        {"software, nothing given", kVideoDeviceSoftware, {}, kRung},
        {"software, scale given", kVideoDeviceSoftware, {{"video.internal_scale", "2"}}, {2.0f, 0, 0, 0}},
        {"software, shadows given", kVideoDeviceSoftware, {{"video.shadows", "standard"}}, {1.0f, 1, 0, 0}},
        {"software, occlusion given", kVideoDeviceSoftware, {{"video.ssao", "on"}}, {1.0f, 0, 1, 0}},
        {"software, FXAA given", kVideoDeviceSoftware, {{"video.post", "fxaa"}}, {1.0f, 0, 0, 1}},
        {"software, all given",
         kVideoDeviceSoftware,
         {{"video.internal_scale", "3"}, {"video.shadows", "high"}, {"video.ssao", "on"}, {"video.post", "fxaa"}},
         {3.0f, 2, 1, 1}},
        {"software, the classic presentation", kVideoDeviceSoftware, {{"video.renderer", "classic"}},
         {1.0f, 0, 0, 0, 0}},
        {"software, other settings given", kVideoDeviceSoftware,
         {{"video.grading", "off"}, {"video.draw_distance", "2"}}, kRung},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RuntimeConfigReset();
        for (const auto &setting : row.settings) {
            ASSERT_EQ(Store(setting.first, setting.second), 1);
        }
        Tesk_VideoSetDeviceKindForTests(row.kind, "test device");
        Tesk_HostCpuCountSetForTests(row.cpus);
        const std::string log = Start();
        ExpectQuality(row.want, InForce());
        EXPECT_EQ(log.find("software GPU device") != std::string::npos, row.kind == kVideoDeviceSoftware) << log;
        zvtest::StderrCapture quiet;
        ModernShutdown();
    }
}

TEST_F(ModernDeviceRungTest, TheLogSaysWhatWasChosenAndHowToAskForMore)
{
    const struct {
        const char *name;
        const char *shadows; // given, or null
        int32_t cpus;
        const char *line;
    } rows[] = {
        {"nothing given", nullptr, kManyCpus,
         "zorv-port: software GPU device (test device); quality starts at video.internal_scale=1 video.shadows=off "
         "video.ssao=off video.post=none (give these settings for more)\n"},
        {"shadows given", "high", kManyCpus,
         "zorv-port: software GPU device (test device); quality starts at video.internal_scale=1 video.ssao=off "
         "video.post=none (give these settings for more)\n"},
        {"two processors", nullptr, 2,
         "zorv-port: software GPU device (test device); quality starts at video.internal_scale=1 video.shadows=off "
         "video.ssao=off video.post=none video.fps=logic video.renderer=classic (give these settings for more)\n"
         "zorv-port: renderer toggle=F10; active=classic\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RuntimeConfigReset();
        if (row.shadows != nullptr) {
            Store("video.shadows", row.shadows);
        }
        Tesk_VideoSetDeviceKindForTests(kVideoDeviceSoftware, "test device");
        Tesk_HostCpuCountSetForTests(row.cpus);
        EXPECT_NE(Start().find(row.line), std::string::npos);
        zvtest::StderrCapture quiet;
        ModernShutdown();
    }
    // All six given: nothing is lowered, and the line says so.
    RuntimeConfigReset();
    Tesk_HostCpuCountSetForTests(2);
    for (const char *key :
         {"video.internal_scale", "video.shadows", "video.ssao", "video.post", "video.renderer", "video.fps"}) {
        Store(key, "x");
    }
    EXPECT_NE(Start().find("zorv-port: software GPU device (test device); the quality settings given stay\n"),
              std::string::npos);
}

TEST_F(ModernDeviceRungTest, ASettingInTheEnvironmentIsGiven)
{
    setenv("ZORV_PORT_VIDEO_SHADOWS", "standard", 1);
    Tesk_VideoSetDeviceKindForTests(kVideoDeviceSoftware, "test device");
    Start();
    ExpectQuality({1.0f, 1, 0, 0}, InForce());
}

// Start-up's real order: the renderer starts before the device exists, and
// the rung comes when the backend lends the device. The player's choice in
// the overlay then stays, through the restart it makes and through the
// lending of a new device.
TEST_F(ModernDeviceRungTest, TheRungComesWithTheDeviceAndTheOverlaysChoicesStay)
{
    Start();
    ExpectQuality(kDefaults, InForce());
    Tesk_VideoSetDeviceKindForTests(kVideoDeviceSoftware, "test device");
    {
        zvtest::StderrCapture log;
        LendDevice();
        EXPECT_NE(log.take().find("software GPU device (test device); quality starts at"), std::string::npos);
    }
    ExpectQuality(kRung, InForce());

    PortConfig pending = *PortActiveConfig();
    pending.internal_scale = 2.0f;
    pending.shadows = 1;
    {
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernApplyConfig(&pending), 1);
    }
    ExpectQuality({2.0f, 1, 0, 0}, InForce());
    {
        zvtest::StderrCapture quiet;
        DestroyDevice();
        LendDevice();
    }
    ExpectQuality({2.0f, 1, 0, 0}, InForce());
}

// Start-up's real order: the renderer starts before the device exists, when
// the presentation a software device starts is not known yet, and says
// none; the lending says the one active after the rung's line, once, and
// a restart of the presentation says it again.
TEST_F(ModernDeviceRungTest, TheLogNamesThePresentationActiveAfterTheRung)
{
    const struct {
        const char *name;
        int32_t kind, cpus;
        const char *lent; // the lending's log ends so
        const char *active;
    } rows[] = {
        {"software, two processors", kVideoDeviceSoftware, 2,
         "video.fps=logic video.renderer=classic (give these settings for more)\n"
         "zorv-port: renderer toggle=F10; active=classic\n",
         "classic"},
        {"software, eight processors", kVideoDeviceSoftware, kManyCpus,
         "video.post=none (give these settings for more)\nzorv-port: renderer toggle=F10; active=modern\n", "modern"},
        {"hardware, two processors", kVideoDeviceHardware, 2, "zorv-port: renderer toggle=F10; active=modern\n",
         "modern"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RuntimeConfigReset();
        Tesk_VideoSetDeviceKindForTests(kNoDevice, nullptr);
        Tesk_HostCpuCountSetForTests(row.cpus);
        EXPECT_EQ(Start().find("renderer toggle="), std::string::npos) << "nothing is known yet";
        Tesk_VideoSetDeviceKindForTests(row.kind, "test device");
        std::string lent;
        {
            zvtest::StderrCapture log;
            LendDevice();
            lent = log.take();
        }
        const std::string ending = row.lent;
        EXPECT_EQ(lent.size() >= ending.size() ? lent.substr(lent.size() - ending.size()) : lent, ending);
        EXPECT_EQ(zvtest::CountOf(lent, "renderer toggle="), 1) << lent;
        EXPECT_EQ(lent.find("renderer switched"), std::string::npos) << lent;
        const PortConfig config = *PortActiveConfig();
        {
            zvtest::StderrCapture log;
            ASSERT_EQ(ModernRestartPresentation(&config), 1);
            EXPECT_NE(log.take().find(std::string("zorv-port: renderer toggle=F10; active=") + row.active + "\n"),
                      std::string::npos);
        }
        zvtest::StderrCapture quiet;
        ModernShutdown();
    }
}

// On two processors the classic presentation comes with the device; the
// player's turn to the modern one in the overlay is theirs, through the
// lending of a new device, while the other fields the rung lowered (the
// rate among them) stay lowered.
TEST_F(ModernDeviceRungTest, OnASmallMachineThePlayersPresentationStays)
{
    Tesk_HostCpuCountSetForTests(2);
    Start();
    ExpectQuality(kDefaults, InForce());
    Tesk_VideoSetDeviceKindForTests(kVideoDeviceSoftware, "test device");
    {
        zvtest::StderrCapture quiet;
        LendDevice();
    }
    ExpectQuality(kSmallRung, InForce());

    PortConfig pending = *PortActiveConfig();
    pending.modern = 1;
    {
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernApplyConfig(&pending), 1);
    }
    constexpr Quality kModernOnceAFrame = {1.0f, 0, 0, 0, 1, 0};
    ExpectQuality(kModernOnceAFrame, InForce());
    {
        zvtest::StderrCapture log;
        DestroyDevice();
        LendDevice();
        EXPECT_EQ(log.take().find("renderer switched"), std::string::npos);
    }
    ExpectQuality(kModernOnceAFrame, InForce());
}

} // namespace
