// The menu-music container from arbitrary bytes, as archive entry 7 would
// hand it over: the three offsets, the VAB header, the song and the body.
// The first input byte is a flags byte that helps the fuzzer past magic
// numbers: bit 0 writes a SEQ header with the 60 Hz tempo at the song's
// offset, bit 1 the VAB magic at the header's. The container is opened, the
// song's length scanned at both rates, and a short piece is rendered.
#include "data/menu_music.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

namespace {

enum { kRenderTicksMax = 30 };

uint32_t Read32(const std::vector<uint8_t> &bytes, size_t at)
{
    return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
           (uint32_t)bytes[at + 3] << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static char s_path[64];
    static const bool ready = [] {
        tesk_logLevel = kTeskLogError + 1;
        Tesk_AudioSetOfflineForTests(1);
        snprintf(s_path, sizeof(s_path), "/tmp/zv-menu-music-fuzz-%d.wav", (int)getpid());
        return true;
    }();
    (void)ready;
    if (size < 1 + 12) {
        return 0;
    }
    const uint8_t flags = data[0];
    std::vector<uint8_t> entry(data + 1, data + size);
    uint32_t head = Read32(entry, 0);
    uint32_t seq = Read32(entry, 4);
    if ((flags & 1) != 0 && seq < entry.size() && entry.size() - seq >= 15) {
        memcpy(entry.data() + seq, "pQES\0\0\0\1", 8);
        entry[seq + 9] |= 1; // a non-zero resolution
        entry[seq + 10] = 0x06; // 394,736
        entry[seq + 11] = 0x05;
        entry[seq + 12] = 0xF0;
    }
    if ((flags & 2) != 0 && head < entry.size() && entry.size() - head >= 4) {
        memcpy(entry.data() + head, "pBAV", 4);
    }
    MenuMusic music;
    if (!MenuMusicAssetOpen(entry.data(), entry.size(), &music)) {
        return 0;
    }
    uint32_t ticks = 0;
    MenuMusicSequenceTicks(&music, 50, &ticks);
    if (MenuMusicSequenceTicks(&music, 60, &ticks) && ticks <= kRenderTicksMax && MenuMusicTickRate(&music) != 0) {
        MenuMusicRenderWav(&music, MenuMusicTickRate(&music), s_path);
        unlink(s_path);
    }
    return 0;
}
