// Voices: envelope phases and levels frame by frame, key status, volumes,
// loops and ends, pitch. Expected values are worked by hand from the
// envelope and interpolation rules (working in the comments); samples are
// watched through voice 1's capture buffer at 0x800.
#include "tests/support/sdk_log_capture.h"
#include "tests/tesk/spu/spu_fixture.h"

namespace {

using zvtest::SpuKeyOff;
using zvtest::SpuKeyOn;
using zvtest::SpuRamWord;
using zvtest::SpuRender;
using zvtest::SpuSetVoice;
using zvtest::SpuTest;
using zvtest::SpuWriteBlock;

constexpr uint32_t kLoopBlock = 0x1000;
constexpr uint16_t kPitchUnity = 0x1000; // one source sample per frame: the interpolation phase stays 0

// A block of nibble 1 at shift 0 (4096 each) that loops on itself.
void WriteLoopBlock(void)
{
    SpuWriteBlock(kLoopBlock, 0x00, 0x07, 0x11);
}

int16_t Level(int voice)
{
    return Tesk_SpuRead((uint32_t)voice * 16 + 0xC);
}

struct EnvelopeCase {
    const char *name;
    uint16_t adsr1;
    uint16_t adsr2;
    int keyOffAfter; // frames rendered before a key-off, 0 = none
    struct Point {
        int frame; // 1-based
        int level;
        int phase;
    } points[4];
};

// Rates: shift = r >> 2, step = 7 - (r & 3) up or (r & 3) - 8 down, times
// 2^(11 - shift) when shift <= 11. Frames 1..6 are the key-on delay.
const EnvelopeCase kEnvelopes[] = {
    // Attack rate 0: +7×2048 = 14336 a frame: 14336, 28672, then 43008 > 0x7FFE
    // gives 0x7FFF and decay. Decay shift 0, exponential: -16384×32767 >> 15 =
    // -16384 → 16383, whose (level >> 11) = 7 is at or below sustain level 15.
    // Sustain rate 0 up: 16383 + 14336 = 30719, then 45055 clamps to 32767.
    {"linear attack, quick decay, rising sustain", 0x000F, 0x0000, 0,
     {{6, 0, kSpuPhaseAttack}, {8, 28672, kSpuPhaseAttack}, {10, 16383, kSpuPhaseSustain}, {12, 32767, kSpuPhaseSustain}}},
    // Exponential attack: above 0x5FFF the rate gets +8 (shift 2: 7×512 =
    // 3584): 28672 → 32256 → 35840 clamps to 0x7FFF.
    {"exponential attack", 0x800F, 0x0000, 0,
     {{8, 28672, kSpuPhaseAttack}, {9, 32256, kSpuPhaseAttack}, {10, 32767, kSpuPhaseDecay}, {10, 32767, kSpuPhaseDecay}}},
    // Attack rate 0x30: shift 12, the plain step 7 only on even counter
    // values; the counter is 1 on frame 7.
    {"gated attack", 0x300F, 0x0000, 0,
     {{7, 0, kSpuPhaseAttack}, {8, 7, kSpuPhaseAttack}, {9, 7, kSpuPhaseAttack}, {10, 14, kSpuPhaseAttack}}},
    // Attack rate 0x2C: shift 11, step 7 every frame.
    {"slow attack", 0x2C0F, 0x0000, 0,
     {{7, 7, kSpuPhaseAttack}, {8, 14, kSpuPhaseAttack}, {10, 28, kSpuPhaseAttack}, {10, 28, kSpuPhaseAttack}}},
    // Decay shift 4: -8×128 = -1024, exponential, to sustain level 14:
    // 32767 - 1024 = 31743 (>> 11 = 15); -1024×31743 >> 15 = -992 → 30751
    // (15); -1024×30751 >> 15 = -961 → 29790 (14: sustain); then +14336
    // clamps to 32767.
    {"decay to a sustain level", 0x004E, 0x0000, 0,
     {{10, 31743, kSpuPhaseDecay}, {11, 30751, kSpuPhaseDecay}, {12, 29790, kSpuPhaseSustain}, {13, 32767, kSpuPhaseSustain}}},
    // Sustain down, linear, rate 0x28: shift 10, -8×2 = -16 a frame from 16383.
    {"linear sustain decrease", 0x000F, 0x4A00, 0,
     {{10, 16383, kSpuPhaseSustain}, {11, 16367, kSpuPhaseSustain}, {12, 16351, kSpuPhaseSustain}, {13, 16335, kSpuPhaseSustain}}},
    // Sustain down, exponential, rate 0: -16384×16383 >> 15 = -8192 → 8191;
    // -16384×8191 >> 15 = -4096 → 4095.
    {"exponential sustain decrease", 0x000F, 0xC000, 0,
     {{10, 16383, kSpuPhaseSustain}, {11, 8191, kSpuPhaseSustain}, {12, 4095, kSpuPhaseSustain}, {13, 2047, kSpuPhaseSustain}}},
    // Release shift 10, linear: -16 a frame from 32767 after a key-off.
    {"linear release", 0x000F, 0x000A, 12,
     {{12, 32767, kSpuPhaseSustain}, {13, 32751, kSpuPhaseRelease}, {14, 32735, kSpuPhaseRelease}, {15, 32719, kSpuPhaseRelease}}},
    // Release shift 0, exponential: halves (-16384×32767 >> 15 = -16384).
    {"exponential release", 0x000F, 0x0020, 12,
     {{13, 16383, kSpuPhaseRelease}, {14, 8191, kSpuPhaseRelease}, {15, 4095, kSpuPhaseRelease}, {16, 2047, kSpuPhaseRelease}}},
    // A key-off during the key-on delay waits for it: frame 7 releases from
    // 0 (0 - 16384 ≤ 0) and the voice is off.
    {"key-off in the delay", 0x000F, 0x0000, 2,
     {{6, 0, kSpuPhaseAttack}, {7, 0, kSpuPhaseOff}, {8, 0, kSpuPhaseOff}, {8, 0, kSpuPhaseOff}}},
};

TEST_F(SpuTest, EnvelopePhasesAndLevels)
{
    WriteLoopBlock();
    for (const EnvelopeCase &c : kEnvelopes) {
        SCOPED_TRACE(c.name);
        Tesk_SpuReset(1);
        SpuSetVoice(5, kPitchUnity, kLoopBlock, 0, c.adsr1, c.adsr2);
        SpuKeyOn(5);
        int frame = 0;
        for (const EnvelopeCase::Point &p : c.points) {
            while (frame < p.frame) {
                if (c.keyOffAfter != 0 && frame == c.keyOffAfter) {
                    SpuKeyOff(5);
                }
                SpuRender(1);
                frame++;
            }
            EXPECT_EQ(Level(5), p.level) << "frame " << p.frame;
            EXPECT_EQ(g_Spu.voices[5].phase, p.phase) << "frame " << p.frame;
        }
    }
}

TEST_F(SpuTest, KeyStatus)
{
    WriteLoopBlock();
    SpuSetVoice(2, kPitchUnity, kLoopBlock, 0, 0x000F, 0x000A); // release -16 a frame
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(2), 0) << "never keyed on";
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(24), -1);
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(-1), -1);
    SpuKeyOn(2);
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(2), 3) << "keyed on, level 0";
    SpuRender(7);
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(2), 1) << "level 14336";
    SpuRender(5);
    SpuKeyOff(2);
    SpuRender(1);
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(2), 2) << "releasing at 32751";
    SpuRender(2046);
    EXPECT_EQ(Level(2), 15) << "32767 - 16 × 2047";
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(2), 2);
    SpuRender(1);
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(2), 0) << "released to 0: off";
    EXPECT_EQ(g_Spu.voices[2].active, 0);
}

