// The course-select music. The disc keeps it as a song with its sound bank
// (archive entry 7); at start-up it is rendered once, offline, through the
// sound processor into a 44.1 kHz stereo WAV file in the user configuration
// folder, and from then on played from that file as PCM music. A mod may
// supply the WAV instead.
#pragma once

#include "tesk/src/platform/audio.h"

#include <stddef.h>
#include <stdint.h>

enum {
    kMenuMusicArchiveEntry = 7,
    kMenuMusicContainerMin = 25,   // bytes; the three offsets and more
    kMenuMusicFirstOffset = 12,    // the offsets' own bytes come first
    kMenuMusicRate50Tempo = 328947, // microseconds a quarter note of a 50 Hz piece
    kMenuMusicRate60Tempo = 394736, // and of a 60 Hz piece
    kMenuMusicScanRate = 60,       // the sequencer's ticks a second
    kMenuMusicMaxSeconds = 3600,   // the length scan gives up after an hour
    kMenuMusicSampleRate = 44100,
    kMenuMusicFrameBytes = 4,
    kMenuMusicMaxFrames = kPcmMusicMaxDataBytes / kMenuMusicFrameBytes, // what the WAV loader takes
    kMenuMusicCacheNameMax = 63,
};

// The opened container: three spans inside the caller's entry bytes.
struct MenuMusic {
    uint8_t *head; // VAB header (the sound library writes sample addresses into it)
    uint64_t headSize;
    const uint8_t *seq;
    uint64_t seqSize;
    const uint8_t *body; // VAB body
    uint64_t bodySize;
    uint32_t resolution; // ticks a quarter note
    uint32_t tempo;      // microseconds a quarter note
};

// 1 when entry holds a valid container whose song has non-zero resolution
// and tempo; out then points into entry.
int MenuMusicAssetOpen(uint8_t *entry, uint64_t size, MenuMusic *out);
// The same, and on a refusal what is wrong with the entry in why (may be
// null), worded to follow "the entry is no menu music: ".
int MenuMusicAssetOpenSaying(uint8_t *entry, uint64_t size, MenuMusic *out, char *why, size_t whySize);
// 50 or 60 from the song's tempo; 0 for any other tempo.
int32_t MenuMusicTickRate(const MenuMusic *music);
// 1 with the number of sequencer ticks at rate ticks a second until the
// song's end-of-track event, counted the way the sequencer counts them.
// 0 for a broken song or one without an end within an hour.
int MenuMusicSequenceTicks(const MenuMusic *music, int32_t rate, uint32_t *ticks);
// Which of two passes to keep: 0 for the first, 1 for the second. The second
// carries the first pass's tails into its start and so loops seamlessly; it
// is kept unless it holds under a quarter of the first pass's energy.
int MenuMusicChooseHalf(const int16_t *samples, uint64_t framesPerHalf);
// Renders the piece into memory: the kept pass, frames stereo frames in
// the host's byte order (free it). Null on failure, with why (may be null)
// saying what kept the song from being rendered. Leaves the sound processor
// and the sound library as clean as a fresh start.
int16_t *MenuMusicRender(const MenuMusic *music, int32_t tickRate, uint64_t *frames, const char **why);
// Writes rendered samples as a WAV file at path (through path + ".tmp");
// the samples are unchanged afterwards. 1 on success; 0 with errno saying
// why.
int MenuMusicWriteWav(const char *path, int16_t *samples, uint64_t frames);
// Renders the piece (two passes, one kept) into a WAV file at path: written
// to path + ".tmp" and renamed over path on success; on failure only the
// temporary file is removed. 1 on success.
int MenuMusicRenderWav(const MenuMusic *music, int32_t tickRate, const char *path);

// 1 with the frame count when the file is a WAV the PCM music loader takes
// (the same checks: the canonical header, 1..134,217,684 data bytes in
// whole frames, bytes after the data allowed). frames may be null.
int WavInfo(const char *path, uint64_t *frames);
// Writes the 44-byte header and the data to a new file (created
// exclusively); size 1..134,217,684 and a multiple of 4. A failed write
// removes the file. 1 on success; 0 with errno saying why.
int WavWrite(const char *path, const void *data, uint64_t size);

// Start-up: the mod's override, else the cache (or the file named by
// "audio.menu_music"), else a fresh render from the disc. A render that
// cannot be saved plays from memory (one line says why) and the next start
// renders again. 1 when PCM music is loaded, or when there is no disc to
// render from in test mode.
int MenuMusicPrepare(void);
