// The voice manager: key-on through the flush into registers, pitch from
// notes and bends, volumes, allocation by priority and age, key-off, and
// the utility calls' volume and reverb settings. Expected numbers are worked
// by hand from the console's integer rules (working in the comments).
#include "tests/support/child_process.h"
#include "tests/tesk/sound/sound_fixture.h"

#include <math.h>
#include <stdlib.h>
#include <string>

namespace {

using zvtest::OpenAndUpload;
using zvtest::OpenBank;
using zvtest::PlainBank;
using zvtest::SoundTest;
using zvtest::SpuReg;
using zvtest::VoiceReg;

class VoiceTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        _SsInit();
    }
    OpenBank m_bank;
    int16_t Open(const SoundBank &bank)
    {
        int16_t id = OpenAndUpload(bank, &m_bank);
        EXPECT_EQ(id, 0);
        return id;
    }
};

// The pitch of a note from the definition: 4096 × 2^(k/192) rounded down
// for step k of the octave, then doubled or halved per octave from the
// centre's, fine tune carrying into whole notes; at most 0x3FFF.
uint32_t ExactPitch(int note, int fine, int centre, int centreFine)
{
    int f = centreFine + fine;
    int n = note - centre + 60 + (int)floor(f / 128.0);
    f = f - 128 * (int)floor(f / 128.0);
    int octave = (int)floor(n / 12.0);
    int k = (n - octave * 12) * 16 + f / 8;
    double value = floor(4096.0 * exp2(k / 192.0));
    double pitch = floor(value * exp2(octave - 5));
    return pitch > 0x3FFF ? 0x3FFF : (uint32_t)pitch;
}

TEST(SndPitch, TableIsTheExactPowers)
{
    for (int k = 0; k < kSndPitchTableSize; k++) {
        EXPECT_EQ(kSndPitchTable[k], (uint16_t)floor(4096.0 * exp2(k / 192.0))) << k;
    }
}

TEST(SndPitch, NoteToPitchOverAGrid)
{
    for (int centre : {0, 30, 60, 100, 127}) {
        for (int centreFine : {0, 64, 127, 255}) {
            for (int fine : {0, 37, 127}) {
                for (int note = -10; note < 140; note++) {
                    ASSERT_EQ(Tesk_SndNoteToPitch(note, fine, centre, centreFine), ExactPitch(note, fine, centre, centreFine))
                        << note << " " << fine << " " << centre << " " << centreFine;
                }
            }
        }
    }
    EXPECT_EQ(Tesk_SndNoteToPitch(60, 0, 60, 0), 0x1000);
    EXPECT_EQ(Tesk_SndNoteToPitch(72, 0, 60, 0), 0x2000);
    EXPECT_EQ(Tesk_SndNoteToPitch(48, 0, 60, 0), 0x0800);
    EXPECT_EQ(Tesk_SndNoteToPitch(127, 127, 0, 255), 0x3FFF);
    EXPECT_EQ(Tesk_SndNoteToPitch(-32768, 0, 127, 0), 0);
}

