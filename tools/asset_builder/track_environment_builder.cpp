/*
 * Builds the oval course's environment data from fixed tables and small formulas: a day-to-night
 * script of cues carrying nine slot colours each, its palette rows, the render table's head, and
 * the event image's zones, placed sounds and race cues. The night and day scripts share one
 * layout: an 8-byte head holding the sky row base and the length, then 48-byte cue records, ended
 * by a start of 0xFFFFFFFF. Colours and palette bytes are computed rather than stored, so tests
 * can recompute them. TrackOvalEnvironmentEvents writes at the fixed offsets declared in the oval
 * builder's header, into an events buffer the caller has already sized.
 */
#include "tools/asset_builder/track_environment_builder.h"

#include "data/le_read.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <stddef.h>

// Start frames 0, 200 and 400 all lie inside the 600-frame script. blendFrames is written as 16
// bits, so -5 is stored as 0xFFFB.
const OvalEnvCue kOvalEnvCues[kOvalEnvCueCount] = {{0, 0, 0}, {200, -5, 2}, {400, 50, 4}};

// Kinds 0xFFFD and 0x8002 set the top bit of the 16-bit kind field. Reverb is written last, as a
// 16-bit value.
const OvalZone kOvalZones[kOvalZoneCount] = {
    {300, 500, 0, 11}, {1000, 1400, 2, 22}, {2000, 3000, 0xFFFD, 33}, {3500, 4500, 0x8002, 44}, {5000, 6000, 5, 55},
};

const OvalPointSource kOvalPointSources[2] = {
    {6500, 7500, 200, 300, 2000, -1500, 1},
    {8000, 9000, 0, 0, -400, 1500, 7},
};

const OvalZoneAmbience kOvalZoneAmbience[kOvalZoneAmbienceCount] = {
    {500, 2500, 1}, {3000, 5000, 2}, {5500, 6200, 3}, {9200, 9800, 0},
};

const OvalSoundRange kOvalSoundRanges[kOvalSoundRangeCount] = {
    {2, 4, 1}, {8, 10, 2}, {14, 16, 3}, {20, 22, 0},
};

// Direction 1's middle gate has section -1, stored as 0xFFFF, so a reader that stops at -1 sees
// one gate there. The third gate, {30, 70}, is still written after it.
const OvalSpeedGate kOvalSpeedGates[2][3] = {
    {{5, 90}, {12, 95}, {25, 100}},
    {{6, 80}, {-1, 0}, {30, 70}},
};

const int16_t kOvalFinalLapSections[2] = {20, 13};

// Only cues 0..2 and slots 0..8 are passed in, which keeps every component within 0..255. Example:
// cue 1, slot 3 gives (103, 96, 69). Cue 2, slot 8 gives (192, 164, 158).
void OvalEnvCueColor(int32_t cue, int32_t slot, uint8_t out[4])
{
    switch (cue) {
    case 0:
        out[0] = (uint8_t)(10 + slot), out[1] = (uint8_t)(20 + slot), out[2] = (uint8_t)(30 + slot);
        break;
    case 1:
        out[0] = (uint8_t)(100 + slot), out[1] = (uint8_t)(90 + 2 * slot), out[2] = (uint8_t)(60 + 3 * slot);
        break;
    default:
        if (slot == 0) {
            out[0] = out[1] = out[2] = 128;
        } else {
            out[0] = (uint8_t)(200 - slot), out[1] = (uint8_t)(180 - 2 * slot), out[2] = (uint8_t)(150 + slot);
        }
        break;
    }
    // The reserved byte differs for every cue and slot pair because slot stays below 16. Example:
    // cue 2, slot 8 gives 0x40 + 0x20 + 8 = 0x68.
    out[3] = (uint8_t)(0x40 + 0x10 * cue + slot);
}

uint8_t OvalEnvPaletteByte(int32_t row, int32_t entry, int32_t k)
{
    // Masking with 31 keeps five bits. Row 1, entry 5, k 0 gives 7 + 15 + 0 + 1 = 23 (0x17), and
    // the special case ORs in 0xA0 to make 0xB7.
    const uint8_t value = (uint8_t)((row * 7 + entry * 3 + k * 5 + 1) & 31);
    return row == 1 && entry == 5 && k == 0 ? (uint8_t)(value | 0xA0) : value;
}

