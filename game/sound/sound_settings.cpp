/*
 * Maps the saved music and effects volume settings onto the sound runtime and counts how often
 * they were applied.
 */
#include "game/sound/sound_settings.h"

#include "game/math/int_wrap.h"
#include "game/sound/sound_reverb.h"
#include "game/sound/sound_state.h"
#include "tesk/src/tesk/libsnd.h"

int32_t g_BgmVolumeSetting = 15;
int32_t g_SfxVolumeSetting = 15;

static int32_t s_applyCount;

void SetEffectVolumeSetting(int32_t setting)
{
    // Setting 15 gives 128; setting 7 gives 7 * 128 / 15 = 59.
    g_SoundScale.effectScale = IntClamp(setting, 0, 15) * 128 / 15;
}

void ApplyAudioSettings(void)
{
    s_applyCount++;
    SetSequenceVolumeSetting(g_BgmVolumeSetting);
    SetEffectVolumeSetting(g_SfxVolumeSetting);
    SsSetStereo();
}

int32_t ApplyAudioSettingsCountForTests(void)
{
    return s_applyCount;
}