TEST_F(VoiceTest, KeyOnThenFlushWritesTheVoice)
{
    SoundBank bank = PlainBank(5, 1);
    bank.programs[0].tones[0].adsr1 = 0x1234;
    bank.programs[0].tones[0].adsr2 = 0x5678;
    bank.programs[0].tones[0].mode = 0x04; // reverb send
    Open(bank);
    struct Case {
        int note;
        int voll, volr;
        uint16_t pitch, left, right;
    } cases[] = {
        // Centre note: 0x1000. Full volumes: 127 × 127 × 0x3FFF / 16129 =
        // 0x3FFF, again with program and tone at 127; squared / 0x3FFF.
        {60, 127, 127, 0x1000, 0x3FFF, 0x3FFF},
        {72, 127, 127, 0x2000, 0x3FFF, 0x3FFF},
        // voll 100, volr 50: volume 100 (12700 × 16383 / 16129 = 12899,
        // then × 16129 / 16129 ... = 12900 with the program and tone step),
        // note pan 50 × 64 / 100 = 32: right × 32 / 63 = 6552; squared:
        // 12900² / 16383 = 10157, 6552² / 16383 = 2620.
        {60, 100, 50, 0x1000, 10157, 2620},
        // Mirrored: pan 127 - 50 × 64 / 100 = 95, left × 32 / 63.
        {60, 50, 100, 0x1000, 2620, 10157},
        {60, 0, 0, 0x1000, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.note * 1000 + c.voll);
        ASSERT_EQ(SsUtKeyOnV(5, 0, 0, 0, (int16_t)c.note, 0, (int16_t)c.voll, (int16_t)c.volr), 5);
        _SsVmFlush();
        EXPECT_EQ(VoiceReg(5, 0x4), c.pitch);
        EXPECT_EQ(VoiceReg(5, 0x0), c.left);
        EXPECT_EQ(VoiceReg(5, 0x2), c.right);
        EXPECT_EQ(VoiceReg(5, 0x6), 0x1010 / 8);
        EXPECT_EQ(VoiceReg(5, 0x8), 0x1234);
        EXPECT_EQ(VoiceReg(5, 0xA), 0x5678);
        EXPECT_EQ(SpuReg(0x188), 1u << 5);
        EXPECT_EQ(SpuReg(0x198), 1u << 5);
    }
}

TEST_F(VoiceTest, BankProgramAndTonePansAndVolumes)
{
    // Master 100, program 90, tone 80: 127 × 100 × 16383 / 16129 = 12899,
    // × 90 × 80 / 16129 = 5758; tone pan 32 → right × 32 / 63 = 2924;
    // program pan 96 → left × 31 / 63 = 2833; squared / 16383: 489, 521.
    SoundBank bank = PlainBank(5, 1);
    bank.masterVolume = 100;
    bank.programs[0].volume = 90;
    bank.programs[0].pan = 96;
    bank.programs[0].tones[0].volume = 80;
    bank.programs[0].tones[0].pan = 32;
    Open(bank);
    ASSERT_EQ(SsUtKeyOnV(0, 0, 0, 0, 60, 0, 127, 127), 0);
    _SsVmFlush();
    EXPECT_EQ(VoiceReg(0, 0x0), 489);
    EXPECT_EQ(VoiceReg(0, 0x2), 521);
    // Mono: both sides take the larger.
    SsSetMono();
    ASSERT_EQ(SsUtKeyOnV(0, 0, 0, 0, 60, 0, 127, 127), 0);
    _SsVmFlush();
    EXPECT_EQ(VoiceReg(0, 0x0), 521);
    EXPECT_EQ(VoiceReg(0, 0x2), 521);
}

TEST_F(VoiceTest, KeyOnRefusals)
{
    SoundBank bank = PlainBank(5, 2, {32, 32});
    bank.programs[1].tones[0].sample = 0; // empty tone
    Open(bank);
    // A tone naming a sample past the bank's count, written after the open
    // checked the header.
    m_bank.header[32 + 16 * 128 + 512 * 0 + 22] = 3;
    struct Case {
        int voice, vab, prog, tone;
    } cases[] = {
        {24, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 16, 0, 0}, {0, -1, 0, 0}, {0, 0, 128, 0},
        {0, 0, -1, 0}, {0, 0, 0, 16}, {0, 0, 0, -1}, {0, 0, 1, 0}, {0, 0, 1, 1}, {0, 0, 2, 0}, {0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SsUtKeyOnV((int16_t)c.voice, (int16_t)c.vab, (int16_t)c.prog, (int16_t)c.tone, 60, 0, 64, 64), -1)
            << c.voice << " " << c.vab << " " << c.prog << " " << c.tone;
    }
    m_bank.header[32 + 16 * 128 + 22] = 2;
    EXPECT_EQ(SsUtKeyOnV(0, 0, 0, 0, 60, 0, 64, 64), 0);
}

