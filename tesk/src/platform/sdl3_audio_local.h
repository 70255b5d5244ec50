// The audio backend's own state, shared by its files and nothing else.
#pragma once

#include "tesk/src/platform/audio.h"

#include <stdint.h>
#include <stdio.h>

enum {
    kWavHeaderBytes = kPcmMusicHeaderBytes,
    kWavFrameBytes = 4,
};

struct PcmMusic {
    int16_t *samples; // interleaved left, right
    uint64_t frameCount;
    uint64_t position;
    int32_t volume;
    int32_t loop;
    int32_t playing;
};

struct SDL_AudioStream;

// The device's stream callback with a chosen need in bytes, for tests.
void AudioStreamCallbackForTests(SDL_AudioStream *stream, int additional);

// Checks the canonical 44-byte header of a 44,100 Hz stereo 16-bit WAV file
// against the file's size; 1 with the data size, else 0.
int PcmWavCheckHeader(const uint8_t header[kWavHeaderBytes], uint64_t fileSize, uint32_t *dataSize);
