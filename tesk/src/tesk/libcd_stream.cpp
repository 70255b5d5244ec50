// The audio thread's pull of CD audio: the dispatch between CD-DA and XA,
// the CD-DA stream with track ends, byte swap and mute, and the CD mix.
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

static const char kTeskModule[] = "tesk/src/tesk/libcd";

static void cd_swap_words(uint8_t *bytes, size_t size)
{
    for (size_t i = 0; i + 1 < size; i += 2) {
        uint8_t low = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 1] = low;
    }
}

int CdStreamReadSector(CdStream *stream, uint8_t *sector)
{
    if (stream->sector < 0 || stream->sector >= stream->end) {
        return 0;
    }
    if (stream->fd >= 0) {
        ssize_t got;
        do {
            got = pread(stream->fd, sector, kCdSectorBytes, (off_t)stream->sector * kCdSectorBytes);
        } while (got < 0 && errno == EINTR);
        if (got != kCdSectorBytes) {
            return 0;
        }
    } else if (g_CdDrive.readCallback == nullptr ||
               g_CdDrive.readCallback(stream->sector, sector, g_CdDrive.readUser) != kCdSectorBytes) {
        return 0;
    }
    if (stream->swapAudio) {
        cd_swap_words(sector, kCdSectorBytes);
    }
    stream->sector++;
    return 1;
}

// Up to eight whole sectors of the open track, never past its end.
static int32_t cd_refill(CdStream *stream)
{
    int32_t sectors = 0;
    while (sectors < kCdBufferSectors &&
           CdStreamReadSector(stream, stream->buffer + (size_t)sectors * kCdSectorBytes)) {
        sectors++;
    }
    stream->bufferPos = 0;
    stream->bufferCount = sectors * (kCdSectorBytes / 4);
    return stream->bufferCount;
}

// Frames written; *ended when the stream ran out of data in this pull.
static int cdda_pull_samples(int16_t *out, int frames, int *ended)
{
    CdStream *stream = &g_CdDrive.stream;
    if (!stream->playing || stream->sector < 0 || frames <= 0) {
        return 0;
    }
    int done = 0;
    while (done < frames) {
        if (stream->bufferPos >= stream->bufferCount && cd_refill(stream) == 0) {
            TESK_LOG(kTeskLogDebug, "cd audio playback reached end of file");
            stream->playing = 0;
            stream->ended = 1;
            *ended = 1;
            return done;
        }
        int32_t take = stream->bufferCount - stream->bufferPos;
        if (take > frames - done) {
            take = frames - done;
        }
        int16_t *target = out + (size_t)done * 2;
        if (stream->muted) {
            memset(target, 0, (size_t)take * 4);
        } else {
            const uint8_t *source = stream->buffer + (size_t)stream->bufferPos * 4;
            for (int32_t i = 0; i < take * 2; i++) {
                int16_t sample = (int16_t)(source[i * 2] | (source[i * 2 + 1] << 8));
                target[i] = sample;
                stream->energy += (uint64_t)(sample < 0 ? -(int32_t)sample : sample);
            }
        }
        stream->bufferPos += take;
        stream->framesDelivered += (uint64_t)take;
        done += take;
    }
    return done;
}

static int16_t cd_mix_clamp(int32_t value)
{
    return (int16_t)(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

void CdMixFrames(int16_t *frames, int count, CdAttenuation mix)
{
    for (int i = 0; i < count; i++) {
        int32_t left = frames[i * 2];
        int32_t right = frames[i * 2 + 1];
        frames[i * 2] = cd_mix_clamp((left * mix.leftToLeft + right * mix.rightToLeft) >> 7);
        frames[i * 2 + 1] = cd_mix_clamp((left * mix.leftToRight + right * mix.rightToRight) >> 7);
    }
}

// XA streaming wins whenever it is active: the drive then sits on the
// movie's data sectors, which must never be played as CD audio, even with
// the CD-DA mode bit set as well. Otherwise the CD-DA mode bit plays the
// open track.
int Tesk_CdPullSamples(int16_t *out, int frames)
{
    if (out == nullptr || frames <= 0) {
        return 0;
    }
    Tesk_AudioLock();
    uint8_t mode = g_CdDrive.mode;
    int ended = 0;
    int done = 0;
    if (g_CdDrive.xa.active) {
        done = (mode & CdlModeRT) ? CdXaPullSamples(out, frames, &ended) : 0;
    } else if (mode & CdlModeDA) {
        done = cdda_pull_samples(out, frames, &ended);
    }
    CdCallback ready = g_CdDrive.cbready;
    CdAttenuation mix = g_CdDrive.mix;
    int passthrough = g_CdDrive.passthrough;
    Tesk_AudioUnlock();
    if (ended && ready != nullptr) {
        ready(CdlDataEnd, nullptr);
    }
    if (!passthrough) {
        CdMixFrames(out, done, mix);
    }
    return done;
}
