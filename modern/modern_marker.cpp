// Marker captures: on the M key's press edge or at configured frames a
// burst of four markers starts, each a complete set of files describing
// one presented frame, under the state directory's "markers". The first
// marker number follows the markers already there, and every marker file
// is created exclusively: nothing of an earlier marker is overwritten.
#include "modern/modern_local.h"
#include "port/base/platform_paths.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "render/game_render_world.h"
#include "tesk/src/platform/video.h"

#include <SDL3/SDL_keyboard.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum : int32_t {
    kMarkerLimitMax = 10000,
    // The upper bound of the frame, interval and probe settings; the marker limit alone is held to
    // 10000.
    kMarkerSettingMax = 2147483647,
    // The sampled video-memory texture is written at 1024 x 512, the size info.txt states for it.
    kMarkerVramWidth = 1024,
    kMarkerVramHeight = 512,
    // Environment palette slots, three bytes each.
    kMarkerPaletteSlots = 9,
};

// read guards the one-time read of the settings; made counts automatic triggers against limit.
struct MarkerState {
    int32_t read;
    char directory[kModernMarkerPathSize];
    int32_t directoryReady;
    int32_t nextIndex; // -1 until probed
    int32_t burst;     // markers of the burst still to write
    ModernKeyEdge keyEdge;
    int32_t every, limit, made;
    int64_t nextAuto; // -1 none
};

static MarkerState s_marker;

void ModernDiagnosticsResetForTests(void)
{
    // Zeroing read makes the next Triggered read the settings again and sets nextIndex back to -1,
    // so the directory is probed afresh.
    s_marker = MarkerState{};
    ModernDumpResetForTests();
}

// name := directory/marker-index-suffix; false when it does not fit.
static bool MarkerName(char *out, const char *directory, int32_t index, const char *suffix)
{
    return ModernPathFormat(out, kModernMarkerPathSize, "%s/marker-%d-%s", directory, (int)index, suffix);
}

static int32_t FirstFreeIndex(const char *directory)
{
    int32_t next = 0;
    char path[kModernMarkerPathSize];
    // Every index below kModernMarkerProbeMax is probed, not just up to the first gap, so the
    // result is one past the highest marker with an info.txt: markers 0 and 3 give 4, and the gap
    // is never reused.
    for (int32_t i = 0; i < kModernMarkerProbeMax; i++) {
        if (MarkerName(path, directory, i, "info.txt") && access(path, F_OK) == 0) {
            next = i + 1;
        }
    }
    return next;
}

static bool EnsureDirectory(MarkerState *s)
{
    // A failure leaves directoryReady at 0, so the next trigger tries again.
    if (s->directoryReady) {
        return true;
    }
    char state[kModernMarkerPathSize];
    if (!PlatformUserStateDirectory(state, sizeof(state)) ||
        !ModernPathFormat(s->directory, sizeof(s->directory), "%s/markers", state) ||
        !PlatformEnsureDirectory(s->directory)) {
        return false;
    }
    s->directoryReady = 1;
    return true;
}

// The key's edge or the next automatic frame reached.
static bool Triggered(MarkerState *s, const CaptureSnapshot *capture)
{
    // The settings are read on the first call only; nextIndex -1 makes the first marker probe the
    // directory.
    if (!s->read) {
        s->read = 1;
        s->nextIndex = -1;
        s->nextAuto = RuntimeConfigInt("diagnostics.marker_frame", -1, 0, kMarkerSettingMax);
        s->every = RuntimeConfigInt("diagnostics.marker_every", 0, 0, kMarkerSettingMax);
        s->limit = RuntimeConfigInt("diagnostics.marker_limit", 0, 0, kMarkerLimitMax);
    }
    // The key is read on every call, even when the automatic frame fires, so its edge state stays
    // current.
    bool trigger = ModernKeyPressed(SDL_SCANCODE_M, &s->keyEdge) != 0;
    // Fires on the first present at or past nextAuto and schedules the next from the frame
    // reached. With marker_frame 100, every 50 and limit 3 it fires at 100, 150 and 200, then made
    // reaches 3 and nextAuto goes to -1; every 0 makes it fire once.
    if (s->nextAuto >= 0 && (int64_t)capture->frame >= s->nextAuto) {
        trigger = true;
        s->nextAuto = s->every > 0 ? (int64_t)capture->frame + s->every : -1;
        if (s->limit > 0 && ++s->made >= s->limit) {
            s->nextAuto = -1;
        }
    }
    return trigger;
}

