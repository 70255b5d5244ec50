// The mix around the voices: CD input routing and volumes, the capture
// buffers, the reverb unit (one tap through the whole chain, its work area
// wrapping) and sums that would overflow 32 bits. The CD input comes from a
// virtual disc whose sectors the test makes.
#include "tests/tesk/spu/spu_fixture.h"

#include <string.h>

namespace {

using zvtest::SpuKeyOn;
using zvtest::SpuRamWord;
using zvtest::SpuRender;
using zvtest::SpuSetVoice;
using zvtest::SpuTest;
using zvtest::SpuWriteBlock;

// Every CD frame is (s_cdLeft, s_cdRight), except frame s_impulseFrame of
// sector 0, which is (s_impulse, 0).
int16_t s_cdLeft;
int16_t s_cdRight;
int s_impulseFrame = -1;
int16_t s_impulse;

int ReadConstant(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    for (int i = 0; i < kCdFramesPerSector; i++) {
        int16_t left = s_cdLeft;
        int16_t right = s_cdRight;
        if (sector == 0 && i == s_impulseFrame) {
            left = s_impulse;
            right = 0;
        }
        memcpy(buffer + i * 4, &left, 2);
        memcpy(buffer + i * 4 + 2, &right, 2);
    }
    return kCdSectorBytes;
}

void PlayCd(int16_t left, int16_t right)
{
    s_cdLeft = left;
    s_cdRight = right;
    zvtest::SpuPlayCdDa(1000, ReadConstant);
}

class SpuMixTest : public SpuTest {
protected:
    void SetUp() override
    {
        SpuTest::SetUp();
        s_impulseFrame = -1;
        Tesk_SpuWrite(0x180, 0x3FFF);
        Tesk_SpuWrite(0x182, 0x3FFF);
    }
};

// CD frame (1000, -2000). CD volume v: x × v >> 15, then the main volume
// 0x3FFF: y × 16383 >> 14.
TEST_F(SpuMixTest, CdInputRouting)
{
    struct Case {
        const char *name;
        uint16_t control;
        uint16_t cdVolume;
        int16_t left;
        int16_t right;
        uint64_t mixEnergy;    // per frame: |left| + |right| after the CD volume
        uint64_t reverbEnergy; // two frames, one reverb run: |Lin| + |Rin|
    } cases[] = {
        // 1000×32767 >> 15 = 999 → 999×16383 >> 14 = 998; -2000×32767 >> 15 = -2000 → -2000
        {"CD on", 0x4001, 0x7FFF, 998, -2000, 2999, 0},
        {"CD on, voices muted", 0x0001, 0x7FFF, 998, -2000, 2999, 0},
        {"CD off", 0x4000, 0x7FFF, 0, 0, 0, 0},
        // -32768: 1000 → -1000 → -1000 (-999.9 down); -2000 → 2000 → 1999
        {"negative CD volume", 0x4001, 0x8000, -1000, 1999, 3000, 0},
        // 0x4000: 1000×16384 >> 15 = 500 → 499; -2000 → -1000 → -1000
        {"half CD volume", 0x4001, 0x4000, 499, -1000, 1500, 0},
        {"CD into the reverb", 0x4005, 0x7FFF, 998, -2000, 2999, 2999},
    };
    PlayCd(1000, -2000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tesk_SpuWrite(0x1AA, c.control);
        Tesk_SpuWrite(0x1B0, c.cdVolume);
        Tesk_SpuWrite(0x1B2, c.cdVolume);
        Tesk_SpuReset(1);
        uint64_t mixBefore = Tesk_SpuCdMixEnergy();
        uint64_t reverbBefore = Tesk_SpuReverbInputEnergy();
        std::vector<int16_t> out = SpuRender(2);
        EXPECT_EQ(out[0], c.left);
        EXPECT_EQ(out[1], c.right);
        EXPECT_EQ(out[2], c.left);
        EXPECT_EQ(Tesk_SpuCdMixEnergy() - mixBefore, 2 * c.mixEnergy);
        EXPECT_EQ(Tesk_SpuReverbInputEnergy() - reverbBefore, c.reverbEnergy);
    }
}

// Each frame writes CD left, CD right, voice 1 and voice 3 at the capture
// offset k of their 1 KB buffers; k steps by 2 and wraps at 0x400, and the
// status word's bit 11 flips each time k crosses a half (every 256 frames).
TEST_F(SpuMixTest, CapturePositions)
{
    PlayCd(1000, -2000);
    Tesk_SpuWrite(0x1AA, 0x4000); // CD not mixed: it is captured all the same
    SpuWriteBlock(0x1000, 0x00, 0x07, 0x11);
    SpuSetVoice(3, 0x1000, 0x1000, 0, 0x000F, 0x0000);
    SpuKeyOn(3);
    SpuRender(255);
    EXPECT_EQ(g_Spu.captureOffset, 510);
    EXPECT_EQ(Tesk_SpuRead(0x1AE) & 0x800, 0);
    EXPECT_EQ(SpuRamWord(0x000 + 508), 1000);
    EXPECT_EQ(SpuRamWord(0x400 + 508), -2000);
    EXPECT_EQ(SpuRamWord(0xC00 + 508), 4080) << "voice 3's interpolated sample, before its envelope";
    EXPECT_EQ(SpuRamWord(0x800 + 508), 0) << "voice 1 is not playing";
    EXPECT_EQ(SpuRamWord(0x000 + 510), 0) << "not written yet";
    SpuRender(1);
    EXPECT_EQ(g_Spu.captureOffset, 512);
    EXPECT_EQ(Tesk_SpuRead(0x1AE) & 0x800, 0x800) << "crossed into the second half";
    SpuRender(255);
    EXPECT_EQ(Tesk_SpuRead(0x1AE) & 0x800, 0x800);
    EXPECT_EQ(g_Spu.captureOffset, 1022);
    SpuRender(1);
    EXPECT_EQ(g_Spu.captureOffset, 0) << "wrapped";
    EXPECT_EQ(Tesk_SpuRead(0x1AE) & 0x800, 0);
    EXPECT_EQ(SpuRamWord(0x3FE), 1000);
    EXPECT_EQ(SpuRamWord(0x7FE), -2000);
}

// One path through the reverb: the left input goes into the same-side
// reflection at [0x1D4], comb 1 reads it back 4 reverb runs later, and the
// two all-passes (volume 0, delays 1) act as delays of 4 runs each, so an
// impulse entering on run k leaves on run k + 12. The work area is 256
// bytes at 0x7FF00 (128 words, so the address wraps every 128 runs).
//
// CD impulse 16385: ×32767 >> 15 = 16384 (Lin); ×0x7FFF >> 15 = 16383
// (input); reflection ((16383 - 0)×32767 >> 15) + 0 = 16382; comb 1:
// 16382×32767 >> 15 = 16381, unchanged through both delays; output
// 16381×32767 >> 15 = 16380; main volume 16380×16383 >> 14 = 16379. The
// impulse itself, dry: 16384×16383 >> 14 = 16383.
void SetUpOneTapReverb(void)
{
    const struct {
        uint32_t offset;
        uint16_t value;
    } regs[] = {
        {0x1A2, 0xFFE0},                                   // work area at 0x7FF00
        {0x1C0, 1},      {0x1C2, 1},                       // all-pass delays
        {0x1C4, 0x7FFF}, {0x1C6, 0x7FFF},                  // reflection volume, comb 1
        {0x1D4, 2},      {0x1E4, 2},                       // same and cross reflections, left, at +16
        {0x1D6, 20},     {0x1E6, 20},                      // the right side at +160
        {0x1D8, 1},                                        // comb 1 left at +8
        {0x1DA, 27},                                       // comb 1 right at +216: the left's writes
                                                           // are overwritten before they pass it
        {0x1F4, 10},     {0x1F6, 24}, {0x1F8, 14}, {0x1FA, 28}, // all-passes
        {0x1FC, 0x7FFF}, {0x1FE, 0x7FFF},                  // input volumes
        {0x184, 0x7FFF}, {0x186, 0x7FFF},                  // output volumes
        {0x1B0, 0x7FFF}, {0x1B2, 0x7FFF},                  // CD volume
        {0x1AA, 0x4085},                                   // CD on, into the reverb, reverb writes
    };
    for (const auto &r : regs) {
        Tesk_SpuWrite(r.offset, r.value);
    }
}

TEST_F(SpuMixTest, ReverbImpulseResponseWithOneTap)
{
    struct Case {
        int impulseFrame; // reverb run k uses output frame 2k + 1
        int outputFrame;  // run k + 12, held for two frames
    } cases[] = {
        {1, 25},     // run 0 → run 12
        {253, 277},  // run 126 → run 138: written at +16 past the area's end
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.impulseFrame);
        Tesk_SpuReset(0);
        uint64_t tails = Tesk_SpuReverbTailFrames();
        s_impulseFrame = c.impulseFrame;
        s_impulse = 16385;
        PlayCd(0, 0);
        SetUpOneTapReverb();
        std::vector<int16_t> out = SpuRender(400);
        for (int f = 0; f < 400; f++) {
            int16_t expected = 0;
            if (f == c.impulseFrame) {
                expected = 16383;
            } else if (f == c.outputFrame || f == c.outputFrame + 1) {
                expected = 16379;
            }
            ASSERT_EQ(out[(size_t)f * 2], expected) << "frame " << f;
            ASSERT_EQ(out[(size_t)f * 2 + 1], 0) << "frame " << f;
        }
        EXPECT_EQ(Tesk_SpuReverbTailFrames() - tails, 1u) << "one run with silence in and sound out";
        EXPECT_EQ(g_Spu.reverbAddress, 0x7FF00u + (200 * 2) % 256) << "200 runs, wrapped at the area's end";
        uint8_t below[0x100];
        Tesk_SpuMemRead(0x7FE00, below, sizeof(below));
        EXPECT_EQ(std::vector<uint8_t>(below, below + sizeof(below)), std::vector<uint8_t>(sizeof(below), 0))
            << "nothing written below the work area";
        Tesk_CdResetForTests();
    }

