// The quality a software GPU device can hold. With the CPU drawing through
// the Vulkan software driver, a race frame at the default settings takes
// seconds and the automatic step-down needs many minutes to get out of it,
// while at internal scale 1 with shadows, ambient occlusion and FXAA off
// the same frame takes about 12 ms. So once the backend lends its device
// and it is a software one, every one of those four settings the player
// did not give (in the settings file, with --set, in the environment or in
// the overlay) starts there, in either presentation, and the log says how
// to ask for more. The device exists only after the video settings were
// published, which is why this happens here and not at start-up; the frame
// resources are not made yet at either point where it runs, so the fields
// change in place. On any other device, or one that cannot be told, the
// settings stay as they are.
//
// With two processors or fewer even that rung does not hold a race: the
// driver's two rasteriser threads share them with the game, and a race ran
// at 17.8 logic frames a second of 25 in the modern presentation while the
// classic one held 25. The native world is most of a frame there: the
// processor time of one presented race frame (two busy cores) was 118 to
// 128 ms, 33 without the world's instances; 110 without the car lights or
// without grading, 89 with nearest filtering, 62 at internal scale 0.5 (a
// 212 x 120 picture, coarser than the console's) and 40 with all four,
// while the classic presentation's frame took 37 to 44 ms. The modern
// presentation at its cheapest is no cheaper than the classic one and
// looks worse, so there the classic presentation is the last rung: the
// console's own picture; F10, the overlay or video.renderer=modern give
// the other. It is drawn once a logic frame: with the display-rate frames
// between (two a logic frame at 60 Hz) it ran 17 to 20 logic frames a
// second on two shared cores, drawn once a logic frame 23 to 25.
#include "modern/modern.h"
#include "modern/modern_local.h"
#include "modern/modern_quality.h"
#include "port/base/port_config.h"
#include "tesk/src/platform/host_cpus.h"
#include "tesk/src/platform/video.h"

#include <stdio.h>
#include <string.h>

enum {
    kSoftwareClassicCpus = 2, // at most this many processors: the classic presentation
};

// The rung: each field, the setting that gives it its value there, whether
// it is lowered only on a machine of kSoftwareClassicCpus or fewer, and
// that value put in place.
static const struct {
    uint32_t field;
    const char *setting;
    int32_t smallMachine;
    void (*lower)(PortConfig *config);
} kSoftwareRung[] = {
    {kQualityGivenScale, "video.internal_scale=1", 0, [](PortConfig *c) { c->internal_scale = 1.0f; }},
    {kQualityGivenShadows, "video.shadows=off", 0, [](PortConfig *c) { c->shadows = 0; }},
    {kQualityGivenSsao, "video.ssao=off", 0, [](PortConfig *c) { c->ssao = 0; }},
    {kQualityGivenPost, "video.post=none", 0, [](PortConfig *c) { c->post = 0; }},
    {kQualityGivenFps, "video.fps=logic", 1, [](PortConfig *c) { c->fps = 0; }},
    {kQualityGivenRenderer, "video.renderer=classic", 1, [](PortConfig *c) { c->modern = 0; }},
};

static void StartAtSoftwareRung(const char *deviceName)
{
    ModernRenderer &m = g_Modern;
    const int32_t small = Tesk_HostCpuCount() <= kSoftwareClassicCpus ? 1 : 0;
    char chosen[160] = "";
    for (const auto &rung : kSoftwareRung) {
        if ((m.quality.given & rung.field) == 0 && (small || !rung.smallMachine)) {
            rung.lower(&m.config);
            const size_t used = strlen(chosen);
            snprintf(chosen + used, sizeof(chosen) - used, " %s", rung.setting);
        }
    }
    if (chosen[0] == '\0') {
        fprintf(stderr, "zorv-port: software GPU device (%s); the quality settings given stay\n", deviceName);
        return;
    }
    PortConfigSetActive(&m.config);
    ModernQualityRefresh();
    fprintf(stderr, "zorv-port: software GPU device (%s); quality starts at%s (give these settings for more)\n",
            deviceName, chosen);
    if (m.enabled && m.config.modern == 0) {
        ModernToggle();
    }
}

void ModernDeviceKindCheck(void)
{
    ModernRenderer &m = g_Modern;
    if (!m.initialised || m.deviceKindKnown) {
        return;
    }
    VideoDeviceKind device;
    const int asked = Tesk_VideoGetDeviceKind(&device);
    if (asked == kVideoDeviceKindNoDevice) {
        return; // asked again when the backend lends its device
    }
    m.deviceKindKnown = 1;
    if (asked == 0 && device.kind == kVideoDeviceSoftware) {
        StartAtSoftwareRung(device.name[0] != '\0' ? device.name : "unnamed");
    }
}
