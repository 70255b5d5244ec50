// The CD music's volume and fades on the CD mixer. Levels are kept in 20.12
// fixed point so that a long fade moves by less than one mixer step a frame.
#include "game/cd/cd_audio.h"

static int32_t CdClamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

void SetCdVolume(int32_t volume)
{
    g_Cd.volume = CdClamp(volume, 0, kCdVolumeMax);
    for (int32_t i = 0; i < kCdMixLevels; i++) {
        const int32_t level = (g_CdMixPresets[i] * g_Cd.volume / kCdVolumeMax) << kCdLevelShift;
        g_Cd.mixLevel[i] = level;
        g_Cd.mixTarget[i] = level;
    }
    StepCdVolumeFade();
}

void SetCdVolumeSetting(int32_t setting)
{
    SetCdVolume(CdClamp(setting, 0, kCdVolumeSettingMax) * kCdVolumeMax / kCdVolumeSettingMax);
}

int32_t StartCdVolumeFade(int32_t n)
{
    g_Cd.fade = CdClamp(n, -kCdFadeLimit, kCdFadeLimit);
    return g_Cd.fade;
}

// Both ways the step uses the counter's value before it, so the last step
// lands exactly on silence or on the target.
void StepCdVolumeFade(void)
{
    const int32_t a = g_Cd.fade;
    if (a > 0) {
        g_Cd.fade = a - 1;
        for (int32_t i = 0; i < kCdMixLevels; i++) {
            g_Cd.mixLevel[i] = (int32_t)((int64_t)g_Cd.mixLevel[i] * (a - 1) / a);
        }
    } else if (a < 0) {
        g_Cd.fade = a + 1;
        for (int32_t i = 0; i < kCdMixLevels; i++) {
            g_Cd.mixLevel[i] += (int32_t)(((int64_t)g_Cd.mixTarget[i] - g_Cd.mixLevel[i]) / -a);
        }
    }
    CdAttenuation mix;
    mix.leftToLeft = (uint8_t)(g_Cd.mixLevel[0] >> kCdLevelShift);
    mix.leftToRight = (uint8_t)(g_Cd.mixLevel[1] >> kCdLevelShift);
    mix.rightToRight = (uint8_t)(g_Cd.mixLevel[2] >> kCdLevelShift);
    mix.rightToLeft = (uint8_t)(g_Cd.mixLevel[3] >> kCdLevelShift);
    CdMix(&mix);
}
