// The PCM music loader over arbitrary files (a menu-music cache or a mod's
// WAV): the file is a memory file opened by path, as the loader opens any.
// Whatever loads is played and mixed, looping, at a volume from the input.
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        tesk_logLevel = kTeskLogError + 1;
        Tesk_AudioSetOfflineForTests(1);
        return true;
    }();
    (void)ready;
    int fd = memfd_create("wav", 0);
    if (fd < 0) {
        return 0;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = write(fd, data + done, size - done);
        if (wrote <= 0) {
            break;
        }
        done += (size_t)wrote;
    }
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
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
