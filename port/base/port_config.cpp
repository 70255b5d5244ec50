/*
 * Holds the video settings record: its defaults, the table-driven parsing of "video." values from
 * the settings store, and the process-wide active copy. The expected order is PortConfigDefaults,
 * then PortConfigApplyRuntime, then PortConfigSetActive. PortActiveConfig falls back to defaults
 * when nothing was set. The mirror draw-distance multiplier is read once, on first use, and then
 * clamps scaled far depths.
 */
#include "port/base/port_config.h"

#include "port/base/runtime_config.h"
#include "port/base/runtime_parse.h"

#include <stdio.h>
#include <string.h>

// Bounds on the scaled mirror far depth, in the same units as the depth passed in.
static const int32_t kMirrorDepthMin = 4096;
static const int32_t kMirrorDepthMax = 81920;

static PortConfig s_activeConfig;
static int s_activeReady;
// A negative value means not loaded yet. Once loaded it is 1 or a value in 0.25..8.
static float s_mirrorMultiplier = -1.0f;

void PortConfigDefaults(PortConfig *config)
{
    if (config == nullptr) {
        return;
    }
    config->modern = 1;
    config->internal_scale = 4.0f;
    config->aspect = kPortAspect16x9;
    // -1 is the value of the word "vsync".
    config->fps = -1;
    config->draw_distance = 1.0f;
    config->texture_filter = 1;
    config->post = 1;
    config->grading = 1;
    config->ssao = 1;
    config->shadows = 2;
    config->car_lights = 1;
}

struct VideoWord {
    const char *word;
    int32_t value;
};

// The accepted words of one enumerated setting; a null list means a number
// (float field) and the bloom key accepts anything.
struct VideoSetting {
    const char *key;
    const VideoWord *words;
    int wordCount;
    int32_t *(*intField)(PortConfig *);
    float *(*floatField)(PortConfig *);
    float min;
    float max;
};

static const VideoWord kRendererWords[] = {{"compat", 0}, {"classic", 0}, {"modern", 1}};
static const VideoWord kAspectWords[] = {{"auto", kPortAspectAuto}, {"4:3", kPortAspect4x3}, {"16:9", kPortAspect16x9}};
static const VideoWord kFpsWords[] = {{"logic", 0}, {"vsync", -1}};
static const VideoWord kFilterWords[] = {{"nearest", 0}, {"linear", 1}};
static const VideoWord kPostWords[] = {{"none", 0}, {"fxaa", 1}};
static const VideoWord kGradingWords[] = {{"off", 0}, {"vibrant", 1}};
static const VideoWord kOnOffWords[] = {{"off", 0}, {"on", 1}};
static const VideoWord kShadowWords[] = {{"off", 0}, {"standard", 1}, {"high", 2}};

// A lambda without captures converts to the plain function pointer that the field expects.
// INT_FIELD and FLOAT_FIELD each fill the other accessor with null.
#define WORDS(list) list, (int)(sizeof(list) / sizeof(list[0]))
#define INT_FIELD(name) [](PortConfig *c) { return &c->name; }, nullptr
#define FLOAT_FIELD(name) nullptr, [](PortConfig *c) { return &c->name; }

// The bloom entry has no field, so any value is counted as accepted and changes nothing.
static const VideoSetting kVideoSettings[] = {
    {"video.renderer", WORDS(kRendererWords), INT_FIELD(modern), 0, 0},
    {"video.internal_scale", nullptr, 0, FLOAT_FIELD(internal_scale), 0.5f, 16.0f},
    {"video.aspect", WORDS(kAspectWords), INT_FIELD(aspect), 0, 0},
    {"video.fps", WORDS(kFpsWords), INT_FIELD(fps), 1, 1000},
    {"video.draw_distance", nullptr, 0, FLOAT_FIELD(draw_distance), 0.0f, 16.0f},
    {"video.texture_filter", WORDS(kFilterWords), INT_FIELD(texture_filter), 0, 0},
    {"video.post", WORDS(kPostWords), INT_FIELD(post), 0, 0},
    {"video.bloom", nullptr, 0, nullptr, nullptr, 0, 0},
    {"video.grading", WORDS(kGradingWords), INT_FIELD(grading), 0, 0},
    {"video.ssao", WORDS(kOnOffWords), INT_FIELD(ssao), 0, 0},
    {"video.shadows", WORDS(kShadowWords), INT_FIELD(shadows), 0, 0},
    {"video.car_lights", WORDS(kOnOffWords), INT_FIELD(car_lights), 0, 0},
};

