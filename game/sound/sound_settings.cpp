#include "game/sound/sound_settings.h"

int32_t g_BgmVolumeSetting = 15;
int32_t g_SfxVolumeSetting = 15;

// Stand-in until the game's sound lands: there is no sequenced music or
// effect mix to set yet, so applying only counts.
static int32_t s_applyCount;

void ApplyAudioSettings(void)
{
    s_applyCount++;
}

int32_t ApplyAudioSettingsCountForTests(void)
{
    return s_applyCount;
}
