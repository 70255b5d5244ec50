// The oval course's environment data: a day-to-night script, palette rows,
// the render table's head, and the event image's zones, placed sounds and
// race cues. Every value is given here so tests can work expectations from
// them.
#pragma once

#include <stdint.h>
#include <vector>

enum {
    kOvalEnvLength = 600,
    kOvalEnvSkyRowBase = 2,
    kOvalEnvCueCount = 3,
    kOvalEnvSeekFrame = 150,
};

struct OvalEnvCue {
    int32_t start;
    int16_t blendFrames; // as stored: 0, negative and positive
    uint16_t mode;
};
extern const OvalEnvCue kOvalEnvCues[kOvalEnvCueCount];

// Target colour of a slot (0..8) in a cue: r, g, b, reserved. Cue 2's slot
// 0 is the neutral far colour (128, 128, 128).
void OvalEnvCueColor(int32_t cue, int32_t slot, uint8_t out[4]);
// The palette byte of component k (0 r, 1 g, 2 b) of entry i of mode row
// `row`; row 1 entry 5's red carries bits above the five a component holds.
uint8_t OvalEnvPaletteByte(int32_t row, int32_t entry, int32_t k);

std::vector<uint8_t> TrackOvalEnvScript(void);
std::vector<uint8_t> TrackOvalEnvPalette(void);
// A day that holds, for the disc's courses, where players look at it: one
// cue of day colours (a blue sky, green ground, no fog tint), taken again
// at each turn of the script, and the palette rows of every mode alike, a
// light blue for the sky's tiles.
std::vector<uint8_t> TrackOvalDayEnvScript(void);
std::vector<uint8_t> TrackOvalDayEnvPalette(void);
// The shared render table with a head: texture page 1 for sections
// sectionCount / 4 up to (not including) sectionCount / 2, seek frame 150.
std::vector<uint8_t> TrackOvalRenderTable(int32_t sectionCount);

// The event image's zones (kinds 0, 2, 0xFFFD, 0x8002, 5), point ambience,
// zone ambience, sound ranges, final-lap sections and speed gates.
struct OvalZone {
    int32_t start, end;
    uint16_t kind;
    int16_t reverb;
};
enum { kOvalZoneCount = 5 };
extern const OvalZone kOvalZones[kOvalZoneCount];

struct OvalPointSource {
    int32_t start, end;
    int16_t fadeIn, fadeOut;
    int32_t x, z;
    int32_t kind;
};
extern const OvalPointSource kOvalPointSources[2];

struct OvalZoneAmbience {
    int32_t start, end;
    uint8_t flags; // bit 0 fade in, bit 1 fade out
};
enum { kOvalZoneAmbienceCount = 4 };
extern const OvalZoneAmbience kOvalZoneAmbience[kOvalZoneAmbienceCount];

struct OvalSoundRange {
    int16_t first, last, sides;
};
enum { kOvalSoundRangeCount = 4 };
extern const OvalSoundRange kOvalSoundRanges[kOvalSoundRangeCount];

struct OvalSpeedGate {
    int16_t section, percent;
};
extern const OvalSpeedGate kOvalSpeedGates[2][3]; // per direction; -1 ends
extern const int16_t kOvalFinalLapSections[2];

void TrackOvalEnvironmentEvents(std::vector<uint8_t> &events);
