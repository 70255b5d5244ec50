// Gamepads through SDL's virtual joysticks: the table fills in the order
// SDL reports them, port 1 follows the second gamepad, an unplugged first
// gamepad leaves port 0 on the keyboard, and the table's limits.
#include "tesk/src/platform/host_events.h"
#include "tesk/src/platform/pad_frames.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/video/video_cpu_fixture.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_joystick.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class GamepadTest : public zvtest::VideoCpuTest {
protected:
    void SetUp() override
    {
        VideoCpuTest::SetUp();
        MyPadInit();
        ASSERT_NE(SDL_WasInit(SDL_INIT_GAMEPAD), 0u) << SDL_GetError();
    }
    void TearDown() override
    {
        HostInput_CloseGamepads();
        for (SDL_JoystickID id : m_attached) {
            SDL_DetachVirtualJoystick(id);
        }
        VideoCpuTest::TearDown();
    }
    SDL_JoystickID Attach(const char *name)
    {
        const SDL_JoystickID id = zvtest::AttachVirtualGamepad(name);
        EXPECT_NE(id, 0u) << SDL_GetError();
        m_attached.push_back(id);
        return id;
    }
    void Detach(SDL_JoystickID id)
    {
        EXPECT_TRUE(SDL_DetachVirtualJoystick(id)) << SDL_GetError();
        std::erase(m_attached, id);
    }
    static Bytes PortFrame(int port)
    {
        Bytes frame(kPadFrameSize);
        Tesk_PadsGet(port, frame.data(), kPadFrameSize);
        return frame;
    }
    // One frame build; the reads then copy what it stored.
    static void NewFrame()
    {
        Tesk_PadsPoll();
    }
    std::vector<SDL_JoystickID> m_attached;
};

TEST_F(GamepadTest, TheSecondGamepadStaysOnPortOneWhenTheFirstIsUnplugged)
{
    zvtest::SdkLogCapture log;
    const SDL_JoystickID first = Attach("Zorv Pad One");
    const SDL_JoystickID second = Attach("Zorv Pad Two");
    NewFrame();
    EXPECT_EQ(g_hostInput.gamepads[0].id, first);
    EXPECT_EQ(g_hostInput.gamepads[1].id, second);
    EXPECT_EQ(log.count("connected "), 2);

    ASSERT_TRUE(SDL_SetJoystickVirtualButton(SDL_GetJoystickFromID(first), SDL_GAMEPAD_BUTTON_SOUTH, true));
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(SDL_GetJoystickFromID(second), SDL_GAMEPAD_BUTTON_EAST, true));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(SDL_GetJoystickFromID(second), SDL_GAMEPAD_AXIS_LEFTX, -32768));
    NewFrame();
    // CROSS 0x0040 on port 0, CIRCLE 0x0020 on port 1.
    EXPECT_EQ(PortFrame(0)[2], 0xFF);
    EXPECT_EQ(PortFrame(0)[3], 0xBF);
    EXPECT_EQ(PortFrame(1)[0], 0x00);
    EXPECT_EQ(PortFrame(1)[1], 0x41);
    EXPECT_EQ(PortFrame(1)[3], 0xDF);
    Tesk_PadsSetKind(1, 0, 0x73);
    NewFrame();
    EXPECT_EQ(PortFrame(1)[6], 0x00) << "left stick X fully left";
    EXPECT_EQ(PortFrame(1)[7], 0x80) << "left stick Y at rest";

    Detach(first);
    NewFrame();
    EXPECT_EQ(g_hostInput.gamepads[0].id, 0u) << "slot 0 stays free";
    EXPECT_EQ(g_hostInput.gamepads[1].id, second);
    EXPECT_EQ(PortFrame(0)[3], 0xFF) << "port 0 runs on the keyboard alone";
    EXPECT_EQ(PortFrame(1)[3], 0xDF) << "the second gamepad still drives port 1";
    EXPECT_EQ(std::string(g_hostInput.gamepads[1].name).empty(), false);

    Detach(second);
    NewFrame();
    EXPECT_EQ(PortFrame(1), Bytes(kPadFrameSize, 0xFF)) << "no second gamepad: nothing on port 1";
}