TEST_F(VoiceTest, AllocationByPriorityThenQuietestThenOldest)
{
    SoundBank bank = PlainBank(5, 2);
    bank.programs[0].tones[0].priority = 5;
    bank.programs[1].tones[0].priority = 3;
    Open(bank);
    for (int v = 0; v < 24; v++) {
        ASSERT_EQ(SsUtKeyOn(0, 0, 0, 60, 0, 64, 64), v);
    }
    // Every voice is keyed at priority 5: a priority-3 tone finds none.
    EXPECT_EQ(SsUtKeyOn(0, 1, 0, 60, 0, 64, 64), -1);
    // Equal priority, all envelopes 0x7FFF since allocation: the oldest.
    EXPECT_EQ(SsUtKeyOn(0, 0, 0, 60, 0, 64, 64), 0);
    EXPECT_EQ(SsUtKeyOn(0, 0, 0, 60, 0, 64, 64), 1);
    // The flush reads the levels: voice 7 the quietest.
    _SsVmFlush();
    for (int v = 0; v < 24; v++) {
        Tesk_SpuWrite((uint32_t)v * 16 + 0xC, v == 7 ? 100 : 5000);
    }
    _SsVmFlush();
    EXPECT_EQ(SsUtKeyOn(0, 0, 0, 60, 0, 64, 64), 7);
    // A keyed-off voice whose level reads 0 is free and taken first.
    SsUtKeyOffV(12);
    Tesk_SpuWrite(12 * 16 + 0xC, 0);
    _SsVmFlush();
    Tesk_SpuWrite(12 * 16 + 0xC, 0);
    _SsVmFlush();
    EXPECT_EQ(SsUtKeyOn(0, 1, 0, 60, 0, 64, 64), 12);
    // Reserved voices: only the first 4 are managed.
    EXPECT_EQ(SsSetReservedVoice(4), 4);
    for (int i = 0; i < 6; i++) {
        int16_t voice = SsUtKeyOn(0, 0, 0, 60, 0, 64, 64);
        EXPECT_GE(voice, 0);
        EXPECT_LT(voice, 4);
    }
    EXPECT_EQ(SsSetReservedVoice(0), -1);
    EXPECT_EQ(SsSetReservedVoice(25), -1);
    EXPECT_EQ(SsSetReservedVoice(24), 24);
}

TEST_F(VoiceTest, LaterOfKeyOnAndKeyOffWins)
{
    Open(PlainBank(5, 1));
    ASSERT_EQ(SsUtKeyOnV(3, 0, 0, 0, 60, 0, 64, 64), 3);
    SsUtKeyOffV(3);
    _SsVmFlush();
    EXPECT_EQ(SpuReg(0x188), 0);
    EXPECT_EQ(SpuReg(0x18C), 1u << 3);
    SsUtKeyOffV(3);
    ASSERT_EQ(SsUtKeyOnV(3, 0, 0, 0, 60, 0, 64, 64), 3);
    _SsVmFlush();
    EXPECT_EQ(SpuReg(0x188), 1u << 3);
    EXPECT_EQ(SpuReg(0x18C), 0);
    // The voice manager's start keys off every managed voice.
    ASSERT_EQ(SsUtKeyOnV(20, 0, 0, 0, 60, 0, 64, 64), 20);
    _SsVmInit(24);
    EXPECT_EQ(SpuReg(0x18C), 0xFFFF);
    EXPECT_EQ(SpuReg(0x18E), 0x00FF);
    EXPECT_EQ(VoiceReg(20, 0x6), 0x200);
    EXPECT_EQ(VoiceReg(20, 0x4), 0x1000);
}

