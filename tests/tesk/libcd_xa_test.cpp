// Real-time XA audio: sound groups worked by hand for each filter and range,
// mono and stereo layouts, sector selection by submode, file and channel,
// the resampler's properties, the end of a stream and the scan bound. The
// sectors come from a virtual disc whose sectors the test makes.
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libcd_local.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tests/support/sdk_log_capture.h"
#include "tools/disc_builder/disc_adpcm.h"
#include "tools/disc_builder/disc_sector.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <vector>

namespace {

std::vector<std::vector<uint8_t>> g_sectors; // the disc, from sector 0
int g_readyCalls;

int ReadSector(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    if (sector < 0 || (size_t)sector >= g_sectors.size()) {
        return 0;
    }
    memcpy(buffer, g_sectors[(size_t)sector].data(), kCdSectorBytes);
    return kCdSectorBytes;
}

void Ready(uint8_t intr, uint8_t *result)
{
    (void)result;
    if (intr == CdlDataEnd) {
        g_readyCalls++;
    }
}

// A sector whose every group has the unit parameters given and every unit
// the same nibble sequence (nibble j of each unit = nibbles[j % size]).
std::vector<uint8_t> GroupSector(uint8_t file, uint8_t channel, uint8_t submode, uint8_t coding,
                                 const uint8_t params[8], const std::vector<int> &nibbles)
{
    uint8_t groups[kDiscXaGroups * kDiscXaGroupBytes] = {};
    for (int g = 0; g < kDiscXaGroups; g++) {
        uint8_t *group = groups + g * kDiscXaGroupBytes;
        memcpy(group + 4, params, 8);
        for (int j = 0; j < 28; j++) {
            uint8_t n = (uint8_t)(nibbles[(size_t)j % nibbles.size()] & 0x0F);
            for (int i = 0; i < 4; i++) {
                group[16 + 4 * j + i] = (uint8_t)(n | (n << 4));
            }
        }
    }
    std::vector<uint8_t> sector(kCdSectorBytes);
    DiscXaSector(sector.data(), 0, file, channel, submode, coding, groups);
    return sector;
}

// A sector in which every unit holds one constant: filter 0, range 12 - 12
// = shift 12... i.e. nibble × 4096 (range 0).
std::vector<uint8_t> LevelSector(uint8_t file, uint8_t channel, uint8_t submode, int nibble, uint8_t coding = 0x01)
{
    const uint8_t params[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    return GroupSector(file, channel, submode, coding, params, {nibble});
}

class CdXaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tesk_AudioSetOfflineForTests(1);
        Tesk_CdResetForTests();
        Tesk_ResetNoticesForTests();
        g_sectors.clear();
        g_readyCalls = 0;
    }
    void TearDown() override
    {
        Tesk_CdResetForTests();
        Tesk_AudioSetOfflineForTests(0);
    }

    // Installs the sectors as one data track and starts XA at sector 0.
    void StartXa(int filterFile, int filterChannel, uint8_t mode = CdlModeRT)
    {
        const CdSectorBackendTrack track = {0, (int32_t)g_sectors.size(), 0, 0};
        ASSERT_EQ(Tesk_CdSetSectorBackend(&track, 1, (int32_t)g_sectors.size(), ReadSector, nullptr), 0);
        CdReadyCallback(Ready);
        if (filterFile >= 0) {
            uint8_t filter[2] = {(uint8_t)filterFile, (uint8_t)filterChannel};
            ASSERT_EQ(CdControl(CdlSetfilter, filter, nullptr), 1);
        }
        ASSERT_EQ(CdControl(CdlSetmode, &mode, nullptr), 1);
        CdPos pos = {};
        CdIntToPos(0, &pos);
        ASSERT_EQ(CdControl(CdlReadN, &pos.minute, nullptr), 1);
    }

    std::vector<int16_t> Pull(int frames, int *got)
    {
        std::vector<int16_t> out((size_t)frames * 2, 0x5555);
        *got = Tesk_CdPullSamples(out.data(), frames);
        return out;
    }
};

