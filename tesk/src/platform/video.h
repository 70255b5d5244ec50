// The SDK layer's window, presentation and pacing backend.
#pragma once

#include <stdint.h>

struct VideoStats {
    double frameMicroseconds;
    double presentMicroseconds;
    double targetFrameMicroseconds;
    uint64_t vsyncCount;
    uint32_t displayVsync;
    uint64_t presentedFrames;
};

int Tesk_VideoVSync(int mode);
int Tesk_VideoSetTargetFramerate(double fps);
int Tesk_VideoStats(VideoStats *out);
int Tesk_VideoSetAspectMode(int mode);
void Tesk_SetTitle(const char *title);

// A decoded movie picture (w × h packed RGB, 1..1024 × 1..240) written
// into both display buffers, centred vertically in each 240-line buffer
// with full 8-bit colour; 1 on success, 0 otherwise.
int Tesk_VideoUploadRgb24Frame(const uint8_t *rgb, int width, int height);

// All of video memory as 16-bit console pixels (width 1024, height 512),
// allocated with malloc for the caller to free; null without a GPU device.
uint16_t *Tesk_VideoAllocCapturedVram(int *width, int *height);
