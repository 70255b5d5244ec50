#include "tools/disc_builder/disc_tone.h"

#include "tools/disc_builder/disc_sector.h"

#include <math.h>

void DiscToneSector(uint8_t *sector, int64_t index, int32_t hz, int32_t amplitude)
{
    const int64_t first = index * kDiscSectorAudioFrames;
    for (int i = 0; i < kDiscSectorAudioFrames; i++) {
        // The phase as a whole number of cycles plus a fraction keeps long
        // tracks exact.
        const int64_t n = (first + i) * hz;
        const double phase = (double)(n % kDiscToneSampleRate) / (double)kDiscToneSampleRate;
        const long value = lround(amplitude * sin(2.0 * M_PI * phase));
        const uint16_t word = (uint16_t)(int16_t)value;
        uint8_t *frame = sector + (size_t)i * 4;
        frame[0] = (uint8_t)(word & 0xFF);
        frame[1] = (uint8_t)(word >> 8);
        frame[2] = frame[0];
        frame[3] = frame[1];
    }
}

#include "tools/disc_builder/disc_builder.h"

// 350 Hz for track 2 up to 1,850 Hz for track 17, a hundred apart: none is
// the movies' 1,000 Hz.
int32_t DiscBuilderMusicToneHz(int track)
{
    return 150 + 100 * track;
}

std::vector<DiscBuilderAudioTrack> DiscBuilderMusicTracks(int count)
{
    std::vector<DiscBuilderAudioTrack> tracks;
    for (int i = 0; i < count && i < 16; i++) {
        DiscBuilderAudioTrack track;
        track.sectors = 75 + 5 * i;
        track.toneHz = DiscBuilderMusicToneHz(i + 2);
        tracks.push_back(track);
    }
    return tracks;
}
