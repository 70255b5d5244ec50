// The renderer's settings without a window: the two limits the game's
// drawing asks for, the overlay's changes (which restart the presentation,
// which apply live, which neither), the toggle and the toggle key.
#include "modern/modern.h"
#include "modern/native_importer.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/video.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <string>

namespace {

// Counts calls to RecordPresent; SetUp resets it to 0 for each test.
int s_recordedPresents;

// Installed as the backend's present source, this hook is what PresentThroughBackend must reach at
// the end of the chain.
void RecordPresent(PresentSourceRecord *record)
{
    (void)record;
    s_recordedPresents++;
}

class ModernSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The -1 passed to both test overrides means no override, so the renderer's own values are
        // used.
        RuntimeConfigReset();
        PortConfigResetForTests();
        ModernSetPresentationForTests(-1, -1);
        ModernSetDrawLimitsForTests(-1, -1);
        s_recordedPresents = 0;
        // The recording hook is installed before the renderer starts, so any hook the renderer
        // adds sits above it in the chain.
        Tesk_PresentSource_SDL3GPU(RecordPresent);
        // The log names the active presentation once the device's kind is
        // known; a hardware one starts the settings given.
        Tesk_VideoSetDeviceKindForTests(kVideoDeviceHardware, "test hardware");
    }
    void TearDown() override
    {
        // Swallows whatever the shutdown logs, so nothing reaches the test output.
        zvtest::StderrCapture quiet;
        ModernShutdown();
        // -1 with a null name clears the device kind set in SetUp.
        Tesk_VideoSetDeviceKindForTests(-1, nullptr);
        Tesk_PresentSource_SDL3GPU(nullptr);
        PortConfigResetForTests();
        RuntimeConfigReset();
    }
    static PortConfig Defaults(int32_t modern)
    {
        PortConfig config;
        PortConfigDefaults(&config);
        config.modern = modern;
        return config;
    }
    // The renderer started; what it said. Start-up starts the live importer
    // first, which the renderer then takes as its native asset source (and
    // which the renderer's shutdown shuts down).
    static std::string Start(const PortConfig &config)
    {
        {
            zvtest::StderrCapture quiet;
            // The importer's own start-up log is swallowed, so the string that Start returns holds
            // only what ModernInit logged.
            NativeAssetImporterInit();
        }
        zvtest::StderrCapture log;
        // ModernInit returns 1 when the renderer started.
        EXPECT_EQ(ModernInit(&config), 1);
        return log.take();
    }
    static std::string Apply(const PortConfig &pending)
    {
        zvtest::StderrCapture log;
        EXPECT_EQ(ModernApplyConfig(&pending), 1);
        return log.take();
    }
    // One present through whatever present source the backend holds.
    static void PresentThroughBackend(void)
    {
        // Setting a null hook returns the current one, and it is put back at once, so this is a
        // read that leaves the chain as it was. The assertion comes after the restore, so a
        // failure does not leave the backend without a hook.
        const PresentSourceHook top = Tesk_PresentSource_SDL3GPU(nullptr);
        Tesk_PresentSource_SDL3GPU(top);
        ASSERT_NE(top, nullptr);
        PresentSourceRecord record = {};
        top(&record);
    }
};

TEST_F(ModernSettingsTest, DepthLimitFollowsTheDrawDistanceWhileModern)
{
    // Only a running modern renderer gets a nonzero depth limit: 2.0 gives 896 and 600 gives
    // 262144. A distance of 1.0, NaN or the classic renderer all read 0, the same as when the
    // renderer is not running.
    const struct {
        const char *name;
        int32_t modern;
        float distance;
        int32_t limit;
    } rows[] = {
        {"1.0", 1, 1.0f, 0},           {"2.0", 1, 2.0f, 896},
        {"600", 1, 600.0f, 262144},    {"not a number", 1, NAN, 0},
        {"classic, 2.0", 0, 2.0f, 0},  {"classic, 600", 0, 600.0f, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PortConfig config = Defaults(row.modern);
        config.draw_distance = row.distance;
        Start(config);
        EXPECT_EQ(ModernDepthLimit(), row.limit);
        zvtest::StderrCapture quiet;
        ModernShutdown();
    }
    // After the last shutdown in the loop the limit is back to 0.
    EXPECT_EQ(ModernDepthLimit(), 0) << "not running";
}

TEST_F(ModernSettingsTest, CullMarginOnlyWhileActiveAtSixteenByNine)
{
    // The margin is 54 only at 16:9 while the presentation is active. The row with a null
    // enhancements value shows that the default setting counts as active. A modern renderer is
    // active even with enhancements set to "0".
    const struct {
        const char *name;
        int32_t modern;
        int32_t aspect;
        const char *enhancements;
        int32_t active;
        int32_t margin;
    } rows[] = {
        {"classic enhanced, 16:9", 0, kPortAspect16x9, nullptr, 1, 54},
        {"modern, 16:9", 1, kPortAspect16x9, "0", 1, 54},
        {"classic enhanced, 4:3", 0, kPortAspect4x3, nullptr, 1, 0},
        {"classic enhanced, automatic", 0, kPortAspectAuto, "1", 1, 0},
        {"plain classic, 16:9", 0, kPortAspect16x9, "0", 0, 0},
    };
    EXPECT_EQ(ModernCullMarginX(), 0) << "not running";
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Reset for each row so that the previous row's stored enhancements value does not carry
        // over.
        RuntimeConfigReset();
        if (row.enhancements != nullptr) {
            Store("video.classic_enhancements", row.enhancements);
        }
        PortConfig config = Defaults(row.modern);
        config.aspect = row.aspect;
        Start(config);
        EXPECT_EQ(ModernCullMarginX(), row.margin);
        EXPECT_EQ(ModernPresentationActive(), row.active);
        zvtest::StderrCapture quiet;
        ModernShutdown();
    }
}

