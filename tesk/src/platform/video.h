// The SDK layer's window, presentation and pacing backend, and the calls the
// port makes around it: hooks, statistics and access to video memory.
#pragma once

#include <stdint.h>

struct SDL_Window;
struct SDL_GPUDevice;
struct SDL_GPUTexture;
struct SDL_GPUCommandBuffer;
struct SDL_GPURenderPass;
union SDL_Event;

struct VideoStats {
    double frameMicroseconds;   // last VSync(0) to VSync(0), limiter wait included
    double presentMicroseconds; // frame start to the end of its present
    double targetFrameMicroseconds;
    uint64_t vsyncCount;
    uint32_t displayVsync;      // 1 when the display's vsync paces (no limiter)
    uint64_t presentedFrames;
};

// What the GPU backend did since the process began, for profiling: a
// flushed batch is recorded with others, so passes stay few however many
// batches a frame flushes.
struct VideoGpuCounters {
    uint64_t batches;         // batches flushed with something in them
    uint64_t triangles;       // triangles of those batches
    uint64_t droppedBatches;  // batches thrown away undrawn (no device, ...)
    uint64_t renderPasses;    // render passes that drew batches
    uint64_t draws;           // draw calls of those passes
    uint64_t sampleRefreshes; // whole copies of video memory into the sample copy
    uint64_t uploads;         // upload commands of vertices, indices and texels
    uint64_t uploadBytes;
    uint64_t transferMaps;    // upload buffers mapped
    uint64_t transferCycles;  // maps that took a fresh upload buffer
    uint64_t submits;
    uint64_t waits;           // waits until the GPU finished
};

// What a present-source hook fills; zeroed before every call.
struct PresentSourceRecord {
    SDL_GPUTexture *texture; // null: present the video-memory display area
    uint32_t width;
    uint32_t height;
    float aspect;            // 0 or less: width / height
    int32_t filter;          // 1 linear, else nearest
    uint8_t skip;            // present nothing this frame
    uint8_t displaySync;     // lock presentation to the display's refresh
};

// Drawing area left, top, width, height; display area left, top; display
// width, height.
struct VideoCaptureState {
    int32_t drawLeft, drawTop, drawWidth, drawHeight;
    int32_t displayLeft, displayTop;
    int32_t displayWidth, displayHeight;
};

typedef void (*PresentSourceHook)(PresentSourceRecord *record);
typedef void (*OverlayInitHook)(SDL_Window *window, SDL_GPUDevice *device);
typedef void (*OverlayFrameHook)(void);
typedef void (*OverlayDestroyHook)(void);
// Sees every event before the backend; answers 1 when it took the event:
// the backend still handles it, but its keys and buttons press nothing for
// the game, and what went down in it reads released until let go
// (host_presses.h).
typedef int (*OverlayEventHook)(const SDL_Event *event);
typedef void (*OverlayRenderHook)(SDL_GPUCommandBuffer *cmd, SDL_GPURenderPass *pass);
// Called once when the window and GPU device cannot be started (never for
// a headless run), with SDL's reason; without a hook the SDK goes on
// without a window.
typedef void (*VideoStartFailedHook)(const char *reason);

// Each setter returns the hook it replaces; chaining is the caller's job.
PresentSourceHook Tesk_PresentSource_SDL3GPU(PresentSourceHook hook);
OverlayInitHook Tesk_OverlayInit_SDL3GPU(OverlayInitHook hook);
OverlayFrameHook Tesk_OverlayFrameCB(OverlayFrameHook hook);
OverlayRenderHook Tesk_OverlayRender_SDL3GPU(OverlayRenderHook hook);
OverlayEventHook Tesk_OverlayEvent_SDL3(OverlayEventHook hook);
OverlayDestroyHook Tesk_OverlayDestroyCB(OverlayDestroyHook hook);
VideoStartFailedHook Tesk_VideoStartFailedCB(VideoStartFailedHook hook);