// 1 when the value was accepted (and written into the record).
static int ApplyVideoSetting(const VideoSetting &setting, const char *value, PortConfig *config)
{
    if (setting.floatField != nullptr) {
        // The text is parsed straight into the record's field, within min..max.
        return ParseFloat(value, setting.floatField(config), setting.min, setting.max);
    }
    if (setting.intField == nullptr) {
        return 1;
    }
    for (int i = 0; i < setting.wordCount; i++) {
        // Words match exactly and are case-sensitive. "compat" and "classic" both select 0.
        if (strcmp(value, setting.words[i].word) == 0) {
            *setting.intField(config) = setting.words[i].value;
            return 1;
        }
    }
    // Only the frame rate also takes a number: 1..1000 frames per second.
    if (setting.max > 0) {
        // "video.fps=60" matches no word and parses as 60. min and max were stored as floats and
        // are cast back to integers.
        return RuntimeParseInt(value, 10, (int32_t)setting.min, (int32_t)setting.max, setting.intField(config));
    }
    // An unknown word leaves the field as it was.
    return 0;
}

int PortConfigApplyRuntime(PortConfig *config)
{
    if (config == nullptr) {
        return 0;
    }
    int accepted = 0;
    for (const VideoSetting &setting : kVideoSettings) {
        const char *value = RuntimeConfigGet(setting.key);
        if (value != nullptr) {
            accepted += ApplyVideoSetting(setting, value, config);
        }
    }
    // The count of accepted values only. With fps=vsync and shadows=ultra the result is 1, and
    // shadows keeps its value.
    return accepted;
}

void PortConfigSetActive(const PortConfig *config)
{
    if (config == nullptr) {
        return;
    }
    // Copied by value, so later edits to the caller's record do not reach the active one.
    s_activeConfig = *config;
    s_activeReady = 1;
}

PortConfig *PortActiveConfig(void)
{
    if (!s_activeReady) {
        PortConfigDefaults(&s_activeConfig);
        s_activeReady = 1;
    }
    return &s_activeConfig;
}

static void MirrorMultiplierLoad(void)
{
    // Set before parsing, so an absent or rejected value leaves 1 and the store is never read
    // again.
    s_mirrorMultiplier = 1.0f;
    const char *value = RuntimeConfigGet("modern.mirror_distance");
    if (value == nullptr || value[0] == '\0') {
        return;
    }
    float multiplier = 1.0f;
    if (ParseFloat(value, &multiplier, 0.25f, 8.0f)) {
        s_mirrorMultiplier = multiplier;
        if (multiplier != 1.0f) {
            fprintf(stderr, "zorv-port: mirror draw distance x%.2f\n", (double)multiplier);
        }
    } else {
        fprintf(stderr, "zorv-port: ignoring invalid modern.mirror_distance=%s (expected 0.25..8)\n", value);
    }
}

int32_t PortMirrorFarDepth(int32_t depth)
{
    if (s_mirrorMultiplier < 0.0f) {
        MirrorMultiplierLoad();
    }
    // The product is computed in double so that a large depth cannot overflow int32. For example,
    // 20000 x 2 gives 40000, 20000 x 8 is held at 81920, and 8000 x 0.25 is raised to 4096.
    double scaled = (double)depth * (double)s_mirrorMultiplier;
    if (scaled < kMirrorDepthMin) {
        return kMirrorDepthMin;
    }
    if (scaled > kMirrorDepthMax) {
        return kMirrorDepthMax;
    }
    return (int32_t)scaled;
}

void PortConfigResetForTests(void)
{
    memset(&s_activeConfig, 0, sizeof(s_activeConfig));
    s_activeReady = 0;
    // -1 makes the next PortMirrorFarDepth read the setting again.
    s_mirrorMultiplier = -1.0f;
}
