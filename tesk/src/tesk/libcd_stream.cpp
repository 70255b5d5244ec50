// Stand-in until CD audio streaming lands: the CD-DA pull only, without the
// XA decoder and without the CD mix (samples pass straight through).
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

// Up to eight whole sectors of the open track, never past its end.
static int32_t cd_refill(CdStream *stream)
{
    int32_t sectors = 0;
    while (sectors < kCdBufferSectors && stream->sector >= 0 && stream->sector < stream->end) {
        uint8_t *slot = stream->buffer + (size_t)sectors * kCdSectorBytes;
        if (stream->fd >= 0) {
            ssize_t got;
            do {
                got = pread(stream->fd, slot, kCdSectorBytes, (off_t)stream->sector * kCdSectorBytes);
            } while (got < 0 && errno == EINTR);
            if (got != kCdSectorBytes) {
                break;
            }
        } else if (g_CdDrive.readCallback == nullptr ||
                   g_CdDrive.readCallback(stream->sector, slot, g_CdDrive.readUser) != kCdSectorBytes) {
            break;
        }
        if (stream->swapAudio) {
            cd_swap_words(slot, kCdSectorBytes);
        }
        stream->sector++;
        sectors++;
    }
    stream->bufferPos = 0;
    stream->bufferCount = sectors * (kCdSectorBytes / 4);
    return stream->bufferCount;
}

static int cdda_pull_samples(int16_t *out, int frames)
{
    Tesk_AudioLock();
    CdStream *stream = &g_CdDrive.stream;
    if ((g_CdDrive.mode & CdlModeDA) == 0 || !stream->playing || stream->sector < 0 || frames <= 0) {
        Tesk_AudioUnlock();
        return 0;
    }
    int done = 0;
    while (done < frames) {
        if (stream->bufferPos >= stream->bufferCount && cd_refill(stream) == 0) {
            TESK_LOG(kTeskLogDebug, "cd audio playback reached end of file");
            stream->playing = 0;
            stream->ended = 1;
            CdCallback ready = g_CdDrive.cbready;
            Tesk_AudioUnlock();
            if (ready != nullptr) {
                ready(CdlDataEnd, nullptr);
            }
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
    Tesk_AudioUnlock();
    return done;
}

int Tesk_CdPullSamples(int16_t *out, int frames)
{
    if (out == nullptr) {
        return 0;
    }
    return cdda_pull_samples(out, frames);
}
