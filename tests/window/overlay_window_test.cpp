// The settings overlay in a real window on the software Vulkan driver:
// Esc with and without key repeat, the keys that repeat and the ones that
// do not, gamepad buttons and a click outside; the panel drawn over the
// dimmed frame, read back from the X server and compared pixel by pixel
// with the GPU's blend of the panel texture over the frame shown before;
// a window resized while open; the GPU objects rebuilt after a release.
#include "modern/modern.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "port/graphics_overlay.h"
#include "port/overlay_model.h"
#include "port/overlay_raster.h"
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tests/window/window_test_kit.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <math.h>
#include <string.h>
#include <utility>
#include <vector>

namespace {

using namespace zvwin;

class OverlayWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        RuntimeConfigReset();
        PortConfigResetForTests();
        PortGraphicsOverlayResetForTests();
        PortGraphicsOverlayInstall();
        Draw_DisplayEnable(1);
    }
    void TearDown() override
    {
        PortGraphicsOverlayResetForTests();
        PortConfigResetForTests();
        RuntimeConfigReset();
        WindowTest::TearDown();
    }
    static OverlayModel &Model() { return *PortGraphicsOverlayModelForTests(); }
};

// Events go through SDL's queue and the backend's pump, as real ones do.
void Pump(SDL_Event &event)
{
    event.common.timestamp = SDL_GetTicksNS();
    ASSERT_TRUE(SDL_PushEvent(&event));
    Tesk_VideoVSync(0);
}

void Key(SDL_Scancode key, bool repeat)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.windowID = SDL_GetWindowID(g_platform.window);
    event.key.scancode = key;
    event.key.down = true;
    event.key.repeat = repeat;
    Pump(event);
}

void Pad(SDL_GamepadButton button)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
    event.gbutton.button = (Uint8)button;
    event.gbutton.down = true;
    Pump(event);
}

void Click(float x, float y, Uint8 button)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    event.button.windowID = SDL_GetWindowID(g_platform.window);
    event.button.button = button;
    event.button.down = true;
    event.button.x = x;
    event.button.y = y;
    Pump(event);
}

TEST_F(OverlayWindowTest, EscOpensAndClosesOnceAndOnlyArrowsUpAndDownRepeat)
{
    Key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_EQ(PortGraphicsOverlayActive(), 0) << "a repeated Esc opens nothing";
    Key(SDL_SCANCODE_DOWN, false);
    EXPECT_EQ(Model().row, 0) << "keys do nothing while closed";
    Key(SDL_SCANCODE_ESCAPE, false);
    ASSERT_EQ(PortGraphicsOverlayActive(), 1);
    Key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_EQ(PortGraphicsOverlayActive(), 1) << "held Esc does not close again";

    Key(SDL_SCANCODE_DOWN, false);
    Key(SDL_SCANCODE_DOWN, true);
    EXPECT_EQ(Model().row, 2) << "Down repeats";
    Key(SDL_SCANCODE_UP, true);
    EXPECT_EQ(Model().row, 1) << "Up repeats";
    // Row 1 is the render resolution, 4x by default.
    Key(SDL_SCANCODE_RIGHT, true);
    Key(SDL_SCANCODE_LEFT, true);
    EXPECT_EQ(Model().config.internal_scale, 4.0f) << "Left and Right do not repeat";
    EXPECT_EQ(Model().videoChanged, 0);
    Key(SDL_SCANCODE_RIGHT, false);
    EXPECT_EQ(Model().config.internal_scale, 6.0f);
    Key(SDL_SCANCODE_PAGEDOWN, true);
    EXPECT_EQ(Model().page, 0);
    Key(SDL_SCANCODE_PAGEDOWN, false);
    EXPECT_EQ(Model().page, 1);
    Key(SDL_SCANCODE_PAGEUP, false);
    Key(SDL_SCANCODE_A, false);
    EXPECT_EQ(Model().page, 0);
    EXPECT_EQ(Model().row, 0);

    Key(SDL_SCANCODE_ESCAPE, false);
    EXPECT_EQ(PortGraphicsOverlayActive(), 0);
    // The tick after closing hands the change over at once, and the panel
    // then shows what is in force: nothing while the renderer is not running.
    PortGraphicsOverlayTick();
    EXPECT_EQ(PortActiveConfig()->internal_scale, 4.0f);
    EXPECT_EQ(Model().config.internal_scale, 4.0f);

    ASSERT_EQ(ModernInit(PortActiveConfig()), 1);
    Key(SDL_SCANCODE_ESCAPE, false);
    Key(SDL_SCANCODE_DOWN, false);
    Key(SDL_SCANCODE_LEFT, false);
    PortGraphicsOverlayTick();
    EXPECT_EQ(PortActiveConfig()->internal_scale, 4.0f) << "not before 300 ms without a change";
    Key(SDL_SCANCODE_ESCAPE, false);
    PortGraphicsOverlayTick();
    EXPECT_EQ(PortActiveConfig()->internal_scale, 3.0f);
    EXPECT_EQ(Model().config.internal_scale, 3.0f);
    ModernShutdown();
}