TEST_F(ModernSettingsTest, AnOverrideWinsUntilANegativeOneAsksTheRendererAgain)
{
    PortConfig config = Defaults(1);
    config.draw_distance = 2.0f;
    Start(config);
    // The overrides win over the computed values while they are set; going back to -1 restores 54
    // and 896. Per the rows above, 54 means the defaults' aspect counts as 16:9.
    ModernSetDrawLimitsForTests(1, 448);
    EXPECT_EQ(ModernCullMarginX(), 1);
    EXPECT_EQ(ModernDepthLimit(), 448);
    ModernSetDrawLimitsForTests(-1, -1);
    EXPECT_EQ(ModernCullMarginX(), 54);
    EXPECT_EQ(ModernDepthLimit(), 896);

    // Both presentation overrides at 0 turn off the active presentation and the enabled flag
    // together.
    ModernSetPresentationForTests(0, 0);
    EXPECT_EQ(ModernPresentationActive(), 0);
    EXPECT_EQ(ModernIsEnabled(), 0);
    ModernSetPresentationForTests(-1, -1);
    EXPECT_EQ(ModernPresentationActive(), 1);
    EXPECT_EQ(ModernIsEnabled(), 1);
}

TEST_F(ModernSettingsTest, EachChangedFieldRestartsAppliesLiveOrOnlyChanges)
{
    // kRestart is detected by the start-up toggle line appearing again and kSwitch by the switch
    // line. kLive and kStored both log neither line, so the log does not tell them apart here.
    enum Effect { kRestart, kLive, kStored, kSwitch };
    const struct {
        const char *name;
        void (*change)(PortConfig &);
        Effect effect;
    } rows[] = {
        {"internal scale", [](PortConfig &c) { c.internal_scale = 2.0f; }, kRestart},
        {"aspect", [](PortConfig &c) { c.aspect = kPortAspect4x3; }, kRestart},
        {"fps", [](PortConfig &c) { c.fps = 60; }, kRestart},
        {"texture filter", [](PortConfig &c) { c.texture_filter = 0; }, kRestart},
        {"shadows", [](PortConfig &c) { c.shadows = 1; }, kRestart},
        {"post", [](PortConfig &c) { c.post = 0; }, kLive},
        {"ambient occlusion", [](PortConfig &c) { c.ssao = 0; }, kLive},
        {"grading", [](PortConfig &c) { c.grading = 0; }, kLive},
        {"draw distance", [](PortConfig &c) { c.draw_distance = 3.0f; }, kStored},
        {"car lights", [](PortConfig &c) { c.car_lights = 0; }, kStored},
        {"renderer", [](PortConfig &c) { c.modern = 1; }, kSwitch},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from the classic defaults and changes one field.
        const PortConfig start = Defaults(0);
        Start(start);
        PortConfig pending = start;
        row.change(pending);
        const std::string log = Apply(pending);
        // A restart logs the same toggle line that Start printed.
        const bool restarted = log.find("zorv-port: renderer toggle=F10; active=classic\n") != std::string::npos;
        EXPECT_EQ(restarted, row.effect == kRestart) << log;
        const bool switched = log.find("zorv-port: renderer switched to modern\n") != std::string::npos;
        EXPECT_EQ(switched, row.effect == kSwitch) << log;
        // The whole struct is compared, so every pending field is in force afterwards, including
        // those applied live or only stored.
        EXPECT_EQ(memcmp(PortActiveConfig(), &pending, sizeof pending), 0) << "the pending settings are in force";
        EXPECT_EQ(ModernIsEnabled(), pending.modern);
        // The callbacks stay in the backend's chain through a restart.
        const int before = s_recordedPresents;
        // The count rises by exactly one, so the recording hook is still reached after a restart
        // and sits in the chain only once.
        PresentThroughBackend();
        EXPECT_EQ(s_recordedPresents, before + 1);
        zvtest::StderrCapture quiet;
        ModernShutdown();
    }
}