std::vector<uint8_t> TrackOvalEnvScript(void)
{
    // 8 head bytes plus one 48-byte record per cue and one more for the terminator: 8 + 4 × 48 =
    // 200 bytes.
    std::vector<uint8_t> script(8 + (kOvalEnvCueCount + 1) * 48);
    LeWrite32(script.data(), kOvalEnvSkyRowBase);
    LeWrite32(script.data() + 4, kOvalEnvLength);
    for (int32_t c = 0; c < kOvalEnvCueCount; c++) {
        // Each cue record holds the start at 0, nine 4-byte colours at 4..39, blendFrames at 40
        // and the mode at 44. Bytes 42-43 and 46-47 stay zero.
        uint8_t *cue = script.data() + 8 + 48 * (size_t)c;
        LeWrite32(cue, (uint32_t)kOvalEnvCues[c].start);
        for (int32_t slot = 0; slot < 9; slot++) {
            OvalEnvCueColor(c, slot, cue + 4 + 4 * slot);
        }
        LeWrite16(cue + 40, (uint16_t)kOvalEnvCues[c].blendFrames);
        LeWrite16(cue + 44, kOvalEnvCues[c].mode);
    }
    // The terminator's start word lies at 8 + 48 × 3 = 152.
    LeWrite32(script.data() + 8 + 48 * kOvalEnvCueCount, 0xFFFFFFFFu);
    return script;
}

std::vector<uint8_t> TrackOvalEnvPalette(void)
{
    // Five mode rows of 16 entries × 3 bytes each, so rows are 48 bytes apart.
    std::vector<uint8_t> palette(240);
    for (int32_t row = 0; row < 5; row++) {
        for (int32_t entry = 0; entry < 16; entry++) {
            for (int32_t k = 0; k < 3; k++) {
                palette[(size_t)(row * 48 + entry * 3 + k)] = OvalEnvPaletteByte(row, entry, k);
            }
        }
    }
    return palette;
}

// Slots 0..8: far (neutral), sky top, middle, horizon, ground, course 2's
// ground band (upper, lower), the ground band (upper, lower).
static const uint8_t kDayColors[9][3] = {
    {128, 128, 128}, {40, 80, 190}, {80, 130, 215}, {150, 190, 230}, {70, 110, 60},
    {95, 135, 75},   {70, 110, 60}, {95, 135, 75},  {70, 110, 60},
};

std::vector<uint8_t> TrackOvalDayEnvScript(void)
{
    // One cue plus the terminator record, 104 bytes. The cue's start, blend and mode fields keep
    // the zeros the vector starts with.
    std::vector<uint8_t> script(8 + 2 * 48);
    LeWrite32(script.data(), kOvalEnvSkyRowBase);
    LeWrite32(script.data() + 4, kOvalEnvLength);
    uint8_t *cue = script.data() + 8; // at frame 0, mode 0, over one frame
    for (int32_t slot = 0; slot < 9; slot++) {
        for (int32_t k = 0; k < 3; k++) {
            // Only r, g and b are copied, so each slot's fourth byte stays 0, unlike the
            // 0x40-based byte of the three-cue script.
            cue[4 + 4 * slot + k] = kDayColors[slot][k];
        }
    }
    LeWrite32(script.data() + 8 + 48, 0xFFFFFFFFu);
    return script;
}

std::vector<uint8_t> TrackOvalDayEnvPalette(void)
{
    std::vector<uint8_t> palette(240);
    for (int32_t row = 0; row < 5; row++) {
        for (int32_t entry = 0; entry < 16; entry++) {
            uint8_t *rgb = palette.data() + row * 48 + entry * 3;
            // entry / 4 steps the colour every four entries: entries 0..3 give (12, 18, 29) and
            // entries 12..15 give (15, 21, 29).
            rgb[0] = (uint8_t)(12 + entry / 4);
            rgb[1] = (uint8_t)(18 + entry / 4);
            rgb[2] = 29;
        }
    }
    return palette;
}

