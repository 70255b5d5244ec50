// Raw sectors checked against the CD-ROM rules with checks written apart from
// the encoder: a bit-at-a-time CRC for the EDC and the parity equations of
// the Reed-Solomon product code evaluated word by word.
#include "tests/tools/disc_test_util.h"
#include "tools/disc_builder/disc_sector.h"

#include <gtest/gtest.h>

#include <string.h>

#include <array>
#include <unordered_set>

namespace {

using Sector = std::array<uint8_t, kDiscSectorBytes>;

// Reference EDC, one bit per step: the CRC is kept reflected, so each bit shifts out at the low
// end and a set bit folds in 0xD8018001. It starts at 0 and has no final xor.
uint32_t BitwiseEdc(const uint8_t *data, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc >> 1) ^ ((crc & 1) ? 0xD8018001u : 0);
        }
    }
    return crc;
}

// Shift-and-add product in GF(2^8). Each set bit of b adds the current a. Doubling a that
// overflows past bit 7 is folded back by xoring 0x1D.
uint8_t GfMultiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b != 0) {
        if (b & 1) {
            product ^= a;
        }
        a = (uint8_t)((a << 1) ^ ((a & 0x80) ? 0x1D : 0));
        b >>= 1;
    }
    return product;
}

// Both syndromes of one code word: Σ v_i and Σ α^(n-1-i) v_i.
bool CodewordClean(const std::vector<uint8_t> &word)
{
    uint8_t plain = 0;
    uint8_t weighted = 0;
    for (uint8_t v : word) {
        plain ^= v;
        // Horner's rule: each step multiplies the sum so far by α (2) and adds the next value. For
        // the word {a, b} this gives 2a ^ b, so the first value carries the highest power.
        weighted = (uint8_t)(GfMultiply(weighted, 2) ^ v);
    }
    return plain == 0 && weighted == 0;
}

// The 2340 bytes from the header on as 1170 words of two byte planes: 86 P
// words of 26 (43 columns × 24 rows plus two parity rows) and 52 Q words of
// 45 (diagonals stepping 44 words modulo 1118, plus two parity words).
int DirtyCodewords(const uint8_t *sector)
{
    // Word w of plane p is byte 12 + 2w + p. For example, word 0 of plane 1 is byte 13.
    auto at = [sector](int word, int plane) { return sector[12 + 2 * word + plane]; };
    int dirty = 0;
    for (int plane = 0; plane < 2; plane++) {
        for (int column = 0; column < 43; column++) {
            std::vector<uint8_t> word;
            for (int row = 0; row < 26; row++) {
                // Rows 0 to 23 hold data. Rows 24 and 25 (words 1032 to 1117) are the P parity, so
                // 43 × 26 = 1118 words are covered.
                word.push_back(at(column + 43 * row, plane));
            }
            dirty += CodewordClean(word) ? 0 : 1;
        }
        for (int diagonal = 0; diagonal < 26; diagonal++) {
            std::vector<uint8_t> word;
            for (int m = 0; m < 43; m++) {
                // Diagonal d starts at word 43d and steps 44 words, wrapping at 1118. For d = 1
                // and m = 1 that is word 87.
                word.push_back(at((44 * m + 43 * diagonal) % 1118, plane));
            }
            // The Q parity sits after the P area: word 1118 + d and word 1144 + d. Diagonal 25
            // ends on word 1169, the last of the 1170 words.
            word.push_back(at(1118 + diagonal, plane));
            word.push_back(at(1144 + diagonal, plane));
            dirty += CodewordClean(word) ? 0 : 1;
        }
    }
    return dirty;
}

std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++) {
        // A linear congruential step. Each byte is bits 16 to 23 of the new state, so a seed
        // always gives the same bytes.
        seed = seed * 1103515245u + 12345u;
        bytes[i] = (uint8_t)(seed >> 16);
    }
    return bytes;
}

// Twelve-byte sync field: 00, ten FF bytes, 00.
const uint8_t kSync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};

TEST(DiscSector, EdcIsTheCdRomCrcWithItsPublishedCheckValue)
{
    const char check[] = "123456789";
    EXPECT_EQ(DiscSectorEdc((const uint8_t *)check, 9), 0x6EC2EDC4u);
    // The library's EDC must match the bit-at-a-time one on 2332 pseudo-random bytes, not only on
    // the short check string.
    std::vector<uint8_t> data = Pattern(2332, 7);
    EXPECT_EQ(DiscSectorEdc(data.data(), data.size()), BitwiseEdc(data.data(), data.size()));
}

