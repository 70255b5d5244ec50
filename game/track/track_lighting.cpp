// Track zones and the lighting of cars inside them.
#include "data/le_read.h"
#include "game/race/race_state.h"
#include "game/track/environment.h"
#include "game/track/track_events.h"
#include "game/track/track_points.h"

const GteMatrix g_TrackColorMatrix = {{{819, 0, 192}, {819, 0, 192}, {819, 0, 192}}, {0, 0, 0}};
// The light matrix a lit zone blends toward; ApplyZoneLighting moves the caller's matrix b/256 of
// the way to it.
const GteMatrix g_TrackLightMatrix = {{{3072, -6144, 6144}, {7094, -7094, -7094}, {-7094, -7094, -7094}}, {0, 0, 0}};
GteMatrix g_SceneColorMatrix;
GteMatrix g_SceneLightMatrix;

enum {
    kZoneKindLit = 0,
    kZoneKindReverbOnly = 2,
    kZoneKindDarkHeld = 0xFFFD,
    kZoneKindNegated = 0x8000,
    kTachometerLampZone = 3,
    kTrackBackColor = 32,
};

// A table position: the event tables are written for forward races.
int32_t TrackEventPosition(int32_t position)
{
    // Mirrors the position in a reverse series: with a track length of 1000, position 300 is
    // looked up as 700.
    return g_RaceSeries != 0 ? g_TrackLength - position : position;
}

// Returns the first zone in table order that strictly contains the position, and all zero when
// none does or no event data is installed. Take R as kZoneRamp. The ramp is the distance from the
// start while within R of it, else the distance to the end while within R of that, else R. For
// example, a zone from 100 to 1000 gives 20 at 120 and 30 at 970 when R is above 30.
TrackZoneEffect GetTrackZoneEffect(int32_t position)
{
    TrackZoneEffect effect = {0, 0, 0, 0};
    if (g_TrackEventData == nullptr) {
        return effect;
    }
    const int64_t p = TrackEventPosition(position);
    for (int32_t i = 0; i < kTrackZoneCount; i++) {
        const uint8_t *zone = g_TrackEventData + kTrackZoneTable + i * kTrackZoneSize;
        const int64_t start = LeReadS32(zone), end = LeReadS32(zone + 4);
        if (start == -1) {
            break;
        }
        if (!(start < p && p < end)) {
            continue;
        }
        // Near both ends of a short zone, the entry ramp wins, because leaving also needs p to be
        // past the entry ramp.
        const bool leaving = !(p - start < kZoneRamp) && end - p < kZoneRamp;
        const int32_t ramped = (int32_t)(p - start < kZoneRamp ? p - start : leaving ? end - p : (int64_t)kZoneRamp);
        const uint16_t kind = LeRead16(zone + 8);
        effect.reverb = LeReadS16(zone + 10);
        if (kind == kZoneKindLit) {
            effect.weight = ramped;
            effect.mode = 0;
            effect.tachometerMode = kTachometerLampZone;
        } else if (kind == kZoneKindReverbOnly) {
            effect.mode = 1;
        } else if (kind == kZoneKindDarkHeld) {
            effect.mode = 1;
            // Fades in on entry but keeps the full R through the exit ramp instead of fading out.
            effect.weight = leaving ? kZoneRamp : ramped;
        } else if (kind & kZoneKindNegated) {
            // Kinds with the top bit set are read as negative 16-bit values and negated, clamped
            // to INT16_MAX: 0xFFF0 gives mode 16 and 0x8000 gives 32767.
            const int32_t negated = -(int32_t)(int16_t)kind;
            effect.mode = (int16_t)(negated > INT16_MAX ? INT16_MAX : negated);
            effect.weight = kZoneRamp;
        } else {
            effect.mode = (int16_t)kind;
            effect.weight = ramped;
        }
        return effect;
    }
    return effect;
}

static int16_t Scale(int32_t element, int32_t numerator)
{
    return (int16_t)(element * numerator / 256);
}

// Clamps weight to 0..kZoneRamp as b. Mode 0 keeps row 0, scales row 1 by 256 - b/2 and row 2 by c
// = 256 - 3b/4; any other mode scales all three rows by c. With b at 128, mode 0 gives row factors
// 256, 192 and 160, and any other mode gives 160 for all three.
void ApplyZoneLighting(int32_t weight, int32_t mode, GteMatrix *light)
{
    const int32_t b = weight < 0 ? 0 : weight > kZoneRamp ? kZoneRamp : weight;
    const int32_t c = 256 - 3 * b / 4;
    GteMatrix colour = g_SceneColorMatrix;
    for (int32_t row = 0; row < 3; row++) {
        const int32_t factor = mode != 0 ? c : row == 0 ? 256 : row == 1 ? 256 - b / 2 : c;
        for (int32_t col = 0; col < 3; col++) {
            colour.m[row][col] = Scale(g_SceneColorMatrix.m[row][col], factor);
        }
    }
    if (mode == 0 && light != nullptr) {
        for (int32_t row = 0; row < 3; row++) {
            for (int32_t col = 0; col < 3; col++) {
                light->m[row][col] = (int16_t)(light->m[row][col] * (256 - b) / 256 +
                                               b * g_TrackLightMatrix.m[row][col] / 256);
            }
        }
    }
    SetColorMatrix(&colour);
}

void RestoreColorMatrix(void)
{
    SetColorMatrix(&g_SceneColorMatrix);
}

// Sets the scene matrices that ApplyZoneLighting and RestoreColorMatrix read; until it runs they
// hold zeros.
void InitTrackLighting(void)
{
    g_SceneColorMatrix = g_TrackColorMatrix;
    g_SceneLightMatrix = g_TrackLightMatrix;
    SetColorMatrix(&g_SceneColorMatrix);
    SetLightMatrix(&g_SceneLightMatrix);
    SetBackColor(kTrackBackColor, kTrackBackColor, kTrackBackColor);
    SetFogNear(kFogNearClosed, kFogFarScale);
    SetFarColor(kEnvNeutralColor, kEnvNeutralColor, kEnvNeutralColor);
}
