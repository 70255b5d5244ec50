// The player's video and renderer settings record.
#pragma once

#include <stdint.h>

struct PortConfig {
    int32_t modern;         // 0 classic presentation, 1 modern renderer
    float internal_scale;   // 0.5..16
    int32_t aspect;         // 0 automatic, 1 4:3, 2 16:9
    int32_t fps;            // -1 display refresh, 0 logic rate, 1..1000 fixed
    float draw_distance;    // 0..16
    int32_t texture_filter; // 0 nearest, 1 linear
    int32_t post;           // 0 none, 1 FXAA
    int32_t grading;        // 0 off, 1 vibrant
    int32_t ssao;           // 0 off, 1 on
    int32_t shadows;        // 0 off, 1 standard, 2 high
    int32_t car_lights;     // 0 off, 1 on
};
static_assert(sizeof(PortConfig) == 44, "PortConfig is eleven 32-bit fields");

enum {
    kPortAspectAuto = 0,
    kPortAspect4x3 = 1,
    kPortAspect16x9 = 2,
};

void PortConfigDefaults(PortConfig *config);
int PortConfigApplyRuntime(PortConfig *config);
void PortConfigSetActive(const PortConfig *config);
PortConfig *PortActiveConfig(void);
int32_t PortMirrorFarDepth(int32_t depth);

// Test-only: forgets the active record and the mirror multiplier.
void PortConfigResetForTests(void);
