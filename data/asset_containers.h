// The front end's containers as the loader opens them: the music-select
// pack, the car-select container, the option-screen container and the race
// voice container. Each open checks the header's offsets against the size
// (read byte by byte, in 64 bits) and, for the car-select container, every
// block it holds; nothing is written.
#pragma once

#include <stdint.h>

struct AssetSpan {
    uint8_t *bytes;
    uint64_t size;
};

// Three s32 offsets: bank header [o0, o1), song [o1, o2), bank body [o2, end).
struct MusicSelectPack {
    AssetSpan block, block2, subBlock;
};
int MusicSelectPackOpen(uint8_t *pack, uint64_t size, MusicSelectPack *out);

// Model bank [12, h0), team-logo samples [h0, h1) of at least 42,240 bytes,
// course models [h1, h2), image chain [h2, end); all three validated.
struct CarSelectContainer {
    AssetSpan modelBank, teamLogoSamples, courseModels, image;
};
int CarSelectContainerOpen(uint8_t *container, uint64_t size, CarSelectContainer *out);

// Model bank [4, h), image [h, end).
struct OptionScreenContainer {
    AssetSpan modelBank, image;
};
int OptionScreenContainerOpen(uint8_t *container, uint64_t size, OptionScreenContainer *out);

// Header size hs, header at o1, body at o2 = o1 + hs.
struct RaceVoiceContainer {
    AssetSpan header, body;
};
int RaceVoiceContainerOpen(uint8_t *container, uint64_t size, RaceVoiceContainer *out);