TEST(DiscSector, DataSectorsCarryValidEdcAndParity)
{
    struct Case {
        const char *name;
        int kind; // 1 Mode 1, 2 Form 1, 3 Form 2
        int32_t lba;
        size_t edcFrom, edcTo;
        bool parity;
        uint8_t mode;
    };
    // The EDC field sits at edcTo, right after the bytes it covers. Mode 1 covers from the sync (0
    // to 2063). Form 1 and Form 2 cover from the subheader at 16.
    const Case cases[] = {
        {"mode 1", 1, 0, 0, 2064, true, 1},
        {"mode 1 late", 1, 333000, 0, 2064, true, 1},
        {"mode 2 form 1", 2, 16, 16, 2072, true, 2},
        {"mode 2 form 1 in the pregap", 2, -150, 16, 2072, true, 2},
        {"mode 2 form 2", 3, 4321, 16, 2348, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sector sector{};
        // The pregap case's -150 wraps in the cast. That is harmless, since it only picks a seed.
        std::vector<uint8_t> user = Pattern(kDiscSectorForm2Bytes, (uint32_t)c.lba + 99);
        DiscSubheader subheader{1, 2, kDiscSubmodeData, 0};
        if (c.kind == 1) {
            DiscSectorMode1(sector.data(), c.lba, user.data());
        } else if (c.kind == 2) {
            DiscSectorMode2Form1(sector.data(), c.lba, subheader, user.data());
        } else {
            DiscSectorMode2Form2(sector.data(), c.lba, subheader, user.data());
        }
        EXPECT_EQ(memcmp(sector.data(), kSync, 12), 0);
        EXPECT_EQ(sector[15], c.mode);
        // In Mode 2, user data starts at 24, after the 8-byte doubled subheader.
        size_t userOffset = c.kind == 1 ? 16 : 24;
        size_t userBytes = c.kind == 3 ? kDiscSectorForm2Bytes : kDiscSectorUserBytes;
        EXPECT_EQ(memcmp(sector.data() + userOffset, user.data(), userBytes), 0);
        if (c.kind != 1) {
            EXPECT_EQ(memcmp(sector.data() + 16, sector.data() + 20, 4), 0) << "subheader doubled";
            // Byte 18 is the third subheader byte. Only Form 2 may carry the Form 2 flag there.
            EXPECT_EQ(sector[18] & kDiscSubmodeForm2, c.kind == 3 ? kDiscSubmodeForm2 : 0);
        }
        EXPECT_EQ(disctest::Little32(sector.data() + c.edcTo),
                  BitwiseEdc(sector.data() + c.edcFrom, c.edcTo - c.edcFrom));
        if (c.kind == 1) {
            EXPECT_EQ(DirtyCodewords(sector.data()), 0);
            const uint8_t zeros[8] = {};
            // In Mode 1, bytes 2068 to 2075, between the EDC and the parity, stay zero.
            EXPECT_EQ(memcmp(sector.data() + 2068, zeros, 8), 0);
        } else if (c.parity) {
            // Mode 2 parity is over a zero header.
            Sector zeroed = sector;
            memset(zeroed.data() + 12, 0, 4);
            EXPECT_EQ(DirtyCodewords(zeroed.data()), 0);
            // The stored header is nonzero even at -150 (mode byte 2), so parity must fail over
            // the real header. This proves the encoder zeroed it.
            EXPECT_GT(DirtyCodewords(sector.data()), 0);
        }
        if (c.parity) {
            Sector damaged = sector;
            if (c.kind == 2) {
                // Form 1 parity holds only over a zero header. Clearing it first leaves the
                // flipped byte as the only error.
                memset(damaged.data() + 12, 0, 4);
            }
            // Byte 700 is word 344 of plane 0: column 0, row 8 of P, and one Q diagonal. Plane 1
            // is untouched.
            damaged[700] ^= 0x10;
            EXPECT_EQ(DirtyCodewords(damaged.data()), 2) << "one byte lies on one P and one Q word";
        }
    }
}

// The header is BCD minute:second:frame of lba + 150 at 75 frames a second. For example, 44999 +
// 150 = 45149 = 601 s and 74 frames, which is 10:01:74.
TEST(DiscSector, HeaderIsBcdOfTheAddressPlusTheLeadIn)
{
    struct Case {
        int32_t lba;
        uint8_t minute, second, frame;
    };
    const Case cases[] = {
        {-150, 0x00, 0x00, 0x00}, {0, 0x00, 0x02, 0x00},    {74, 0x00, 0x02, 0x74},
        {4350, 0x01, 0x00, 0x00}, {44999, 0x10, 0x01, 0x74}, {449849, 0x99, 0x59, 0x74},
    };
    for (const Case &c : cases) {
        Sector sector{};
        DiscSectorHeader(sector.data(), c.lba, 2);
        EXPECT_EQ(sector[12], c.minute) << c.lba;
        EXPECT_EQ(sector[13], c.second) << c.lba;
        EXPECT_EQ(sector[14], c.frame) << c.lba;
        EXPECT_EQ(sector[15], 2);
    }
}

TEST(DiscSector, AudioPatternShowsOffsetAndByteOrderErrors)
{
    std::unordered_set<uint32_t> seen;
    Sector previous{};
    for (int32_t lba = 0; lba < 130; lba++) {
        Sector sector{};
        DiscSectorAudio(sector.data(), lba);
        for (int frame = 0; frame < kDiscSectorAudioFrames; frame++) {
            int16_t left = 0;
            int16_t right = 0;
            DiscSectorAudioFrame(lba, frame, &left, &right);
            ASSERT_EQ(disctest::Little16(sector.data() + frame * 4), (uint16_t)left);
            ASSERT_EQ(disctest::Little16(sector.data() + frame * 4 + 2), (uint16_t)right);
            // Every four-byte frame over all 130 sectors is distinct, so a read shifted by any
            // number of frames would land on different values.
            ASSERT_TRUE(seen.insert(disctest::Little32(sector.data() + frame * 4)).second)
                << "frame " << frame << " of sector " << lba << " repeats an earlier one";
        }
        Sector swapped = sector;
        for (size_t i = 0; i < swapped.size(); i += 2) {
            // Swapping each sample's two bytes must change the sector, so a byte-order error
            // cannot pass unseen.
            std::swap(swapped[i], swapped[i + 1]);
        }
        EXPECT_NE(swapped, sector);
        // Consecutive sectors must differ, so a repeated or skipped sector shows.
        EXPECT_NE(previous, sector);
        previous = sector;
    }
}

} // namespace