    // Without the write bit nothing reaches sound memory and nothing comes back.
    Tesk_SpuReset(0);
    s_impulseFrame = 1;
    PlayCd(0, 0);
    SetUpOneTapReverb();
    Tesk_SpuWrite(0x1AA, 0x4005);
    std::vector<int16_t> out = SpuRender(60);
    EXPECT_EQ(out[2], 16383);
    EXPECT_EQ(out[50], 0);
}

// 24 voices at full level add up past what 32 bits hold once multiplied by
// the main volume: 24 × 4077-ish × 16383 is fine, but at sample 32767 the
// dry sum 24 × 32766 = 786384 times -16384 is -1.29e10. The mix saturates.
TEST_F(SpuMixTest, SumsThatWouldOverflow32Bits)
{
    // Nibble 7 at shift 0 with filter 1 on its own output settles at 32767.
    SpuWriteBlock(0x1000, 0x10, 0x07, 0x77);
    Tesk_SpuWrite(0x1AA, 0x4000);
    Tesk_SpuWrite(0x180, 0x3FFF);
    Tesk_SpuWrite(0x182, 0xC000); // -0x4000
    for (int v = 0; v < kSpuVoiceCount; v++) {
        SpuSetVoice(v, 0x1000, 0x1000, 0, 0x000F, 0x0000);
    }
    Tesk_SpuWrite(0x188, 0xFFFF);
    Tesk_SpuWrite(0x18A, 0x00FF);
    std::vector<int16_t> out = SpuRender(20);
    EXPECT_EQ(out[38], 32767);
    EXPECT_EQ(out[39], -32768);

    // A reflection whose inner sum times the volume passes 32 bits. CD left
    // 32767 × 0x7FFF >> 15 = 32766 is the send (Lin); × 0x7FFF >> 15 = 32765
    // the input; [src] = 32767 × wall 0x7FFF >> 15 = 32766; previous -32768:
    // inner = 32765 + 32766 + 32768 = 98299; × iir -32768 = -3,221,061,632,
    // >> 15 = -98299, + -32768 → clamps to -32768. Wrapped to 32 bits the
    // product would be 1,073,905,664 and the word 5.
    Tesk_SpuReset(0);
    const uint32_t base = 0x7FF00;
    Tesk_SpuWrite(0x1A2, (uint16_t)(base / 8));
    Tesk_SpuWrite(0x1D4, 2); // [dst] at +16, [dst - 1] at +14
    Tesk_SpuWrite(0x1E0, 8); // [src] at +64
    Tesk_SpuWrite(0x1E4, 12);
    Tesk_SpuWrite(0x1D6, 20);
    Tesk_SpuWrite(0x1E6, 20);
    Tesk_SpuWrite(0x1CE, 0x7FFF);
    Tesk_SpuWrite(0x1C4, 0x8000);
    Tesk_SpuWrite(0x1FC, 0x7FFF);
    const int16_t src = 32767;
    const int16_t previous = -32768;
    // The reverb first runs on output frame 2 (run 0, address = base).
    Tesk_SpuMemWrite(base + 64, &src, 2);
    Tesk_SpuMemWrite(base + 14, &previous, 2);
    Tesk_SpuWrite(0x1AA, 0x4085);
    Tesk_SpuWrite(0x1B0, 0x7FFF);
    s_impulseFrame = -1;
    PlayCd(32767, 0);
    SpuRender(2);
    EXPECT_EQ(SpuRamWord(base + 16), -32768);
}

} // namespace