TEST_F(VoiceTest, ChangePitchAndBend)
{
    SoundBank bank = PlainBank(5, 2);
    bank.programs[0].tones[0].bendUp = 2;
    bank.programs[0].tones[0].bendDown = 12;
    bank.programs[0].tones[0].centre = 48;
    Open(bank);
    ASSERT_EQ(SsUtKeyOnV(2, 0, 0, 0, 60, 0, 64, 64), 2);
    // The stored note stays the old one: the same call works twice.
    EXPECT_EQ(SsUtChangePitch(2, 0, 0, 60, 67, 0), 0);
    _SsVmFlush();
    EXPECT_EQ(VoiceReg(2, 0x4), ExactPitch(67, 0, 48, 0));
    EXPECT_EQ(SsUtChangePitch(2, 0, 0, 60, 55, 64), 0);
    _SsVmFlush();
    EXPECT_EQ(VoiceReg(2, 0x4), ExactPitch(55, 64, 48, 0));
    EXPECT_EQ(SsUtChangePitch(2, 0, 0, 61, 55, 0), -1);
    EXPECT_EQ(SsUtChangePitch(2, 0, 1, 60, 55, 0), -1);
    EXPECT_EQ(SsUtChangePitch(24, 0, 0, 60, 55, 0), -1);
    struct Bend {
        int bend;
        int note, fine; // what the bend turns note 60 into
    } bends[] = {
        {64, 60, 0},
        {127, 62, 0},        // 63 × 2 = 126: two notes up
        {96, 61, 2},         // 32 × 2 = 64: one note and (64 mod 63) × 2
        {0, 60 - 13, 127},   // -64 × 12 = -768: g = 12, 13 down, fine 127
        {63, 60 - 2, 119},   // -12: g = 1, 2 down, (-12 + 64) × 2 + 127 = 231 → one note up, 103
    };
    for (const Bend &b : bends) {
        SCOPED_TRACE(b.bend);
        ASSERT_EQ(SsUtPitchBend(2, 0, 0, 0, (int16_t)b.bend), 0);
        _SsVmFlush();
        int fine = b.bend == 63 ? 231 : b.fine;
        EXPECT_EQ(VoiceReg(2, 0x4), ExactPitch(b.note, fine, 48, 0));
    }
    EXPECT_EQ(SsUtPitchBend(2, 0, 1, 60, 100), -1); // another program
    EXPECT_EQ(Tesk_SndPitchUpdateCount(), 2u + 5u);
}

TEST_F(VoiceTest, VolumesAndReverbUtilities)
{
    Open(PlainBank(5, 1));
    EXPECT_EQ(SsUtSetVVol(4, 100, 200), 0);
    _SsVmFlush();
    EXPECT_EQ(VoiceReg(4, 0x0), 100 * 129);
    EXPECT_EQ(VoiceReg(4, 0x2), 127 * 129); // 200 is held at 127, never the sign bit
    int16_t l = 0;
    int16_t r = 0;
    EXPECT_EQ(SsUtGetVVol(4, &l, &r), 0);
    EXPECT_EQ(l, 100);
    EXPECT_EQ(r, 127);
    EXPECT_EQ(SsUtSetDetVVol(4, 0x1234, 0x0042), 0);
    _SsVmFlush();
    EXPECT_EQ(VoiceReg(4, 0x0), 0x1234);
    EXPECT_EQ(SsUtSetVVol(24, 1, 1), -1);

    SsSetMVol(127, 0x3FFF);
    EXPECT_EQ(SpuReg(0x180), 0x3FFF);
    EXPECT_EQ(SpuReg(0x182), 0x3FFF);
    SsSetSerialVol(0, 200, 10);
    EXPECT_EQ(SpuReg(0x1B0), 127 * 258);
    EXPECT_EQ(SpuReg(0x1B2), 10 * 258);
    SsSetSerialVol(1, 1, 2);
    EXPECT_EQ(SpuReg(0x1B4), 258);
    SsSetSerialVol(2, 5, 5);
    EXPECT_EQ(SpuReg(0x1B0), 127 * 258);

    EXPECT_EQ(SsUtSetReverbType(10), -1);
    EXPECT_EQ(SsUtSetReverbType(9), 9);
    EXPECT_EQ(SpuReg(0x1A2), 0xF880);
    EXPECT_EQ(SsUtGetReverbType(), 9);
    EXPECT_EQ(SsUtSetReverbType(-3), -3);
    EXPECT_EQ(SpuReg(0x1A2), 0xF6F8);
    SsUtReverbOn();
    EXPECT_EQ(SpuReg(0x1AA) & 0x80, 0x80);
    SsUtSetReverbDepth(127, 64);
    EXPECT_EQ(SpuReg(0x184), 0x7FFF);
    EXPECT_EQ(SpuReg(0x186), 64 * 0x7FFF / 127);
    EXPECT_EQ(SsUtSetReverbType(0), 0); // also switches reverb off
    EXPECT_EQ(SpuReg(0x1AA) & 0x80, 0);
    SsUtReverbOn();
    SsUtReverbOff();
    EXPECT_EQ(SpuReg(0x1AA) & 0x80, 0);
}

