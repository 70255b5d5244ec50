// The event pump on SDL's own event queue: keyboard bindings with their held
// mask and pressed latch, the frames they give, the input-debug lines, F6,
// the overlay's event hook, the test key tap and the quit path.
#include "tesk/src/platform/host_events.h"
#include "tesk/src/platform/pad_frames.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/video/video_cpu_fixture.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <vector>

namespace {

class HostEventsTest : public zvtest::VideoCpuTest {
protected:
    void SetUp() override
    {
        VideoCpuTest::SetUp();
        ASSERT_TRUE(StartEvents()) << SDL_GetError();
        g_hostInput.padsInitialised = 1;
    }
    static void Key(SDL_Scancode code, bool down, bool repeat = false)
    {
        SDL_Event event = {};
        event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        event.key.scancode = code;
        event.key.down = down;
        event.key.repeat = repeat;
        ASSERT_TRUE(SDL_PushEvent(&event));
    }
    // Port 0's button word after one frame build (1 = pressed).
    static uint16_t Buttons()
    {
        Tesk_PadsPoll();
        uint8_t frame[kPadFrameSize];
        Tesk_PadsGet(0, frame, kPadFrameSize);
        return (uint16_t)~((frame[2] << 8) | frame[3]);
    }
};

TEST_F(HostEventsTest, BindingsReportOneResultAndKeepTheOldOnFailure)
{
    EXPECT_EQ(Tesk_SetKeyboardKey(6, "Space"), 1);
    EXPECT_EQ(g_hostInput.keys[6], SDL_SCANCODE_SPACE);
    EXPECT_EQ(Tesk_SetKeyboardKey(6, "No Such Key"), 0);
    EXPECT_EQ(Tesk_SetKeyboardKey(6, nullptr), 0);
    EXPECT_EQ(Tesk_SetKeyboardKey(16, "A"), 0);
    EXPECT_EQ(Tesk_SetKeyboardKey(-1, "A"), 0);
    EXPECT_EQ(g_hostInput.keys[6], SDL_SCANCODE_SPACE);
    // The defaults of the other slots stay: slot 0 (L2) is W, 15 (LEFT) is
    // the left arrow.
    EXPECT_EQ(g_hostInput.keys[0], SDL_SCANCODE_W);
    EXPECT_EQ(g_hostInput.keys[15], SDL_SCANCODE_LEFT);
}

TEST_F(HostEventsTest, KeysBecomeButtonsOnceEvenWhenTappedWithinAFrame)
{
    // Two slots on one key press both buttons.
    ASSERT_EQ(Tesk_SetKeyboardKey(6, "X"), 1);
    ASSERT_EQ(Tesk_SetKeyboardKey(11, "X"), 1); // CROSS and START
    Key(SDL_SCANCODE_X, true);
    EXPECT_EQ(Buttons(), 0x0840);
    EXPECT_EQ(Buttons(), 0x0840) << "held across frames";
    Key(SDL_SCANCODE_X, false);
    EXPECT_EQ(Buttons(), 0);

    // A tap between two frame builds shows in the next frame only.
    Key(SDL_SCANCODE_UP, true);
    Key(SDL_SCANCODE_UP, false);
    EXPECT_EQ(Buttons(), 0x1000);
    EXPECT_EQ(Buttons(), 0);

    // A repeat alone is not a press: released before the build, not seen.
    Key(SDL_SCANCODE_DOWN, true, true);
    Key(SDL_SCANCODE_DOWN, false);
    EXPECT_EQ(Buttons(), 0);

    // Unbound keys do nothing; turning host input off clears the masks.
    Key(SDL_SCANCODE_F12, true);
    Key(SDL_SCANCODE_LEFT, true);
    PollEvents();
    Tesk_SetHostInputEnabled(0);
    EXPECT_EQ(Buttons(), 0);
    Tesk_SetHostInputEnabled(1);
    EXPECT_EQ(Buttons(), 0) << "the held key was forgotten while input was off";
}

TEST_F(HostEventsTest, InputDebugLines)
{
    setenv("ZORV_PORT_INPUT_DEBUG", "1", 1);
    zvtest::SdkLogCapture log;
    ASSERT_EQ(Tesk_SetKeyboardKey(7, "Z"), 1);
    Key(SDL_SCANCODE_Z, true);
    EXPECT_EQ(Buttons(), 0x0080);
    // Z is scancode 29 (A is 4).
    const std::vector<std::string> expected = {
        "[I][tesk/src/platform/sdl3_common:",
        "keyboard binding index=7 name=Z scancode=29",
        "key mapped mask=0080",
        "key down scancode=29 name=Z repeat=0",
        "keyboard pad mask=0080",
    };
    EXPECT_EQ(log.count(expected[0]), 4);
    for (size_t i = 1; i < expected.size(); i++) {
        EXPECT_EQ(log.count(expected[i]), 1) << expected[i];
    }
    unsetenv("ZORV_PORT_INPUT_DEBUG");
}

int s_hookEvents;
uint32_t s_hookFirstType;
int CountingHook(const SDL_Event *event)
{
    if (s_hookEvents++ == 0) {
        s_hookFirstType = event->type;
    }
    return 1; // takes the event; the backend handles it anyway
}

// The backend handles an event the overlay took, but its keys press
// nothing for the game and read released until they are let go.
TEST_F(HostEventsTest, TheOverlaySeesEveryEventAndWhatItTakesPressesNothing)
{
    s_hookEvents = 0;
    Key(SDL_SCANCODE_UP, true); // before the overlay: the game's
    PollEvents();
    EXPECT_EQ(Tesk_OverlayEvent_SDL3(CountingHook), nullptr);
    Key(SDL_SCANCODE_RETURN, true);
    Key(SDL_SCANCODE_F6, true);
    Key(SDL_SCANCODE_F6, true, true);
    Key(SDL_SCANCODE_F6, true, true);
    EXPECT_EQ(Buttons(), 0x1000) << "UP held from before; RETURN (START) taken";
    EXPECT_EQ(s_hookEvents, 4);
    EXPECT_EQ(s_hookFirstType, (uint32_t)SDL_EVENT_KEY_DOWN);
    EXPECT_TRUE(g_video.debugView) << "F6 toggles on every key-down, repeats too: three toggles";
    EXPECT_EQ(Tesk_OverlayEvent_SDL3(nullptr), CountingHook);
    EXPECT_EQ(Buttons(), 0x1000) << "RETURN is still held";
    Key(SDL_SCANCODE_RETURN, false);
    Key(SDL_SCANCODE_RETURN, true);
    EXPECT_EQ(Buttons(), 0x1800) << "let go and pressed again: the game's";
}

TEST_F(HostEventsTest, TheTestKeyTapPressesOnceThenNeverAgain)
{
    setenv("ZORV_PORT_TEST_KEY_TAP", "Return", 1);
    EXPECT_EQ(Buttons(), 0x0800);
    EXPECT_EQ(Buttons(), 0);
    unsetenv("ZORV_PORT_TEST_KEY_TAP");
}

int s_exitStatus;
int s_exits;
void RecordExit(int status)
{
    s_exitStatus = status;
    s_exits++;
}

TEST_F(HostEventsTest, QuitDrainsTheQueueThenShutsDownAndExitsWithZero)
{
    s_exits = 0;
    s_exitStatus = -1;
    g_hostExit = RecordExit;
    SDL_Event quit = {};
    quit.type = SDL_EVENT_QUIT;
    ASSERT_TRUE(SDL_PushEvent(&quit));
    Key(SDL_SCANCODE_LEFT, true);
    PollEvents();
    EXPECT_EQ(s_exits, 1);
    EXPECT_EQ(s_exitStatus, 0);
    EXPECT_EQ(g_hostInput.heldMask, 0x8000u) << "events after the quit were still handled";
    EXPECT_FALSE(g_platform.initialized) << "the platform was shut down before the exit";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u) << "SDL quit";
}

} // namespace