// XA: sample = nibble << shift + (s1×K0 + s2×K1 + 32) / 64, the division
// truncating toward zero; shift = 12 - range (13..15 as 9); K0 = 0, 60, 115,
// 98 and K1 = 0, 0, -52, -55 by filter (bits 4..5).
TEST_F(CdXaTest, SoundGroupsForEveryFilterAndRange)
{
    struct Case {
        uint8_t param;
        std::vector<int> nibbles;
        int32_t s1;
        int32_t s2;
        int16_t first[3];
    } cases[] = {
        {0x00, {1, -1}, 0, 0, {4096, -4096, 4096}},   // range 0: shift 12
        {0x04, {1, -1}, 0, 0, {256, -256, 256}},      // range 4: shift 8
        {0x0C, {7, -8}, 0, 0, {7, -8, 7}},            // range 12: shift 0
        {0x0D, {1, -1}, 0, 0, {512, -512, 512}},      // ranges 13..15: shift 9
        {0x0F, {1, -1}, 0, 0, {512, -512, 512}},
        {0x40, {1, -1}, 0, 0, {4096, -4096, 4096}},   // bit 6 is not part of the filter
        // f1: (1000×60 + 32)/64 = 938; (938×60 + 32)/64 = 879 (879.9 toward 0); (879×60 + 32)/64 = 824.
        {0x1C, {0}, 1000, 500, {938, 879, 824}},
        // f2: (115000 - 26000 + 32)/64 = 1391; (1391×115 - 52000 + 32)/64 = 107997/64 = 1687;
        //     (1687×115 - 1391×52 + 32)/64 = 121705/64 = 1901.
        {0x2C, {0}, 1000, 500, {1391, 1687, 1901}},
        // f3: (98000 - 27500 + 32)/64 = 1102; (1102×98 - 55000 + 32)/64 = 53028/64 = 828;
        //     (828×98 - 1102×55 + 32)/64 = 20566/64 = 321.
        {0x3C, {0}, 1000, 500, {1102, 828, 321}},
        // Toward zero for negatives: (-60000 + 32)/64 = -937; (-937×60 + 32)/64 = -56188/64 = -877;
        // (-877×60 + 32)/64 = -52588/64 = -821.
        {0x1C, {0}, -1000, 0, {-937, -877, -821}},
        // Saturation: 7 << 12 + (32767×60 + 32)/64 = 28672 + 30719 → 32767.
        {0x10, {7}, 32767, 0, {32767, 32767, 32767}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter 0x" << std::hex << (int)c.param);
        const uint8_t params[8] = {c.param, 0, 0, 0, 0, 0, 0, 0};
        std::vector<uint8_t> sector = GroupSector(1, 1, kDiscXaSubmodeAudio, 0x00, params, c.nibbles);
        CdXaState xa = {};
        xa.left[0] = c.s1;
        xa.left[1] = c.s2;
        CdXaDecodeSector(sector.data(), &xa);
        EXPECT_EQ(xa.count, 4032) << "mono";
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(xa.frames[j][0], c.first[j]) << "sample " << j;
            EXPECT_EQ(xa.frames[j][1], c.first[j]) << "mono plays on both sides";
        }
    }
}

