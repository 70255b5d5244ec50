// The game's pad state on what a real frame delivers: a key held on the X
// server (XTest) reaches the pad buffer at VSync(0), the port's analog and
// force-feedback steps run, and UpdatePadState turns it into a press, its
// repeats, the steering value and the "pad input:" trace, in the order of
// the main loop's pass.
#include "game/menu/pad_state.h"
#include "port/analog_pad.h"
#include "port/base/runtime_config.h"
#include "port/force_feedback.h"
#include "port/input_config.h"
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/host_events.h"
#include "tesk/src/tesk/libapi.h"
#include "tests/window/window_test_kit.h"

#include <X11/keysym.h>

#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

using namespace zvwin;

class PadStateFrameTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        RuntimeConfigReset();
        AnalogPadResetForTests();
        ForceFeedbackResetForTests();
    }
    void TearDown() override
    {
        AnalogPadResetForTests();
        RuntimeConfigReset();
        WindowTest::TearDown();
    }
};

TEST_F(PadStateFrameTest, HeldKeyPressesRepeatsAndSteersThroughTheFrame)
{
    ASSERT_EQ(Store("diagnostics.input.debug", "1"), 1);

    // The main loop's start of the pad layer; the default key map (RIGHT on
    // the right arrow).
    ASSERT_EQ(GameInitPad(), 1);
    ResetPadState();
    LoadPadButtonMapping(0, 0);
    InputConfig config;
    InputConfigDefaults(&config);
    for (int i = 0; i < kPadButtonCount; i++) {
        ASSERT_EQ(Tesk_SetKeyboardKey(i, config.keys[i]), 1) << config.keys[i];
    }

    Draw_DisplayEnable(1);
    PresentAndSettle();
    XKeyboard keys;
    ASSERT_TRUE(keys.FocusWindow());
    keys.Key(XK_Right, true);

    // Frames until the key arrives (the X server delivers asynchronously),
    // then 40 more with it held.
    std::vector<PadState> frames;
    int first = -1;
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 400 && (first < 0 || i <= first + 40); i++) {
        VSync(0);
        PortSampleAnalogPad();
        PortUpdateForceFeedback();
        UpdatePadState();
        frames.push_back(g_PadState);
        if (first < 0 && (g_PadHeld & kPadRight) != 0) {
            first = i;
        }
    }
    fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_GE(first, 0) << "the held key never reached the pad state";

    std::vector<int> repeats;
    for (size_t i = (size_t)first; i < frames.size(); i++) {
        const PadState &p = frames[i];
        const int frame = (int)i - first;
        EXPECT_EQ(p.raw, 0x4100) << frame;
        EXPECT_EQ(p.held, kPadRight) << frame;
        EXPECT_EQ(p.pressed, frame == 0 ? kPadRight : 0) << frame;
        EXPECT_EQ(p.twist, 153) << frame;
        EXPECT_EQ(p.steer, 19) << frame;
        if (p.pressedRepeat != 0) {
            EXPECT_EQ(p.pressedRepeat, kPadRight) << frame;
            repeats.push_back(frame);
        }
    }
    EXPECT_EQ(repeats, (std::vector<int>{0, 31, 38}));

    // One trace line per frame with the key held, none before.
    std::string expected = "pad input: raw=00,41,df,ff type=41 held=2000 pressed=2000\n";
    for (int i = 0; i < 40; i++) {
        expected += "pad input: raw=00,41,df,ff type=41 held=2000 pressed=0000\n";
    }
    EXPECT_EQ(out, expected);
}

} // namespace
