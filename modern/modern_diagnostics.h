// The renderer's developer diagnostics: textures written as image files,
// the periodic and one-shot dump of the presented frame, marker captures
// with the frame history ring, the scene info text, the prepared world's
// draw dump and the depth probe's mathematics. None of it changes what is
// presented; every file is written whole or not at all.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

struct SDL_GPUDevice;
struct SDL_GPUTexture;
struct CaptureSnapshot;
struct RenderCamera;
struct RenderWorld;
struct ModernFrameHistory;

enum : int32_t {
    kModernImagePpm = 0,  // "P6\n%d %d\n255\n" and RGB bytes
    kModernImageRgba = 1, // the RGBA bytes, no header
    kModernImagePng = 2,  // an 8-bit RGB PNG
    kModernDumpPathSize = 512,    // dump names up to 511 characters
    kModernMarkerPathSize = 4096, // marker names up to 4,095
    kModernMarkerBurst = 4,
    kModernMarkerProbeMax = 1000, // marker-0..999-info.txt are probed
};

// printf into out: 1 when the whole text fits, else 0 (a name that does
// not fit names nothing).
int ModernPathFormat(char *out, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
// Bytes into path: exclusive creates it (an existing file fails), else it
// is replaced through a temporary beside it. 1 written whole, 0 with
// nothing left behind.
int ModernWriteFileBytes(const char *path, const void *data, size_t size, int32_t exclusive);
// width x height pixels of pixelBytes (3 or 4; RGB first, the rest
// dropped) as a binary PPM, written like ModernWriteFileBytes.
int ModernWritePpm(const char *path, const uint8_t *pixels, int32_t width, int32_t height, int32_t pixelBytes,
                   int32_t exclusive);
// The same pixels as an 8-bit RGB PNG (colour type 2, not interlaced),
// deflated by miniz, written like ModernWriteFileBytes.
int ModernWritePng(const char *path, const uint8_t *pixels, int32_t width, int32_t height, int32_t pixelBytes,
                   int32_t exclusive);
// The picture format a file's name asks for: kModernImagePng when it ends
// in ".png" (in any case), else kModernImagePpm; and that format's name as
// a log line gives it ("PNG", "PPM").
int32_t ModernImageFormatForName(const char *path);
const char *ModernImageFormatName(int32_t format);

// The texture's top-left width x height downloaded and written in a
// format (kModernImage*), replacing the path or created exclusively: 1, or
// 0 with nothing written (no device or texture, a non-positive size, an
// empty path, 2^30 pixels or more, any failure).
int ModernWriteTextureFile(SDL_GPUDevice *device, SDL_GPUTexture *texture, int32_t width, int32_t height,
                           const char *path, int32_t format, int32_t exclusive);
int ModernWriteTexturePpm(SDL_GPUDevice *device, SDL_GPUTexture *texture, int32_t width, int32_t height,
                          const char *path);
int ModernWriteTextureRgba(SDL_GPUDevice *device, SDL_GPUTexture *texture, int32_t width, int32_t height,
                           const char *path);

// A text formed in memory and then written whole.
struct ModernText {
    FILE *file; // null when memory ran out
    char *data;
    size_t size;
};
FILE *ModernTextOpen(ModernText *text);
// Writes the text when its stream saw no error (a null path writes
// nothing and answers 0); frees it either way.
int ModernTextWrite(ModernText *text, const char *path, int32_t exclusive);

// What the presenter hands over for one presented frame.
struct ModernDumpContext {
    SDL_GPUDevice *device;
    SDL_GPUTexture *target; // the displayed target
    int32_t width, height;
    SDL_GPUTexture *sampledVram; // null when not valid
    uint32_t sampledVramFrame;
    float logicalWidth;
    int32_t fps;
    const RenderWorld *world; // the prepared world, null none
    const ModernFrameHistory *history; // null without the ring
};

// The periodic and one-shot dump (diagnostics.modern_dump and its
// companions, read once) after a rendered frame.
void ModernDiagnosticsMaybeDump(const CaptureSnapshot *capture, const ModernDumpContext *context);
// The M key and automatic markers: a trigger starts a burst of four
// markers under the state directory's "markers", the history ring dumped
// first. images: the displayed target is written too.
void ModernDiagnosticsCheckMarker(const CaptureSnapshot *capture, const ModernDumpContext *context,
                                  int32_t images);
// The presenter's calls: the periodic dump after a rendered frame, the
// marker check with or without the displayed image, each with the context
// of the renderer's presented frame.
void ModernMaybeDump(const CaptureSnapshot *capture);
void ModernMarkerCheck(const CaptureSnapshot *capture, int32_t images);
// The mark key's work: the presented frame written exclusively as the
// first free "mark-%02d.ppm" of the configuration directory, with the
// report lines. The mark's number (1..999), 0 when none was written.
int32_t ModernWriteMark(void);

// Tests: settings read again, dump and marker state forgotten.
void ModernDiagnosticsResetForTests(void);

// The scene info text of the capture, the renderer's target and the
// prepared world: 1 unless the file reports an error.
int WriteSceneInfo(FILE *file, const CaptureSnapshot *capture, int32_t width, int32_t height, int32_t fps,
                   int32_t modernImage, float logicalWidth);
// The same with the world given (null: none).
int ModernWriteSceneInfoWorld(FILE *file, const CaptureSnapshot *capture, int32_t width, int32_t height,
                              int32_t fps, int32_t modernImage, float logicalWidth, const RenderWorld *world);

// The camera's rotation as a quaternion (x, y, z, w): its own when it has
// one, else made from its Euler angles. The draw dump and scene info show
// it.
void ModernCameraOrientation(const RenderCamera *camera, float quaternion[4]);

// The prepared world's spans and vertices; 1, or 0 without a prepared
// world or on a file error.
int ModernNativeGpuWriteDrawDump(FILE *file);
// Every drawn triangle under pixel (x, y) of a width x height target with
// its depth; 0 without a prepared world or for a pixel off the target.
int ModernNativeGpuWriteProbe(FILE *file, int32_t x, int32_t y, int32_t width, int32_t height);

enum : int32_t { kModernPrepareRepeatMax = 10000 };
// Prepares the prepared world again repeats (1..10,000) times as new
// frames and writes one line of its times to file: 1, or 0 when it refuses
// (no complete prepared world with vertices and a camera, performance or
// asset traces on) or a run left the world incomplete.
int ModernNativeGpuBenchmarkPrepare(FILE *file, int32_t repeats);

// A view-space point of the probe with its depth bias.
struct ModernProbePoint {
    float x, y, z; // view space, looking down -z
    float bias;
};

// The triangle clipped against the near plane z = -near: each vertex at or
// beyond it kept, each edge crossing it adding the crossing. The points
// written (0, 3 or 4).
int32_t ModernDepthProbeClipNear(const ModernProbePoint triangle[3], float near, ModernProbePoint out[4]);

// The projection a probe tests pieces with.
struct ModernProbeView {
    float scaleX, scaleY; // RenderPerspectiveScales
    float depthA, depthB; // RenderPerspectiveDepthTerms
    int32_t width, height;
};

// 1 when the centre of pixel (x, y) lies in the projected piece (either
// winding; each barycentric weight at least -1e-5) with *depth its device
// depth there; 0 when it misses or the piece's doubled screen area is
// below 1e-6.
int32_t ModernDepthProbeTriangle(const ModernProbeView *view, const ModernProbePoint piece[3], int32_t x,
                                 int32_t y, float *depth);
