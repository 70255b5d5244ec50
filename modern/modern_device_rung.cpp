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
//
// On more processors the count says too little: at the modern floor one
// idle eight-core machine ran a race at 17.8 logic frames a second of 25,
// another at 24.8 and its attract demo at 24.1. There the presentation
// starts modern at its floor, and the automatic quality takes the last
// rung when a scene measures short of its rate (modern_quality.cpp); the
// table below holds the rung's fields for both.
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
// it belongs to the last rung (at the start only on a machine of
// kSoftwareClassicCpus or fewer), that value put in place, and whether a
// record has it already.
static const struct {
    uint32_t field;
    const char *setting;
    int32_t lastRung;
    void (*lower)(PortConfig *config);
    bool (*lowered)(const PortConfig &config);
} kSoftwareRung[] = {
    {kQualityGivenScale, "video.internal_scale=1", 0, [](PortConfig *c) { c->internal_scale = 1.0f; },
     [](const PortConfig &c) { return c.internal_scale == 1.0f; }},
    {kQualityGivenShadows, "video.shadows=off", 0, [](PortConfig *c) { c->shadows = 0; },
     [](const PortConfig &c) { return c.shadows == 0; }},
    {kQualityGivenSsao, "video.ssao=off", 0, [](PortConfig *c) { c->ssao = 0; },
     [](const PortConfig &c) { return c.ssao == 0; }},
    {kQualityGivenPost, "video.post=none", 0, [](PortConfig *c) { c->post = 0; },
     [](const PortConfig &c) { return c.post == 0; }},
    {kQualityGivenFps, "video.fps=logic", 1, [](PortConfig *c) { c->fps = 0; },
     [](const PortConfig &c) { return c.fps == 0; }},
    {kQualityGivenRenderer, "video.renderer=classic", 1, [](PortConfig *c) { c->modern = 0; },
     [](const PortConfig &c) { return c.modern != 1; }},
};

// The setting's name appended to text, after a space.
static void AppendSetting(char *text, uint32_t size, const char *setting)
{
    if (text == nullptr || size == 0) {
        return;
    }
    const size_t used = strnlen(text, size - 1);
    snprintf(text + used, size - used, " %s", setting);
}

int32_t ModernLastRungConfig(const PortConfig *config, uint32_t given, PortConfig *after, char *text, uint32_t size)
{
    if (text != nullptr && size > 0) {
        text[0] = '\0';
    }
    if (config == nullptr || after == nullptr) {
        return 0;
    }
    *after = *config;
    int32_t changed = 0;
    for (const auto &rung : kSoftwareRung) {
        if (rung.lastRung && (given & rung.field) == 0 && !rung.lowered(*after)) {
            rung.lower(after);
            AppendSetting(text, size, rung.setting);
            changed++;
        }
    }
    return changed;
}

static void StartAtSoftwareRung(const char *deviceName)
{
    ModernRenderer &m = g_Modern;
    const int32_t small = Tesk_HostCpuCount() <= kSoftwareClassicCpus ? 1 : 0;
    char chosen[160] = "";
    for (const auto &rung : kSoftwareRung) {
        if ((m.quality.given & rung.field) == 0 && (small || !rung.lastRung)) {
            rung.lower(&m.config);
            AppendSetting(chosen, sizeof(chosen), rung.setting);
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
    // The line naming the active presentation follows (ModernDeviceKindCheck).
    if (m.enabled && m.config.modern == 0 && ModernSwitchPresentation()) {
        m.activeUnsaid = 1;
    }
}

void ModernDeviceKindCheck(void)
{
    ModernRenderer &m = g_Modern;
    if (!m.initialised) {
        return;
    }
    if (!m.deviceKindKnown) {
        VideoDeviceKind device;
        const int asked = Tesk_VideoGetDeviceKind(&device);
        if (asked == kVideoDeviceKindNoDevice) {
            return; // asked again when the backend lends its device
        }
        m.deviceKindKnown = 1;
        m.softwareDevice = asked == 0 && device.kind == kVideoDeviceSoftware ? 1 : 0;
        if (m.softwareDevice) {
            StartAtSoftwareRung(device.name[0] != '\0' ? device.name : "unnamed");
        }
    }
    // Only now is the presentation the start chose known for sure.
    if (m.activeUnsaid) {
        ModernSayActive();
    }
}
