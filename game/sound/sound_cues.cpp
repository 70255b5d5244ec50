/*
 * Plays the numbered sound cues of whichever table g_Audio.cueTable selects. PlaySoundCue logs
 * each request in a ring of 16, clamps the cue to the table's rows and routes it. Shared rows
 * 15..17 go to voice 19, front-end rows to tone pairs on free voices 18..23, race rows below 25 to
 * tone pairs on library-allocated voices, and later race rows to the announcer voices 22 and 23. A
 * voice counts as busy when its key status is set or when it was keyed since the last damper step,
 * so two cues in one frame do not land on the same voice.
 */
#include "game/sound/sound_cues.h"

#include "game/data/game_data.h"
#include "game/math/int_wrap.h"
#include "game/sound/sound_state.h"
#include "tesk/src/tesk/libsnd.h"

#include <stdio.h>

static int32_t CueVolume(const SoundCueRow *row)
{
    // The row volume is scaled by the effect scale out of 128: row volume 100 at scale 64 gives
    // 100 * 64 / 128 = 50.
    return IntClamp(row->volume * IntClamp(g_SoundScale.effectScale, 0, 128) / 128, 0, 127);
}

static int ValidBankSlot(int32_t slot)
{
    return slot >= 0 && slot < kSoundBankSlotCount;
}

static int32_t FirstFreeCueVoice(void)
{
    // Entry i of g_SpecialVoiceBits is voice 18 + i. The first voice that is neither pending nor
    // keyed is returned, and -1 when all six sound.
    for (int32_t i = 0; i <= kSoundVoiceCueLast - kSoundVoiceCueFirst; i++) {
        if (!SoundVoiceMaskSounding(g_SpecialVoiceBits[i])) {
            return kSoundVoiceCueFirst + i;
        }
    }
    return -1;
}

// Tone 1 and tone 2 on the first free voices of 18..23.
static void PlayPairedFrontEndCue(const SoundCueRow *row)
{
    if (!ValidBankSlot(row->bankSlot)) {
        return;
    }
    const int32_t volume = CueVolume(row);
    const int32_t tones[2] = {row->tone1, row->tone2};
    for (int32_t tone : tones) {
        const int32_t voice = FirstFreeCueVoice();
        // When no voice is free for tone 2, tone 1 keeps sounding alone.
        if (voice < 0) {
            printf("Too many voice\n");
            return;
        }
        SoundKeyOnVoice(voice, row->bankSlot, row->program, tone, kSoundNoteCentre, 0, volume, volume);
    }
}

// Voice 19, not restarted while it is the current single cue.
static void PlaySharedCue(int32_t cue)
{
    const SoundCueRow *row = &g_SoundCueParams[cue];
    if (g_Audio.sharedCueRow == cue || !ValidBankSlot(row->bankSlot)) {
        return;
    }
    const int32_t volume = CueVolume(row);
    SoundKeyOnVoice(kSoundVoiceSharedCue, row->bankSlot, row->program, row->tone1, kSoundNoteCentre, 0, volume,
                    volume);
    g_Audio.sharedCueRow = cue;
}

static void PlayRacePairedCue(const SoundCueRow *row)
{
    const int32_t bank = SoundBankOfSlot(row->bankSlot);
    if (bank < 0) {
        return;
    }
    const int32_t volume = CueVolume(row);
    const int32_t tones[2] = {row->tone1, row->tone2};
    for (int32_t tone : tones) {
        const int16_t voice = SsUtKeyOn((int16_t)bank, (int16_t)row->program, (int16_t)tone, kSoundNoteCentre, 0,
                                        (int16_t)volume, (int16_t)volume);
        if (voice < 0) {
            printf("Too many voice\n");
            return;
        }
        // The voice the library chose is marked pending, so voice checks see it before the next
        // damper step.
        SoundNoteKeyedVoice(voice);
    }
}

static void PlayAnnouncerCue(int32_t cue, const SoundCueRow *row)
{
    if (!ValidBankSlot(row->bankSlot)) {
        return;
    }
    // Cues 43 and 61 re-key the announcer over one still sounding; any other announcer cue is
    // dropped while voice 22 sounds.
    if (SoundVoiceSounding(kSoundVoiceAnnouncer) && cue != kSoundCueAnnouncerAlways1 &&
        cue != kSoundCueAnnouncerAlways2) {
        return;
    }
    const int32_t volume = CueVolume(row);
    SoundKeyOnVoice(kSoundVoiceAnnouncer, row->bankSlot, row->program, row->tone1, kSoundNoteCentre, 0, volume,
                    volume);
    SoundKeyOnVoice(kSoundVoiceAnnouncer + 1, row->bankSlot, row->program, row->tone1 + 1, kSoundNoteCentre, 0,
                    volume, volume);
}

SoundCueLog g_SoundCueLog;

void PlaySoundCue(int32_t cue)
{
    // The request is logged before the table check, so requests made with no table active still
    // appear in the log.
    g_SoundCueLog.cues[g_SoundCueLog.count % kSoundCueLogSize] = cue;
    g_SoundCueLog.count++;
    if (g_Audio.cueTable == kSoundCueTableNone) {
        return;
    }
    const int race = g_Audio.cueTable == kSoundCueTableRace;
    cue = IntClamp(cue, 0, race ? kSoundCueRaceRows - 1 : kSoundCueFrontEndRows - 1);
    if (cue >= kSoundCueSharedFirst && cue <= kSoundCueSharedLast) {
        // A shared cue that repeats the last shared request is dropped here; PlaySharedCue also
        // skips the row already on voice 19.
        if (cue == g_Audio.lastSharedRow || !ValidBankSlot(g_SoundCueParams[cue].bankSlot)) {
            return;
        }
        g_Audio.lastSharedRow = cue;
        PlaySharedCue(cue);
        return;
    }
    if (!race) {
        PlayPairedFrontEndCue(&g_SoundCueParams[cue]);
    } else if (cue < kSoundCueAnnouncerFirst) {
        PlayRacePairedCue(&g_SoundCueParams2[cue]);
    } else {
        PlayAnnouncerCue(cue, &g_SoundCueParams2[cue]);
    }
}

void PlayMainSoundCue(int32_t cue)
{
    cue = IntClamp(cue, 0, kSoundCueFrontEndRows - 1);
    if (cue >= kSoundCueSharedFirst && cue <= kSoundCueSharedLast) {
        PlaySharedCue(cue);
        // Both rows are set, so a following PlaySoundCue of the same shared cue is dropped.
        g_Audio.lastSharedRow = cue;
        g_Audio.sharedCueRow = cue;
        return;
    }
    PlayPairedFrontEndCue(&g_SoundCueParams[cue]);
}
