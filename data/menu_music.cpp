// The menu music's container, the length of its song, the choice of pass
// and the WAV file it is kept in.
#include "data/menu_music.h"

#include "data/disc_paths.h"
#include "data/le_read.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libsnd_seq_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int MenuMusicAssetOpenSaying(uint8_t *entry, uint64_t size, MenuMusic *out, char *why, size_t whySize)
{
    // With no caller buffer, each message goes into this one byte, which snprintf cuts to its
    // terminator.
    char unused[1];
    if (why == nullptr || whySize == 0) {
        why = unused;
        whySize = sizeof(unused);
    }
    if (entry == nullptr || out == nullptr) {
        snprintf(why, whySize, "no entry");
        return 0;
    }
    if (size < kMenuMusicContainerMin) {
        snprintf(why, whySize, "its %llu bytes are fewer than a container's %d", (unsigned long long)size,
                 (int)kMenuMusicContainerMin);
        return 0;
    }
    uint64_t head = LeRead32(entry);
    uint64_t seq = LeRead32(entry + 4);
    uint64_t body = LeRead32(entry + 8);
    // The offsets must rise strictly, 12 <= head < seq < body <= size, and the song header must
    // fit. For example, size 100 with offsets 12, 40 and 90 gives spans of 28, 50 and 10 bytes.
    if (head < kMenuMusicFirstOffset || head >= seq || seq >= body || body > size || seq + kSeqHeaderBytes > size) {
        snprintf(why, whySize,
                 "its offsets %llu, %llu and %llu do not split its %llu bytes into a sound bank's header, a song "
                 "and the bank's body",
                 (unsigned long long)head, (unsigned long long)seq, (unsigned long long)body,
                 (unsigned long long)size);
        return 0;
    }
    SeqHeader header;
    if (!Tesk_SeqReadHeader(entry + seq, size - seq, &header)) {
        snprintf(why, whySize, "its song at byte %llu has no song header", (unsigned long long)seq);
        return 0;
    }
    if (header.resolution == 0 || header.tempo == 0) {
        snprintf(why, whySize, "its song's %s is 0", header.resolution == 0 ? "resolution" : "tempo");
        return 0;
    }
    *out = MenuMusic{entry + head, seq - head, entry + seq, body - seq, entry + body, size - body,
                     header.resolution, header.tempo};
    return 1;
}

int MenuMusicAssetOpen(uint8_t *entry, uint64_t size, MenuMusic *out)
{
    return MenuMusicAssetOpenSaying(entry, size, out, nullptr, 0);
}

int32_t MenuMusicTickRate(const MenuMusic *music)
{
    if (music == nullptr) {
        return 0;
    }
    // Only these two exact tempos are accepted; callers treat 0 as no menu music.
    return music->tempo == kMenuMusicRate50Tempo ? 50 : music->tempo == kMenuMusicRate60Tempo ? 60 : 0;
}

// Runs the events due after a delta has run out, up to the next non-zero
// delta. 1 to go on, 2 at the end of the track, 0 for a broken song.
static int scan_events(SeqReader *reader, uint32_t *delta, uint32_t *tempo)
{
    do {
        SeqEvent event;
        if (!Tesk_SeqReadEvent(reader, &event)) {
            return 0;
        }
        if (event.kind == kSeqEventEndOfTrack) {
            return 2;
        }
        if (event.kind == kSeqEventTempo) {
            *tempo = event.tempo;
        }
        if (!Tesk_SeqReadDelta(reader, delta)) {
            return 0;
        }
    } while (*delta == 0);
    return 1;
}

