// Taps as the game reads them: key and gamepad events on SDL's own queue,
// the frame the SDK layer builds at each read, the game's pad state taking
// pressed = held & ~previous. Every tap must come out as its own press; a
// tap that follows a read in which the button was held waits for a read in
// which it is released (press, release, press).
#include "game/menu/pad_state.h"
#include "port/analog_pad.h"
#include "tesk/src/platform/host_events.h"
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

} // namespace
