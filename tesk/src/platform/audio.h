// The audio device, the lock around everything the audio thread touches, and
// the PCM music player.
//
// The device (SDL's audio thread) starts when the CD library first asks for
// CD audio. Its callback renders with the sound processor in chunks, each
// under the recursive audio lock. Nothing calls SDL's audio functions while
// holding the lock: SDL holds its own stream lock around the callback.
#pragma once

#include <stdint.h>

enum {
    kAudioSampleRate = 44100,
    kAudioChannels = 2,
    kAudioChunkFrames = 2048,
};

// The recursive audio lock. It is created on first use and kept for the
// process; before the device exists only the main thread takes it.
void Tesk_AudioLock(void);
void Tesk_AudioUnlock(void);

// Opens the device the first time (and again after Tesk_AudioDestroy);
// 0, or -1 when it cannot open.
int Tesk_AudioInit(void);
// Closes the stream and the PCM dump; safe to call any number of times.
void Tesk_AudioDestroy(void);
void Tesk_AudioPause(void);
void Tesk_AudioUnpause(void);
uint64_t Tesk_AudioRenderedFrames(void);
uint64_t Tesk_AudioRenderedEnergy(void);
void Tesk_AudioResetMetrics(void);

// One render as the device callback does it, into out: the sound processor
// (with CD audio and PCM music), the PCM dump and the metrics, under the
// lock. frames is at most kAudioChunkFrames. For tests and benchmarks that
// drive the mixer from a thread of their own.
void Tesk_AudioRender(int16_t *out, int frames);

// Test-only: while offline, Tesk_AudioInit starts the sound processor but
// opens no device, so no audio thread pulls; the test pulls by hand.
void Tesk_AudioSetOfflineForTests(int offline);

// PCM music: one 44,100 Hz stereo 16-bit WAV file held in memory. The file
// starts with the canonical 44-byte header ("RIFF", "WAVE", a 16-byte "fmt "
// chunk of PCM, 2 channels, 44,100 Hz, 16 bits, then "data" and its size);
// the data size is 1..kPcmMusicMaxDataBytes and a multiple of 4, and bytes
// after the data are ignored.
enum {
    kPcmMusicHeaderBytes = 44,
    kPcmMusicMaxDataBytes = 134217684, // 128 MiB with the header
};
// 0 with the number of stereo frames when the loader would take the file,
// else -1. Reads only the header.
int Tesk_PcmMusicFileInfo(const char *path, uint64_t *frames);
int Tesk_PcmMusicLoad(const char *path);
// Takes samples (malloc'd, frames stereo frames in the host's byte order) as
// the music, like a loaded file; they are freed by the next load or unload.
// -1 (samples freed) for none or more frames than a file may hold.
int Tesk_PcmMusicAdopt(int16_t *samples, uint64_t frames);
void Tesk_PcmMusicUnload(void);
void Tesk_PcmMusicPlay(int loop);
void Tesk_PcmMusicStop(void);
// 0..127, 127 = unity.
void Tesk_PcmMusicSetVolume(int volume);
int Tesk_PcmMusicIsLoaded(void);
// Adds the music to frames stereo frames; the sound processor calls it
// under the lock at the end of each render.
void Tesk_PcmMusicMix(int16_t *out, int frames);