// Unit u holds the constant (u + 1) << 12 (unit 7: -8 << 12). Mono plays the
// units in order, 224 samples a group; stereo puts the even units left and
// the odd ones right, 112 frames a group.
TEST_F(CdXaTest, MonoAndStereoLayouts)
{
    uint8_t groups[kDiscXaGroups * kDiscXaGroupBytes] = {};
    for (int g = 0; g < kDiscXaGroups; g++) {
        uint8_t *group = groups + g * kDiscXaGroupBytes;
        for (int j = 0; j < 28; j++) {
            for (int i = 0; i < 4; i++) {
                group[16 + 4 * j + i] = (uint8_t)((2 * i + 1) | ((2 * i + 2) << 4));
            }
        }
    }
    std::vector<uint8_t> sector(kCdSectorBytes);
    zvtest::SdkLogCapture log;
    for (uint8_t coding : {0x00, 0x01, 0x04, 0x05, 0x03, 0x11}) {
        SCOPED_TRACE((int)coding);
        DiscXaSector(sector.data(), 0, 1, 1, kDiscXaSubmodeAudio, coding, groups);
        CdXaState xa = {};
        CdXaDecodeSector(sector.data(), &xa);
        EXPECT_EQ(xa.step, (coding & 0x04) ? 28086u : 56173u);
        if ((coding & 3) == 1) {
            ASSERT_EQ(xa.count, 2016);
            EXPECT_EQ(xa.frames[0][0], 4096);      // unit 0
            EXPECT_EQ(xa.frames[0][1], 8192);      // unit 1
            EXPECT_EQ(xa.frames[28][0], 12288);    // unit 2
            EXPECT_EQ(xa.frames[111][1], -32768);  // unit 7
            EXPECT_EQ(xa.frames[112][0], 4096);    // group 1, unit 0
            EXPECT_EQ(xa.frames[2015][1], -32768);
        } else {
            ASSERT_EQ(xa.count, 4032) << "every coding but stereo plays mono";
            EXPECT_EQ(xa.frames[0][0], 4096);
            EXPECT_EQ(xa.frames[27][1], 4096);
            EXPECT_EQ(xa.frames[28][0], 8192);     // unit 1
            EXPECT_EQ(xa.frames[223][0], -32768);  // unit 7
            EXPECT_EQ(xa.frames[224][1], 4096);    // group 1
        }
    }
    EXPECT_EQ(log.count("XA: 8-bit coding is not supported; decoding as 4-bit"), 1);
}

