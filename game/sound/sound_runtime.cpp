#include "game/sound/sound_runtime.h"

#include "game/car/car_identity.h"
#include "game/draw/draw_scripts.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/engine_sound.h"
#include "game/sound/sound_reverb.h"
#include "game/sound/sound_state.h"
#include "tesk/src/tesk/libsnd.h"
#include "tesk/src/tesk/libspu.h"

enum {
    kSoundTickMode = 4096,
    kSoundRaceScene = 12,
    kSoundMasterVolume = 127, // the library multiplies by 129
    kSoundCdFullVolume = 0x3FFF,
    kSoundStartReverbType = 2,
    kSoundCarVolumeScaleCount = 32,
    kSoundCarVolumeScaleOutside = 20,
};

// Engine volume scale by the owned car's model asset index.
static const int32_t s_carVolumeScales[kSoundCarVolumeScaleCount] = {
    20, 21, 22, 23, 21, 22, 23, 22, 23, 26, 27, 28, 29, 30, 50, 52,
    54, 50, 52, 54, 52, 42, 44, 28, 28, 29, 30, 31, 30, 26, 46, 80,
};

void InitSoundRuntime(void)
{
    SpuInit();
    _SsInit();
    // The library's start cleared the CD input that the CD library set up:
    // without it neither CD music nor movie sound would be heard.
    SpuMixAttributes cd = {};
    cd.mask = kSpuMixCdLeft | kSpuMixCdRight | kSpuMixCdMix;
    cd.cdLeft = kSoundCdFullVolume;
    cd.cdRight = kSoundCdFullVolume;
    cd.cdMix = 1;
    SpuSetCommonAttr(&cd);

    PrepareSoundTable(2, 1);
    SsSetTickMode(kSoundTickMode);
    SoundReserveVoices(kSoundReservedStart);
    SetReverbPreset(kSoundStartReverbType, 0, 0);
    SetSoundSlotVoicesEnabled(0);
    ResetAudioVoiceState();
    g_EngineSoundState.variant = -1;
    g_Audio.pendingSlot = -1;
    g_Audio.loadedSlots = 1;
    g_SoundScale.effectScale = 128;
    g_EngineSoundState.volumeScale = 128;
    g_Audio.cueTable = kSoundCueTableNone;
    SsSetMVol(kSoundMasterVolume, kSoundMasterVolume);
    InitSequenceAudio();
}

void InitSequenceAudio(void)
{
    SoundResetVoiceManager();
    SoundReserveVoices(kSoundReservedMenus);
    SetDefaultReverbDepth();
    g_Audio.reverbFadeStep = 0;
    RefreshSequenceVolumeScale();
}

// The owned car's model asset: cars 9..12 have one even without a car
// table, car 8 stops at stage 2, and a stage past the car's variants has
// none (-1, the default scale).
static int32_t OwnedCarVolumeScale(void)
{
    const int32_t index = GetOwnedCarAssetIndex(g_PlayerCarIndex);
    return index >= 0 && index < kSoundCarVolumeScaleCount ? s_carVolumeScales[index] : kSoundCarVolumeScaleOutside;
}

void InitEffectVoiceRuntime(void)
{
    SetSoundSlotVoicesEnabled(0);
    SoundResetVoiceManager();
    SoundReserveVoices(kSoundReservedRace);
    ResetAudioVoiceState();
    g_EngineSoundState.variant = -1;
    SetSoundSlotVoicesEnabled(1);
    SetReverbPreset(kSoundStartReverbType, 0, 0);
    SetLoadedTableVolumeScale(OwnedCarVolumeScale());
}

void TickSequenceAudio(void)
{
    if (g_SceneId != kSoundRaceScene && (g_Audio.musicFadeStep != 0 || g_Audio.reverbFadeStep != 0)) {
        UpdateSequenceFadeOut();
    }
    SoundDamperStep();
}