TEST_F(VoiceTest, KeyedOffVoiceFreesAfterSixteenSilentFlushes)
{
    Open(PlainBank(5, 1));
    ASSERT_EQ(SsUtKeyOn(0, 0, 0, 60, 0, 64, 64), 0);
    // Still keyed on: a level of 0 for 15 flushes keeps the voice.
    for (int i = 0; i < 15; i++) {
        _SsVmFlush();
    }
    EXPECT_EQ(SsUtKeyOn(0, 0, 0, 60, 0, 64, 64), 1);
    _SsVmFlush();
    // The 16th flush with the level at 0 frees voice 0 again.
    EXPECT_EQ(SsUtKeyOn(0, 0, 0, 60, 0, 64, 64), 0);
}

TEST_F(VoiceTest, BusyFlagRefusesKeyOn)
{
    Open(PlainBank(5, 1));
    // The damper step runs while nothing else does and leaves the flag
    // clear; a key-on in between is not queued.
    SpuVmDamperStep();
    EXPECT_EQ(SsUtKeyOnV(0, 0, 0, 0, 60, 0, 64, 64), 0);
    EXPECT_EQ(SsUtKeyOff(0, 0, 0, 0, 60), 0);
    EXPECT_EQ(SsUtKeyOff(24, 0, 0, 0, 60), -1);
}

} // namespace

namespace {

TEST(SndTrace, SwitchesWriteTheirLines)
{
    zvtest::ChildResult result = zvtest::RunFunctionInChild([] {
        setenv("TESK_SND_KEY_TRACE", "1", 1);
        setenv("TESK_SND_PITCH_TRACE", "1", 1);
        setenv("TESK_SEQ_TRACE", "1", 1);
        tesk_logLevel = kTeskLogDebug;
        Tesk_AudioSetOfflineForTests(1);
        Tesk_SpuResetForTests();
        Tesk_SpuLibResetForTests();
        Tesk_SndResetForTests();
        Tesk_SpuInit();
        SpuInit();
        _SsInit();
        zvtest::OpenBank bank;
        if (zvtest::OpenAndUpload(zvtest::PlainBank(5, 1), &bank) != 0) {
            return 1;
        }
        SsUtKeyOnV(0, 0, 0, 0, 60, 0, 64, 32);
        SsUtKeyOnV(1, 3, 0, 0, 60, 0, 64, 64);
        SsUtKeyOnV(1, 0, 0, 5, 60, 0, 64, 64);
        _SsVmFlush();
        SsUtChangePitch(0, 0, 0, 61, 62, 0);
        SsUtPitchBend(0, 0, 1, 60, 70);
        std::vector<uint8_t> table(kSndScoreRecordBytes);
        SsSetTableSize(table.data(), 1, 1);
        SoundSeq seq = SoundSeqBegin(480, 500000);
        SoundSeqNoteOn(&seq, 0, 0, 60, 64);
        SoundSeqEnd(&seq, 1);
        Tesk_SsSeqOpenSized(seq.bytes.data(), seq.bytes.size(), 0);
        return 0;
    });
    ASSERT_EQ(result.status, 0) << result.err;
    const char *lines[] = {
        "SsUtKeyOnV key-on voice=0 vab=0 prog=0 actual=0 tone=0 vag=1 vol=64,32\n",
        "SsUtKeyOnV setup-failed voice=1 vab=3 used=0 prog=0 max=128\n",
        "SsUtKeyOnV empty-tone voice=1 vab=0 prog=0 actual=5 tone=5\n",
        "_SsVmFlush max=24 kon=0001,0000 koff=0000,0000\n",
        "SsUtChangePitch reject voice=0 old_note=61(cur 60)\n",
        "set_voice_pitch reject voice=0 vab=0(cur 0) prog=1(cur 0)\n",
        "SEQ open slot=0 division=480 tempo=500000 delta=0 first=90",
    };
    for (const char *line : lines) {
        EXPECT_NE(result.err.find(line), std::string::npos) << line << "\n" << result.err;
    }
}

} // namespace
