// The PCM music loader over arbitrary files (a menu-music cache or a mod's
// WAV): the file is a memory file opened by path, as the loader opens any.
// Whatever loads is played and mixed, looping, at a volume from the input.
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Seeds: canonical 44.1 kHz stereo 16-bit files (a short tone, an empty
// data chunk, bytes after the data), so mutations start past the header.
static void MakeSeeds(FuzzSeedSink *sink)
{
    static const uint32_t kFrames[] = {0, 1, 300};
    for (uint32_t frames : kFrames) {
        for (uint32_t tail = 0; tail <= 4; tail += 4) {
            uint32_t dataBytes = frames * 4;
            std::vector<uint8_t> file(44 + dataBytes + tail, 0);
            auto put16 = [&](size_t at, uint32_t v) { file[at] = (uint8_t)v; file[at + 1] = (uint8_t)(v >> 8); };
            auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
            memcpy(&file[0], "RIFF", 4);
            put32(4, 36 + dataBytes);
            memcpy(&file[8], "WAVEfmt ", 8);
            put32(16, 16);
            put16(20, 1);
            put16(22, 2);
            put32(24, 44100);
            put32(28, 44100 * 4);
            put16(32, 4);
            put16(34, 16);
            memcpy(&file[36], "data", 4);
            put32(40, dataBytes);
            for (uint32_t i = 0; i < frames * 2; i++) {
                put16(44 + i * 2, (uint16_t)(int16_t)((i * 997) % 20000 - 10000));
            }
            FuzzSeedAdd(sink, file);
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        tesk_logLevel = kTeskLogError + 1;
        Tesk_AudioSetOfflineForTests(1);
        return true;
    }();
    (void)ready;
    char path[64];
    int fd = FuzzMemoryFile(data, size, path, sizeof(path));
    if (fd < 0) {
        return 0;
    }
    if (Tesk_PcmMusicLoad(path) == 0) {
        Tesk_PcmMusicSetVolume(size > 0 ? data[size - 1] : 127);
        Tesk_PcmMusicPlay(1);
        int16_t out[777 * 2] = {};
        Tesk_AudioLock();
        Tesk_PcmMusicMix(out, 777);
        Tesk_AudioUnlock();
    }
    Tesk_PcmMusicUnload();
    close(fd);
    return 0;
}
