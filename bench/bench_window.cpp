#include "bench/bench_window.h"

#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_window.h"
#include "tesk/src/platform/video.h"

#include <stdlib.h>
#include <sys/stat.h>

bool BenchStartWindow(benchmark::State &state)
{
    if (getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display");
        return false;
    }
    static const char kSoftwareDriver[] = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";
    struct stat info;
    if (stat(kSoftwareDriver, &info) == 0) {
        setenv("VK_ICD_FILENAMES", kSoftwareDriver, 1);
    }
    unsetenv("TESK_HEADLESS");
    // The renderer's benchmarks measure the settings they give, which the
    // start on this software driver would otherwise lower.
    Tesk_VideoSetDeviceKindForTests(kVideoDeviceHardware, "benchmark");
    if (!InitPlatform()) {
        state.SkipWithError("the platform did not start");
        return false;
    }
    Draw_SetDisplayMode(0x01); // 320 x 240
    Draw_DisplayEnable(1);
    return true;
}
