// The player car's engine sound: five slot voices (14..18) keyed on silent
// from the engine bank and driven by volume and pitch bend from the car's
// curves over the engine position.
#pragma once

#include <stdint.h>

// 1 keys on the slots 0..4 that are off, with variant 0; 0 keys off the
// slots that are on.
void SetSoundSlotVoicesEnabled(int32_t on);
// 1 also re-keys the slots with the current variant and re-applies the last
// engine position; 0 as SetSoundSlotVoicesEnabled (0).
void ForceSoundSlotVoicePlayback(int32_t on);
// Keys voice 14 + slot on silent with the slot's program of the variant.
void PlaySoundSlotVoice(int32_t slot, int32_t variant, int32_t bankSlot);
// Voice 14 + slot: volume (scaled by the effect scale) and pitch bend.
void SetSoundSlotTone(int32_t slot, int32_t pitch, int32_t volume, int32_t variant, int32_t bankSlot);
// The curve's value at engine position x, 0..127; 0 for a variant above 1
// or a curve above 11.
int32_t InterpolateAudioParameter(int32_t curve, int32_t x, int32_t variant);
// The engine volume scale, limited to 0..128.
void SetLoadedTableVolumeScale(int32_t scale);
// One frame of the engine sound at an engine speed and tone variant.
void UpdateEngineSound(int32_t speed, int32_t variant);
