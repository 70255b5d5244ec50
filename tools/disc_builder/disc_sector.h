// Raw 2352-byte CD sectors as a drive would read them: Mode 1 and Mode 2
// Form 1/Form 2 data sectors with sync, header, subheader, EDC and ECC, and
// CD-DA audio sectors with a sector-stamped sample pattern.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kDiscSectorBytes = 2352,
    kDiscSectorUserBytes = 2048,      // Mode 1 and Mode 2 Form 1
    kDiscSectorForm2Bytes = 2324,     // Mode 2 Form 2
    kDiscSectorLeadInOffset = 150,    // LBA 0 is 00:02:00
    kDiscSectorsPerSecond = 75,
    kDiscSectorAudioFrames = 588,     // stereo 16-bit frames in one audio sector
    kDiscSectorMode1UserOffset = 16,
    kDiscSectorMode2UserOffset = 24,  // after the doubled 4-byte subheader
};

// Subheader submode bits.
enum : uint8_t {
    kDiscSubmodeEndOfRecord = 0x01,
    kDiscSubmodeVideo = 0x02,
    kDiscSubmodeAudio = 0x04,
    kDiscSubmodeData = 0x08,
    kDiscSubmodeForm2 = 0x20,
    kDiscSubmodeRealTime = 0x40,
    kDiscSubmodeEndOfFile = 0x80,
};

struct DiscSubheader {
    uint8_t file;
    uint8_t channel;
    uint8_t submode;
    uint8_t coding;
};

// EDC: the CD-ROM CRC-32 (reflected polynomial 0xD8018001, initial value 0,
// no final inversion) over a byte run.
uint32_t DiscSectorEdc(const uint8_t *data, size_t size);

// P and Q parity over bytes 12..2247 of the sector, written to 2076..2351.
void DiscSectorEcc(uint8_t *sector);

// The header bytes 12..15: BCD minute, second, sector of lba + 150, then
// the mode byte.
void DiscSectorHeader(uint8_t *sector, int32_t lba, uint8_t mode);

void DiscSectorMode1(uint8_t *sector, int32_t lba, const uint8_t *user2048);
void DiscSectorMode2Form1(uint8_t *sector, int32_t lba, DiscSubheader subheader,
                          const uint8_t *user2048);
// Form 2 also sets the Form 2 submode bit.
void DiscSectorMode2Form2(uint8_t *sector, int32_t lba, DiscSubheader subheader,
                          const uint8_t *user2324);

// One stereo frame of the audio pattern. Each 32-bit frame is unique within
// 64 × 16384 sectors and its two bytes per sample differ, so a reader that
// swaps bytes or lands on the wrong sector or frame reads other values:
// n = lba + 150; left = (n mod 64) × 1024 + frame; right = 0x4000 + (n / 64) mod 16384.
void DiscSectorAudioFrame(int32_t lba, int frame, int16_t *left, int16_t *right);
// A whole audio sector of the pattern, samples little-endian, left first.
void DiscSectorAudio(uint8_t *sector, int32_t lba);
