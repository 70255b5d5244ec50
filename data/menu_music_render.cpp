// The offline render of the menu music: the song played twice through the
// sequencer and the software sound processor, ticked by hand 60 times a
// second of song time, one pass kept and written as a WAV file.
#include "data/menu_music.h"

#include "port/base/platform_paths.h"
#include "tesk/src/tesk/libsnd.h"
#include "tesk/src/tesk/libspu.h"
#include "tesk/src/tesk/tesk_spu.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum {
    kRenderTickMode = 0x1000 | kMenuMusicScanRate, // 60 ticks a second, ticked by the caller
    kRenderVoices = 18,
    kRenderBankAddress = 0x20000,
    kRenderSongVolume = 96,
    kRenderPasses = 2,
    kRenderRegisterEnd = 0x200,
};

// The sound processor as Tesk_SpuInit leaves it: every register word 0,
// voices, reverb and sound memory cleared. The processor starts once per
// process, so this is how a render starts from scratch and how it hands
// the processor back.
static void sound_processor_clear(void)
{
    for (uint32_t offset = 0; offset < kRenderRegisterEnd; offset += 2) {
        Tesk_SpuWrite(offset, 0);
    }
    Tesk_SpuReset(0);
}

static void sound_start(void)
{
    Tesk_SpuInit();
    sound_processor_clear();
    SpuInit();
    _SsInit();
}

// No bank or song slot keeps a pointer into the render's memory, every voice
// is keyed off and the processor is clear.
static void sound_release(int16_t bank)
{
    SsSetTableSize(nullptr, 0, 0);
    if (bank >= 0) {
        SsVabClose(bank);
    }
    _SsInit();
    sound_processor_clear();
}

// Opens the bank and the song and starts it playing twice; the bank's slot
// (also on failure, once one was taken), and 1 when the song plays.
static int sound_open(const MenuMusic *music, void *table, int16_t *bank)
{
    *bank = -1;
    if (Tesk_SsSetTableSizeSized(table, kSndScoreRecordBytes, 1, 1) != 0) {
        return 0;
    }
    SsSetTickMode(kRenderTickMode);
    SsSetReservedVoice(kRenderVoices);
    SsSetMVol(127, 127); // unity: 127 × 129 = 0x3FFF
    SsUtReverbOff();
    *bank = Tesk_SsVabOpenHeadStickySized(music->head, music->headSize, -1, kRenderBankAddress);
    if (*bank < 0 || Tesk_SsVabTransBodySized(music->body, music->bodySize, *bank) != *bank ||
        SsVabTransCompleted(0) != 1) {
        return 0;
    }
    int16_t seq = Tesk_SsSeqOpenSized(music->seq, music->seqSize, *bank);
    if (seq < 0) {
        return 0;
    }
    SsSeqSetVol(seq, kRenderSongVolume, kRenderSongVolume);
    SsSeqPlay(seq, 1, kRenderPasses);
    return 1;
}

// The samples in the file's byte order, in place.
static void samples_to_little_endian(int16_t *samples, uint64_t count)
{
    uint8_t *bytes = (uint8_t *)samples;
    for (uint64_t i = 0; i < count; i++) {
        uint16_t value = (uint16_t)samples[i];
        bytes[i * 2] = (uint8_t)value;
        bytes[i * 2 + 1] = (uint8_t)(value >> 8);
    }
}

// Both passes into samples (kRenderPasses × frames stereo frames).
static int render_passes(const MenuMusic *music, uint32_t ticks, uint32_t framesPerTick, int16_t *samples)
{
    alignas(8) uint8_t table[kSndScoreRecordBytes] = {};
    int16_t bank = -1;
    sound_start();
    int playing = sound_open(music, table, &bank);
    if (playing) {
        for (uint64_t tick = 0; tick < (uint64_t)ticks * kRenderPasses; tick++) {
            SsSeqCalledTbyT();
            _SsVmFlush();
            Tesk_SpuPullSamples(samples + tick * framesPerTick * 2, (int)framesPerTick);
        }
    }
    sound_release(bank);
    return playing;
}

int16_t *MenuMusicRender(const MenuMusic *music, int32_t tickRate, uint64_t *frames, const char **why)
{
    const char *unused = nullptr;
    if (why == nullptr) {
        why = &unused;
    }
    uint32_t ticks = 0;
    if (music == nullptr || frames == nullptr || (tickRate != 50 && tickRate != 60)) {
        *why = "no song, or a tick rate other than 50 or 60";
        return nullptr;
    }
    if (!MenuMusicSequenceTicks(music, kMenuMusicScanRate, &ticks) || ticks == 0) {
        *why = "its song is broken or does not end within an hour";
        return nullptr;
    }
    const uint32_t framesPerTick = kMenuMusicSampleRate / (uint32_t)tickRate;
    const uint64_t count = (uint64_t)framesPerTick * ticks;
    if (count > kMenuMusicMaxFrames) {
        // Longer than the loader takes: refused before anything is allocated.
        *why = "its song plays longer than the music player takes";
        return nullptr;
    }
    int16_t *samples = (int16_t *)calloc((size_t)(count * kRenderPasses * 2), sizeof(int16_t));
    if (samples == nullptr) {
        *why = "no memory for its render";
        return nullptr;
    }
    if (!render_passes(music, ticks, framesPerTick, samples)) {
        free(samples);
        *why = "its sound bank or its song does not open";
        return nullptr;
    }
    if (MenuMusicChooseHalf(samples, count)) {
        memmove(samples, samples + count * 2, (size_t)(count * 2 * sizeof(int16_t)));
    }
    int16_t *kept = (int16_t *)realloc(samples, (size_t)(count * 2 * sizeof(int16_t)));
    *frames = count;
    return kept != nullptr ? kept : samples; // a failed shrink keeps the larger block
}

int MenuMusicWriteWav(const char *path, int16_t *samples, uint64_t frames)
{
    char temporary[kPlatformPathSize];
    if (path == nullptr || samples == nullptr ||
        snprintf(temporary, sizeof(temporary), "%s.tmp", path) >= (int)sizeof(temporary)) {
        errno = ENAMETOOLONG;
        return 0;
    }
    samples_to_little_endian(samples, frames * 2);
    unlink(temporary); // a file left by an earlier run that stopped half-way
    int written = WavWrite(temporary, samples, frames * kMenuMusicFrameBytes);
    if (written && rename(temporary, path) != 0) {
        const int error = errno;
        unlink(temporary);
        errno = error;
        written = 0;
    }
    const int error = errno;
    samples_to_little_endian(samples, frames * 2); // back to the host's order
    errno = error;
    return written;
}

int MenuMusicRenderWav(const MenuMusic *music, int32_t tickRate, const char *path)
{
    uint64_t frames = 0;
    int16_t *samples = path != nullptr ? MenuMusicRender(music, tickRate, &frames, nullptr) : nullptr;
    const int written = samples != nullptr && MenuMusicWriteWav(path, samples, frames);
    free(samples);
    return written;
}
