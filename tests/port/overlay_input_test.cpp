// The settings overlay owns the input while it is open. The real pause loop
// runs it (PortHoldWhilePaused presenting with VSync(0)), a script at each
// VSync plays the player's hands: CROSS three times and DOWN four times on
// two gamepads (ports 0 and 1) and the keyboard, a squeeze of the first
// gamepad's right trigger, then START on the first gamepad closes the
// overlay; START and the trigger stay held. After it, the game's reads
// through the pad frames or the analog pad hold no press and no held
// button, on either port, not even the presses still waiting from before
// the overlay; START reads released until it is let go, and a new press of
// it is a press.
#include "game/menu/pad_state.h"
#include "port/analog_pad.h"
#include "port/frame_hooks.h"
#include "port/graphics_overlay.h"
#include "port/overlay_model.h"
#include "tesk/src/platform/host_events.h"
#include "tests/port/input_device_kit.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using zvtest::InputDeviceTest;
using zvtest::PushKey;

enum : uint16_t {
    kStart = 0x0800,
    kDown = 0x4000,
};

struct Read {
    uint16_t held;
    uint16_t pressed;
    uint16_t port1; // port 1's frame word
    bool operator==(const Read &other) const = default;
};

void PrintTo(const Read &read, std::ostream *out)
{
    *out << std::hex << "{held " << read.held << ", pressed " << read.pressed << ", port 1 " << read.port1 << "}";
}

// One step of the player's hands at each VSync(0) of the pause loop.
std::vector<std::function<void()>> s_steps;
size_t s_nextStep;

void PlayNextStep(void)
{
    if (s_nextStep < s_steps.size()) {
        s_steps[s_nextStep++]();
    }
}

class OverlayInputTest : public InputDeviceTest {
protected:
    void SetUp() override
    {
        InputDeviceTest::SetUp();
        ResetPadState();
        PortGraphicsOverlayResetForTests();
        PortGraphicsOverlayInstall();
        s_steps.clear();
        s_nextStep = 0;
    }
    void TearDown() override
    {
        Tesk_SetVSyncCb(nullptr);
        PortGraphicsOverlayResetForTests();
        InputDeviceTest::TearDown();
    }
    // One read of the game: the frame, then the game's pad state; port 1's
    // word straight from its frame.
    static Read GameRead()
    {
        Frame();
        UpdatePadState();
        uint8_t frame[kPadFrameSize];
        Tesk_PadsGet(1, frame, kPadFrameSize);
        return Read{g_PadHeld, g_PadPressed, (uint16_t)~((frame[2] << 8) | frame[3])};
    }
    static void OpenOverlay()
    {
        PortConfig config;
        PortConfigDefaults(&config);
        PortSessionOptions session;
        PortSessionOptionsRead(&session);
        OverlayModelOpen(PortGraphicsOverlayModelForTests(), &config, &session);
    }
};

TEST_F(OverlayInputTest, NothingPressedInTheOverlayReachesTheGame)
{
    for (int analog = 0; analog < 2; analog++) {
        SCOPED_TRACE(analog ? "analog pad" : "pad frames");
        PortSetAnalogEnabled(analog);
        const SDL_JoystickID first = AttachGamepad("Zorv Pad One");
        const SDL_JoystickID second = AttachGamepad("Zorv Pad Two");
        GameRead(); // the SDK layer opens the gamepads
        GameRead();
        ASSERT_EQ(g_hostInput.gamepads[0].id, first);
        ASSERT_EQ(g_hostInput.gamepads[1].id, second);

        SDL_Joystick *one = Device(first);
        SDL_Joystick *two = Device(second);
        auto buttons = [one, two](SDL_GamepadButton button, bool down) {
            ASSERT_TRUE(SDL_SetJoystickVirtualButton(one, button, down));
            ASSERT_TRUE(SDL_SetJoystickVirtualButton(two, button, down));
        };
        // CROSS first, on the renderer row; the DOWNs after it, so that no
        // CROSS lands on the Quit row.
        s_steps.clear();
        s_nextStep = 0;
        for (int i = 0; i < 3; i++) {
            s_steps.push_back([buttons] {
                buttons(SDL_GAMEPAD_BUTTON_SOUTH, true);
                PushKey(SDL_SCANCODE_X, true);
            });
            s_steps.push_back([buttons] {
                buttons(SDL_GAMEPAD_BUTTON_SOUTH, false);
                PushKey(SDL_SCANCODE_X, false);
            });
        }
        for (int i = 0; i < 4; i++) {
            s_steps.push_back([buttons] { buttons(SDL_GAMEPAD_BUTTON_DPAD_DOWN, true); });
            s_steps.push_back([buttons] { buttons(SDL_GAMEPAD_BUTTON_DPAD_DOWN, false); });
        }
        // The right trigger (R2, the throttle) squeezed and held.
        s_steps.push_back([one] {
            ASSERT_TRUE(SDL_SetJoystickVirtualAxis(one, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767));
        });
        // The keyboard's four DOWNs in one burst, the closing START right
        // after them in the same pump.
        s_steps.push_back([one] {
            for (int i = 0; i < 4; i++) {
                PushKey(SDL_SCANCODE_DOWN, true);
                PushKey(SDL_SCANCODE_DOWN, false);
            }
            ASSERT_TRUE(SDL_SetJoystickVirtualButton(one, SDL_GAMEPAD_BUTTON_START, true));
        });
        // Four DOWNs tapped just before the overlay opens: the game reads
        // the first, the three still waiting are dropped with the rest.
        for (int i = 0; i < 4; i++) {
            ASSERT_TRUE(SDL_SetJoystickVirtualButton(one, SDL_GAMEPAD_BUTTON_DPAD_DOWN, true));
            PollEvents();
            ASSERT_TRUE(SDL_SetJoystickVirtualButton(one, SDL_GAMEPAD_BUTTON_DPAD_DOWN, false));
            PollEvents();
        }
        ASSERT_EQ(GameRead(), (Read{kDown, kDown, 0}));
        OpenOverlay();
        Tesk_SetVSyncCb(PlayNextStep);
        PortHoldWhilePaused();
        Tesk_SetVSyncCb(nullptr);
        ASSERT_EQ(PortGraphicsOverlayActive(), 0);
        ASSERT_EQ(s_nextStep, s_steps.size()) << "the overlay closed before the script ended";

        std::vector<Read> reads;
        for (int r = 0; r < 8; r++) {
            reads.push_back(GameRead());
        }
        EXPECT_EQ(reads, std::vector<Read>(8, Read{0, 0, 0})) << "START and the trigger still held";
        EXPECT_EQ(g_PadType, analog ? 0x23 : 0x41);

        // Let go, START is the game's again.
        ASSERT_TRUE(SDL_SetJoystickVirtualButton(one, SDL_GAMEPAD_BUTTON_START, false));
        ASSERT_TRUE(SDL_SetJoystickVirtualAxis(one, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, -32768));
        reads = {GameRead()};
        ASSERT_TRUE(SDL_SetJoystickVirtualButton(one, SDL_GAMEPAD_BUTTON_START, true));
        reads.push_back(GameRead());
        reads.push_back(GameRead());
        ASSERT_TRUE(SDL_SetJoystickVirtualButton(one, SDL_GAMEPAD_BUTTON_START, false));
        reads.push_back(GameRead());
        const std::vector<Read> after = {{0, 0, 0}, {kStart, kStart, 0}, {kStart, 0, 0}, {0, 0, 0}};
        EXPECT_EQ(reads, after);

        HostInput_CloseGamepads();
        Detach(first);
        Detach(second);
        GameRead();
    }
}

} // namespace
