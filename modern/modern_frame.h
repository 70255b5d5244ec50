// The front end's pacing and copies, open to tests and checks: the
// presentation clock, the sampled copy of video memory and the movie zoom.
#pragma once

#include <stdint.h>

struct SDL_GPUDevice;
struct SDL_GPUTexture;
struct SDL_Window;
struct PresentSourceRecord;

// Turns logic-frame times into an interpolation fraction and decides when
// a display-rate frame is due. Times in nanoseconds of SDL_GetTicksNS.
struct PresentationClock {
    uint64_t lastTime;     // last logic frame's time, 0 none
    uint64_t interval;     // measured logic-frame interval, 0 none
    int32_t lastFrame;     // -1 none
    uint64_t deadline;     // next present, 0 none
    uint64_t deadlineStep; // present interval the deadline was computed with
};

void ModernPresentationClockReset(PresentationClock *clock);
void ModernPresentationClockObserveFrame(PresentationClock *clock, int32_t frame, uint64_t now);
float ModernPresentationClockFraction(const PresentationClock *clock, uint64_t now);
int ModernPresentationClockDue(const PresentationClock *clock, uint64_t now, uint64_t interval);
void ModernPresentationClockPresented(PresentationClock *clock, uint64_t now, uint64_t interval);

// The display-rate present interval in nanoseconds for an fps setting, from
// the window's display when fps is not positive; source says "display" or
// "fallback".
uint64_t ModernPresentInterval(int32_t fps, SDL_Window *window, const char **source);

// A 1024 x 512 RGBA8 copy of video memory that the 2D replay samples, kept
// per logic frame, texture revision and asset generation.
struct SampledVramSnapshot {
    int32_t frame;
    uint64_t revision;
    uint64_t generation;
    SDL_GPUTexture *texture;
    int32_t valid;
};

typedef SDL_GPUTexture *(*ModernVramCapture)(void *user);

// The recorded texture when all three keys match, else a new capture.
SDL_GPUTexture *ModernVramSnapshotForFrame(SampledVramSnapshot *snapshot, int32_t frame, uint64_t revision,
                                           uint64_t generation, ModernVramCapture capture, void *user);
SDL_GPUTexture *ModernVramSnapshotLookup(const SampledVramSnapshot *snapshot, int32_t frame, uint64_t revision,
                                         uint64_t generation);
void ModernVramSnapshotReset(SampledVramSnapshot *snapshot);
// Copies the source into *destination, made on first use: 1, or 0.
int ModernVramSnapshotCopy(SDL_GPUDevice *device, SDL_GPUTexture *source, SDL_GPUTexture **destination);
// The backend's video memory copied into the renderer's own texture.
SDL_GPUTexture *ModernCaptureVramSnapshot(void *user);
// The renderer's sampled snapshot and how many copies it made, for tests.
SampledVramSnapshot *ModernSampledVram(void);
uint64_t ModernSampledVramCopies(void);

// The movie picture cropped to fill the window, into the present record:
// 1, or 0 when there is nothing to zoom.
int ModernFmvZoomPresent(SDL_GPUDevice *device, SDL_Window *window, PresentSourceRecord *record);

// Releases the zoom texture with a device, else only forgets it.
void ModernFmvZoomRelease(SDL_GPUDevice *device);

// The frame profile: 120 rendered frames per window.
enum {
    kModernProfileWindow = 120,
    kModernProfileP95 = 114, // the sorted interval taken as the 95th percentile
};

struct ModernFrameProfileSample {
    uint64_t start, buildEnd, end; // ns: render begun, batches built, submitted
    uint64_t prepareNs;            // the world's preparation before the render
    uint32_t faces, vertices, batches;
};

struct ModernFrameProfile {
    int32_t windowOpen;
    uint32_t frames;
    uint64_t windowStart, previousEnd, presentsAtStart;
    uint64_t intervals[kModernProfileWindow];
    uint64_t buildNs, submitNs, prepareNs;
    uint64_t faces, vertices, batches;
};

// Means per frame and the window's rates; intervals in ms.
struct ModernFrameProfileReport {
    uint32_t frames;
    double buildMs, submitMs, prepareMs, faces, vertices, batches;
    double renderFps, p95Ms, maxMs, queuedFps;
};

void ModernFrameProfileReset(ModernFrameProfile *profile);
// Adds one rendered frame; 1 with the report filled when it closed the
// window (the next one starts at its end). presentedFrames is the
// backend's running count of presents.
int ModernFrameProfileAdd(ModernFrameProfile *profile, const ModernFrameProfileSample *sample,
                          uint64_t presentedFrames, ModernFrameProfileReport *report);