// A constant 4096 source: after the ring fills the interpolated sample is
// 4096 × 32640 >> 15 = 4080; at level 32767 the voice gives 32767 × 4080 >> 15
// = 4079. Each side: 4079 × v >> 14, then the main volume 0x3FFF:
// x × 16383 >> 14.
TEST_F(SpuTest, VoiceVolumeSignAndSweepBits)
{
    WriteLoopBlock();
    struct Case {
        uint16_t volume;
        int16_t out;
    } cases[] = {
        {0x3FFF, 4077},  // 4079×16383 >> 14 = 4078; 4078×16383 >> 14 = 4077
        {0x2000, 2038},  // 4079×8192 >> 14 = 2039; 2039×16383 >> 14 = 2038
        {0x4001, -4079}, // bit 14: 0x4001 - 0x8000 = -16383 → -4079 (-4078.75 down); -4079×16383 >> 14 = -4079
        {0x6000, -2040}, // -8192 → -2040 (-2039.5 down); -2040×16383 >> 14 = -2040
        {0x0000, 0},
        {0x8000, 0}, // bit 15: a sweep, not emulated: silence
        {0xBFFF, 0},
    };
    zvtest::SdkLogCapture log;
    Tesk_SpuWrite(0x180, 0x3FFF);
    Tesk_SpuWrite(0x182, 0x3FFF);
    Tesk_SpuWrite(0x1AA, 0x4000); // unmute
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.volume);
        Tesk_SpuReset(1);
        SpuSetVoice(4, kPitchUnity, kLoopBlock, 0, 0x000F, 0x0000, c.volume, 0x3FFF);
        SpuKeyOn(4);
        std::vector<int16_t> out = SpuRender(12);
        EXPECT_EQ(out[11 * 2], c.out) << "left, frame 12";
        EXPECT_EQ(out[11 * 2 + 1], 4077) << "right, frame 12";
    }
    EXPECT_EQ(log.count("voice volume bit15 not implemented"), 1) << "once per process";

    // Main volumes are clamped to -0x4000..0x3FFF: 0x7FFF acts as 0x3FFF and
    // 0x8000 as -0x4000 (4078 × -16384 >> 14 = -4078).
    Tesk_SpuReset(1);
    Tesk_SpuWrite(0x180, 0x7FFF);
    Tesk_SpuWrite(0x182, 0x8000);
    SpuSetVoice(4, kPitchUnity, kLoopBlock, 0, 0x000F, 0x0000);
    SpuKeyOn(4);
    std::vector<int16_t> out = SpuRender(12);
    EXPECT_EQ(out[22], 4077);
    EXPECT_EQ(out[23], -4078);

    // Without the unmute bit the voices are silent.
    Tesk_SpuWrite(0x1AA, 0x0000);
    out = SpuRender(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

// Voice 1's interpolated samples land in its capture buffer at 0x800: the
// ring fills oldest first, so with g[0] = -1, g[256] = 4871, g[511] = 22963
// and g[255] = 4807 the first samples of a constant 4096 are
// 4096×-1 >> 15 = -1, 4096×4870 >> 15 = 608, 4096×27833 >> 15 = 3479, then
// 4096×32640 >> 15 = 4080.
TEST_F(SpuTest, VoiceEndsAtABlockWithoutRepeat)
{
    SpuWriteBlock(0x3000, 0x00, 0x00, 0x11);
    SpuWriteBlock(0x3010, 0x00, 0x01, 0x11); // end, no repeat
    SpuSetVoice(1, kPitchUnity, 0x3000, 0, 0x000F, 0x0000);
    SpuKeyOn(1);
    SpuRender(56);
    const int16_t first[4] = {-1, 608, 3479, 4080};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(SpuRamWord(0x800 + 2 * i), first[i]) << "frame " << i + 1;
    }
    EXPECT_EQ(g_Spu.voices[1].endReached, 0);
    SpuRender(1);
    // Frame 57: the used block was flagged end: a zero goes into the ring and
    // the voice ends; 4096×(4807 + 22963 + 4871) >> 15 = 4080.
    EXPECT_EQ(SpuRamWord(0x800 + 2 * 56), 4080);
    EXPECT_EQ(g_Spu.voices[1].endReached, 1);
    EXPECT_EQ(g_Spu.voices[1].active, 0);
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(1), 0);
    SpuRender(3);
    EXPECT_EQ(SpuRamWord(0x800 + 2 * 57), 0) << "an inactive voice captures 0";
    EXPECT_EQ(Level(1), 32767) << "the level register keeps its last value";

    // An end marker as the first block ends the voice on its first frame.
    SpuWriteBlock(0x3100, 0x00, 0x07, 0x77);
    SpuSetVoice(1, kPitchUnity, 0x3100, 0, 0x000F, 0x0000);
    SpuKeyOn(1);
    SpuRender(1);
    EXPECT_EQ(g_Spu.voices[1].active, 0);
    EXPECT_EQ(g_Spu.voices[1].endReached, 1);
}

