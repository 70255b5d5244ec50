// The pad frame as a function of (kind, port, buttons, sticks), worked
// from the console's frame layout: byte 0 status, byte 1 kind, bytes 2-3
// the complement of the button word high byte first, bytes 4-7 the sticks.
#include "tests/support/sdk_log_capture.h"
#include "tests/video/video_cpu_fixture.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the frame a case expects: status, kind, bytes 2-3 exactly as given (already
// complemented), then the analog bytes from byte 4 on. Every byte not set stays 0, which is what
// the keyboard and unknown kinds expect after the kind byte.
Bytes Frame(uint8_t status, uint8_t kind, uint8_t b2, uint8_t b3, Bytes analog = {})
{
    Bytes frame(kPadFrameSize, 0);
    frame[0] = status;
    frame[1] = kind;
    frame[2] = b2;
    frame[3] = b3;
    for (size_t i = 0; i < analog.size(); i++) {
        frame[4 + i] = analog[i];
    }
    return frame;
}

// Every byte 0xFF is the expected frame when nothing answers. Kind 0xFF and port 1 without pad
// state both give it, whatever the button word is.
const Bytes kNothing(kPadFrameSize, 0xFF);

// Value-initialising the state leaves every unlisted button released. Every axis not passed is 0,
// which the frame turns into 0x80 (rest).
GamepadState Pad(std::initializer_list<SDL_GamepadButton> pressed, int16_t leftX = 0, int16_t leftY = 0,
                 int16_t rightX = 0, int16_t rightY = 0, int16_t leftTrigger = 0, int16_t rightTrigger = 0)
{
    GamepadState state = {};
    for (SDL_GamepadButton button : pressed) {
        state.buttons[button] = true;
    }
    state.axes[SDL_GAMEPAD_AXIS_LEFTX] = leftX;
    state.axes[SDL_GAMEPAD_AXIS_LEFTY] = leftY;
    state.axes[SDL_GAMEPAD_AXIS_RIGHTX] = rightX;
    state.axes[SDL_GAMEPAD_AXIS_RIGHTY] = rightY;
    state.axes[SDL_GAMEPAD_AXIS_LEFT_TRIGGER] = leftTrigger;
    state.axes[SDL_GAMEPAD_AXIS_RIGHT_TRIGGER] = rightTrigger;
    return state;
}

class PadFrameTest : public zvtest::VideoCpuTest {};

