// Stand-in until the environment's zones and lighting land: one zone effect
// for every position, set by tests, and the zone lighting rules car drawing
// needs.
#include "game/track/track_environment.h"

enum { kZoneWeightFull = 256 };

GteMatrix g_SceneColorMatrix;
GteMatrix g_SceneLightMatrix;

static const int16_t kTrackLightMatrix[3][3] = {{3072, -6144, 6144}, {7094, -7094, -7094}, {-7094, -7094, -7094}};

static TrackZoneEffect s_effect;

void TrackZoneEffectSetForTests(const TrackZoneEffect *effect)
{
    s_effect = effect != nullptr ? *effect : TrackZoneEffect{};
}

TrackZoneEffect GetTrackZoneEffect(int32_t position)
{
    (void)position;
    return s_effect;
}

void ApplyZoneLighting(int32_t weight, int32_t mode, GteMatrix *light)
{
    // The weight is clamped to 0..256, where 256 is the full zone effect.
    const int32_t b = weight < 0 ? 0 : (weight > kZoneWeightFull ? kZoneWeightFull : weight);
    // c falls from 256 to 64 as the weight rises: b 128 gives 256 - 96 = 160.
    const int32_t c = kZoneWeightFull - 3 * b / 4;
    GteMatrix colour = g_SceneColorMatrix;
    for (int32_t row = 0; row < 3; row++) {
        // Outside mode 0 every colour row scales by c. In mode 0, row 0 keeps full strength, row 1
        // scales by 256 - b/2 and row 2 by c.
        const int32_t scale = mode != 0 ? c : (row == 0 ? kZoneWeightFull : (row == 1 ? kZoneWeightFull - b / 2 : c));
        for (int32_t column = 0; column < 3; column++) {
            colour.m[row][column] = (int16_t)(colour.m[row][column] * scale / kZoneWeightFull);
            if (mode == 0 && light != nullptr) {
                // Mode 0 also moves the car's light matrix toward the fixed track matrix: weight
                // 256 replaces it outright, and weight 0 leaves it unchanged.
                light->m[row][column] =
                    (int16_t)(light->m[row][column] * (kZoneWeightFull - b) / kZoneWeightFull +
                              b * kTrackLightMatrix[row][column] / kZoneWeightFull);
            }
        }
    }
    // Only the scaled copy is loaded; g_SceneColorMatrix itself stays untouched for
    // RestoreColorMatrix.
    SetColorMatrix(&colour);
}

void RestoreColorMatrix(void)
{
    SetColorMatrix(&g_SceneColorMatrix);
}