static void WriteConsoleFrames(const char *directory, int32_t index)
{
    char path[kModernMarkerPathSize];
    int width = 0, height = 0;
    // The captured frame is RGB at three bytes a pixel and the VRAM below two bytes a texel; both
    // are created exclusively, and each buffer is freed whether or not it was written.
    uint8_t *rgb = Tesk_VideoAllocCapturedFrame(&width, &height);
    if (rgb != nullptr && MarkerName(path, directory, index, "compat.ppm")) {
        ModernWritePpm(path, rgb, width, height, 3, 1);
    }
    free(rgb);
    uint16_t *vram = Tesk_VideoAllocCapturedVram(&width, &height);
    if (vram != nullptr && MarkerName(path, directory, index, "vram.raw")) {
        ModernWriteFileBytes(path, vram, (size_t)width * (size_t)height * sizeof(uint16_t), 1);
    }
    free(vram);
}

// A formed text written as the marker's file; 1 when both worked.
static int WriteMarkerText(ModernText *text, int formed, const char *directory, int32_t index, const char *suffix)
{
    char path[kModernMarkerPathSize];
    const bool named = MarkerName(path, directory, index, suffix);
    // ModernTextWrite is called on every path, with a null path when the name did not fit or the
    // text was not formed; the result is 1 only when all three held.
    const int written = ModernTextWrite(text, named && formed ? path : nullptr, 1);
    return written && named && formed;
}

// The prepared world, its draw dump and, with both probe coordinates, the
// depth probe.
static void WriteWorldFiles(const char *directory, int32_t index, const ModernDumpContext *context)
{
    char path[kModernMarkerPathSize];
    if (!MarkerName(path, directory, index, "world.bin") || !ModernWriteWorldFile(path, context->world, 1)) {
        fprintf(stderr, "zorv-port: marker %d render-world save failed\n", index);
    }
    ModernText text;
    FILE *file = ModernTextOpen(&text);
    if (!WriteMarkerText(&text, file != nullptr && ModernNativeGpuWriteDrawDump(file), directory, index,
                         "draws.txt")) {
        fprintf(stderr, "zorv-port: marker %d draw dump failed\n", index);
    }
    // The probe coordinates are read at each marker, and the probe is skipped unless both are set.
    const int32_t x = RuntimeConfigInt("diagnostics.marker_probe_x", -1, 0, kMarkerSettingMax);
    const int32_t y = RuntimeConfigInt("diagnostics.marker_probe_y", -1, 0, kMarkerSettingMax);
    if (x < 0 || y < 0) {
        return;
    }
    file = ModernTextOpen(&text);
    if (!WriteMarkerText(&text, file != nullptr && ModernNativeGpuWriteProbe(file, x, y, context->width,
                                                                             context->height),
                         directory, index, "probe.txt")) {
        fprintf(stderr, "zorv-port: marker %d probe failed\n", index);
    }
}

