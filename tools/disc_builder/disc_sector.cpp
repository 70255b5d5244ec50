#include "tools/disc_builder/disc_sector.h"

#include <string.h>

namespace {

const uint32_t kEdcPolynomial = 0xD8018001u;
const uint8_t kGfPrimitive = 0x1D; // x^8 + x^4 + x^3 + x^2 + 1, top bit implied

struct EccTables {
    uint32_t edc[256];
    uint8_t timesAlpha[256];         // x · α
    uint8_t overOnePlusAlpha[256];   // x / (1 + α)
};

EccTables MakeTables(void)
{
    EccTables tables{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc >> 1) ^ ((crc & 1) ? kEdcPolynomial : 0);
        }
        tables.edc[i] = crc;
        uint8_t doubled = (uint8_t)((i << 1) ^ ((i & 0x80) ? kGfPrimitive : 0));
        tables.timesAlpha[i] = doubled;
        tables.overOnePlusAlpha[i ^ doubled] = (uint8_t)i;
    }
    return tables;
}

const EccTables &Tables(void)
{
    static const EccTables s_tables = MakeTables();
    return s_tables;
}

uint8_t ToBcd(int value)
{
    return (uint8_t)(((value / 10) << 4) | (value % 10));
}

// One family of parity vectors of the Reed-Solomon product code. The 2340
// bytes from the header on are 1170 16-bit words split into a low and a high
// byte plane; vector v of a plane starts at word (v / 2) × start step and
// takes every element step-th word modulo the covered size. Two parity
// symbols p0, p1 make both Σ v_i and Σ α^(n-1-i) v_i zero.
void EccFamily(uint8_t *sector, int vectors, int length, int startStep, int elementStep,
               uint8_t *parity)
{
    const EccTables &t = Tables();
    const uint8_t *data = sector + 12;
    const int covered = vectors * length;
    for (int v = 0; v < vectors; v++) {
        int index = (v >> 1) * startStep + (v & 1);
        uint8_t weighted = 0;
        uint8_t sum = 0;
        for (int i = 0; i < length; i++) {
            uint8_t symbol = data[index];
            index += elementStep;
            if (index >= covered) {
                index -= covered;
            }
            weighted = t.timesAlpha[weighted ^ symbol];
            sum ^= symbol;
        }
        uint8_t p0 = t.overOnePlusAlpha[t.timesAlpha[weighted] ^ sum];
        parity[v] = p0;
        parity[v + vectors] = (uint8_t)(p0 ^ sum);
    }
}

void PutLittle32(uint8_t *out, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        out[i] = (uint8_t)(value >> (8 * i));
    }
}

void Sync(uint8_t *sector)
{
    sector[0] = 0x00;
    memset(sector + 1, 0xFF, 10);
    sector[11] = 0x00;
}

void Subheader(uint8_t *sector, DiscSubheader subheader)
{
    const uint8_t bytes[4] = {subheader.file, subheader.channel, subheader.submode,
                              subheader.coding};
    memcpy(sector + 16, bytes, 4);
    memcpy(sector + 20, bytes, 4);
}

} // namespace

uint32_t DiscSectorEdc(const uint8_t *data, size_t size)
{
    const uint32_t *table = Tables().edc;
    uint32_t crc = 0;
    for (size_t i = 0; i < size; i++) {
        crc = (crc >> 8) ^ table[(crc ^ data[i]) & 0xFF];
    }
    return crc;
}

void DiscSectorEcc(uint8_t *sector)
{
    EccFamily(sector, 86, 24, 2, 86, sector + 2076);  // P: 43 columns × 24 rows per plane
    EccFamily(sector, 52, 43, 86, 88, sector + 2248); // Q: 26 diagonals × 43 per plane
}

void DiscSectorHeader(uint8_t *sector, int32_t lba, uint8_t mode)
{
    int32_t n = lba + kDiscSectorLeadInOffset;
    sector[12] = ToBcd(n / (60 * kDiscSectorsPerSecond));
    sector[13] = ToBcd((n / kDiscSectorsPerSecond) % 60);
    sector[14] = ToBcd(n % kDiscSectorsPerSecond);
    sector[15] = mode;
}

void DiscSectorMode1(uint8_t *sector, int32_t lba, const uint8_t *user2048)
{
    memset(sector, 0, kDiscSectorBytes);
    Sync(sector);
    DiscSectorHeader(sector, lba, 1);
    memcpy(sector + kDiscSectorMode1UserOffset, user2048, kDiscSectorUserBytes);
    PutLittle32(sector + 2064, DiscSectorEdc(sector, 2064));
    DiscSectorEcc(sector);
}

void DiscSectorMode2Form1(uint8_t *sector, int32_t lba, DiscSubheader subheader,
                          const uint8_t *user2048)
{
    memset(sector, 0, kDiscSectorBytes);
    Sync(sector);
    subheader.submode = (uint8_t)(subheader.submode & ~kDiscSubmodeForm2);
    Subheader(sector, subheader);
    memcpy(sector + kDiscSectorMode2UserOffset, user2048, kDiscSectorUserBytes);
    PutLittle32(sector + 2072, DiscSectorEdc(sector + 16, 2056));
    // Mode 2 parity is computed as if the header were zero, so that the
    // sector's parity survives an address change.
    DiscSectorEcc(sector);
    DiscSectorHeader(sector, lba, 2);
}

void DiscSectorMode2Form2(uint8_t *sector, int32_t lba, DiscSubheader subheader,
                          const uint8_t *user2324)
{
    memset(sector, 0, kDiscSectorBytes);
    Sync(sector);
    DiscSectorHeader(sector, lba, 2);
    subheader.submode = (uint8_t)(subheader.submode | kDiscSubmodeForm2);
    Subheader(sector, subheader);
    memcpy(sector + kDiscSectorMode2UserOffset, user2324, kDiscSectorForm2Bytes);
    PutLittle32(sector + 2348, DiscSectorEdc(sector + 16, 2332));
}

void DiscSectorAudioFrame(int32_t lba, int frame, int16_t *left, int16_t *right)
{
    uint32_t n = (uint32_t)(lba + kDiscSectorLeadInOffset);
    *left = (int16_t)(uint16_t)(((n & 63u) << 10) | (uint32_t)frame);
    *right = (int16_t)(uint16_t)(0x4000u | ((n >> 6) & 0x3FFFu));
}

void DiscSectorAudio(uint8_t *sector, int32_t lba)
{
    for (int frame = 0; frame < kDiscSectorAudioFrames; frame++) {
        int16_t samples[2];
        DiscSectorAudioFrame(lba, frame, &samples[0], &samples[1]);
        for (int channel = 0; channel < 2; channel++) {
            uint16_t value = (uint16_t)samples[channel];
            sector[frame * 4 + channel * 2] = (uint8_t)(value & 0xFF);
            sector[frame * 4 + channel * 2 + 1] = (uint8_t)(value >> 8);
        }
    }
}
