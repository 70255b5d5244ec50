// The periodic and one-shot dump of the presented frame
// (diagnostics.modern_dump): every so many frames the displayed target and
// optionally its scene info, or once the target with the capture, the
// prepared world and its draw spans. The settings are read once; dumps are
// replaced whole, since a later dump may write the same names again.
#include "modern/modern_local.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"

#include <stdio.h>

// This is the largest int32_t value, used as the upper bound for every numeric dump setting.
static const int32_t kDumpSettingMax = 2147483647;

struct DumpState {
    // Once set, the settings are never reread until ModernDumpResetForTests clears the state.
    int32_t read;
    char path[kModernDumpPathSize]; // empty: no dumps
    // A frame, scene or timer value of -1 turns that gate off. An every of 0 selects the one-shot
    // dump instead of periodic ones.
    int32_t frame, every, scene, timer;
    int32_t info, withScene;
    int64_t lastFrame; // -1 none
    int32_t done;      // the one-shot dump
};

static DumpState s_dump;

// The draw dump formed in memory and written; 1 when both worked.
static int WriteDrawDump(const char *path)
{
    ModernText text;
    FILE *file = ModernTextOpen(&text);
    const int dumped = file != nullptr && ModernNativeGpuWriteDrawDump(file);
    // The path is passed only when the dump was formed, and the result is 1 only if both forming
    // and writing worked.
    return ModernTextWrite(&text, dumped ? path : nullptr, 0) && dumped;
}

static void ReadDumpSettings(DumpState *d)
{
    d->read = 1;
    d->lastFrame = -1;
    const char *path = RuntimeConfigGet("diagnostics.modern_dump");
    if (path != nullptr && path[0] != '\0') {
        // An over-long path turns off all dumps rather than using a truncated name.
        if (!ModernPathFormat(d->path, sizeof(d->path), "%s", path)) {
            fprintf(stderr, "zorv-port: modern dump path longer than %d characters; no dumps\n",
                    kModernDumpPathSize - 1);
            d->path[0] = '\0';
        }
    }
    d->frame = RuntimeConfigInt("diagnostics.modern_dump_frame", -1, 0, kDumpSettingMax);
    d->every = RuntimeConfigInt("diagnostics.modern_dump_every", 0, 0, kDumpSettingMax);
    d->scene = RuntimeConfigInt("diagnostics.modern_dump_scene_id", -1, 0, kDumpSettingMax);
    d->timer = RuntimeConfigInt("diagnostics.modern_dump_timer", -1, 0, kDumpSettingMax);
    d->info = RuntimeConfigEnabled("diagnostics.modern_dump_info");
    d->withScene = RuntimeConfigEnabled("diagnostics.modern_dump_scene");
}

static void PeriodicDump(DumpState *d, const CaptureSnapshot *capture, const ModernDumpContext *context)
{
    // After the first dump, the next waits until the frame reaches lastFrame + every. For example,
    // with every 30 after frame 100, frames 101 to 129 are skipped and 130 dumps.
    if (d->lastFrame >= 0 && (int64_t)capture->frame < d->lastFrame + d->every) {
        return;
    }
    char path[kModernDumpPathSize];
    // The frame is zero-padded to six digits, as in base-000130.ppm. If the name does not fit or
    // the image fails, lastFrame is kept, so the next frame tries again.
    if (!ModernPathFormat(path, sizeof(path), "%s-%06u.ppm", d->path, capture->frame) ||
        !ModernWriteTexturePpm(context->device, context->target, context->width, context->height, path)) {
        return;
    }
    d->lastFrame = capture->frame;
    if (!d->info) {
        return;
    }
    const int fits = ModernPathFormat(path, sizeof(path), "%s-%06u.info.txt", d->path, capture->frame);
    ModernText text;
    FILE *file = ModernTextOpen(&text);
    const int formed = file != nullptr && ModernWriteSceneInfoWorld(file, capture, context->width, context->height,
                                                                    context->fps, 1, context->logicalWidth,
                                                                    context->world);
    // A failed info file is only reported; the image and lastFrame stay as they are.
    if (!(ModernTextWrite(&text, fits && formed ? path : nullptr, 0) && formed && fits)) {
        fprintf(stderr, "zorv-port: cannot save dump info: %s\n", path);
    }
}

static void OneShotDump(DumpState *d, const CaptureSnapshot *capture, const ModernDumpContext *context)
{
    // The one-shot image goes to the configured path itself, with no frame suffix.
    if (ModernWriteTexturePpm(context->device, context->target, context->width, context->height, d->path)) {
        fprintf(stderr, "zorv-port: modern dump frame=%u -> %s\n", capture->frame, d->path);
    }
    char path[kModernDumpPathSize];
    if (d->withScene) {
        if (ModernPathFormat(path, sizeof(path), "%s.scene.bin", d->path)) {
            // The snapshot struct is written as raw bytes, and a failure here is not reported.
            ModernWriteFileBytes(path, capture, sizeof(CaptureSnapshot), 0);
        }
        if (context->world != nullptr) {
            if (!ModernPathFormat(path, sizeof(path), "%s.world.bin", d->path) || !ModernWriteWorldFile(path, context->world, 0)) {
                fprintf(stderr, "zorv-port: render-world dump failed: %s\n", path);
            }
            if (!ModernPathFormat(path, sizeof(path), "%s.draws.txt", d->path) || !WriteDrawDump(path)) {
                fprintf(stderr, "zorv-port: draw dump failed: %s\n", path);
            }
        }
    }
    // The repeat setting is read at the one-shot dump itself, not with the other settings.
    const int32_t repeat = RuntimeConfigInt("diagnostics.modern_prepare_repeat", 0, 0, kModernPrepareRepeatMax);
    if (repeat != 0) {
        if (!ModernNativeGpuBenchmarkPrepare(stderr, repeat)) {
            fprintf(stderr, "zorv-port: live preparation benchmark refused (requires complete world and disabled "
                            "performance/asset traces)\n");
        } else if (d->withScene && (!ModernPathFormat(path, sizeof(path), "%s.restored.draws.txt", d->path) || !WriteDrawDump(path))) {
            fprintf(stderr, "zorv-port: draw dump failed: %s\n", path);
        }
    }
    // The flag is set whatever failed above, so the one-shot dump never repeats.
    d->done = 1;
}

void ModernDiagnosticsMaybeDump(const CaptureSnapshot *capture, const ModernDumpContext *context)
{
    DumpState *d = &s_dump;
    if (!d->read) {
        ReadDumpSettings(d);
    }
    // A dump needs a path, and every enabled gate must pass: the frame at least frame, the scene
    // equal, and the timer at least timer.
    if (d->path[0] == '\0' || d->done || (d->frame >= 0 && (int64_t)capture->frame < d->frame) ||
        (d->scene >= 0 && capture->scene != d->scene) || (d->timer >= 0 && capture->timer < d->timer)) {
        return;
    }
    if (d->every > 0) {
        PeriodicDump(d, capture, context);
    } else {
        OneShotDump(d, capture, context);
    }
}

void ModernDumpResetForTests(void)
{
    // Zeroing clears read, so the next call reads the settings again.
    s_dump = DumpState{};
}
