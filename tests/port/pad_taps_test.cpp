// Taps as the game reads them: key and gamepad events on SDL's own queue,
// the frame the SDK layer builds at each read, the game's pad state taking
// pressed = held & ~previous. Every tap must come out as its own press; a
// tap that follows a read in which the button was held waits for a read in
// which it is released (press, release, press).
#include "game/menu/pad_state.h"
#include "port/analog_pad.h"
#include "tesk/src/platform/host_events.h"
#include "tesk/src/platform/pad_frame.h"
#include "tests/port/input_device_kit.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using zvtest::InputDeviceTest;
using zvtest::PushKey;

enum : uint16_t {
    kDown = 0x4000,  // the down arrow
    kCross = 0x0040, // X
    kStart = 0x0800, // Return
    kR2 = 0x0002,
};

struct KeyAt {
    int32_t ms;
    SDL_Scancode key;
    bool down;
};

struct Read {
    uint16_t held;
    uint16_t pressed;
    bool operator==(const Read &other) const = default;
};

void PrintTo(const Read &read, std::ostream *out)
{
    *out << std::hex << "{held " << read.held << ", pressed " << read.pressed << "}";
}

class PadTapsTest : public InputDeviceTest {
protected:
    void SetUp() override
    {
        InputDeviceTest::SetUp();
        ResetPadState();
    }
    // One read of the game: the frame, then the game's pad state.
    static Read GameRead()
    {
        Frame();
        UpdatePadState();
        return Read{g_PadHeld, g_PadPressed};
    }
    // A port's word in the frame the SDK layer built last (1 = pressed).
    static uint16_t PortWord(int port)
    {
        uint8_t frame[kPadFrameSize];
        Tesk_PadsGet(port, frame, kPadFrameSize);
        return (uint16_t)~((frame[2] << 8) | frame[3]);
    }
    // A gamepad button pressed and let go, each edge pumped.
    static void Tap(SDL_Joystick *device, SDL_GamepadButton button)
    {
        ASSERT_TRUE(SDL_SetJoystickVirtualButton(device, button, true));
        PollEvents();
        ASSERT_TRUE(SDL_SetJoystickVirtualButton(device, button, false));
        PollEvents();
    }
    // A virtual gamepad's trigger reads (raw + 32768) x 32767 / 65535,
    // truncated: raw 2v - 32767 reads v for every v of 0..32767.
    static void SetTrigger(SDL_JoystickID pad, SDL_GamepadAxis axis, int16_t value)
    {
        ASSERT_TRUE(SDL_SetJoystickVirtualAxis(Device(pad), axis, (int16_t)(2 * value - 32767)));
        PollEvents();
        ASSERT_EQ(SDL_GetGamepadAxis(SDL_GetGamepadFromID(pad), axis), value);
    }
};

constexpr int32_t kReadMs = 20; // 50 reads a second