TEST_F(OverlayWindowTest, GamepadButtonsActButCannotOpen)
{
    Pad(SDL_GAMEPAD_BUTTON_START);
    EXPECT_EQ(PortGraphicsOverlayActive(), 0);
    Key(SDL_SCANCODE_ESCAPE, false);
    ASSERT_EQ(PortGraphicsOverlayActive(), 1);
    Pad(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER);
    Pad(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
    Pad(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
    Pad(SDL_GAMEPAD_BUTTON_WEST);
    Pad(SDL_GAMEPAD_BUTTON_NORTH);
    EXPECT_EQ(Model().page, 1);
    EXPECT_EQ(Model().row, 2);
    Pad(SDL_GAMEPAD_BUTTON_DPAD_UP);
    Pad(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER);
    EXPECT_EQ(Model().page, 0);
    Pad(SDL_GAMEPAD_BUTTON_EAST);
    EXPECT_EQ(PortGraphicsOverlayActive(), 0);
}

TEST_F(OverlayWindowTest, PointerPositionsAreTakenInThePanelsDesignUnits)
{
    Key(SDL_SCANCODE_ESCAPE, false);
    ASSERT_EQ(PortGraphicsOverlayActive(), 1);
    PortGraphicsOverlayTick();
    const OverlayLayout &layout = *PortGraphicsOverlayLayoutForTests();
    ASSERT_GT(layout.scale, 0.0f);
    const float density = SDL_GetWindowPixelDensity(g_platform.window);
    // A right click on the panel's blank title area does nothing; a left
    // one there closes like any point off the tabs and rows.
    const float x = ((float)layout.left + 300.0f * layout.scale) / density;
    const float y = ((float)layout.top + 10.0f * layout.scale) / density;
    Click(x, y, SDL_BUTTON_RIGHT);
    EXPECT_EQ(PortGraphicsOverlayActive(), 1);
    // Hovering the third setting row (design y 220 + 23) selects it; a
    // click right of the value centre on the second (y 174 + 23) steps the
    // render resolution from 4x to 6x and selects that row.
    const auto at = [&](float designX, float designY) {
        return std::make_pair(((float)layout.left + designX * layout.scale) / density,
                              ((float)layout.top + designY * layout.scale) / density);
    };
    SDL_Event motion;
    memset(&motion, 0, sizeof(motion));
    motion.type = SDL_EVENT_MOUSE_MOTION;
    motion.motion.windowID = SDL_GetWindowID(g_platform.window);
    motion.motion.x = at(100.0f, 243.0f).first;
    motion.motion.y = at(100.0f, 243.0f).second;
    Pump(motion);
    EXPECT_EQ(Model().row, 2);
    EXPECT_EQ(Model().config.internal_scale, 4.0f);
    Click(at(500.0f, 197.0f).first, at(500.0f, 197.0f).second, SDL_BUTTON_LEFT);
    EXPECT_EQ(Model().row, 1);
    EXPECT_EQ(Model().config.internal_scale, 6.0f);
    EXPECT_EQ(PortGraphicsOverlayActive(), 1);
    Click(x, y, SDL_BUTTON_LEFT);
    EXPECT_EQ(PortGraphicsOverlayActive(), 0);
}

// What the GPU makes of a premultiplied source over a destination with
// source factor one and destination factor one minus source alpha, in
// unsigned normalised 8-bit channels.
uint8_t Over(float source, float sourceAlpha, uint8_t destination)
{
    const float v = source + (float)destination / 255.0f * (1.0f - sourceAlpha);
    return (uint8_t)lrintf(v * 255.0f);
}

TEST_F(OverlayWindowTest, ThePanelIsDrawnOverTheDimmedFrame)
{
    // A frame of many colours, so the dimming meets every channel value.
    std::vector<uint16_t> pixels(320 * 240);
    for (int32_t y = 0; y < 240; y++) {
        for (int32_t x = 0; x < 320; x++) {
            pixels[(size_t)(y * 320 + x)] = (uint16_t)((x & 31) | ((y & 31) << 5) | (((x + y) >> 4 & 31) << 10));
        }
    }
    zvgpu::UploadVram(0, 0, 320, 240, pixels);
    PresentAndSettle();
    std::string error;
    const Grab before = GrabWindow(&error);
    ASSERT_GT(before.width, 0) << error;

    Key(SDL_SCANCODE_ESCAPE, false);
    ASSERT_EQ(PortGraphicsOverlayActive(), 1);
    PortGraphicsOverlayTick();
    PresentAndSettle();
    const Grab after = GrabWindow(&error);
    ASSERT_GT(after.width, 0) << error;

    const OverlayLayout layout = *PortGraphicsOverlayLayoutForTests();
    const OverlaySurface &surface = *PortGraphicsOverlaySurfaceForTests();
    // 640 x 480: min(1.003, 0.585) is below a half: 300 x 407 at (170, 36).
    EXPECT_EQ(layout.scale, 0.5f);
    EXPECT_EQ(layout.left, 170);
    EXPECT_EQ(layout.top, 36);
    ASSERT_EQ(surface.width, 300);
    ASSERT_EQ(surface.height, 408);
    const float dim = 0.62f;
    EXPECT_TRUE(WindowMatches(after, before.width, before.height, [&](int32_t x, int32_t y) {
        const Rgb b = before.at(x, y);
        const Rgb dimmed = {Over(0.0f, dim, b.r), Over(0.0f, dim, b.g), Over(0.0f, dim, b.b)};
        const int32_t px = x - layout.left;
        const int32_t py = y - layout.top;
        if (px < 0 || py < 0 || px >= layout.width || py >= layout.height) {
            return dimmed;
        }
        const uint8_t *t = surface.pixels + ((size_t)py * (size_t)surface.width + (size_t)px) * 4u;
        const float a = (float)t[3] / 255.0f;
        return Rgb{Over((float)t[0] / 255.0f, a, dimmed.r), Over((float)t[1] / 255.0f, a, dimmed.g),
                   Over((float)t[2] / 255.0f, a, dimmed.b)};
    }));

    // Closed: the frame is shown as before.
    Key(SDL_SCANCODE_ESCAPE, false);
    PresentAndSettle();
    const Grab closed = GrabWindow(&error);
    EXPECT_TRUE(WindowMatches(closed, before.width, before.height, [&](int32_t x, int32_t y) { return before.at(x, y); }));
}

TEST_F(OverlayWindowTest, AResizedWindowGetsANewLayoutAndAReleaseRebuildsTheGpuObjects)
{
    Key(SDL_SCANCODE_ESCAPE, false);
    PortGraphicsOverlayTick();
    EXPECT_EQ(PortGraphicsOverlayLayoutForTests()->width, 300);
    // 900 x 700 pixels (still on the screen): min(1.41, 0.854) -> 0.75, 450 x 611 (814 x 0.75
    // = 610.5 rounded up).
    const float density = SDL_GetWindowPixelDensity(g_platform.window);
    ASSERT_TRUE(SDL_SetWindowSize(g_platform.window, (int)lrintf(900.0f / density), (int)lrintf(700.0f / density)));
    SDL_SyncWindow(g_platform.window); // without a window manager it may time out
    int w = 0, h = 0;
    for (int i = 0; i < 100 && (w != 900 || h != 700); i++) {
        Tesk_VideoVSync(0);
        SDL_GetWindowSizeInPixels(g_platform.window, &w, &h);
    }
    ASSERT_EQ(w, 900);
    ASSERT_EQ(h, 700);
    PortGraphicsOverlayTick();
    const OverlayLayout &layout = *PortGraphicsOverlayLayoutForTests();
    EXPECT_EQ(layout.scale, 0.75f);
    EXPECT_EQ(layout.width, 450);
    EXPECT_EQ(layout.height, 611);
    EXPECT_EQ(layout.left, 225);
    EXPECT_EQ(layout.top, 44);
    EXPECT_EQ(PortGraphicsOverlaySurfaceForTests()->height, 612);

    PortGraphicsOverlayReleaseGpu();
    EXPECT_EQ(Model().dirty, 1);
    PortGraphicsOverlayTick();
    EXPECT_EQ(Model().dirty, 0) << "repainted and uploaded again";
    PresentAndSettle();
    std::string error;
    const Grab grab = GrabWindow(&error);
    ASSERT_GT(grab.width, 0) << error;
    // The body colour over the dimmed black frame, left of the rows.
    const Rgb body = grab.at(layout.left + 9, layout.top + 400);
    EXPECT_EQ(body, (Rgb{19, 21, 26})) << (int)body.r << "," << (int)body.g << "," << (int)body.b;
}

TEST_F(OverlayWindowTest, ANewDeviceGetsTheObjectsMadeAgain)
{
    // The renderer's destroy hook releases the overlay's objects while the
    // old device is still there; the next tick makes them on the new one.
    ASSERT_EQ(ModernInit(PortActiveConfig()), 1);
    Key(SDL_SCANCODE_ESCAPE, false);
    PortGraphicsOverlayTick();
    PresentAndSettle();
    ResetPlatform();
    EXPECT_EQ(Model().dirty, 1);
    ASSERT_TRUE(InitPlatform());
    Draw_DisplayEnable(1);
    PortGraphicsOverlayTick();
    EXPECT_EQ(Model().dirty, 0);
    PresentAndSettle();
    std::string error;
    const Grab grab = GrabWindow(&error);
    ASSERT_GT(grab.width, 0) << error;
    const OverlayLayout &layout = *PortGraphicsOverlayLayoutForTests();
    // The body over the dimmed black frame, at scale 0.5 (see above).
    EXPECT_EQ(grab.at(layout.left + 5, layout.top + 200), (Rgb{19, 21, 26}));
    ModernShutdown();
}

TEST_F(OverlayWindowTest, WithoutAPresentationDeviceEscOpensNothing)
{
    const OverlayEventHook hook = g_video.overlayEvent;
    ASSERT_NE(hook, nullptr);
    ResetPlatform();
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.scancode = SDL_SCANCODE_ESCAPE;
    event.key.down = true;
    hook(&event);
    EXPECT_EQ(PortGraphicsOverlayActive(), 0);
}

} // namespace