TEST_F(PadFrameTest, FrameFromKindPortButtonsAndSticks)
{
    const GamepadState idle = Pad({});
    // Traced through (v + 32768) >> 8: left X -32768 gives 0x00, left Y -1 gives 0x7F, right X
    // 32767 gives 0xFF and right Y 0 gives 0x80. In frame order (right X, right Y, left X, left Y)
    // that is {0xFF, 0x80, 0x00, 0x7F}.
    const GamepadState sticks = Pad({}, -32768, -1, 32767, 0);
    struct Case {
        const char *name;
        // By the cases, a false third field is the "before PadInit" case and a false fourth field
        // is "host input off". The last field is the pad state, and null means no pad.
        PadFrameInput input;
        Bytes expected;
        const char *log; // a line the build writes, or null for none
    };
    // With host input off or before PadInit, the word becomes 0xFFFF, but an analog kind still
    // sends the pad's sticks. Port 1 uses the word as given: 0x0840 gives 0xF7BF. The mouse
    // ignores the word and sends 0xFF 0xFC.
    const Case cases[] = {
        {"digital, nothing pressed", {0x41, 0, true, true, 0, nullptr}, Frame(0, 0x41, 0xFF, 0xFF), nullptr},
        // LEFT 0x8000 | UP 0x1000 | CROSS 0x0040: complement 0x6FBF.
        {"digital, buttons", {0x41, 0, true, true, 0x9040, nullptr}, Frame(0, 0x41, 0x6F, 0xBF), nullptr},
        {"port 1", {0x41, 1, true, true, 0x0840, &idle}, Frame(0, 0x41, 0xF7, 0xBF), nullptr},
        {"port 1 without a second pad", {0x41, 1, true, true, 0, nullptr}, kNothing, nullptr},
        {"nothing connected", {0xFF, 0, true, true, 0x9040, &idle}, kNothing, nullptr},
        {"before PadInit", {0x41, 0, false, true, 0x9040, &idle}, Frame(0, 0x41, 0xFF, 0xFF),
         "PadInit not called"},
        {"host input off", {0x41, 0, true, false, 0x9040, &idle}, Frame(0, 0x41, 0xFF, 0xFF), nullptr},
        // Sticks: (v + 32768) >> 8, bytes right X, right Y, left X, left Y.
        {"analog pad sticks", {0x73, 0, true, true, 0x0600, &sticks},
         Frame(0, 0x73, 0xF9, 0xFF, {0xFF, 0x80, 0x00, 0x7F}), nullptr},
        {"analog without a pad", {0x73, 0, true, true, 0, nullptr}, Frame(0, 0x73, 0xFF, 0xFF, {0x80, 0x80, 0x80, 0x80}),
         nullptr},
        {"analog pad at rest", {0x73, 0, true, true, 0, &idle}, Frame(0, 0x73, 0xFF, 0xFF, {0x80, 0x80, 0x80, 0x80}),
         nullptr},
        {"analog sticks while input is off", {0x73, 0, true, false, 0x0600, &sticks},
         Frame(0, 0x73, 0xFF, 0xFF, {0xFF, 0x80, 0x00, 0x7F}), nullptr},
        // The joystick kind has no stick buttons.
        {"joystick drops L3 and R3", {0x53, 0, true, true, 0x0600, &sticks},
         Frame(0, 0x53, 0xFF, 0xFF, {0xFF, 0x80, 0x00, 0x7F}), nullptr},
        {"mouse", {0x12, 0, true, true, 0x9040, &idle}, Frame(0, 0x12, 0xFF, 0xFC), nullptr},
        {"keyboard kind", {0x96, 0, true, true, 0x9040, nullptr}, Frame(0, 0x96, 0, 0),
         "keyboard controller kind not implemented"},
        {"unknown kind", {0x23, 0, true, true, 0x9040, nullptr}, Frame(0, 0x23, 0, 0),
         "unknown controller kind 0x23"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::SdkLogCapture log;
        PadFrame frame;
        // The 0xAA fill makes any byte that BuildPadFrame leaves unwritten fail the comparison. So
        // the zeros expected for the keyboard and unknown kinds must really be written.
        memset(&frame, 0xAA, sizeof(frame));
        BuildPadFrame(c.input, &frame);
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&frame);
        EXPECT_EQ(Bytes(bytes, bytes + kPadFrameSize), c.expected);
        // A logged case must write its line exactly once, and a case with no log line must write
        // nothing at all.
        if (c.log != nullptr) {
            EXPECT_EQ(log.count(c.log), 1);
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

// The triggers' L2 and R2 come from their latch in the event pump, not
// from the state (tests/port/pad_taps_test.cpp).
TEST_F(PadFrameTest, GamepadButtonsBecomeTheButtonWord)
{
    struct Case {
        const char *name;
        GamepadState pad;
        uint16_t word;
    };
    // "cross and start" gives SOUTH 0x0040 plus START 0x0800. With every button held and both
    // triggers at 32767, the two low bits of the word stay clear.
    const Case cases[] = {
        {"at rest", Pad({}), 0},
        {"cross and start", Pad({SDL_GAMEPAD_BUTTON_SOUTH, SDL_GAMEPAD_BUTTON_START}), 0x0840},
        // Every button the pad has, the guide button besides (no bit).
        {"every button",
         Pad({SDL_GAMEPAD_BUTTON_SOUTH, SDL_GAMEPAD_BUTTON_EAST, SDL_GAMEPAD_BUTTON_WEST, SDL_GAMEPAD_BUTTON_NORTH,
              SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, SDL_GAMEPAD_BUTTON_DPAD_UP,
              SDL_GAMEPAD_BUTTON_DPAD_DOWN, SDL_GAMEPAD_BUTTON_DPAD_LEFT, SDL_GAMEPAD_BUTTON_DPAD_RIGHT,
              SDL_GAMEPAD_BUTTON_LEFT_STICK, SDL_GAMEPAD_BUTTON_RIGHT_STICK, SDL_GAMEPAD_BUTTON_START,
              SDL_GAMEPAD_BUTTON_BACK, SDL_GAMEPAD_BUTTON_GUIDE},
             0, 0, 0, 0, 32767, 32767),
         0xFFFC},
        {"stick buttons", Pad({SDL_GAMEPAD_BUTTON_LEFT_STICK, SDL_GAMEPAD_BUTTON_RIGHT_STICK}), 0x0600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GamepadButtonWord(c.pad), c.word);
    }
}

} // namespace
