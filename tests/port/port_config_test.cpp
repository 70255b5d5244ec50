/*
 * Tests the port's configuration record: its defaults, the copy kept as the active record, how
 * settings stored with Store() are applied to a record, float parsing that does not depend on the
 * locale, and the mirror's far depth. Settings are stored after RuntimeConfigReset() or
 * ResetPortState() and read by PortConfigApplyRuntime() or PortMirrorFarDepth(). A rejected video
 * value leaves the default in place without a message, while a rejected mirror distance prints a
 * message on stderr.
 */
#include "port/base/port_config.h"
#include "port/base/runtime_parse.h"
#include "tests/port/port_test_state.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <string>

namespace {

using zvtest::StderrCapture;

class PortConfigTest : public zvtest::PortTest {};

TEST_F(PortConfigTest, DefaultsAndActiveRecord)
{
    // With nothing set, the active record holds the defaults checked below.
    PortConfig *active = PortActiveConfig();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->modern, 1);
    EXPECT_EQ(active->internal_scale, 4.0f);
    EXPECT_EQ(active->aspect, kPortAspect16x9);
    EXPECT_EQ(active->fps, -1);
    EXPECT_EQ(active->draw_distance, 1.0f);
    EXPECT_EQ(active->shadows, 2);

    PortConfig config;
    PortConfigDefaults(&config);
    config.modern = 0;
    // The record is copied in, so the later change to config does not reach the active record.
    PortConfigSetActive(&config);
    config.modern = 1;
    EXPECT_EQ(PortActiveConfig()->modern, 0) << "the active record is a copy";
    // Null arguments are tolerated, and applying to a null record returns 0.
    PortConfigSetActive(nullptr);
    PortConfigDefaults(nullptr);
    EXPECT_EQ(PortConfigApplyRuntime(nullptr), 0);
}

// accepted is the expected return of PortConfigApplyRuntime; check tests the record afterwards.
struct VideoCase {
    const char *key;
    const char *value;
    int accepted;
    bool (*check)(const PortConfig &);
};

TEST_F(PortConfigTest, VideoSettingsAcceptOnlyTheirWords)
{
    // Words are case-sensitive ("Modern", "FXAA"). A rejected value keeps the default: scale 4,
    // fps -1, draw distance 1, post 1, shadows 2. Scale takes 0.5 to 16, even with a leading
    // space. fps takes "logic" (stored as 0) or a decimal from 1 to 1000.
    const VideoCase cases[] = {
        {"video.renderer", "classic", 1, [](const PortConfig &c) { return c.modern == 0; }},
        {"video.renderer", "compat", 1, [](const PortConfig &c) { return c.modern == 0; }},
        {"video.renderer", "Modern", 0, [](const PortConfig &c) { return c.modern == 1; }},
        {"video.internal_scale", "0.5", 1, [](const PortConfig &c) { return c.internal_scale == 0.5f; }},
        {"video.internal_scale", "16", 1, [](const PortConfig &c) { return c.internal_scale == 16.0f; }},
        {"video.internal_scale", " 3", 1, [](const PortConfig &c) { return c.internal_scale == 3.0f; }},
        {"video.internal_scale", "0.4", 0, [](const PortConfig &c) { return c.internal_scale == 4.0f; }},
        {"video.internal_scale", "2x", 0, [](const PortConfig &c) { return c.internal_scale == 4.0f; }},
        {"video.internal_scale", "nan", 0, [](const PortConfig &c) { return c.internal_scale == 4.0f; }},
        {"video.internal_scale", "inf", 0, [](const PortConfig &c) { return c.internal_scale == 4.0f; }},
        {"video.aspect", "4:3", 1, [](const PortConfig &c) { return c.aspect == kPortAspect4x3; }},
        {"video.aspect", "auto", 1, [](const PortConfig &c) { return c.aspect == kPortAspectAuto; }},
        {"video.fps", "logic", 1, [](const PortConfig &c) { return c.fps == 0; }},
        {"video.fps", "1000", 1, [](const PortConfig &c) { return c.fps == 1000; }},
        {"video.fps", "0", 0, [](const PortConfig &c) { return c.fps == -1; }},
        {"video.fps", "0x3C", 0, [](const PortConfig &c) { return c.fps == -1; }},
        {"video.fps", "1001", 0, [](const PortConfig &c) { return c.fps == -1; }},
        {"video.draw_distance", "0", 1, [](const PortConfig &c) { return c.draw_distance == 0.0f; }},
        {"video.draw_distance", "16.5", 0, [](const PortConfig &c) { return c.draw_distance == 1.0f; }},
        {"video.texture_filter", "nearest", 1, [](const PortConfig &c) { return c.texture_filter == 0; }},
        {"video.post", "none", 1, [](const PortConfig &c) { return c.post == 0; }},
        {"video.post", "FXAA", 0, [](const PortConfig &c) { return c.post == 1; }},
        {"video.bloom", "whatever", 1, [](const PortConfig &c) { return c.post == 1; }},
        {"video.grading", "off", 1, [](const PortConfig &c) { return c.grading == 0; }},
        {"video.ssao", "off", 1, [](const PortConfig &c) { return c.ssao == 0; }},
        {"video.shadows", "standard", 1, [](const PortConfig &c) { return c.shadows == 1; }},
        {"video.shadows", "ultra", 0, [](const PortConfig &c) { return c.shadows == 2; }},
        {"video.car_lights", "off", 1, [](const PortConfig &c) { return c.car_lights == 0; }},
    };
    for (const VideoCase &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Each case starts from an empty store, so settings from earlier cases do not stack.
        RuntimeConfigReset();
        ASSERT_EQ(Store(c.key, c.value), 1);
        PortConfig config;
        PortConfigDefaults(&config);
        // Rejections must stay silent, so stderr is captured around the apply.
        StderrCapture capture;
        EXPECT_EQ(PortConfigApplyRuntime(&config), c.accepted);
        EXPECT_EQ(capture.take(), "") << "video settings are ignored silently";
        EXPECT_TRUE(c.check(config));
    }
}

