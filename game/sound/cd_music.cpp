#include "game/sound/cd_music.h"

int32_t g_CdVolumeFade;
int32_t g_CdMusicTrack = 2;
int32_t g_CdMusicRequest;
int32_t g_CdTrackEnded;

// Stand-in until the game's CD music lands: the fade is stored for the CD
// tick to apply.
int32_t StartCdVolumeFade(int32_t n)
{
    g_CdVolumeFade = n < -4095 ? -4095 : n > 4095 ? 4095 : n;
    return g_CdVolumeFade;
}

void ResetCdAudioState(void)
{
    g_CdMusicRequest = 0;
    g_CdMusicTrack = 2;
}

// Stand-ins: no track table, nothing to tick.
void InitCdAudio(void)
{
}

void TickCdAudio(void)
{
}

int32_t g_CdVolumeSetting = 15;

// Stand-in: the setting is kept for the CD tick.
void SetCdVolumeSetting(int32_t setting)
{
    g_CdVolumeSetting = setting;
}
