/*
 * Implements the kit's fixture. SetUp resets the port, analog-pad, force-feedback and game
 * globals, hands the two zeroed pad buffers to InitPAD and MyPadInit, then requires SDL's gamepad
 * subsystem to be up. TearDown runs roughly in reverse and detaches every virtual joystick still
 * listed in m_attached, so a test that never calls Detach leaves no device behind. Frame polls the
 * pad frames, copies port 0's frame into g_PadBuffers[0] and samples the analog pad, in that
 * order, so Packet sees the latest poll.
 */
#include "tests/port/input_device_kit.h"

#include "game/car/car_state.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "port/analog_pad.h"
#include "port/force_feedback.h"
#include "tesk/src/platform/pad_frames.h"
#include "tests/support/virtual_gamepad.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <string.h>

namespace zvtest {

// Rumble callback for each virtual gamepad. Its userdata is the fixture's m_rumble; every request
// is appended and reported as accepted.
static bool RecordRumble(void *userdata, Uint16 low, Uint16 high)
{
    static_cast<std::vector<RumbleRequest> *>(userdata)->push_back({low, high});
    return true;
}

void PushKey(SDL_Scancode code, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    event.key.scancode = code;
    event.key.down = down;
    ASSERT_TRUE(SDL_PushEvent(&event));
}

// Zeroes the game globals the input code touches (the pad buffers, the Torvane values, pause,
// phase, the player car and the grip timer) and sets the scene to 1. This keeps one test's bytes
// out of the next.
static void ResetGameState(void)
{
    memset(g_PadBuffers, 0, sizeof(g_PadBuffers));
    g_TorvaneMaxTwist = 0;
    g_TorvaneNeutralI = 0;
    g_TorvaneNeutralII = 0;
    g_TorvaneNeutralL = 0;
    g_SceneId = 1;
    g_RacePaused = 0;
    g_RacePhase = 0;
    g_PlayerCar = CarState{};
    g_GripLossTimer = 0;
}

void InputDeviceTest::SetUp()
{
    VideoCpuTest::SetUp();
    ResetPortState();
    AnalogPadResetForTests();
    ForceFeedbackResetForTests();
    ResetGameState();
    InitPAD(g_PadBuffers[0], kPadBufferSize, g_PadBuffers[1], kPadBufferSize);
    MyPadInit();
    ASSERT_NE(SDL_WasInit(SDL_INIT_GAMEPAD), 0u) << SDL_GetError();
}

void InputDeviceTest::TearDown()
{
    AnalogPadResetForTests();
    ForceFeedbackResetForTests();
    // The host's gamepad handles are closed before the virtual devices behind them are detached.
    HostInput_CloseGamepads();
    for (SDL_JoystickID id : m_attached) {
        SDL_DetachVirtualJoystick(id);
    }
    // The game state is reset again after the devices go, so the next test starts from the same
    // values.
    ResetGameState();
    ResetPortState();
    VideoCpuTest::TearDown();
}

SDL_JoystickID InputDeviceTest::AttachGamepad(const char *name)
{
    SDL_JoystickID id = AttachVirtualGamepad(name, RecordRumble, &m_rumble);
    EXPECT_NE(id, 0u) << SDL_GetError();
    m_attached.push_back(id);
    return id;
}

SDL_JoystickID InputDeviceTest::AttachWheel(const char *name)
{
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_WHEEL;
    desc.naxes = 4;
    desc.nbuttons = 12;
    desc.nhats = 1;
    desc.name = name;
    SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
    EXPECT_NE(id, 0u) << SDL_GetError();
    // The wheel is meant to reach the code as a plain joystick, so the test needs a device SDL
    // leaves unmapped.
    EXPECT_FALSE(SDL_IsGamepad(id)) << "the wheel must not pass for a gamepad";
    m_attached.push_back(id);
    return id;
}

void InputDeviceTest::Detach(SDL_JoystickID id)
{
    EXPECT_TRUE(SDL_DetachVirtualJoystick(id)) << SDL_GetError();
    // Dropping the id keeps TearDown from detaching it a second time.
    std::erase(m_attached, id);
}

void InputDeviceTest::Frame()
{
    Tesk_PadsPoll();
    Tesk_PadsGet(0, g_PadBuffers[0], kPadBufferSize);
    PortSampleAnalogPad();
}

void InputDeviceTest::FrameWithFeedback()
{
    Frame();
    PortUpdateForceFeedback();
}

std::vector<uint8_t> InputDeviceTest::Packet()
{
    // The first eight bytes of port 0's buffer, as the last Frame left them.
    return std::vector<uint8_t>(g_PadBuffers[0], g_PadBuffers[0] + 8);
}

} // namespace zvtest