TEST_F(PortConfigTest, FloatsIgnoreTheUserLocale)
{
    // A locale with a decimal comma must not change how settings read.
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && setlocale(LC_NUMERIC, "C.UTF-8") == nullptr) {
        GTEST_SKIP() << "no second locale on this machine";
    }
    float value = 0.0f;
    EXPECT_EQ(ParseFloat("2.5", &value, 0.0f, 16.0f), 1);
    EXPECT_EQ(value, 2.5f);
    // A comma is refused even under a decimal-comma locale.
    EXPECT_EQ(ParseFloat("2,5", &value, 0.0f, 16.0f), 0);
    // Restores the C locale so later tests read numbers as usual.
    setlocale(LC_NUMERIC, "C");
}

TEST_F(PortConfigTest, MirrorDistanceScalesAndClampsTheDepth)
{
    struct Case {
        const char *setting; // nullptr: absent
        int32_t depth;
        int32_t expected;
        const char *message;
    };
    // With no setting (or an empty one) the depth is kept within 4096..81920, so 1000 becomes 4096
    // and 100000 becomes 81920. A factor from 0.25 to 8 multiplies 20000 into 40000 or 5000.
    // Anything else is ignored with a message that prints the value as plain text, with "%s%n"
    // shown as written.
    const Case cases[] = {
        {nullptr, 1000, 4096, ""},
        {nullptr, 100000, 81920, ""},
        {nullptr, 20000, 20000, ""},
        {"1", 20000, 20000, ""},
        {"1.0", 20000, 20000, ""},
        {"", 20000, 20000, ""},
        {"2", 20000, 40000, "zorv-port: mirror draw distance x2.00\n"},
        {"0.25", 20000, 5000, "zorv-port: mirror draw distance x0.25\n"},
        {"9", 20000, 20000, "zorv-port: ignoring invalid modern.mirror_distance=9 (expected 0.25..8)\n"},
        {"%s%n", 20000, 20000, "zorv-port: ignoring invalid modern.mirror_distance=%s%n (expected 0.25..8)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting != nullptr ? c.setting : "(absent)");
        // Clears the stored setting and whatever the earlier case's first call kept.
        zvtest::ResetPortState();
        if (c.setting != nullptr) {
            ASSERT_EQ(Store("modern.mirror_distance", c.setting), 1);
        }
        StderrCapture capture;
        EXPECT_EQ(PortMirrorFarDepth(c.depth), c.expected);
        // A second call returns the same depth and adds no second message to the capture.
        EXPECT_EQ(PortMirrorFarDepth(c.depth), c.expected) << "read once";
        EXPECT_EQ(capture.take(), c.message);
    }
}

} // namespace