// Histories carry from unit to unit and sector to sector: filter 1 on
// nibbles 0 after a constant 4096 decays (4096×60 + 32)/64 = 3840, then
// (3840×60 + 32)/64 = 3600.
TEST_F(CdXaTest, HistoryCarriesAcrossSectors)
{
    const uint8_t level[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t decay[8] = {0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C};
    std::vector<uint8_t> first = GroupSector(1, 1, kDiscXaSubmodeAudio, 0x00, level, {1});
    std::vector<uint8_t> second = GroupSector(1, 1, kDiscXaSubmodeAudio, 0x00, decay, {0});
    CdXaState xa = {};
    CdXaDecodeSector(first.data(), &xa);
    CdXaDecodeSector(second.data(), &xa);
    EXPECT_EQ(xa.frames[0][0], 3840);
    EXPECT_EQ(xa.frames[1][0], 3600);
}

// Sector selection: both submode bits (audio, real-time), the file, and the
// channel unless the filter's channel is 0. Each sector holds its own level
// (nibble n: n × 4096), and a constant plays through the resampler exactly.
TEST_F(CdXaTest, ChannelSelectionAndSkippedSubmodes)
{
    g_sectors = {
        LevelSector(1, 2, kDiscXaSubmodeAudio, 1),
        LevelSector(1, 3, kDiscXaSubmodeAudio, 2),
        LevelSector(2, 2, kDiscXaSubmodeAudio, 3),
        LevelSector(1, 2, 0x24, 4), // audio, not real-time
        LevelSector(1, 2, 0x48, 5), // data
        LevelSector(1, 2, kDiscXaSubmodeAudio, 6),
    };
    struct Case {
        const char *name;
        int file;
        int channel;
        std::vector<int16_t> levels; // the sectors that play, in order
    } cases[] = {
        {"file 1, channel 2", 1, 2, {4096, 24576}},
        {"file 1, every channel", 1, 0, {4096, 8192, 24576}},
        {"no filter", -1, 0, {4096, 8192, 12288, 24576}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tesk_CdResetForTests();
        g_readyCalls = 0;
        StartXa(c.file, c.channel);
        int got = 0;
        std::vector<int16_t> out = Pull(40000, &got);
        // 2016 frames a sector at 37.8 kHz: 2016 × 44100 / 37800 = 2352 output frames.
        ASSERT_GT(got, 2352 * ((int)c.levels.size() - 1));
        ASSERT_LT(got, 2352 * (int)c.levels.size() + 2);
        EXPECT_EQ(g_readyCalls, 1);
        EXPECT_EQ(Tesk_CdAudioPlaying(), 0);
        std::vector<int16_t> seen;
        for (int i = 1; i < got; i++) {
            int16_t v = out[(size_t)i * 2];
            bool steady = v == out[(size_t)(i - 1) * 2] && v == out[(size_t)i * 2 + 1];
            if (steady && v != 0 && (seen.empty() || seen.back() != v)) {
                seen.push_back(v);
            }
        }
        EXPECT_EQ(seen, c.levels);
        EXPECT_EQ(out[0], 0) << "the first output frame of a stream is 0";
        EXPECT_EQ(g_CdDrive.xa.currentSector, 5) << "skipped sectors still advance the position";
    }
}

TEST_F(CdXaTest, EndSectorAndTheReadyCallback)
{
    for (int i = 0; i < 6; i++) {
        g_sectors.push_back(LevelSector(1, 1, kDiscXaSubmodeAudio, 1));
    }
    StartXa(1, 1);
    Tesk_CdSetXaEndSector(2); // sectors 0 and 1 play
    int got = 0;
    Pull(3000, &got);
    EXPECT_EQ(got, 3000);
    Pull(3000, &got);
    EXPECT_GT(got, 0);
    EXPECT_LT(got, 3000) << "the stream ended part-way";
    EXPECT_EQ(g_readyCalls, 1);
    Pull(100, &got);
    EXPECT_EQ(got, 0) << "the next pull has nothing";
    EXPECT_EQ(g_readyCalls, 1);
    EXPECT_EQ(g_CdDrive.xa.active, 0);
}

// 18,900 Hz mono: 4032 × 44100 / 18900 = 9408 output frames a sector.
TEST_F(CdXaTest, MonoAt18900Hz)
{
    g_sectors.push_back(LevelSector(1, 1, kDiscXaSubmodeAudio, 1, 0x04));
    StartXa(1, 1);
    int got = 0;
    Pull(20000, &got);
    EXPECT_GE(got, 9407);
    EXPECT_LE(got, 9410);
}

// More than the scan bound of other sectors in a row: that pull plays
// silence to its end and the scan goes on with the next pull.
TEST_F(CdXaTest, LongRunsOfOtherSectorsAreScannedAcrossPulls)
{
    for (int i = 0; i < kCdXaScanSectorsPerPull + 50; i++) {
        g_sectors.push_back(LevelSector(1, 1, 0x48, 0));
    }
    g_sectors.push_back(LevelSector(1, 1, kDiscXaSubmodeAudio, 2));
    StartXa(1, 1);
    int got = 0;
    std::vector<int16_t> out = Pull(1000, &got);
    EXPECT_EQ(got, 1000);
    EXPECT_EQ(out, std::vector<int16_t>(2000, 0));
    EXPECT_EQ(Tesk_CdAudioPlaying(), 1);
    out = Pull(1000, &got);
    EXPECT_EQ(got, 1000);
    EXPECT_EQ(out[1998], 8192) << "the audio sector plays";
}

// XA streaming wins over CD-DA when both mode bits are set; CD-DA plays
// only while no XA stream is active.
TEST_F(CdXaTest, DispatchBetweenXaAndCdda)
{
    g_sectors.push_back(LevelSector(1, 1, kDiscXaSubmodeAudio, 1));
    g_sectors.push_back(LevelSector(1, 1, kDiscXaSubmodeAudio, 1));
    StartXa(1, 1, CdlModeRT | CdlModeDA);
    int got = 0;
    std::vector<int16_t> out = Pull(1000, &got);
    EXPECT_EQ(got, 1000);
    EXPECT_EQ(out[1998], 4096) << "decoded XA, not the sector's raw bytes";
    uint8_t mode = CdlModeDA;
    ASSERT_EQ(CdControl(CdlSetmode, &mode, nullptr), 1);
    Pull(10, &got);
    EXPECT_EQ(got, 0) << "the XA stream is active but its mode bit is gone";
    ASSERT_EQ(CdControl(CdlPause, nullptr, nullptr), 1);
    ASSERT_EQ(CdControl(CdlPlay, nullptr, nullptr), 1);
    Pull(10, &got);
    EXPECT_EQ(got, 10) << "CD-DA resumes once XA is no longer active";
}

// Catmull-Rom reproduces constants and straight lines: the result is the
// line's value rounded (the phases are odd, so no value falls on .5).
TEST(CdXaResampler, ConstantAndLinearInputsAreExact)
{
    for (uint32_t phase = 1; phase < 0x10000; phase += 2 * 997) {
        EXPECT_EQ(CdHermite4(-1234, -1234, -1234, -1234, phase), -1234);
        EXPECT_EQ(CdHermite4(32767, 32767, 32767, 32767, phase), 32767);
        for (int slope : {37, -37, 1000}) {
            int16_t x1 = 1000;
            double expected = x1 + (double)slope * phase / 65536.0;
            EXPECT_EQ(CdHermite4((int16_t)(x1 - slope), x1, (int16_t)(x1 + slope), (int16_t)(x1 + 2 * slope), phase),
                      (int16_t)lround(expected))
                << "slope " << slope << " phase " << phase;
        }
    }
    EXPECT_EQ(CdHermite4(0, 100, 200, 300, 0), 100) << "x1 at phase 0";
    // Overshoot past full scale saturates: 0, 32767, 32767, 0 peaks above.
    EXPECT_EQ(CdHermite4(-32768, 32767, 32767, -32768, 0x8000), 32767);
}

// A 1 kHz tone encoded at 37.8 kHz (stereo) and at 18.9 kHz (mono) comes
// out at 44.1 kHz still at 1 kHz: over one second, 2000 zero crossings
// (after the first 100 frames).
TEST_F(CdXaTest, ASineKeepsItsFrequency)
{
    for (int mono18900 = 0; mono18900 < 2; mono18900++) {
        SCOPED_TRACE(mono18900 ? "18.9 kHz mono" : "37.8 kHz stereo");
        Tesk_CdResetForTests();
        g_sectors.clear();
        const double rate = mono18900 ? 18900.0 : 37800.0;
        const int perSector = mono18900 ? kDiscXaMonoSamples : kDiscXaStereoFrames;
        const int channels = mono18900 ? 1 : 2;
        const int filters[8] = {1, 2, 3, 1, 2, 3, 1, 2}; // predicting filters code a tone finely
        DiscAdpcmHistory history[2] = {};
        int64_t n = 0;
        for (int s = 0; s < (int)(1.2 * rate / perSector) + 1; s++) {
            std::vector<int16_t> samples((size_t)perSector * channels);
            for (int i = 0; i < perSector; i++, n++) {
                int16_t v = (int16_t)lround(12000.0 * sin(2 * M_PI * 1000.0 * (double)n / rate + 0.3));
                for (int c = 0; c < channels; c++) {
                    samples[(size_t)i * channels + c] = v;
                }
            }
            uint8_t groups[kDiscXaGroups * kDiscXaGroupBytes];
            DiscXaEncodeGroups(samples.data(), !mono18900, filters, history, groups);
            std::vector<uint8_t> sector(kCdSectorBytes);
            DiscXaSector(sector.data(), s, 1, 1, kDiscXaSubmodeAudio,
                         mono18900 ? kDiscXaCoding18900 : kDiscXaCodingStereo, groups);
            g_sectors.push_back(sector);
        }
        StartXa(1, 1);
        int got = 0;
        std::vector<int16_t> out = Pull(44100 + 100, &got);
        ASSERT_EQ(got, 44100 + 100);
        // Crossings with a little hysteresis, so coding noise near zero
        // does not count twice.
        int crossings = 0;
        bool high = out[200] > 0;
        for (int i = 100; i < 44100 + 100; i++) {
            int16_t v = out[(size_t)i * 2];
            if ((high && v < -1000) || (!high && v > 1000)) {
                high = !high;
                crossings++;
            }
        }
        EXPECT_NEAR(crossings, 2000, 2);
    }
}

} // namespace
