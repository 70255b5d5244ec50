// Test encoders for the console's two ADPCM forms: 16-byte sound-memory
// blocks and the sound groups of real-time XA sectors. They choose each
// unit's shift by trying them in turn against their own (floating-point)
// reconstruction; the filter is the caller's, so every filter can be
// exercised. Decoders of any make read what they write.
#pragma once

#include <stdint.h>

enum {
    kDiscAdpcmBlockBytes = 16,
    kDiscAdpcmBlockSamples = 28,
    kDiscXaGroups = 18,
    kDiscXaGroupBytes = 128,
    kDiscXaMonoSamples = 4032,   // per sector
    kDiscXaStereoFrames = 2016,  // per sector
    kDiscXaSubmodeAudio = 0x64,  // real-time, Form 2, audio
    kDiscXaCodingStereo = 0x01,
    kDiscXaCoding18900 = 0x04,
};

// The encoder's reconstruction of the two previous samples, newest first.
struct DiscAdpcmHistory {
    double newest;
    double older;
};

// 28 samples into one block with filter 0..4 and the flags byte given.
void DiscAdpcmEncodeBlock(const int16_t *samples, int filter, uint8_t flags, DiscAdpcmHistory *history,
                          uint8_t *block);

// One XA sector's 18 sound groups (2304 bytes). Mono takes 4032 samples;
// stereo 2016 interleaved frames, left in the even units. Unit k of every
// group uses filter filters[k] (0..3); history[1] is the right channel's.
void DiscXaEncodeGroups(const int16_t *samples, int stereo, const int filters[8], DiscAdpcmHistory history[2],
                        uint8_t *groups);

// A raw Mode 2 Form 2 sector carrying the groups, with file, channel,
// submode and coding in its subheader.
void DiscXaSector(uint8_t *sector, int32_t lba, uint8_t file, uint8_t channel, uint8_t submode, uint8_t coding,
                  const uint8_t *groups);