static void WriteInfoAndPalette(const char *directory, int32_t index, const CaptureSnapshot *capture,
                                const ModernDumpContext *context, int32_t images, int32_t sampledMatches)
{
    ModernText text;
    FILE *file = ModernTextOpen(&text);
    if (file != nullptr) {
        ModernWriteSceneInfoWorld(file, capture, context->width, context->height, context->fps, images,
                                  context->logicalWidth, context->world);
        fprintf(file, "sampledVram frame=%u matchesScene=%d width=1024 height=512 format=rgba8\n",
                context->sampledVramFrame, (int)sampledMatches);
    }
    // info.txt is the file FirstFreeIndex counts a marker by, and WriteMarker writes it after the
    // marker's other files.
    WriteMarkerText(&text, file != nullptr, directory, index, "info.txt");
    uint8_t palette[kMarkerPaletteSlots * 3];
    GameRenderWorldEnvironmentPalette(palette);
    file = ModernTextOpen(&text);
    for (int32_t slot = 0; file != nullptr && slot < kMarkerPaletteSlots; slot++) {
        fprintf(file, "slot %d = %d,%d,%d\n", (int)slot, palette[slot * 3], palette[slot * 3 + 1],
                palette[slot * 3 + 2]);
    }
    WriteMarkerText(&text, file != nullptr, directory, index, "palette.txt");
}

static void WriteMarker(const char *directory, int32_t index, const CaptureSnapshot *capture,
                        const ModernDumpContext *context, int32_t images)
{
    char path[kModernMarkerPathSize];
    // The renderer's picture is written only when images is set; the console frames, scene and
    // text files are written either way.
    if (images && MarkerName(path, directory, index, "modern.ppm")) {
        ModernWriteTextureFile(context->device, context->target, context->width, context->height, path,
                               kModernImagePpm, 1);
    }
    WriteConsoleFrames(directory, index);
    // Sampled VRAM counts only when its texture exists and was sampled on this same frame;
    // otherwise the marker logs it and writes no vram-sampled file.
    const int32_t sampledMatches =
        context->sampledVram != nullptr && context->sampledVramFrame == capture->frame ? 1 : 0;
    if (!sampledMatches) {
        fprintf(stderr, "zorv-port: marker %d sampled VRAM unavailable for frame %u\n", index, capture->frame);
    } else if (!MarkerName(path, directory, index, "vram-sampled.rgba") ||
               !ModernWriteTextureFile(context->device, context->sampledVram, kMarkerVramWidth, kMarkerVramHeight,
                                       path, kModernImageRgba, 1)) {
        fprintf(stderr, "zorv-port: marker %d sampled VRAM save failed\n", index);
    }
    if (MarkerName(path, directory, index, "scene.bin")) {
        // scene.bin holds the capture's raw bytes.
        ModernWriteFileBytes(path, capture, sizeof(CaptureSnapshot), 1);
    }
    if (context->world != nullptr) {
        WriteWorldFiles(directory, index, context);
    }
    WriteInfoAndPalette(directory, index, capture, context, images, sampledMatches);
    fprintf(stderr, "zorv-port: marker %d saved (frame=%u scene=%d timer=%d)\n", index, capture->frame,
            capture->scene, capture->timer);
}

void ModernDiagnosticsCheckMarker(const CaptureSnapshot *capture, const ModernDumpContext *context, int32_t images)
{
    MarkerState *s = &s_marker;
    // A trigger sets the burst to kModernMarkerBurst, restarting it even mid-burst, and dumps the
    // history ring once into the marker directory; a directory that cannot be made cancels the
    // burst.
    if (Triggered(s, capture)) {
        s->burst = kModernMarkerBurst;
        if (!EnsureDirectory(s)) {
            fprintf(stderr, "zorv-port: cannot create marker directory\n");
            s->burst = 0;
        } else if (context->history != nullptr) {
            ModernHistoryDump(context->device, context->history, s->directory);
        }
    }
    // Each call writes at most one marker, so a burst spans consecutive presents, each of its own
    // frame.
    if (s->burst <= 0 || !s->directoryReady) {
        return;
    }
    // The directory is probed once per state; after that the index just counts up.
    if (s->nextIndex < 0) {
        s->nextIndex = FirstFreeIndex(s->directory);
    }
    s->burst--;
    WriteMarker(s->directory, s->nextIndex++, capture, context, images);
}
