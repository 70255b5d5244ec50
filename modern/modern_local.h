// The modern renderer's own header: its one state record and the routines
// its files share. Nothing outside modern/ includes it.
#pragma once

#include "modern/modern_diagnostics.h"
#include "modern/modern_frame.h"
#include "modern/modern_overlay.h"
#include "modern/modern_pipelines.h"
#include "modern/modern_present.h"
#include "modern/modern_quality.h"
#include "port/base/port_config.h"
#include "render/render_snapshot.h"
#include "tesk/src/platform/video.h"

#include <stdint.h>

enum {
    kModernDefaultToggleKey = 67, // SDL's scancode of F10
};

struct RenderWorld;
struct RenderCamera;
struct CaptureSnapshot;
struct TrackTextureGeneration;

// A key read once a present: its state at the last read and the press
// serial of that read (0 before the first).
struct ModernKeyEdge {
    int32_t held;
    uint32_t since;
};

enum { kModernHistorySlots = 16 };

// The last 16 presented frames for the marker dump: each slot's picture,
// logic frame, world, retained video-memory generation, fraction (-1: a
// frame of the ring) and capture copy. Exists only with the modern
// presentation, marker capture and diagnostics.marker_history.
struct ModernFrameHistory {
    SDL_GPUTexture *textures[kModernHistorySlots];
    uint32_t frames[kModernHistorySlots];
    uint8_t filled[kModernHistorySlots];
    float fractions[kModernHistorySlots];
    RenderWorldSnapshot worlds[kModernHistorySlots];
    TrackTextureGeneration *generations[kModernHistorySlots];
    CaptureSnapshot *captures; // all 16 in one allocation
    int32_t width, height;
    int32_t next;
};

// What a present showed: nothing yet, the renderer's target, the movie
// zoom, video memory's own picture, or a texture of another source.
enum : int32_t { kModernShownNothing, kModernShownTarget, kModernShownZoom, kModernShownPlain, kModernShownOther };

struct ModernRenderer {
    PortConfig config;
    int32_t initialised;
    int32_t shutdownNeeded;
    int32_t exitHandlerRegistered;
    int32_t enabled;             // the modern presentation is in use
    int32_t classicEnhancements; // the classic presentation is the renderer's
    int32_t profileTiming;       // diagnostics.performance
    int32_t profileTrace;        // diagnostics.performance_trace
    int32_t classicTrace;        // diagnostics.classic_trace
    int32_t skyOnly;             // diagnostics.sky_only
    int32_t skyTrace;            // diagnostics.sky_trace
    int32_t markerCapture;       // diagnostics.marker_capture
    int32_t markerHistory;       // diagnostics.marker_history
    int32_t modernDump;          // diagnostics.modern_dump
    int32_t dumpOffscreen;       // diagnostics.modern_dump_offscreen
    int32_t classicDumpMidpoint; // diagnostics.classic_dump_midpoint
    int32_t fractionPercent;     // diagnostics.display_fraction_percent, -1 none
    int32_t occludedReported;    // the window's last reported state
    int32_t fmvZoom;             // video.fmv_zoom
    int32_t resourcesReady;
    int32_t nativeGpuReady;
    int32_t frameRendered;
    int32_t waitingForClassic;
    int32_t presentOffscreen;
    int32_t toggleKey; // SDL scancode
    ModernKeyEdge toggleEdge;
    ModernKeyEdge markEdge;
    // The restart diagnostic: its settings, read once, and restarts made.
    int32_t restartRead, restartCount, restartFrame, restartsMade;
    // Lent by the video backend; absent until it is up.
    SDL_Window *window;
    SDL_GPUDevice *device;
    int32_t deviceKindKnown; // the lent device's kind was asked and acted on
    int32_t softwareDevice;  // and it is a software one
    int32_t activeUnsaid;    // the active presentation's line waits for the kind
    // Each hook is put in once and stays until a shutdown finds it on top.
    int32_t overlayInitInstalled, presentSourceInstalled, overlayDestroyInstalled;
    OverlayInitHook previousOverlayInit;
    PresentSourceHook previousPresentSource;
    OverlayDestroyHook previousOverlayDestroy;
    int32_t lastRenderedFrame = -1;
    int32_t shown; // what the last present showed: kModernShown...
    uint32_t resourceGeneration;
    uint64_t reportedInterval; // the last present interval reported
    PresentationClock clock = {0, 0, -1, 0, 0};
    SampledVramSnapshot sampledVram;
    SDL_GPUTexture *sampledVramTexture;
    uint64_t sampledVramCopies;
    SDL_GPUTexture *fmvZoomTexture;
    uint32_t fmvZoomWidth, fmvZoomHeight;
    // The frame resources, made by the first present that needs them.
    ModernFrameSize size;
    SDL_GPUTexture *mainTarget, *mainDepth;
    SDL_GPUTexture *mirrorTarget, *mirrorDepth;
    OverlayGpu overlay;
    OverlayBatchList batches;
    int32_t setupFailureReported; // once until a set-up succeeds
    ModernFrameHistory history;
    int32_t historyReady;
    // The classic presentation's interpolation: the fraction toward the
    // current capture and the world whose sky it shows; none without.
    float classicFraction;
    const RenderWorld *classicSkyWorld;
    const RenderCamera *presentationCamera; // the frame's shown sky, or null
    int64_t incompleteReportedFrame = -1;   // the incomplete world's line, once a frame
    int64_t classicTraceFrame = -1;         // the motion's trace line, once a frame
    int32_t submitFailureFrame; // the injected failure's frame, -1 none
    int32_t submitFailureRead;
    // The frame profile (diagnostics.performance); the world's preparation
    // time of the frame being rendered.
    ModernFrameProfile profile;
    uint64_t prepareNs;
    int32_t frameTiming, frameTimingRead; // diagnostics.frame_timing, read once
    ModernQuality quality;                // the automatic quality step-down
};

