// CD-DA sectors of a sine tone, for music tracks whose sound a test can
// name (sox stat's rough frequency) and for virtual discs made sector by
// sector.
#pragma once

#include <stdint.h>

enum {
    kDiscToneSampleRate = 44100,
    kDiscToneAmplitude = 12000,
};

// Sector `index` (0 = the track's first) of a sine of hz at amplitude on
// both channels, samples little-endian, left first; the phase runs on
// across sectors.
void DiscToneSector(uint8_t *sector, int64_t index, int32_t hz, int32_t amplitude);
