// The menu-music container from arbitrary bytes, as archive entry 7 would
// hand it over. The input starts with a flags byte; with bit 3 set the rest
// is the container as it stands (three offsets, then the VAB header, the
// song and the body). Otherwise two bytes give the VAB header's length and
// two the song's (in units of 4 bytes), the header, the song and the body
// follow, and the offsets are written for them; bit 0 writes the VAB magic,
// bit 1 pads the header with zeros to the size its counts ask for, bit 2
// writes a SEQ header with the 60 Hz tempo. The container is opened, the
// song's length scanned at both rates, and a short piece is rendered into
// the target's private temporary folder.
#include "data/menu_music.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"
#include "fuzz/vab_fuzz_shape.h"
#include "tests/data/menu_music_fixture.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

namespace {

enum { kRenderTicksMax = 4, kOffsetsBytes = 12 }; // a render of more ticks costs more than a run should

void Put32(std::vector<uint8_t> *bytes, size_t at, uint32_t value)
{
    for (int b = 0; b < 4; b++) {
        (*bytes)[at + (size_t)b] = (uint8_t)(value >> (8 * b));
    }
}

// Header, song and body laid out behind offsets written for them.
std::vector<uint8_t> Assemble(uint8_t flags, const uint8_t *data, size_t size)
{
    size_t headerBytes = (size_t)(data[0] | data[1] << 8) * 4;
    size_t songBytes = (size_t)(data[2] | data[3] << 8) * 4;
    size_t at = 4;
    headerBytes = headerBytes < size - at ? headerBytes : size - at;
    std::vector<uint8_t> header(data + at, data + at + headerBytes);
    at += headerBytes;
    songBytes = songBytes < size - at ? songBytes : size - at;
    std::vector<uint8_t> song(data + at, data + at + songBytes);
    at += songBytes;
    VabFuzzShapeHeader(&header, flags);
    if ((flags & 4) != 0 && song.size() >= 15) {
        memcpy(song.data(), "pQES\0\0\0\1", 8);
        song[9] |= 1; // a non-zero resolution
        song[10] = 0x06; // 394,736 µs a quarter note
        song[11] = 0x05;
        song[12] = 0xF0;
    }
    std::vector<uint8_t> entry(kOffsetsBytes, 0);
    Put32(&entry, 0, kOffsetsBytes);
    Put32(&entry, 4, (uint32_t)(kOffsetsBytes + header.size()));
    Put32(&entry, 8, (uint32_t)(kOffsetsBytes + header.size() + song.size()));
    entry.insert(entry.end(), header.begin(), header.end());
    entry.insert(entry.end(), song.begin(), song.end());
    entry.insert(entry.end(), data + at, data + size);
    return entry;
}

// Seeds: containers of a one-tone bank with short songs at both tempos (the
// 60 Hz one short enough to render: its end on MIDI tick 5, sequencer
// tick 3) and a 2,000-tick song, as they stand,
// and the short 60 Hz song in the assembled form.
void MakeSeeds(FuzzSeedSink *sink)
{
    const SoundBank bank = zvtest::MenuMusicBank();
    const SoundSeq songs[] = {zvtest::MenuMusicSong(kMenuMusicRate60Tempo, 2, 2),
                              zvtest::MenuMusicSong(kMenuMusicRate50Tempo, 2, 2),
                              zvtest::MenuMusicSong60Hz2000Ticks()};
    for (const SoundSeq &song : songs) {
        std::vector<uint8_t> seed(1, 8);
        const std::vector<uint8_t> container = zvtest::MenuMusicContainer(bank, song);
        seed.insert(seed.end(), container.begin(), container.end());
        FuzzSeedAdd(sink, seed);
    }
    const std::vector<uint8_t> header = SoundBuildVabHeader(bank);
    std::vector<uint8_t> song = songs[0].bytes;
    song.resize((song.size() + 3) / 4 * 4, 0);
    std::vector<uint8_t> seed = {0, (uint8_t)(header.size() / 4), (uint8_t)(header.size() / 1024),
                                 (uint8_t)(song.size() / 4), (uint8_t)(song.size() / 1024)};
    seed.insert(seed.end(), header.begin(), header.end());
    seed.insert(seed.end(), song.begin(), song.end());
    const std::vector<uint8_t> body = SoundBuildVabBody(bank);
    seed.insert(seed.end(), body.begin(), body.end());
    FuzzSeedAdd(sink, seed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static char s_path[4200];
    static const bool ready = [] {
        tesk_logLevel = kTeskLogError + 1;
        Tesk_AudioSetOfflineForTests(1);
        char folder[4096];
        if (!FuzzTempFolder("menu-music", folder, sizeof(folder))) {
            abort();
        }
        snprintf(s_path, sizeof(s_path), "%s/music.wav", folder);
        return true;
    }();
    (void)ready;
    if (size < 5) {
        return 0;
    }
    const uint8_t flags = data[0];
    std::vector<uint8_t> entry =
        (flags & 8) != 0 ? std::vector<uint8_t>(data + 1, data + size) : Assemble(flags, data + 1, size - 1);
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