TEST_F(ModernSettingsTest, ValuesTheRendererCannotUseKeepTheOnesInForce)
{
    const PortConfig start = Defaults(0);
    Start(start);
    PortConfig pending = start;
    // Each of these fields restarts when given a valid value, as the table above shows. With
    // invalid values nothing restarts and the active config stays exactly the start config.
    pending.internal_scale = NAN;
    pending.aspect = 7;
    pending.fps = 1001;
    pending.shadows = 3;
    const std::string log = Apply(pending);
    EXPECT_EQ(log.find("renderer toggle="), std::string::npos) << "nothing changed, nothing restarts";
    EXPECT_EQ(memcmp(PortActiveConfig(), &start, sizeof start), 0);
}

TEST_F(ModernSettingsTest, NothingAppliesWhileTheRendererIsNotRunning)
{
    const PortConfig pending = Defaults(0);
    // Before Start both calls return 0; after it, a null config also returns 0.
    EXPECT_EQ(ModernApplyConfig(&pending), 0);
    EXPECT_EQ(ModernRestartPresentation(&pending), 0);
    Start(pending);
    EXPECT_EQ(ModernApplyConfig(nullptr), 0);
    EXPECT_EQ(ModernRestartPresentation(nullptr), 0);
}

TEST_F(ModernSettingsTest, ToggleSwitchesAndPublishes)
{
    // Starting classic logs only the toggle line, naming F10 and the classic renderer.
    EXPECT_EQ(Start(Defaults(0)), "zorv-port: renderer toggle=F10; active=classic\n");
    const struct {
        const char *log;
        int32_t modern;
    } steps[] = {{"zorv-port: native assets are generated by the live importer\n"
                  "zorv-port: renderer switched to modern\n",
                  1},
                 {"zorv-port: renderer switched to classic\n", 0}};
    // The first toggle reports the live importer as the asset source, then switches to modern; the
    // second switches back to classic. The presentation stays active across both.
    for (const auto &step : steps) {
        zvtest::StderrCapture log;
        ModernToggle();
        EXPECT_EQ(log.take(), step.log);
        EXPECT_EQ(PortActiveConfig()->modern, step.modern);
        EXPECT_EQ(ModernIsEnabled(), step.modern);
        EXPECT_EQ(ModernPresentationActive(), 1);
    }
    zvtest::StderrCapture quiet;
    ModernShutdown();
    // After shutdown a toggle logs nothing and leaves both flags at 0.
    ModernToggle();
    EXPECT_EQ(quiet.take(), "") << "not running: no switch";
    EXPECT_EQ(ModernIsEnabled(), 0);
    EXPECT_EQ(ModernPresentationActive(), 0);
}

TEST_F(ModernSettingsTest, ToggleWithoutNativeAssetsKeepsClassic)
{
    zvtest::TempDir empty;
    // Pointing the asset folder at an empty directory makes the switch to modern fail: the cache
    // is reported unavailable, then the switch is refused, and the renderer stays classic.
    Store("modern.assets", empty.path().c_str());
    EXPECT_EQ(Start(Defaults(0)), "zorv-port: renderer toggle=F10; active=classic\n");
    zvtest::StderrCapture log;
    ModernToggle();
    EXPECT_EQ(log.take(), "zorv-port: native asset cache unavailable: " + empty.path() +
                              "\n"
                              "zorv-port: renderer switch to modern refused: native assets are unavailable\n");
    EXPECT_EQ(ModernIsEnabled(), 0);
}

TEST_F(ModernSettingsTest, ToggleKeyBySdlName)
{
    const struct {
        const char *setting;
        const char *log;
    } rows[] = {
        {"F11", "zorv-port: native assets are generated by the live importer\n"
                "zorv-port: renderer toggle=F11; active=modern\n"},
        {"Nope", "zorv-port: native assets are generated by the live importer\n"
                 "zorv-port: unknown renderer toggle key Nope; using F10\n"
                 "zorv-port: renderer toggle=F10; active=modern\n"},
        {"", "zorv-port: native assets are generated by the live importer\n"
             "zorv-port: renderer toggle=F10; active=modern\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.setting);
        RuntimeConfigReset();
        // A known key name such as F11 is used as given. An unknown name is reported and replaced
        // by F10, while an empty one falls back to F10 without a warning. Starting modern logs the
        // importer line first.
        Store("video.toggle_renderer_key", row.setting);
        EXPECT_EQ(Start(Defaults(1)), row.log);
        zvtest::StderrCapture quiet;
        ModernShutdown();
    }
}

} // namespace