TEST_F(PadTapsTest, EveryTapReachesTheGameAsItsOwnPress)
{
    struct Case {
        const char *name;
        std::vector<KeyAt> keys;
        std::vector<Read> reads; // at 20, 40, 60 ... ms
    };
    const SDL_Scancode down = SDL_SCANCODE_DOWN;
    const SDL_Scancode x = SDL_SCANCODE_X;
    const Case cases[] = {
        {"one tap",
         {{5, down, true}, {10, down, false}},
         {{kDown, kDown}, {0, 0}, {0, 0}}},
        // The second tap would read held right after held: it waits a read.
        {"two taps in consecutive reads",
         {{5, down, true}, {10, down, false}, {25, down, true}, {30, down, false}},
         {{kDown, kDown}, {0, 0}, {kDown, kDown}, {0, 0}, {0, 0}}},
        // Taps of 10 ms every 30 ms: reads 20 and 40 both see a tap, 60
        // none, 80 and 100 one each (100's still down), 140 one.
        {"five taps 30 ms apart",
         {{5, down, true}, {15, down, false}, {35, down, true}, {45, down, false}, {65, down, true},
          {75, down, false}, {95, down, true}, {105, down, false}, {125, down, true}, {135, down, false}},
         {{kDown, kDown}, {0, 0}, {kDown, kDown}, {0, 0}, {kDown, kDown}, {0, 0}, {kDown, kDown}, {0, 0},
          {kDown, kDown}, {0, 0}, {0, 0}}},
        // A tap, then the key held from the next read on: released once,
        // then held for good.
        {"a tap and a hold",
         {{5, down, true}, {10, down, false}, {25, down, true}},
         {{kDown, kDown}, {0, 0}, {kDown, kDown}, {kDown, 0}, {kDown, 0}}},
        {"a tap and a hold within one read",
         {{5, down, true}, {8, down, false}, {12, down, true}},
         {{kDown, kDown}, {0, 0}, {kDown, kDown}, {kDown, 0}}},
        // Held, let go and pressed again between two reads.
        {"a hold pressed again",
         {{5, down, true}, {25, down, false}, {30, down, true}},
         {{kDown, kDown}, {0, 0}, {kDown, kDown}, {kDown, 0}}},
        // X tapped once, between the two taps of DOWN: it shows at once,
        // while DOWN's second tap waits.
        {"two keys interleaved",
         {{5, down, true}, {10, down, false}, {25, x, true}, {28, x, false}, {30, down, true}, {35, down, false}},
         {{kDown, kDown}, {kCross, kCross}, {kDown, kDown}, {0, 0}}},
        {"two keys tapped together twice",
         {{5, down, true}, {5, x, true}, {10, down, false}, {10, x, false}, {25, down, true}, {25, x, true},
          {30, down, false}, {30, x, false}},
         {{kDown | kCross, kDown | kCross}, {0, 0}, {kDown | kCross, kDown | kCross}, {0, 0}}},
        {"a key held through",
         {{5, down, true}},
         {{kDown, kDown}, {kDown, 0}, {kDown, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostInput_ResetForTests();
        g_hostInput.padsInitialised = 1;
        ResetPadState();
        GameRead(); // a first read with nothing down
        size_t next = 0;
        std::vector<Read> reads;
        for (size_t r = 0; r < c.reads.size(); r++) {
            const int32_t at = (int32_t)(r + 1) * kReadMs;
            for (; next < c.keys.size() && c.keys[next].ms < at; next++) {
                PushKey(c.keys[next].key, c.keys[next].down);
            }
            reads.push_back(GameRead());
        }
        EXPECT_EQ(reads, c.reads);
    }
}

// A gamepad's CROSS (south) tapped in two consecutive reads is two presses,
// through the SDK layer's digital frame (analog pad off) and through the
// analog pad's packet, where CROSS is the I travel.
TEST_F(PadTapsTest, GamepadTapsInConsecutiveReadsAreTwoPresses)
{
    for (int analog = 0; analog < 2; analog++) {
        SCOPED_TRACE(analog ? "analog pad" : "digital frame");
        PortSetAnalogEnabled(analog);
        SDL_JoystickID pad = AttachGamepad("Zorv Pad");
        GameRead(); // the SDK layer opens the gamepad
        GameRead();
        std::vector<Read> reads;
        for (int tap = 0; tap < 2; tap++) {
            ASSERT_TRUE(SDL_SetJoystickVirtualButton(Device(pad), SDL_GAMEPAD_BUTTON_SOUTH, true));
            PollEvents();
            ASSERT_TRUE(SDL_SetJoystickVirtualButton(Device(pad), SDL_GAMEPAD_BUTTON_SOUTH, false));
            reads.push_back(GameRead());
        }
        reads.push_back(GameRead());
        reads.push_back(GameRead());
        const std::vector<Read> expected = {{kCross, kCross}, {0, 0}, {kCross, kCross}, {0, 0}};
        EXPECT_EQ(reads, expected);
        EXPECT_EQ(g_PadType, analog ? 0x23 : 0x41);
        HostInput_CloseGamepads();
        Detach(pad);
        GameRead();
    }
}

// Player 1's keyboard drives port 0 only: with a second gamepad on port 1,
// its taps and holds press nothing there.
TEST_F(PadTapsTest, TheKeyboardNeverPressesPort1)
{
    PortSetAnalogEnabled(0);
    AttachGamepad("Zorv Pad One");
    const SDL_JoystickID second = AttachGamepad("Zorv Pad Two");
    GameRead(); // the SDK layer opens the gamepads
    GameRead();
    ASSERT_EQ(g_hostInput.gamepads[1].id, second);
    // DOWN tapped twice and X once between two reads, RETURN held.
    for (int i = 0; i < 2; i++) {
        PushKey(SDL_SCANCODE_DOWN, true);
        PushKey(SDL_SCANCODE_DOWN, false);
    }
    PushKey(SDL_SCANCODE_X, true);
    PushKey(SDL_SCANCODE_X, false);
    PushKey(SDL_SCANCODE_RETURN, true);
    std::vector<uint16_t> port0;
    std::vector<uint16_t> port1;
    for (int r = 0; r < 4; r++) {
        Frame();
        port0.push_back(PortWord(0));
        port1.push_back(PortWord(1));
    }
    PushKey(SDL_SCANCODE_RETURN, false);
    const std::vector<uint16_t> expected0 = {kDown | kCross | kStart, kStart, kDown | kStart, kStart};
    EXPECT_EQ(port0, expected0);
    EXPECT_EQ(port1, std::vector<uint16_t>(4, 0));
}

// The analog pad's packet takes from its gamepad only the buttons the
// twist controller has. Its gamepad here is on port 1, so that port 0's
// frame, which the packet passes on, holds the keyboard alone: SELECT, L3,
// R3 and a pull of either trigger, tapped or held, never reach the game.
TEST_F(PadTapsTest, UnmappedGamepadButtonsNeverReachTheTwistPacket)
{
    PortSetAnalogEnabled(1);
    const SDL_JoystickID first = AttachGamepad("Zorv Pad One");
    const SDL_JoystickID second = AttachGamepad("Zorv Pad Two");
    GameRead();
    Detach(first);
    GameRead();
    ASSERT_EQ(g_hostInput.gamepads[0].id, 0u) << "port 0 runs on the keyboard alone";
    ASSERT_EQ(AnalogActiveGamepad(), SDL_GetGamepadFromID(second));
    const uint16_t unmapped = 0x0100 | 0x0200 | 0x0400 | 0x0001 | 0x0002; // SELECT, L3, R3, L2, R2
    struct Case {
        const char *name;
        SDL_GamepadButton button; // SDL_GAMEPAD_BUTTON_INVALID: the trigger
        SDL_GamepadAxis trigger;
    };
    const Case cases[] = {
        {"select", SDL_GAMEPAD_BUTTON_BACK, SDL_GAMEPAD_AXIS_INVALID},
        {"L3", SDL_GAMEPAD_BUTTON_LEFT_STICK, SDL_GAMEPAD_AXIS_INVALID},
        {"R3", SDL_GAMEPAD_BUTTON_RIGHT_STICK, SDL_GAMEPAD_AXIS_INVALID},
        {"left trigger", SDL_GAMEPAD_BUTTON_INVALID, SDL_GAMEPAD_AXIS_LEFT_TRIGGER},
        {"right trigger, the throttle", SDL_GAMEPAD_BUTTON_INVALID, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto press = [&](bool down) {
            if (c.button != SDL_GAMEPAD_BUTTON_INVALID) {
                ASSERT_TRUE(SDL_SetJoystickVirtualButton(Device(second), c.button, down));
                PollEvents();
            } else {
                SetTrigger(second, c.trigger, down ? 20000 : 0);
            }
        };
        std::vector<Read> reads;
        // Two taps between reads, then a hold over three reads.
        for (int tap = 0; tap < 2; tap++) {
            press(true);
            press(false);
        }
        for (int r = 0; r < 3; r++) {
            reads.push_back(GameRead());
        }
        press(true);
        for (int r = 0; r < 3; r++) {
            reads.push_back(GameRead());
        }
        press(false);
        reads.push_back(GameRead());
        EXPECT_EQ(g_PadType, 0x23);
        for (size_t r = 0; r < reads.size(); r++) {
            EXPECT_EQ((reads[r].held | reads[r].pressed) & unmapped, 0) << "read " << r;
        }
    }
}

// At most four presses of a button wait to be shown: a burst of more taps
// between two reads, however they come, shows as four.
TEST_F(PadTapsTest, AtMostFourPressesWaitPerButton)
{
    struct Case {
        const char *name;
        int analog;
        int keyboardTaps[2]; // before the first and the second read
        int gamepadTaps[2];
        int presses;
    };
    const Case cases[] = {
        {"six key taps", 0, {6, 0}, {0, 0}, 4},
        {"three key taps and three gamepad taps", 0, {3, 0}, {3, 0}, 4},
        // Four shown one a read: the first read shows one, three wait; four
        // more come; four wait, no more.
        {"four key taps, a read, four more", 0, {4, 4}, {0, 0}, 5},
        {"the analog pad: four gamepad taps, a read, four more", 1, {0, 0}, {4, 4}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PortSetAnalogEnabled(c.analog);
        const SDL_JoystickID pad = AttachGamepad("Zorv Pad");
        GameRead();
        GameRead();
        int presses = 0;
        for (int r = 0; r < 14; r++) {
            for (int i = 0; r < 2 && i < c.keyboardTaps[r]; i++) {
                PushKey(SDL_SCANCODE_DOWN, true);
                PushKey(SDL_SCANCODE_DOWN, false);
            }
            for (int i = 0; r < 2 && i < c.gamepadTaps[r]; i++) {
                Tap(Device(pad), SDL_GAMEPAD_BUTTON_DPAD_DOWN);
            }
            presses += (GameRead().pressed & kDown) != 0 ? 1 : 0;
        }
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(g_PadType, c.analog ? 0x23 : 0x41);
        HostInput_CloseGamepads();
        Detach(pad);
        GameRead();
    }
}

// A trigger presses L2 or R2 when it rises past 8,000 and lets go only
// below 4,000: a squeeze resting near the threshold with a little noise is
// one press. Each row: the right trigger's values pumped before each read.
TEST_F(PadTapsTest, ATriggerSqueezeIsOnePress)
{
    struct Case {
        const char *name;
        std::vector<std::vector<int16_t>> values; // per read
        int presses;
    };
    const Case cases[] = {
        {"a clean squeeze", {{12000}, {32767}, {12000}, {0}, {0}}, 1},
        {"noise around the threshold between reads", {{8100}, {7900}, {8100}, {7900}, {8200}, {7950}, {0}, {0}}, 1},
        {"noise around the threshold within a read", {{8100, 7900, 8100, 7900, 8100}, {8100}, {0}, {0}, {0}, {0}},
         1},
        {"a dip to half of it", {{9000}, {4000}, {9000}, {0}, {0}}, 1},
        {"a release and a second squeeze", {{9000}, {3999}, {9000}, {0}, {0}}, 2},
        {"a release and a second squeeze within a read", {{9000, 0, 9000}, {9000}, {0}, {0}}, 2},
        {"at the threshold", {{8000}, {0}}, 0},
    };
    PortSetAnalogEnabled(0);
    const SDL_JoystickID pad = AttachGamepad("Zorv Pad");
    GameRead();
    GameRead();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int presses = 0;
        for (const std::vector<int16_t> &values : c.values) {
            for (int16_t value : values) {
                SetTrigger(pad, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, value);
            }
            presses += (GameRead().pressed & kR2) != 0 ? 1 : 0;
        }
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(g_PadHeld & kR2, 0) << "released at the end";
    }
}

} // namespace
