// The settings overlay's host: the event hook that opens it with Esc,
// turns keys, mouse and gamepad buttons into model actions and takes every
// event while it is open, and the tick that hands changes over, repaints
// the panel and uploads it.
#include "port/graphics_overlay.h"

#include "modern/modern.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "port/overlay_host_local.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <string.h>

// The event hook, the render hook and the tick all share this one state.
OverlayHost g_overlayHost;

// When this key is set and not empty, its value goes to OverlaySurfaceDump after each repaint.
static const char kDumpKey[] = "diagnostics.overlay_dump";

static uint32_t NowMs(void)
{
    return (uint32_t)SDL_GetTicks();
}

// Opening needs the active config and a presentation window and device; without them Esc does
// nothing. The model opens with the current config and session options.
static void OpenOrClose(void)
{
    OverlayHost &h = g_overlayHost;
    if (h.model.open) {
        OverlayModelClose(&h.model);
        return;
    }
    const PortConfig *config = PortActiveConfig();
    SDL_Window *window = nullptr;
    SDL_GPUDevice *device = nullptr;
    if (config == nullptr || !Tesk_VideoGetPresentationDevice_SDL3GPU(&window, &device) || window == nullptr ||
        device == nullptr) {
        return;
    }
    h.window = window;
    PortSessionOptions session;
    PortSessionOptionsRead(&session);
    OverlayModelOpen(&h.model, config, &session);
}

// Activate, page and left/right keys ignore key repeat, so holding them fires once; up and down
// repeat so a list can be scrolled.
static int32_t KeyAction(SDL_Scancode key, bool repeat)
{
    switch (key) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_SPACE:
    case SDL_SCANCODE_KP_ENTER:
        return repeat ? 0 : kOverlayActivate;
    case SDL_SCANCODE_PAGEUP:
        return repeat ? 0 : kOverlayPreviousPage;
    case SDL_SCANCODE_PAGEDOWN:
        return repeat ? 0 : kOverlayNextPage;
    case SDL_SCANCODE_RIGHT:
        return repeat ? 0 : kOverlayIncrease;
    case SDL_SCANCODE_LEFT:
        return repeat ? 0 : kOverlayDecrease;
    case SDL_SCANCODE_DOWN:
        return kOverlayDown;
    case SDL_SCANCODE_UP:
        return kOverlayUp;
    default:
        return 0;
    }
}

// Gamepad buttons can only act on an open overlay or close it; only Esc opens it.
static int32_t GamepadAction(uint8_t button)
{
    switch (button) {
    case SDL_GAMEPAD_BUTTON_SOUTH:
        return kOverlayActivate;
    case SDL_GAMEPAD_BUTTON_EAST:
    case SDL_GAMEPAD_BUTTON_START:
        return kOverlayClose;
    case SDL_GAMEPAD_BUTTON_LEFT_SHOULDER:
        return kOverlayPreviousPage;
    case SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER:
        return kOverlayNextPage;
    case SDL_GAMEPAD_BUTTON_DPAD_UP:
        return kOverlayUp;
    case SDL_GAMEPAD_BUTTON_DPAD_DOWN:
        return kOverlayDown;
    case SDL_GAMEPAD_BUTTON_DPAD_LEFT:
        return kOverlayDecrease;
    case SDL_GAMEPAD_BUTTON_DPAD_RIGHT:
        return kOverlayIncrease;
    default:
        return 0;
    }
}

// Window coordinates to design units of the panel as last laid out.
static void Pointer(int32_t click, float x, float y)
{
    // The layout is in pixels, so window coordinates are scaled by pixel density first. With
    // density 2, a click at (100, 50), left 40, top 20 and scale 2 lands at (80, 40).
    OverlayHost &h = g_overlayHost;
    if (!(h.layout.scale > 0.0f)) {
        return; // not laid out yet
    }
    if (h.window != nullptr) {
        const float density = SDL_GetWindowPixelDensity(h.window);
        if (density > 0.0f) {
            x *= density;
            y *= density;
        }
    }
    OverlayModelPointer(&h.model, click, NowMs(), (x - (float)h.layout.left) / h.layout.scale,
                        (y - (float)h.layout.top) / h.layout.scale);
}

// The previous hook runs first, so it still sees every event; wasOpen is read before handling, so
// the event that closes the overlay is also swallowed.
static int OnEvent(const SDL_Event *event)
{
    OverlayHost &h = g_overlayHost;
    int result = 0;
    if (h.previousEvent != nullptr) {
        result = h.previousEvent(event);
    }
    const int32_t wasOpen = h.model.open;
    switch (event->type) {
    case SDL_EVENT_KEY_DOWN:
        if (event->key.scancode == SDL_SCANCODE_ESCAPE) {
            if (!event->key.repeat) {
                OpenOrClose();
            }
        } else if (h.model.open) {
            const int32_t action = KeyAction(event->key.scancode, event->key.repeat);
            if (action != 0) {
                OverlayModelDo(&h.model, action, NowMs());
            }
        }
        break;
    case SDL_EVENT_MOUSE_MOTION:
        if (h.model.open) {
            Pointer(0, event->motion.x, event->motion.y);
        }
        break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        if (h.model.open && event->button.button == SDL_BUTTON_LEFT) {
            Pointer(1, event->button.x, event->button.y);
        }
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        if (h.model.open) {
            const int32_t action = GamepadAction(event->gbutton.button);
            if (action != 0) {
                OverlayModelDo(&h.model, action, NowMs());
            }
        }
        break;
    default:
        break;
    }
    // The overlay owns every event from the one that opens it to the one
    // that closes it: none of their keys and buttons reach the game.
    return result != 0 || wasOpen || h.model.open ? 1 : 0;
}