// The sequencer's own count: each tick adds resolution × 1,000,000 to an
// accumulator and takes out as many MIDI ticks as the tempo at the start of
// the tick prices; each MIDI tick counts the delta down, and the one that
// reaches 0 (or finds it 0) runs the events due.
int MenuMusicSequenceTicks(const MenuMusic *music, int32_t rate, uint32_t *ticks)
{
    if (music == nullptr || ticks == nullptr || music->seq == nullptr || music->seqSize <= kSeqHeaderBytes ||
        music->resolution == 0 || music->tempo == 0 || rate <= 0 || rate > kMenuMusicSampleRate) {
        return 0;
    }
    SeqReader reader = Tesk_SeqReaderAt(music->seq, music->seqSize);
    uint32_t delta = 0;
    if (!Tesk_SeqReadDelta(&reader, &delta)) {
        return 0;
    }
    uint32_t tempo = music->tempo;
    uint64_t accumulator = 0;
    // At 60 ticks a second the scan gives up after 216,000 ticks.
    const uint64_t last = (uint64_t)rate * kMenuMusicMaxSeconds;
    for (uint64_t tick = 1; tick <= last; tick++) {
        accumulator += (uint64_t)music->resolution * 1000000u;
        // The unit is recomputed each tick, so a tempo event takes effect from the next tick. For
        // example, resolution 480 at tempo 394736 and rate 60 gives 480,000,000 / 23,684,160 = 20
        // MIDI ticks, and the remainder of 6,316,800 carries over.
        uint64_t unit = (uint64_t)tempo * (uint64_t)rate;
        uint64_t due = accumulator / unit;
        accumulator -= due * unit;
        while (due > 0) {
            if (delta > due) {
                delta -= (uint32_t)due;
                break;
            }
            // A zero delta still uses one MIDI tick. With due 20 and delta 5, due falls to 15 and
            // the events run.
            due -= delta == 0 ? 1 : delta;
            delta = 0;
            int step = scan_events(&reader, &delta, &tempo);
            if (step == 0) {
                return 0;
            }
            if (step == 2) {
                *ticks = (uint32_t)tick;
                return 1;
            }
        }
    }
    return 0;
}

static uint64_t energy(const int16_t *samples, uint64_t count)
{
    uint64_t sum = 0;
    for (uint64_t i = 0; i < count; i++) {
        int64_t s = samples[i];
        // The square is at most 32768², so it fits; the sum is never checked for overflow.
        sum += (uint64_t)(s * s);
    }
    return sum;
}

int MenuMusicChooseHalf(const int16_t *samples, uint64_t framesPerHalf)
{
    // The buffer holds two passes back to back, each framesPerHalf stereo frames, which is twice
    // as many samples.
    uint64_t first = energy(samples, framesPerHalf * 2);
    uint64_t second = energy(samples + framesPerHalf * 2, framesPerHalf * 2);
    // The second pass is kept unless its energy is under a quarter of the first's.
    return 4 * second < first ? 0 : 1;
}

int WavInfo(const char *path, uint64_t *frames)
{
    return Tesk_PcmMusicFileInfo(path, frames) == 0;
}

int WavWrite(const char *path, const void *data, uint64_t size)
{
    if (path == nullptr || data == nullptr || size == 0 || size > kPcmMusicMaxDataBytes ||
        size % kMenuMusicFrameBytes != 0) {
        return 0;
    }
    uint8_t header[kPcmMusicHeaderBytes];
    memcpy(header, "RIFF", 4);
    // The RIFF size counts everything after this field: the 4-byte form tag, the 24-byte fmt chunk
    // and the 8-byte data chunk header, 36 bytes in all, plus the data.
    LeWrite32(header + 4, (uint32_t)size + 36);
    memcpy(header + 8, "WAVEfmt ", 8);
    LeWrite32(header + 16, 16);
    // PCM format 1, two channels; the 16 at 34 is the bits per sample.
    LeWrite16(header + 20, 1);
    LeWrite16(header + 22, 2);
    LeWrite32(header + 24, kMenuMusicSampleRate);
    LeWrite32(header + 28, kMenuMusicSampleRate * kMenuMusicFrameBytes);
    LeWrite16(header + 32, kMenuMusicFrameBytes);
    LeWrite16(header + 34, 16);
    memcpy(header + 36, "data", 4);
    LeWrite32(header + 40, (uint32_t)size);

    // O_EXCL refuses an existing file instead of overwriting it.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return 0;
    }
    int written = DiscWriteAll(fd, header, sizeof(header)) && DiscWriteAll(fd, data, (size_t)size);
    int error = written ? 0 : errno;
    // A failed close after good writes counts as a failed write, and its errno is the one
    // reported.
    if (close(fd) != 0 && written) {
        written = 0;
        error = errno;
    }
    if (!written) {
        unlink(path);
        errno = error; // the reason, not the removal's
    }
    return written;
}
