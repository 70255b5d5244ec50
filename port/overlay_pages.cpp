// The overlay's four pages of setting rows: each row maps its value names
// to a field of the pending video settings (Graphics) or of the pending
// session options (the other pages).
#include "port/overlay_model.h"

// Index of the table value closest to v, the earlier one on a tie.
static int32_t Nearest(float v, const float *table, int32_t count)
{
    // Scans the whole table and keeps the first smallest distance, because only a strictly smaller
    // distance replaces it. A value stored between two table entries therefore shows as the nearer
    // one, and a value exactly halfway shows as the lower index. For example, a chase height of
    // 1.125 is 0.125 from both 1.0 and 1.25, so it shows as index 1, "1x". The table must have at
    // least one entry, since table[0] is read before the loop. A NaN never compares smaller, so it
    // gives 0.
    int32_t best = 0;
    float bestDistance = v > table[0] ? v - table[0] : table[0] - v;
    for (int32_t i = 1; i < count; i++) {
        const float d = v > table[i] ? v - table[i] : table[i] - v;
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

static int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

// Turns any nonzero stored value into 1, so an on/off getter always returns a valid index into a
// two-name list.
static int32_t Flag(int32_t v)
{
    return v != 0 ? 1 : 0;
}

// Works only on true arrays; given a pointer it would divide the pointer size instead.
#define COUNT(a) ((int32_t)(sizeof(a) / sizeof((a)[0])))

// Index 0 is "Off" and 1 is "On"; every on/off row shares this list, and its setter stores that
// index directly.
static const char *const kOffOn[] = {"Off", "On"};

// Graphics.
static const char *const kRendererNames[] = {"Classic", "Modern"};
// The names and kScales match by index: the setter writes kScales[i], and the getter maps any
// stored scale back through Nearest. A stored 5 is halfway between 4 and 6, so it shows as "4x".
static const char *const kScaleNames[] = {"1x", "2x", "3x", "4x", "6x", "8x"};
static const float kScales[] = {1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f};
static const char *const kAspectNames[] = {"Match window", "Classic 4:3", "Widescreen 16:9"};
static const char *const kFpsNames[] = {"Display sync", "Original timing", "60 fps", "120 fps", "144 fps"};
// kFps is what the setter stores, and kFpsValues is the same list as floats for Nearest; the two
// must stay in the same order as kFpsNames. A stored 75 is 15 from 60 and 45 from 120, so it shows
// as "60 fps".
static const int32_t kFps[] = {-1, 0, 60, 120, 144};
static const float kFpsValues[] = {-1.0f, 0.0f, 60.0f, 120.0f, 144.0f};
static const char *const kFilterNames[] = {"Crisp pixels", "Smooth"};
static const char *const kPostNames[] = {"Off", "FXAA"};
static const char *const kGradingNames[] = {"Off", "Vibrant"};
static const char *const kShadowNames[] = {"Off", "Standard", "High"};
static const char *const kDistanceNames[] = {"0.5x", "1x", "1.5x", "2x", "3x", "4x"};
static const float kDistances[] = {0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f};

// Only a stored 1 reads as Modern; any other value shows as Classic. The setter always writes 0 or
// 1.
static int32_t GetRenderer(const OverlayModel *m) { return m->config.modern == 1 ? 1 : 0; }
static void SetRenderer(OverlayModel *m, int32_t i) { m->config.modern = Flag(i); }
static int32_t GetScale(const OverlayModel *m) { return Nearest(m->config.internal_scale, kScales, COUNT(kScales)); }
static void SetScale(OverlayModel *m, int32_t i) { m->config.internal_scale = kScales[i]; }
// Returns the stored aspect unchecked; PaintRow clamps an out-of-range index into the name list
// before showing it.
static int32_t GetAspect(const OverlayModel *m) { return m->config.aspect; }
static void SetAspect(OverlayModel *m, int32_t i) { m->config.aspect = i; }
static int32_t GetFps(const OverlayModel *m) { return Nearest((float)m->config.fps, kFpsValues, COUNT(kFpsValues)); }
static void SetFps(OverlayModel *m, int32_t i) { m->config.fps = kFps[i]; }
static int32_t GetFilter(const OverlayModel *m) { return Flag(m->config.texture_filter); }
static void SetFilter(OverlayModel *m, int32_t i) { m->config.texture_filter = i; }
// Like the renderer, only a stored 1 shows FXAA, while the setter normalises through Flag.
static int32_t GetPost(const OverlayModel *m) { return m->config.post == 1 ? 1 : 0; }
static void SetPost(OverlayModel *m, int32_t i) { m->config.post = Flag(i); }
static int32_t GetGrading(const OverlayModel *m) { return Flag(m->config.grading); }
static void SetGrading(OverlayModel *m, int32_t i) { m->config.grading = i; }
// Returns the stored level unchecked, relying on the painter's clamp as with the aspect.
static int32_t GetShadows(const OverlayModel *m) { return m->config.shadows; }
static void SetShadows(OverlayModel *m, int32_t i) { m->config.shadows = i; }
static int32_t GetSsao(const OverlayModel *m) { return Flag(m->config.ssao); }
static void SetSsao(OverlayModel *m, int32_t i) { m->config.ssao = i; }
static int32_t GetLights(const OverlayModel *m) { return Flag(m->config.car_lights); }
static void SetLights(OverlayModel *m, int32_t i) { m->config.car_lights = i; }
static int32_t GetDistance(const OverlayModel *m)
{
    return Nearest(m->config.draw_distance, kDistances, COUNT(kDistances));
}
static void SetDistance(OverlayModel *m, int32_t i) { m->config.draw_distance = kDistances[i]; }

// Entry order is row order on the Graphics tab. Each valueCount comes from the name list's own
// length, and each setter indexes its value table directly, so it depends on being called with an
// index below valueCount.
static const OverlaySetting kGraphics[] = {
    {"Renderer", "Classic replays the original console image; Modern draws the scene natively.",
     COUNT(kRendererNames), kRendererNames, GetRenderer, SetRenderer},
    {"Render resolution", "Higher values increase image detail and GPU load.", COUNT(kScaleNames), kScaleNames,
     GetScale, SetScale},
    {"Aspect ratio", "Menus keep their original layout.", COUNT(kAspectNames), kAspectNames, GetAspect, SetAspect},
    {"Frame rate", "Display sync follows your monitor. Original timing disables interpolation.", COUNT(kFpsNames),
     kFpsNames, GetFps, SetFps},
    {"Texture filtering", "Choose crisp pixels or smoother transitions.", COUNT(kFilterNames), kFilterNames,
     GetFilter, SetFilter},
    {"Anti-aliasing", "FXAA softens jagged edges.", COUNT(kPostNames), kPostNames, GetPost, SetPost},
    {"Color grading", "A more vibrant palette.", COUNT(kGradingNames), kGradingNames, GetGrading, SetGrading},
    {"Shadows", "Sun shadow detail. High uses the sharpest shadow maps.", COUNT(kShadowNames), kShadowNames,
     GetShadows, SetShadows},
    {"Ambient occlusion", "Soft contact shadows in creases and under cars.", COUNT(kOffOn), kOffOn, GetSsao,
     SetSsao},
    {"Car lights", "Headlights, tail lamps and brake lights. On follows day, night and tunnels.", COUNT(kOffOn),
     kOffOn, GetLights, SetLights},
    {"Draw distance", "Values above 1x may expose unfinished track geometry.", COUNT(kDistanceNames),
     kDistanceNames, GetDistance, SetDistance},
};

// Controls.
static const char *const kLinearityNames[] = {"0.5", "1.0", "1.5", "2.0"};
// Matches kLinearityNames by index; a stored linearity off the list shows as the nearest entry.
static const float kLinearities[] = {0.5f, 1.0f, 1.5f, 2.0f};
// Twenty-one entries, one for each 5% step from 0 to 100; index i means i * 5 percent.
static const char *const kStrengthNames[] = {"Off", "5%",  "10%", "15%", "20%", "25%", "30%",
                                             "35%", "40%", "45%", "50%", "55%", "60%", "65%",
                                             "70%", "75%", "80%", "85%", "90%", "95%", "100%"};

static int32_t GetAnalog(const OverlayModel *m) { return Flag(m->session.analogSteering); }
static void SetAnalog(OverlayModel *m, int32_t i) { m->session.analogSteering = i; }
static int32_t GetWheel(const OverlayModel *m) { return Flag(m->session.racingWheel); }
static void SetWheel(OverlayModel *m, int32_t i) { m->session.racingWheel = i; }
static int32_t GetLinearity(const OverlayModel *m)
{
    return Nearest(m->session.steeringLinearity, kLinearities, COUNT(kLinearities));
}
static void SetLinearity(OverlayModel *m, int32_t i) { m->session.steeringLinearity = kLinearities[i]; }
static int32_t GetFeedback(const OverlayModel *m) { return Flag(m->session.forceFeedback); }
static void SetFeedback(OverlayModel *m, int32_t i) { m->session.forceFeedback = i; }
// Rounds the stored percent to the nearest 5% step with (percent + 2) / 5. For example, 42 gives
// 44 / 5 = 8, "40%", and 43 gives 45 / 5 = 9, "45%". The two guards keep the result in 0..20: -7
// would give -5 / 5 = -1, and 103 would give 105 / 5 = 21.
static int32_t GetStrength(const OverlayModel *m)
{
    const int32_t percent = m->session.feedbackStrength;
    if (percent < -6) {
        return 0;
    }
    if (percent > 102) {
        return COUNT(kStrengthNames) - 1;
    }
    return (percent + 2) / 5;
}
// Index 20 stores 100, so a value set here always reads back as the same index.
static void SetStrength(OverlayModel *m, int32_t i) { m->session.feedbackStrength = i * 5; }

// Order is row order on the Controls tab; only Feedback strength uses a list other than off/on or
// the four linearities.
static const OverlaySetting kControls[] = {
    {"Analog steering", "Use a gamepad stick or wheel. Keyboard bindings stay in zorv-port.ini.", COUNT(kOffOn),
     kOffOn, GetAnalog, SetAnalog},
    {"Racing wheel", "A wheel replaces the gamepad while it is connected.", COUNT(kOffOn), kOffOn, GetWheel,
     SetWheel},
    {"Steering feel", "Higher values soften the middle of the stick. 0.5 is the default.", COUNT(kLinearityNames),
     kLinearityNames, GetLinearity, SetLinearity},
    {"Force feedback", "Steering forces on a wheel, rumble on a gamepad.", COUNT(kOffOn), kOffOn, GetFeedback,
     SetFeedback},
    {"Feedback strength", "Remembered with the pause-menu force feedback switch.", COUNT(kStrengthNames),
     kStrengthNames, GetStrength, SetStrength},
};

// Audio.
static const char *const kVolumeNames[] = {"Off", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                           "8",   "9", "10", "11", "12", "13", "14", "15"};

// The sixteen volume names cover 0..15, so a stored value outside that range shows as its nearer
// end; for example, 20 shows as "15".
static int32_t GetMusic(const OverlayModel *m) { return Clamp(m->session.musicVolume, 0, 15); }
static void SetMusic(OverlayModel *m, int32_t i) { m->session.musicVolume = i; }
static int32_t GetEffects(const OverlayModel *m) { return Clamp(m->session.effectsVolume, 0, 15); }
static void SetEffects(OverlayModel *m, int32_t i) { m->session.effectsVolume = i; }

// Both rows share the volume names, so each stores its index 0..15 as the volume itself.
static const OverlaySetting kAudio[] = {
    {"Music", "In-game music. Saved with the game, same as the sound menu.", COUNT(kVolumeNames), kVolumeNames,
     GetMusic, SetMusic},
    {"Effects", "Engine, skids and menu sounds. Saved with the game.", COUNT(kVolumeNames), kVolumeNames,
     GetEffects, SetEffects},
};

// View.
static const char *const kAnchorNames[] = {"Edges", "Center"};
// Each name list pairs with the float table below it by index; the getters map stored values back
// through Nearest.
static const char *const kChaseDistanceNames[] = {"0.75x", "1x", "1.5x", "2x", "3x"};
static const float kChaseDistances[] = {0.75f, 1.0f, 1.5f, 2.0f, 3.0f};
static const char *const kChaseHeightNames[] = {"0.75x", "1x", "1.25x", "1.5x", "2x"};
static const float kChaseHeights[] = {0.75f, 1.0f, 1.25f, 1.5f, 2.0f};
static const char *const kLookNames[] = {"Off", "Half", "Full"};
static const float kLooks[] = {0.0f, 0.025f, 0.1f};

// The index is inverted against the field: hudEdges 0 shows index 1 "Center", and any nonzero
// value shows index 0 "Edges". The setter writes 1 for index 0 and 0 otherwise.
static int32_t GetAnchor(const OverlayModel *m) { return m->session.hudEdges == 0 ? 1 : 0; }
static void SetAnchor(OverlayModel *m, int32_t i) { m->session.hudEdges = i == 0 ? 1 : 0; }
static int32_t GetLapTimes(const OverlayModel *m) { return Flag(m->session.hudLapTimes); }
static void SetLapTimes(OverlayModel *m, int32_t i) { m->session.hudLapTimes = i; }
static int32_t GetTimeLimit(const OverlayModel *m) { return Flag(m->session.hudTimeLimit); }
static void SetTimeLimit(OverlayModel *m, int32_t i) { m->session.hudTimeLimit = i; }
static int32_t GetChaseDistance(const OverlayModel *m)
{
    return Nearest(m->session.chaseDistance, kChaseDistances, COUNT(kChaseDistances));
}
static void SetChaseDistance(OverlayModel *m, int32_t i) { m->session.chaseDistance = kChaseDistances[i]; }
static int32_t GetChaseHeight(const OverlayModel *m)
{
    return Nearest(m->session.chaseHeight, kChaseHeights, COUNT(kChaseHeights));
}
static void SetChaseHeight(OverlayModel *m, int32_t i) { m->session.chaseHeight = kChaseHeights[i]; }
// A stored 0.05 is 0.025 from the middle entry and 0.05 from the last, so it shows as "Half".
static int32_t GetLook(const OverlayModel *m) { return Nearest(m->session.chaseLookahead, kLooks, COUNT(kLooks)); }
static void SetLook(OverlayModel *m, int32_t i) { m->session.chaseLookahead = kLooks[i]; }

// Order is row order on the View tab; the anchor row's names are in index order, not in hudEdges
// order.
static const OverlaySetting kView[] = {
    {"HUD alignment", "Edges follow a 16:9 picture. Center keeps the original layout.", COUNT(kAnchorNames),
     kAnchorNames, GetAnchor, SetAnchor},
    {"Lap times", "Show the lap-time stack on the race HUD.", COUNT(kOffOn), kOffOn, GetLapTimes, SetLapTimes},
    {"Time limit", "Show the remaining time on the race HUD.", COUNT(kOffOn), kOffOn, GetTimeLimit, SetTimeLimit},
    {"Chase distance", "How far behind the car the chase camera sits.", COUNT(kChaseDistanceNames),
     kChaseDistanceNames, GetChaseDistance, SetChaseDistance},
    {"Chase height", "How high above the car the chase camera sits.", COUNT(kChaseHeightNames), kChaseHeightNames,
     GetChaseHeight, SetChaseHeight},
    {"Corner look", "Slightly turns the chase camera into the steering.", COUNT(kLookNames), kLookNames, GetLook,
     SetLook},
};

// Ties a tab name to its rows and their count.
struct OverlayPage {
    const char *name;
    const OverlaySetting *settings;
    int32_t count;
};

// Indexed by the model's page number; the array is sized by kOverlayPageCount, so adding a page
// means changing that enum as well.
static const OverlayPage kPages[kOverlayPageCount] = {
    {"Graphics", kGraphics, COUNT(kGraphics)},
    {"Controls", kControls, COUNT(kControls)},
    {"Audio", kAudio, COUNT(kAudio)},
    {"View", kView, COUNT(kView)},
};

// An out-of-range page gets an empty name rather than an out-of-bounds read.
const char *OverlayPageName(int32_t page)
{
    return page >= 0 && page < kOverlayPageCount ? kPages[page].name : "";
}

// For an unknown page, it writes a count of 0 when count is non-null and returns null. With a
// count of 0, PaintRow draws only the Resume and Quit rows and never reads the settings.
const OverlaySetting *OverlayPageSettings(int32_t page, int32_t *count)
{
    const bool known = page >= 0 && page < kOverlayPageCount;
    if (count != nullptr) {
        *count = known ? kPages[page].count : 0;
    }
    return known ? kPages[page].settings : nullptr;
}