// The previous renderer draws first, so the panel lies on top. The panel is drawn only after a
// tick has created the pipeline and texture and recorded a window size.
static void OnRender(SDL_GPUCommandBuffer *cmd, SDL_GPURenderPass *pass)
{
    OverlayHost &h = g_overlayHost;
    if (h.previousRender != nullptr) {
        h.previousRender(cmd, pass);
    }
    if (h.model.open && h.pipeline != nullptr && h.texture != nullptr && h.windowWidth > 0) {
        OverlayGpuDraw(cmd, pass);
    }
}

// The hook setters return the earlier handlers, which are kept for chaining and for the test
// reset. The flag stops the hooks from chaining to themselves.
void PortGraphicsOverlayInstall(void)
{
    OverlayHost &h = g_overlayHost;
    if (h.installed) {
        return;
    }
    h.previousEvent = Tesk_OverlayEvent_SDL3(OnEvent);
    h.previousRender = Tesk_OverlayRender_SDL3GPU(OnRender);
    h.installed = 1;
}

int PortGraphicsOverlayActive(void)
{
    return g_overlayHost.model.open ? 1 : 0;
}

// Runs on every tick, even when closed, so changes made just before closing still apply. A video
// change goes through ModernApplyConfig, and the model then adopts whatever config became active.
static void HandOver(OverlayModel *model)
{
    const OverlayPending pending = OverlayModelTakePending(model, NowMs());
    if (pending.video) {
        ModernApplyConfig(&model->config);
        OverlayModelAdopt(model, PortActiveConfig());
    }
    if (pending.session) {
        PortSessionOptionsApply(&model->session);
    }
    if (OverlayModelTakeQuit(model)) {
        SDL_Event quit;
        memset(&quit, 0, sizeof(quit));
        // The quit request enters the normal event queue, so the main loop leaves by its usual
        // path.
        quit.type = SDL_EVENT_QUIT;
        SDL_PushEvent(&quit);
    }
}

// Repaints only when the window size or layout changed, or when the model is dirty. The order is
// resize, paint, then upload.
void PortGraphicsOverlayTick(void)
{
    OverlayHost &h = g_overlayHost;
    HandOver(&h.model);
    SDL_Window *window = nullptr;
    SDL_GPUDevice *device = nullptr;
    if (!h.model.open || !Tesk_VideoGetPresentationDevice_SDL3GPU(&window, &device) || window == nullptr ||
        device == nullptr) {
        return;
    }
    h.window = window;
    int width = 0;
    int height = 0;
    if (!SDL_GetWindowSizeInPixels(window, &width, &height) || width <= 0 || height <= 0 || !OverlayFontReady()) {
        return;
    }
    OverlayLayout layout;
    OverlayComputeLayout(OverlayModelRowCount(&h.model), width, height, &layout);
    if (width == h.windowWidth && height == h.windowHeight && layout.width == h.layout.width &&
        layout.height == h.layout.height) {
        if (!h.model.dirty) {
            return;
        }
    } else {
        // A new size or layout forces a repaint through dirty.
        h.windowWidth = width;
        h.windowHeight = height;
        h.layout = layout;
        h.model.dirty = 1;
    }
    // On failure dirty stays set, so the next tick tries again.
    if (!OverlaySurfaceResize(&h.surface, h.layout.width, h.layout.height)) {
        return;
    }
    OverlayPaint(&h.surface, &h.model, &h.layout);
    if (OverlayGpuPrepare(window, device)) {
        OverlayGpuUpload();
    }
    const char *dump = RuntimeConfigGet(kDumpKey);
    if (dump != nullptr && dump[0] != 0) {
        OverlaySurfaceDump(&h.surface, dump);
    }
    h.model.dirty = 0;
}

OverlayModel *PortGraphicsOverlayModelForTests(void)
{
    return &g_overlayHost.model;
}

const OverlayLayout *PortGraphicsOverlayLayoutForTests(void)
{
    return &g_overlayHost.layout;
}

const OverlaySurface *PortGraphicsOverlaySurfaceForTests(void)
{
    return &g_overlayHost.surface;
}

// The GPU objects are released first, the earlier hooks are restored, and then the host is zeroed
// so a later install starts fresh.
void PortGraphicsOverlayResetForTests(void)
{
    PortGraphicsOverlayReleaseGpu();
    OverlayHost &h = g_overlayHost;
    if (h.installed) {
        Tesk_OverlayEvent_SDL3(h.previousEvent);
        Tesk_OverlayRender_SDL3GPU(h.previousRender);
    }
    OverlaySurfaceRelease(&h.surface);
    memset(&h, 0, sizeof(h));
}