// Mode 0 presents, drains events and paces (0); a positive mode gives the
// whole frames since the last VSync(0) times 256; a negative mode the low
// 16 bits of the VSync(0) count.
int Tesk_VideoVSync(int mode);
// One present without waiting for a swapchain image, then the events.
int Tesk_VideoPresentIntermediate(void);
int Tesk_VideoSetTargetFramerate(double fps);
int Tesk_VideoSetVsyncMode(int mode);
int Tesk_VideoStats(VideoStats *out);
// Copies the GPU counters: 0, or -1 for a null pointer.
int Tesk_VideoGpuCounters(VideoGpuCounters *out);
int Tesk_VideoSetAspectMode(int mode);
int Tesk_VideoSetDitheringMode(int mode);
int Tesk_VideoSetInternalResolution(int factor);
int Tesk_VideoGetInternalResolution(void);

void Tesk_SetTitle(const char *title);
struct VideoDisplaySize {
    int32_t width, height;
};
VideoDisplaySize Tesk_VideoGetDisplaySize(void);
int Tesk_VideoGetPresentationDevice_SDL3GPU(SDL_Window **window, SDL_GPUDevice **device);

// What kind of GPU device the backend opened: a software rasteriser (the
// CPU drawing through a Vulkan driver such as lavapipe) or anything else,
// and its name; the device is the one SDL's Vulkan backend takes.
enum : int32_t {
    kVideoDeviceHardware = 0,
    kVideoDeviceSoftware = 1,
};
struct VideoDeviceKind {
    int32_t kind;
    char name[256]; // the device's name as its driver gives it
};
// Failures of Tesk_VideoGetDeviceKind: it cannot be told means a driver
// other than Vulkan, no Vulkan loader, no instance, or no device listed that
// SDL's rules would take.
enum : int {
    kVideoDeviceKindNullPointer = -1,
    kVideoDeviceKindNoDevice = -2,
    kVideoDeviceKindUnknown = -3,
};
// 0 and the kind of the device in use, or a failure above.
int Tesk_VideoGetDeviceKind(VideoDeviceKind *out);
// Tests: answer this kind and name whatever the device (with or without
// one); a negative kind asks the device again.
void Tesk_VideoSetDeviceKindForTests(int32_t kind, const char *name);
void Tesk_VideoSetDrawArea(void);

// With on, every present that shows video memory's own picture (no present
// source's texture) keeps a copy of the part it shows; off releases it.
void Tesk_VideoKeepPlainPictures_SDL3GPU(int on);
// That copy and its size when the last present showed it, else null.
SDL_GPUTexture *Tesk_VideoKeptPlainPicture_SDL3GPU(uint32_t *width, uint32_t *height);
SDL_GPUTexture *Tesk_VideoGetVramTexture_SDL3GPU(void);
SDL_GPUTexture *Tesk_VideoSnapshotVramTexture_SDL3GPU(void);
// The displayed picture (or the page being drawn) as packed RGB24, w x h x 3
// bytes allocated with malloc for the caller to free; null on failure.
uint8_t *Tesk_VideoAllocCapturedFrame(int *width, int *height);
uint8_t *Tesk_VideoAllocCapturedDrawPage(int *width, int *height);
// All of video memory as 16-bit console pixels (width 1024, height 512),
// allocated with malloc for the caller to free; null without a GPU device.
uint16_t *Tesk_VideoAllocCapturedVram(int *width, int *height);
int Tesk_VideoGetCaptureState(VideoCaptureState *out);
// A decoded movie frame into both display buffers: 1, or 0.
int Tesk_VideoUploadRgb24Frame(const uint8_t *rgb, int width, int height);

// The texture-upload context, for the custom-course preview's textures: with
// 1, video memory as it stands is copied into the auxiliary texture and every
// LoadImage until 0 writes only there, leaving video memory itself as it was;
// primitives whose texture page asks for it sample the auxiliary copy.
void Tesk_GpuTextureUploadContext(int32_t on);
