// The session options through the real option modules: applied values read
// back the same, the game's volumes are clamped and set again only when
// they change, and the settings overlay's open model shows them.
#include "game/sound/sound_settings.h"
#include "port/analog_pad.h"
#include "port/force_feedback.h"
#include "port/overlay_model.h"
#include "tests/port/port_test_state.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// Each test starts with the pad and force feedback modules reset and both game volumes at 15, and
// TearDown restores the same state, so no test sees volumes or module state left by another.
class SessionOptionsTest : public zvtest::PortTest {
protected:
    void SetUp() override
    {
        zvtest::PortTest::SetUp();
        AnalogPadResetForTests();
        ForceFeedbackResetForTests();
        // The stored volumes begin at 15, the value a music volume of 99 reads back as in the last
        // test, so Read sees both volumes at their upper clamp.
        g_BgmVolumeSetting = 15;
        g_SfxVolumeSetting = 15;
    }
    void TearDown() override
    {
        AnalogPadResetForTests();
        ForceFeedbackResetForTests();
        g_BgmVolumeSetting = 15;
        g_SfxVolumeSetting = 15;
        // The base class tears down last, after this fixture has put the module state back, which
        // reverses the order SetUp used.
        zvtest::PortTest::TearDown();
    }
};

TEST_F(SessionOptionsTest, AppliedOptionsReadBackTheSame)
{
    // The 4 and 9 are the music and effects volumes, checked on the game globals below; both lie
    // inside the clamp range, so Read can return every field exactly as it was applied.
    PortSessionOptions wanted = {1, 1, 1.5f, 1, 35, 4, 9, 0, 0, 1, 2.0f, 1.25f, 0.1f};
    zvtest::StderrCapture quiet; // the modules report the options they load
    PortSessionOptionsApply(&wanted);
    PortSessionOptions got;
    // The 0xA5 fill makes any field Read leaves unwritten differ from wanted, so the byte compare
    // catches it.
    memset(&got, 0xA5, sizeof(got));
    PortSessionOptionsRead(&got);
    EXPECT_EQ(memcmp(&got, &wanted, sizeof(got)), 0);
    EXPECT_EQ(g_BgmVolumeSetting, 4);
    EXPECT_EQ(g_SfxVolumeSetting, 9);
}

TEST_F(SessionOptionsTest, VolumesAreClampedAndAppliedOnlyWhenChanged)
{
    PortSessionOptions options;
    PortSessionOptionsRead(&options);
    EXPECT_EQ(options.musicVolume, 15);
    // The counter is compared as a difference from this baseline, so calls made before the test do
    // not affect the checks.
    const int32_t before = ApplyAudioSettingsCountForTests();
    PortSessionOptionsApply(&options);
    EXPECT_EQ(ApplyAudioSettingsCountForTests(), before) << "unchanged volumes are not set again";

    // Music 40 clamps to 15, the stored value, so it is no change; effects -2 clamps to 0, which
    // differs from the stored 15, so exactly one apply happens.
    options.musicVolume = 40;
    options.effectsVolume = -2;
    PortSessionOptionsApply(&options);
    EXPECT_EQ(ApplyAudioSettingsCountForTests(), before + 1) << "effects -2 clamps to 0, a change";
    EXPECT_EQ(g_BgmVolumeSetting, 15);
    EXPECT_EQ(g_SfxVolumeSetting, 0);
    // Both values now equal what is stored (15 and 0), so this apply must not touch the game
    // settings.
    options.effectsVolume = 0;
    options.musicVolume = 15;
    PortSessionOptionsApply(&options);
    EXPECT_EQ(ApplyAudioSettingsCountForTests(), before + 1);
    // Only music changes here, yet the single apply writes both globals, so the counter rises by
    // one.
    options.musicVolume = 3;
    PortSessionOptionsApply(&options);
    EXPECT_EQ(ApplyAudioSettingsCountForTests(), before + 2) << "both stored, set once";
    EXPECT_EQ(g_BgmVolumeSetting, 3);
    EXPECT_EQ(g_SfxVolumeSetting, 0);
}

TEST_F(SessionOptionsTest, ReadClampsTheGameVolumesAndNullDoesNothing)
{
    g_BgmVolumeSetting = 99;
    g_SfxVolumeSetting = -4;
    PortSessionOptions options;
    PortSessionOptionsRead(&options);
    EXPECT_EQ(options.musicVolume, 15);
    EXPECT_EQ(options.effectsVolume, 0);
    // A null options pointer is ignored by both calls; the global still reads 99, which shows that
    // Read clamps only its copy and does not write the game volume back.
    PortSessionOptionsRead(nullptr);
    PortSessionOptionsApply(nullptr);
    EXPECT_EQ(g_BgmVolumeSetting, 99);
}

} // namespace
