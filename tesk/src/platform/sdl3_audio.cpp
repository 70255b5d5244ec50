// The audio device: one SDL playback stream of 44,100 Hz stereo 16-bit
// frames whose callback renders with the sound processor, counts what it
// rendered and can copy it to a dump file ("TESK_AUDIO_PCM_DUMP").
#include "tesk/src/platform/sdl3_audio_local.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"

#include <SDL3/SDL.h>

#include <atomic>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_audio";

static const char kAudioDummyDriver[] = "dummy";

// Written by the main thread only; the dump is also written by the render
// and so changes under the audio lock.
struct AudioDevice {
    SDL_AudioStream *stream;
    FILE *dump;
    int32_t initialised;
    int32_t exitRegistered;
    int32_t offline; // tests: no device
};

static AudioDevice s_device;
static std::atomic<uint64_t> s_renderedFrames{0};
static std::atomic<uint64_t> s_renderedEnergy{0};
static int16_t s_callbackBuffer[kAudioChunkFrames * kAudioChannels]; // audio thread only

void Tesk_AudioRender(int16_t *out, int frames)
{
    if (out == nullptr || frames <= 0) {
        return;
    }
    if (frames > kAudioChunkFrames) {
        frames = kAudioChunkFrames;
    }
    Tesk_AudioLock();
    Tesk_SpuPullSamples(out, frames);
    if (s_device.dump != nullptr) {
        fwrite(out, kWavFrameBytes, (size_t)frames, s_device.dump);
        fflush(s_device.dump);
    }
    uint64_t energy = 0;
    for (int i = 0; i < frames * kAudioChannels; i++) {
        energy += (uint64_t)(out[i] < 0 ? -(int32_t)out[i] : out[i]);
    }
    s_renderedFrames.fetch_add((uint64_t)frames);
    s_renderedEnergy.fetch_add(energy);
    Tesk_AudioUnlock();
}

// SDL's stream callback: SDL holds the stream's lock around it. Each chunk
// is rendered under the audio lock and handed to the stream after the lock
// is released, so the audio lock is never held around an SDL audio call.
static void SDLCALL audio_callback(void *user, SDL_AudioStream *stream, int additional, int total)
{
    (void)user;
    (void)total;
    if (additional <= 0) {
        return;
    }
    if (additional < kWavFrameBytes) {
        Tesk_AudioLock();
        Tesk_AudioUnlock();
        return;
    }
    int frames = additional / kWavFrameBytes;
    while (frames > 0) {
        int n = frames < kAudioChunkFrames ? frames : kAudioChunkFrames;
        Tesk_AudioRender(s_callbackBuffer, n);
        SDL_PutAudioStreamData(stream, s_callbackBuffer, n * kWavFrameBytes);
        frames -= n;
    }
}

void AudioStreamCallbackForTests(SDL_AudioStream *stream, int additional)
{
    audio_callback(nullptr, stream, additional, additional);
}

static void audio_close_dump(void)
{
    Tesk_AudioLock();
    if (s_device.dump != nullptr) {
        fclose(s_device.dump);
        s_device.dump = nullptr;
    }
    Tesk_AudioUnlock();
}

static SDL_AudioStream *audio_open_stream(void)
{
    const SDL_AudioSpec spec = {SDL_AUDIO_S16LE, kAudioChannels, kAudioSampleRate};
    return SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, audio_callback, nullptr);
}

// On machines without a sound server SDL's default driver starts but its
// device does not open; the dummy driver then keeps the audio thread (and
// everything that waits for it, such as a movie soundtrack) running.
static SDL_AudioStream *audio_open_dummy(void)
{
    const char *driver = SDL_GetCurrentAudioDriver();
    if (driver != nullptr && strcmp(driver, kAudioDummyDriver) == 0) {
        return nullptr;
    }
    TESK_LOG(kTeskLogWarning, "audio device on driver %s did not open (%s); using the %s driver",
             driver != nullptr ? driver : "none", SDL_GetError(), kAudioDummyDriver);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, kAudioDummyDriver, SDL_HINT_OVERRIDE);
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        return nullptr;
    }
    return audio_open_stream();
}

int Tesk_AudioInit(void)
{
    if (s_device.initialised) {
        return 0;
    }
    if (!s_device.exitRegistered) {
        if (atexit(Tesk_AudioDestroy) != 0) {
            TESK_LOG(kTeskLogError, "failed to register audio exit cleanup");
            return -1;
        }
        s_device.exitRegistered = 1;
    }
    Tesk_SpuInit();
    const char *dumpPath = getenv("TESK_AUDIO_PCM_DUMP");
    if (dumpPath != nullptr && *dumpPath != '\0') {
        FILE *dump = fopen(dumpPath, "wb");
        if (dump == nullptr) {
            TESK_LOG(kTeskLogError, "cannot create the PCM dump %s: %s; playing without it", dumpPath,
                     strerror(errno));
        }
        Tesk_AudioLock();
        s_device.dump = dump;
        Tesk_AudioUnlock();
    }
    if (s_device.offline) {
        s_device.initialised = 1;
        return 0;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO) && !SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        TESK_LOG(kTeskLogError, "failed to init SDL audio: %s", SDL_GetError());
        audio_close_dump();
        return -1;
    }
    SDL_AudioStream *stream = audio_open_stream();
    if (stream == nullptr) {
        stream = audio_open_dummy();
    }
    if (stream == nullptr) {
        TESK_LOG(kTeskLogError, "failed to open audio device: %s", SDL_GetError());
        audio_close_dump();
        return -1;
    }
    if (!SDL_ResumeAudioStreamDevice(stream)) {
        TESK_LOG(kTeskLogError, "failed to resume audio device: %s", SDL_GetError());
        SDL_DestroyAudioStream(stream);
        audio_close_dump();
        return -1;
    }
    s_device.stream = stream;
    s_device.initialised = 1;
    TESK_LOG(kTeskLogDebug, "audio initialized");
    return 0;
}

// The stream goes first: once SDL has destroyed it no callback runs, and the
// dump can close. The lock itself stays for the process.
void Tesk_AudioDestroy(void)
{
    SDL_AudioStream *stream = s_device.stream;
    s_device.stream = nullptr;
    if (stream != nullptr && SDL_WasInit(SDL_INIT_AUDIO)) {
        SDL_DestroyAudioStream(stream);
    }
    audio_close_dump();
    s_device.initialised = 0;
}

void Tesk_AudioSetOfflineForTests(int offline)
{
    Tesk_AudioDestroy();
    s_device.offline = offline != 0;
}

void Tesk_AudioPause(void)
{
    if (s_device.stream != nullptr) {
        SDL_PauseAudioStreamDevice(s_device.stream);
    }
}

void Tesk_AudioUnpause(void)
{
    if (s_device.stream != nullptr) {
        SDL_ResumeAudioStreamDevice(s_device.stream);
    }
}

uint64_t Tesk_AudioRenderedFrames(void)
{
    return s_renderedFrames.load();
}

uint64_t Tesk_AudioRenderedEnergy(void)
{
    return s_renderedEnergy.load();
}

void Tesk_AudioResetMetrics(void)
{
    s_renderedFrames.store(0);
    s_renderedEnergy.store(0);
}
