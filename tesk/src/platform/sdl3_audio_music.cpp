// PCM music: one whole 44,100 Hz stereo 16-bit WAV file in memory, mixed
// over the sound processor's output with its own volume, once or looping.
#include "tesk/src/platform/plat_unix.h"
#include "tesk/src/platform/sdl3_audio_local.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    kPcmMusicFullVolume = 127,
    kWavFormatPcm = 1,
    kWavChannels = 2,
    kWavRate = 44100,
    kWavBits = 16,
    kWavFmtSize = 16,
};

static PcmMusic s_music = {nullptr, 0, 0, kPcmMusicFullVolume, 0, 0};

static uint32_t wav_u32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static uint32_t wav_u16(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8);
}

// The RIFF size, byte rate and block alignment are not examined; the data
// chunk must follow "fmt " directly, and bytes after the data are allowed.
// The data are at most kPcmMusicMaxDataBytes, so no file asks for more.
int PcmWavCheckHeader(const uint8_t header[kWavHeaderBytes], uint64_t fileSize, uint32_t *dataSize)
{
    if (memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0 || memcmp(header + 12, "fmt ", 4) != 0 ||
        wav_u32(header + 16) != kWavFmtSize || wav_u16(header + 20) != kWavFormatPcm ||
        wav_u16(header + 22) != kWavChannels || wav_u32(header + 24) != kWavRate ||
        wav_u16(header + 34) != kWavBits || memcmp(header + 36, "data", 4) != 0) {
        return 0;
    }
    uint32_t size = wav_u32(header + 40);
    if (size == 0 || size % kWavFrameBytes != 0 || size > kPcmMusicMaxDataBytes ||
        (uint64_t)kWavHeaderBytes + size > fileSize) {
        return 0;
    }
    *dataSize = size;
    return 1;
}

// Opens path and checks its header: the descriptor and the data size, or -1.
static int pcm_open_checked(const char *path, uint32_t *dataSize)
{
    if (path == nullptr) {
        return -1;
    }
    int fd = Tesk_OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    uint8_t header[kWavHeaderBytes];
    if (fstat(fd, &info) != 0 || !Tesk_ReadAt(fd, header, sizeof(header), 0) ||
        !PcmWavCheckHeader(header, (uint64_t)info.st_size, dataSize)) {
        close(fd);
        return -1;
    }
    return fd;
}

int Tesk_PcmMusicFileInfo(const char *path, uint64_t *frames)
{
    uint32_t dataSize = 0;
    int fd = pcm_open_checked(path, &dataSize);
    if (fd < 0) {
        return -1;
    }
    close(fd);
    if (frames != nullptr) {
        *frames = dataSize / kWavFrameBytes;
    }
    return 0;
}

// The file is read whole before the lock is taken; the old music is only
// replaced once the new one is complete.
int Tesk_PcmMusicLoad(const char *path)
{
    uint32_t dataSize = 0;
    int fd = pcm_open_checked(path, &dataSize);
    if (fd < 0) {
        return -1;
    }
    int16_t *samples = (int16_t *)malloc(dataSize);
    if (samples == nullptr || !Tesk_ReadAt(fd, samples, dataSize, kWavHeaderBytes)) {
        free(samples);
        close(fd);
        return -1;
    }
    close(fd);
    for (uint32_t i = 0; i < dataSize / 2; i++) { // little-endian in the file
        const uint8_t *p = (const uint8_t *)&samples[i];
        samples[i] = (int16_t)(p[0] | (p[1] << 8));
    }
    return Tesk_PcmMusicAdopt(samples, dataSize / kWavFrameBytes);
}

int Tesk_PcmMusicAdopt(int16_t *samples, uint64_t frames)
{
    if (samples == nullptr || frames == 0 || frames > (uint64_t)kPcmMusicMaxDataBytes / kWavFrameBytes) {
        free(samples);
        return -1;
    }
    Tesk_AudioLock();
    int16_t *old = s_music.samples;
    s_music = PcmMusic{samples, frames, 0, kPcmMusicFullVolume, 0, 0};
    Tesk_AudioUnlock();
    free(old);
    return 0;
}

void Tesk_PcmMusicUnload(void)
{
    Tesk_AudioLock();
    int16_t *old = s_music.samples;
    s_music = PcmMusic{nullptr, 0, 0, kPcmMusicFullVolume, 0, 0};
    Tesk_AudioUnlock();
    free(old);
}

void Tesk_PcmMusicPlay(int loop)
{
    Tesk_AudioLock();
    if (s_music.samples != nullptr) {
        s_music.position = 0;
        s_music.playing = 1;
        s_music.loop = loop != 0;
    }
    Tesk_AudioUnlock();
}

void Tesk_PcmMusicStop(void)
{
    Tesk_AudioLock();
    s_music.playing = 0;
    s_music.position = 0;
    Tesk_AudioUnlock();
}

void Tesk_PcmMusicSetVolume(int volume)
{
    Tesk_AudioLock();
    s_music.volume = volume < 0 ? 0 : volume > kPcmMusicFullVolume ? kPcmMusicFullVolume : volume;
    Tesk_AudioUnlock();
}

int Tesk_PcmMusicIsLoaded(void)
{
    Tesk_AudioLock();
    int loaded = s_music.samples != nullptr;
    Tesk_AudioUnlock();
    return loaded;
}

static int16_t pcm_add(int32_t base, int32_t sample, int32_t volume)
{
    int32_t sum = base + sample * volume / kPcmMusicFullVolume;
    return (int16_t)(sum < -32768 ? -32768 : sum > 32767 ? 32767 : sum);
}

void Tesk_PcmMusicMix(int16_t *out, int frames)
{
    if (out == nullptr || frames <= 0 || !s_music.playing || s_music.samples == nullptr) {
        return;
    }
    for (int i = 0; i < frames; i++) {
        const int16_t *frame = s_music.samples + s_music.position * 2;
        out[i * 2] = pcm_add(out[i * 2], frame[0], s_music.volume);
        out[i * 2 + 1] = pcm_add(out[i * 2 + 1], frame[1], s_music.volume);
        if (++s_music.position >= s_music.frameCount) {
            s_music.position = 0;
            if (!s_music.loop) {
                s_music.playing = 0;
                return; // the rest keeps the sound processor's output
            }
        }
    }
}
