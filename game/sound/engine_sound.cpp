/*
 * Plays the engine sound from the bank in slot 3. Each engine slot has a voice, a program per tone
 * variant, a pitch curve (2 * slot) and a volume curve (2 * slot + 1), all loaded from the car's
 * parameter table. UpdateEngineSound maps speed to a position against the full-scale speed,
 * re-keys voices when the variant changes, then applies the curves to every slot that is on. The
 * enable and force calls key slot voices on or off and keep slotOn matching them.
 */
#include "game/sound/engine_sound.h"

#include "game/math/int_wrap.h"
#include "game/sound/sound_state.h"
#include "tesk/src/tesk/libsnd.h"

enum { kEngineBankSlot = 3 };

static int ValidSlotCall(int32_t slot, int32_t variant, int32_t bankSlot)
{
    return slot >= 0 && slot < kSoundEngineSlotCount && variant >= 0 && variant <= 1 && bankSlot >= 0 &&
           bankSlot < kSoundBankSlotCount;
}

void PlaySoundSlotVoice(int32_t slot, int32_t variant, int32_t bankSlot)
{
    if (!ValidSlotCall(slot, variant, bankSlot)) {
        return;
    }
    // The voice keys on at volume 0; SetSoundSlotTone gives it its level.
    SoundKeyOnVoice(kSoundVoiceEngineFirst + slot, bankSlot, g_SoundSlotTone[slot][variant], 0, kSoundNoteCentre, 0,
                    0, 0);
}

void SetSoundSlotTone(int32_t slot, int32_t pitch, int32_t volume, int32_t variant, int32_t bankSlot)
{
    if (!ValidSlotCall(slot, variant, bankSlot)) {
        return;
    }
    const int32_t voice = kSoundVoiceEngineFirst + slot;
    // For example, effect scale 128 and volume 64 give 64.
    const int32_t scaled = IntClamp(g_SoundScale.effectScale, 0, 128) * IntClamp(volume, 0, 128) / 128;
    SsUtSetVVol((int16_t)voice, (int16_t)IntClamp(scaled, 0, 127), (int16_t)IntClamp(scaled, 0, 127));
    const int32_t bank = SoundBankOfSlot(bankSlot);
    if (bank >= 0) {
        SsUtPitchBend((int16_t)voice, (int16_t)bank, (int16_t)g_SoundSlotTone[slot][variant], kSoundNoteCentre,
                      (int16_t)IntClamp(pitch, INT16_MIN, INT16_MAX));
    }
}

int32_t InterpolateAudioParameter(int32_t curve, int32_t x, int32_t variant)
{
    if (variant < 0 || variant > 1 || curve < 0 || curve >= kSoundEngineCurveCount) {
        return 0;
    }
    const int32_t *xs = g_EngineSoundCurves[variant][curve];
    const int32_t *ys = xs + kSoundEngineCurvePoints;
    int32_t end = 0;
    // Finds the first xs[i] above x among the inner points. An x below xs[1] uses the first
    // segment, so it extrapolates below xs[0] before the clamp.
    for (int32_t i = 1; i < kSoundEngineCurvePoints - 1; i++) {
        if (x < xs[i]) {
            end = i;
            break;
        }
    }
    if (end == 0) {
        // No inner point lies above x: past the last point, the last y holds; otherwise the last
        // segment is used.
        if (x >= xs[kSoundEngineCurvePoints - 1]) {
            return IntClamp(ys[kSoundEngineCurvePoints - 1], 0, 127);
        }
        end = kSoundEngineCurvePoints - 1;
    }
    const int64_t x0 = xs[end - 1];
    const int64_t x1 = xs[end];
    const int64_t y0 = ys[end - 1];
    const int64_t y1 = ys[end];
    // A segment of zero or negative width returns its end value instead of dividing.
    if (x1 - x0 <= 0) {
        return IntClamp(ys[end], 0, 127);
    }
    // The math is 64-bit, so large curve values do not overflow. For example, xs 0 and 100 with ys
    // 20 and 60 at x 50 give 40. Results are always clamped to 0..127, pitch curves included.
    return IntClamp(IntSat32(y0 + (y1 - y0) * ((int64_t)x - x0) / (x1 - x0)), 0, 127);
}

void SetLoadedTableVolumeScale(int32_t scale)
{
    g_EngineSoundState.volumeScale = IntClamp(scale, 0, 128);
}

static void ApplyEnginePosition(int32_t position, int32_t variant)
{
    for (int32_t slot = 0; slot < kSoundEngineSlotCount; slot++) {
        if (!g_EngineSoundState.slotOn[slot]) {
            continue;
        }
        const int32_t pitch = InterpolateAudioParameter(2 * slot, position, variant);
        const int32_t volume = InterpolateAudioParameter(2 * slot + 1, position, variant);
        // The curve volume is scaled by the table's volume scale out of 128. For example, 100 at
        // scale 64 gives 50.
        SetSoundSlotTone(slot, pitch, IntClamp(g_EngineSoundState.volumeScale, 0, 128) * IntClamp(volume, 0, 128) / 128,
                         variant, kEngineBankSlot);
    }
}

void UpdateEngineSound(int32_t speed, int32_t variant)
{
    const int32_t full = g_EngineSoundState.fullScale;
    int32_t position = 0;
    if (speed > 0 && full > 0) {
        // A speed equal to fullScale maps to kSoundEngineFullPosition. A speed of 0 or less, or a
        // full scale of 0, gives position 0.
        position = IntSat32((int64_t)speed * kSoundEngineFullPosition / full);
    }
    variant = IntClamp(variant, 0, 1);
    if (variant != g_EngineSoundState.variant) {
        for (int32_t slot = 0; slot < kSoundEngineSlotCount; slot++) {
            // Only slots whose two variants use different programs are keyed again. The others
            // keep sounding and just follow the new curves.
            if (g_EngineSoundState.slotOn[slot] && g_SoundSlotTone[slot][0] != g_SoundSlotTone[slot][1]) {
                PlaySoundSlotVoice(slot, variant, kEngineBankSlot);
            }
        }
        g_EngineSoundState.variant = variant;
    }
    ApplyEnginePosition(position, variant);
    g_EngineSoundState.position = position;
}

void SetSoundSlotVoicesEnabled(int32_t on)
{
    // Only the first kSoundEngineSlotsSwitched slots are switched. Slots already in the wanted
    // state are skipped, and they key on with variant 0 whatever the current variant is.
    for (int32_t slot = 0; slot < kSoundEngineSlotsSwitched; slot++) {
        if (on && !g_EngineSoundState.slotOn[slot]) {
            PlaySoundSlotVoice(slot, 0, kEngineBankSlot);
            g_EngineSoundState.slotOn[slot] = 1;
        } else if (!on && g_EngineSoundState.slotOn[slot]) {
            SoundKeyOffVoice(kSoundVoiceEngineFirst + slot);
            g_EngineSoundState.slotOn[slot] = 0;
        }
    }
}

void ForceSoundSlotVoicePlayback(int32_t on)
{
    if (!on) {
        SetSoundSlotVoicesEnabled(0);
        return;
    }
    const int32_t variant = IntClamp(g_EngineSoundState.variant, 0, 1);
    // Every switched slot keys again with the current variant, whatever its slotOn was. The stored
    // position is then applied at once, so pitch and volume return before the next update.
    for (int32_t slot = 0; slot < kSoundEngineSlotsSwitched; slot++) {
        PlaySoundSlotVoice(slot, variant, kEngineBankSlot);
        g_EngineSoundState.slotOn[slot] = 1;
    }
    ApplyEnginePosition(g_EngineSoundState.position, variant);
}