// Buttons and triggers pressed and released between two frame builds (each
// edge pumped, as at the VSyncs of a slow frame) show in the next frame
// only; a held button reads pressed in every frame, as before.
TEST_F(GamepadTest, ATapBetweenTwoFrameBuildsShowsInTheNextFrameOnce)
{
    const SDL_JoystickID first = Attach("Zorv Pad One");
    const SDL_JoystickID second = Attach("Zorv Pad Two");
    NewFrame();
    SDL_Joystick *one = SDL_GetJoystickFromID(first);
    SDL_Joystick *two = SDL_GetJoystickFromID(second);
    // Each case: what is tapped, on which port, and the frame's byte 2 and 3
    // (0 = pressed: CROSS 0x0040, START 0x0800, L2 0x0001, R2 0x0002).
    const struct {
        const char *what;
        SDL_Joystick *device;
        int button; // -1: an axis
        int axis;
        int16_t raw;   // the virtual axis
        int16_t value; // the gamepad's trigger: (raw + 32768) x 32767 / 65535
        int port;
        uint8_t high, low;
    } cases[] = {
        {"south", one, SDL_GAMEPAD_BUTTON_SOUTH, 0, 0, 0, 0, 0xFF, 0xBF},
        {"start on the second gamepad", two, SDL_GAMEPAD_BUTTON_START, 0, 0, 0, 1, 0xF7, 0xFF},
        {"left trigger halfway", one, -1, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 0, 16383, 0, 0xFF, 0xFE},
        {"right trigger at the threshold", one, -1, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, -16767, 8000, 0, 0xFF, 0xFF},
        {"right trigger just over it", one, -1, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, -16765, 8001, 0, 0xFF, 0xFD},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.button >= 0) {
            ASSERT_TRUE(SDL_SetJoystickVirtualButton(c.device, c.button, true));
            PollEvents();
            ASSERT_TRUE(SDL_SetJoystickVirtualButton(c.device, c.button, false));
        } else {
            ASSERT_TRUE(SDL_SetJoystickVirtualAxis(c.device, c.axis, c.raw));
            PollEvents();
            ASSERT_EQ(SDL_GetGamepadAxis(SDL_GetGamepadFromID(SDL_GetJoystickID(c.device)), (SDL_GamepadAxis)c.axis),
                      c.value);
            ASSERT_TRUE(SDL_SetJoystickVirtualAxis(c.device, c.axis, -32768));
        }
        NewFrame();
        EXPECT_EQ(PortFrame(c.port)[2], c.high);
        EXPECT_EQ(PortFrame(c.port)[3], c.low);
        EXPECT_EQ(PortFrame(1 - c.port)[3], 0xFF) << "the other port saw nothing";
        NewFrame();
        EXPECT_EQ(PortFrame(c.port)[2], 0xFF) << "released in the frame after";
        EXPECT_EQ(PortFrame(c.port)[3], 0xFF) << "released in the frame after";
    }

    // Held over two builds, then released and pressed again before the
    // third: the third reads released so that the game sees the second
    // press, the fourth pressed again.
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(one, SDL_GAMEPAD_BUTTON_EAST, true));
    const uint8_t heldThenAgain[] = {0xDF, 0xDF, 0xFF, 0xDF};
    for (int frame = 0; frame < 4; frame++) {
        if (frame == 2) {
            ASSERT_TRUE(SDL_SetJoystickVirtualButton(one, SDL_GAMEPAD_BUTTON_EAST, false));
            PollEvents();
            ASSERT_TRUE(SDL_SetJoystickVirtualButton(one, SDL_GAMEPAD_BUTTON_EAST, true));
        }
        NewFrame();
        EXPECT_EQ(PortFrame(0)[3], heldThenAgain[frame]) << "CIRCLE in frame " << frame;
    }
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(one, SDL_GAMEPAD_BUTTON_EAST, false));
    NewFrame();
    EXPECT_EQ(PortFrame(0)[3], 0xFF) << "released at once";
}

SDL_JoystickID s_watched;
int s_watchedAdded;
int CountAdded(const SDL_Event *event)
{
    if (event->type == SDL_EVENT_GAMEPAD_ADDED && event->gdevice.which == s_watched) {
        s_watchedAdded++;
    }
    return 0;
}

TEST_F(GamepadTest, SeventeenAreTooManyAndTheTableIgnoresRepeatsAndStrangers)
{
    zvtest::SdkLogCapture log;
    for (int i = 0; i < 17; i++) {
        Attach(("Zorv Pad " + std::to_string(i)).c_str());
    }
    // SDL may announce a gamepad more than once; each announcement of the
    // seventeenth finds the table full.
    s_watched = m_attached[16];
    s_watchedAdded = 0;
    Tesk_OverlayEvent_SDL3(CountAdded);
    PollEvents();
    Tesk_OverlayEvent_SDL3(nullptr);
    EXPECT_EQ(log.count("connected "), 16);
    ASSERT_GE(s_watchedAdded, 1);
    EXPECT_EQ(log.count("[E][tesk/src/platform/sdl3_common:"), s_watchedAdded);
    EXPECT_EQ(log.count("too many gamepads connected"), s_watchedAdded);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(g_hostInput.gamepads[i].id, m_attached[(size_t)i]);
    }

    // A second "added" for a gamepad in the table changes nothing.
    log.clear();
    SDL_Event added = {};
    added.type = SDL_EVENT_GAMEPAD_ADDED;
    added.gdevice.which = m_attached[3];
    ASSERT_TRUE(SDL_PushEvent(&added));
    PollEvents();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(g_hostInput.gamepads[3].id, m_attached[3]);

    // Removing one that was removed (or never added) is reported.
    Detach(m_attached[0]);
    PollEvents();
    EXPECT_EQ(g_hostInput.gamepads[0].id, 0u);
    SDL_Event removed = {};
    removed.type = SDL_EVENT_GAMEPAD_REMOVED;
    removed.gdevice.which = 0x7FFF0000;
    ASSERT_TRUE(SDL_PushEvent(&removed));
    PollEvents();
    EXPECT_EQ(log.count("[W][tesk/src/platform/sdl3_common:"), 1);
    EXPECT_EQ(log.count("gamepad already removed"), 1);
}

} // namespace