// End-and-repeat blocks: voices 14..17 keyed on with repeat register 0 loop
// to their own start and report key status 0 from then on; any other voice
// goes to the repeat register's address (0 here) unless a block flagged
// loop start set its loop address.
TEST_F(SpuTest, RepeatAddressesAndStopAtEnd)
{
    SpuWriteBlock(0x2000, 0x00, 0x00, 0x11);
    SpuWriteBlock(0x2010, 0x00, 0x03, 0x22); // end and repeat
    SpuWriteBlock(0x4000, 0x00, 0x04, 0x11); // loop start
    SpuWriteBlock(0x4010, 0x00, 0x03, 0x22);
    SpuSetVoice(15, kPitchUnity, 0x2000, 0, 0x000F, 0x0000);
    SpuSetVoice(13, kPitchUnity, 0x2000, 0, 0x000F, 0x0000);
    SpuSetVoice(12, kPitchUnity, 0x4000, 0, 0x000F, 0x0000);
    Tesk_SpuWrite(0x188, (1u << 15) | (1u << 13) | (1u << 12));
    SpuRender(56);
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(15), 1);
    SpuRender(1);
    const SpuVoice &v15 = g_Spu.voices[15];
    const SpuVoice &v13 = g_Spu.voices[13];
    const SpuVoice &v12 = g_Spu.voices[12];
    EXPECT_EQ(v15.current, 0x2010u) << "back at its own start";
    EXPECT_EQ(v15.ring[(v15.ringPosition + 3) & 3], 4096);
    EXPECT_EQ(v15.active, 1);
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(15), 0) << "ended, though still sounding";
    EXPECT_EQ(v13.current, 0x0010u) << "voice 13 jumps to address 0";
    EXPECT_EQ(v13.ring[(v13.ringPosition + 3) & 3], 0) << "address 0 is the CD capture buffer: silence";
    EXPECT_EQ(Tesk_SpuVoiceKeyStatus(13), 1) << "only voices 14..17 stop at the end";
    EXPECT_EQ(v12.current, 0x4010u) << "the loop-start block set the loop address";
    EXPECT_EQ(v12.ring[(v12.ringPosition + 3) & 3], 4096);
}

TEST_F(SpuTest, PitchZeroStepsOneSixtyFifthThousandth)
{
    WriteLoopBlock();
    SpuSetVoice(1, 0x0000, kLoopBlock, 0, 0x000F, 0x0000);
    SpuKeyOn(1);
    SpuRender(3);
    EXPECT_EQ(g_Spu.voices[1].step, 1u);
    EXPECT_EQ(g_Spu.voices[1].counter, 3u) << "0x10000 - 0x10000 on frame 1, then +1 a frame";
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(SpuRamWord(0x800 + 2 * i), -1) << "one source sample in the ring";
    }
    // Pitch bits above 13 are not used: 0xD000 steps like 0x1000.
    Tesk_SpuWrite(16 + 4, 0xD000);
    SpuRender(1);
    EXPECT_EQ(g_Spu.voices[1].step, 0x10000u);
}

} // namespace