extern ModernRenderer g_Modern;

// The backend's callbacks.
void ModernOverlayInit(SDL_Window *window, SDL_GPUDevice *device);
// Once a device is lent (at a start or by the backend): on a software
// device the quality settings not given start at the rung it holds.
void ModernDeviceKindCheck(void);
// The last rung of a software device's quality: the classic presentation
// drawn once a logic frame, each of its two fields unless given. *after
// gets the settings with it, text (may be null) the settings changed, as
// " video.fps=logic video.renderer=classic"; the result is how many (0
// none left to change).
int32_t ModernLastRungConfig(const PortConfig *config, uint32_t given, PortConfig *after, char *text, uint32_t size);
// The log's line of the active presentation and its toggle key.
void ModernSayActive(void);
// The other presentation put in use, as the toggle key does, without the
// line: 1 when it was (the modern one is refused without native assets).
int32_t ModernSwitchPresentation(void);
void ModernPresentSource(PresentSourceRecord *record);
void ModernOverlayDestroy(void);

// The restart diagnostic at its frames: 0 when a restart failed and the
// present is skipped.
int32_t ModernPresentRestartCheck(void);
// 1 on the press edge of the key (an SDL scancode), its state kept in
// edge. A tap since the last read counts as held for this read.
int32_t ModernKeyPressed(int32_t scancode, ModernKeyEdge *edge);
// With marker capture on, an M press writes the shown frame.
void ModernPresentMarkKey(void);
// The presented frame in the format its name asks for (a PNG for ".png",
// else a PPM), replacing path or created exclusively: 1 with the format's
// name, or 0 with why not.
int ModernCaptureFrameFile(const char *path, int32_t exclusive, const char **format, const char **why);

// Tests: the dump's settings read again, its state forgotten.
void ModernDumpResetForTests(void);
// A render world snapshot file, replacing the path or created exclusively:
// 1 written whole, 0 with nothing left.
int ModernWriteWorldFile(const char *path, const RenderWorld *world, int32_t exclusive);
// The frame history ring: made with the frame resources when wanted (a
// failure reports and leaves it off), filled after a frame's passes with
// the displayed target, dumped oldest first into a marker directory.
void ModernHistoryCreate(void);
void ModernHistoryRelease(void);
void ModernHistoryRecord(SDL_GPUCommandBuffer *cmd, const CaptureSnapshot *capture);
void ModernHistoryDump(SDL_GPUDevice *device, const ModernFrameHistory *history, const char *directory);

// The targets, the replay's GPU objects, its batch arrays and the post
// effects' objects released; with keepPipelines the pipelines stay.
void ModernReleaseFrameTargets(int32_t keepPipelines);
// Releases what the frame resources hold and clears the renderer's frame
// state; the next present that needs them makes them again. keepTextures
// leaves the native texture cache and every pipeline for a restart on the
// same device.
void ModernDestroyFrameResources(int32_t keepTextures);
// The overlay's GPU objects released, the GPU idle, the frame resources
// gone: before a device goes (keepTextures 0) or the presentation restarts
// on it (1).
void ModernReleaseDeviceWork(int32_t keepTextures);
// Initialised, and the modern presentation or the classic enhancements on;
// the tests' override aside.
int32_t ModernRendererActive(void);
// The native renderer's shadow tile for a shadows setting: 0, 1024, 2048.
int32_t ModernShadowTile(int32_t shadows);
// A rendered frame into the profile, with its start and batch-build end.
void ModernProfileFrame(const CaptureSnapshot *capture, uint64_t start, uint64_t buildEnd);
// The present interval for the current settings, reported when it changed.
uint64_t ModernCurrentPresentInterval(void);
// Settings put into effect as ModernApplyConfig does; with fromPlayer the
// fields changed become the player's, which the quality step-down leaves.
int ModernApplySettings(const PortConfig *pending, int32_t fromPlayer);
