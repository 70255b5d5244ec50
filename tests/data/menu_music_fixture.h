// Menu-music containers built in code: a one-tone sound bank of a looping
// sine and songs whose lengths in sequencer ticks are worked out by hand,
// packed the way archive entry 7 holds them (three offsets, then the VAB
// header, the song and the VAB body).
#pragma once

#include "data/menu_music.h"
#include "tools/disc_builder/disc_builder.h"
#include "tools/sound_builder/sound_builder.h"

#include <stdint.h>
#include <vector>

namespace zvtest {

enum {
    kFixtureContainerHead = 16, // the three offsets and four spare bytes
};

inline SoundBank MenuMusicBank(void)
{
    SoundBank bank;
    SoundProgram program;
    program.tones.push_back(SoundTone{});
    bank.programs.push_back(program);
    bank.samples.push_back(SoundEncodeSample(SoundSine(28 * 16, 56.0, 12000), true));
    return bank;
}

inline std::vector<uint8_t> MenuMusicContainer(const SoundBank &bank, const SoundSeq &song)
{
    std::vector<uint8_t> head = SoundBuildVabHeader(bank);
    std::vector<uint8_t> body = SoundBuildVabBody(bank);
    std::vector<uint8_t> out(kFixtureContainerHead, 0);
    uint32_t offsets[3] = {kFixtureContainerHead, (uint32_t)(kFixtureContainerHead + head.size()),
                           (uint32_t)(kFixtureContainerHead + head.size() + song.bytes.size())};
    for (int i = 0; i < 3; i++) {
        for (int b = 0; b < 4; b++) {
            out[(size_t)i * 4 + (size_t)b] = (uint8_t)(offsets[i] >> (8 * b));
        }
    }
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), song.bytes.begin(), song.bytes.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Resolution 48: one note on channel 0 at the first MIDI tick, its release
// `held` MIDI ticks later and the end of the track `tail` after that, so the
// end falls on MIDI tick 1 + held + tail.
inline SoundSeq MenuMusicSong(uint32_t tempo, uint32_t held, uint32_t tail)
{
    SoundSeq song = SoundSeqBegin(48, tempo);
    SoundSeqNoteOn(&song, 0, 0, 60, 100);
    SoundSeqNoteOff(&song, held, 0, 60);
    SoundSeqEnd(&song, tail);
    return song;
}

// Pieces of exactly 2,000 sequencer ticks at 60 ticks a second: the end's
// MIDI tick N is the first reached by tick 2,000. At tempo 394,736 tick i
// has reached floor(i × 48,000,000 / 23,684,160) MIDI ticks: 4,051 at tick
// 1,999 and 4,053 at tick 2,000, so N = 4,053. At 328,947 (19,736,820 a
// MIDI tick): 4,861 and 4,864, so N = 4,863.
inline SoundSeq MenuMusicSong60Hz2000Ticks(void)
{
    return MenuMusicSong(kMenuMusicRate60Tempo, 2000, 2052);
}

inline SoundSeq MenuMusicSong50Hz2000Ticks(void)
{
    return MenuMusicSong(kMenuMusicRate50Tempo, 2000, 2862);
}

// Entry 7 of a builder disc given as the menu music's container.
inline void WithMenuMusicContainer(DiscBuilderOptions *options, const std::vector<uint8_t> &container)
{
    if (options->archiveAssets.size() <= kMenuMusicArchiveEntry) {
        options->archiveAssets.resize(kMenuMusicArchiveEntry + 1);
    }
    options->archiveAssets[kMenuMusicArchiveEntry] = DiscBuilderArchiveAsset{"music-select", container};
}

// Entry 7 as a short 60 Hz piece of 248 ticks (its end on MIDI tick 501), so
// the program can render its menu music.
inline void WithMenuMusic(DiscBuilderOptions *options)
{
    WithMenuMusicContainer(options,
                           MenuMusicContainer(MenuMusicBank(), MenuMusicSong(kMenuMusicRate60Tempo, 300, 200)));
}

} // namespace zvtest
