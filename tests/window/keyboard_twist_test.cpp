// Real key presses from the X server (XTest) into the window, bound from a
// key map, reach the twist-controller packet the analog pad writes while a
// virtual gamepad drives it.
#include "game/menu/pad_state.h"
#include "port/analog_pad.h"
#include "port/force_feedback.h"
#include "port/input_config.h"
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/host_events.h"
#include "tesk/src/platform/host_input_local.h"
#include "tesk/src/platform/pad_frames.h"
#include "tesk/src/tesk/libapi.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/window/window_test_kit.h"

#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_timer.h>
#include <X11/keysym.h>

#include <string.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zvwin;
using Bytes = std::vector<uint8_t>;

class KeyboardTwistTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        AnalogPadResetForTests();
        ForceFeedbackResetForTests();
        memset(g_PadBuffers, 0, sizeof(g_PadBuffers));
        g_TorvaneMaxTwist = 0;
        InitPAD(g_PadBuffers[0], kPadBufferSize, g_PadBuffers[1], kPadBufferSize);
        MyPadInit();
        m_keys = std::make_unique<XKeyboard>();
    }
    void TearDown() override
    {
        m_keys.reset();
        AnalogPadResetForTests();
        HostInput_CloseGamepads();
        if (m_pad != 0) {
            SDL_DetachVirtualJoystick(m_pad);
        }
        WindowTest::TearDown();
    }
    void Key(unsigned long key, bool down) { m_keys->Key(key, down); }
    // Frames of the main loop until the packet reads as wanted (the X
    // server delivers asynchronously); the last packet either way.
    static Bytes FramesUntil(const Bytes &wanted)
    {
        Bytes packet;
        for (int i = 0; i < 200; i++) {
            VSync(0);
            PortSampleAnalogPad();
            packet.assign(g_PadBuffers[0], g_PadBuffers[0] + 8);
            if (packet == wanted) {
                break;
            }
            SDL_Delay(5);
        }
        return packet;
    }
    std::unique_ptr<XKeyboard> m_keys;
    SDL_JoystickID m_pad = 0;
};

TEST_F(KeyboardTwistTest, KeysFromTheKeyMapReachThePacket)
{
    const std::string file = "CROSS = Space\nLEFT=J\n";
    InputConfig config;
    InputConfigDefaults(&config);
    ASSERT_EQ(InputConfigParse(&config, (const uint8_t *)file.data(), file.size()), 2);
    for (int i = 0; i < kPadButtonCount; i++) {
        ASSERT_EQ(Tesk_SetKeyboardKey(i, config.keys[i]), 1) << config.keys[i];
    }

    m_pad = zvtest::AttachVirtualGamepad("Zorv Pad");
    ASSERT_NE(m_pad, 0u) << SDL_GetError();

    Draw_DisplayEnable(1);
    PresentAndSettle();
    ASSERT_TRUE(m_keys->FocusWindow());

    // The gamepad at rest drives: centred twist, no travel.
    const Bytes rest = {0x00, 0x23, 0xFF, 0xFF, 128, 0, 0, 0};
    EXPECT_EQ(FramesUntil(rest), rest);
    // Space is CROSS: I at full travel (the CROSS bit itself stays
    // released). J is LEFT: twist 128 - 25.
    Key(XK_space, true);
    Key(XK_j, true);
    const Bytes pressed = {0x00, 0x23, 0x7F, 0xFF, 103, 106, 0, 0};
    EXPECT_EQ(FramesUntil(pressed), pressed);
    // The default X key is no longer CROSS.
    Key(XK_space, false);
    Key(XK_x, true);
    const Bytes remapped = {0x00, 0x23, 0x7F, 0xFF, 103, 0, 0, 0};
    EXPECT_EQ(FramesUntil(remapped), remapped);
    Key(XK_x, false);
    Key(XK_j, false);
    EXPECT_EQ(FramesUntil(rest), rest);
}

} // namespace