std::vector<uint8_t> TrackOvalRenderTable(int32_t sectionCount)
{
    // The first 12 bytes are overwritten with the head. Example: the default oval's 41 sections
    // give 10 and 20, with seek frame 150.
    std::vector<uint8_t> table = TrackBuildRenderTable();
    LeWrite32(table.data(), (uint32_t)(sectionCount / 4));
    LeWrite32(table.data() + 4, (uint32_t)(sectionCount / 2));
    LeWrite32(table.data() + 8, kOvalEnvSeekFrame);
    return table;
}

// Records are written at fixed offsets. Zones are 12 bytes each from 2676, ended at 2736. Point
// ambience is two 24-byte records from 7276, followed directly by zone ambience at 7324. Sound
// ranges are 8 bytes each from 7036, ended by 0xFFFF at 7068. The final-lap words go at 7372 and
// 7376, and the speed gates fill 7388..7411, which ends at the events image's 7412 bytes.
void TrackOvalEnvironmentEvents(std::vector<uint8_t> &events)
{
    uint8_t *e = events.data();
    for (int32_t i = 0; i < kOvalZoneCount; i++) {
        uint8_t *zone = e + kOvalEventZones + 12 * (size_t)i;
        LeWrite32(zone, (uint32_t)kOvalZones[i].start);
        LeWrite32(zone + 4, (uint32_t)kOvalZones[i].end);
        LeWrite16(zone + 8, kOvalZones[i].kind);
        LeWrite16(zone + 10, (uint16_t)kOvalZones[i].reverb);
    }
    LeWrite32(e + kOvalEventZones + 12 * kOvalZoneCount, 0xFFFFFFFFu);
    for (int32_t i = 0; i < 2; i++) {
        const OvalPointSource &s = kOvalPointSources[i];
        uint8_t *record = e + kOvalEventPointAmbience + 24 * (size_t)i;
        LeWrite32(record, (uint32_t)s.start);
        LeWrite32(record + 4, (uint32_t)s.end);
        LeWrite16(record + 8, (uint16_t)s.fadeIn);
        LeWrite16(record + 10, (uint16_t)s.fadeOut);
        LeWrite32(record + 12, (uint32_t)s.x);
        LeWrite32(record + 16, (uint32_t)s.z);
        // kind is stored as a full 32-bit word, filling the record's last four bytes.
        LeWrite32(record + 20, (uint32_t)s.kind);
    }
    for (int32_t i = 0; i < kOvalZoneAmbienceCount; i++) {
        uint8_t *record = e + kOvalEventZoneAmbience + 12 * (size_t)i;
        LeWrite32(record, (uint32_t)kOvalZoneAmbience[i].start);
        LeWrite32(record + 4, (uint32_t)kOvalZoneAmbience[i].end);
        // Only the flags byte at offset 10 is written. Bytes 8, 9 and 11 keep whatever the buffer
        // held, and this table has no terminator.
        record[10] = kOvalZoneAmbience[i].flags;
    }
    for (int32_t i = 0; i < kOvalSoundRangeCount; i++) {
        uint8_t *record = e + kOvalEventSoundRanges + 8 * (size_t)i;
        LeWrite16(record, (uint16_t)kOvalSoundRanges[i].first);
        LeWrite16(record + 2, (uint16_t)kOvalSoundRanges[i].last);
        LeWrite16(record + 4, (uint16_t)kOvalSoundRanges[i].sides);
    }
    LeWrite16(e + kOvalEventSoundRanges + 8 * kOvalSoundRangeCount, 0xFFFF);
    for (int32_t d = 0; d < 2; d++) {
        // Final-lap records are 4 bytes apart, but only their low 16 bits are written.
        LeWrite16(e + kOvalEventFinalLapCue + 4 * (size_t)d, (uint16_t)kOvalFinalLapSections[d]);
        for (int32_t k = 0; k < 3; k++) {
            uint8_t *gate = e + kOvalEventSpeedCues + 12 * (size_t)d + 4 * (size_t)k;
            LeWrite16(gate, (uint16_t)kOvalSpeedGates[d][k].section);
            LeWrite16(gate + 2, (uint16_t)kOvalSpeedGates[d][k].percent);
        }
    }
}
