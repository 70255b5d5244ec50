// The sequencer: MIDI ticks per call, running status, loops, controllers,
// programs, bends, tempo, system events of each kind, note-off rules, tick
// modes and hostile songs. Notes are watched through the key-on and key-off
// registers the flush writes and the voices' pitch and volume registers.
#include "tests/tesk/sound/sound_fixture.h"

#include <functional>
#include <string.h>
#include <string>

namespace {

using zvtest::OpenAndUpload;
using zvtest::OpenBank;
using zvtest::PlainBank;
using zvtest::SoundTest;
using zvtest::SpuReg;
using zvtest::VoiceReg;

constexpr uint32_t kTickManual60 = 0x103C;

class SeqTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        _SsInit();
        // Programs 0..3 on samples 1..4 (one tone each, bend range 2 up),
        // program 4 with two overlapping tones.
        SoundBank bank = PlainBank(5, 5, {32, 32, 32, 32});
        for (int p = 0; p < 4; p++) {
            bank.programs[(size_t)p].tones[0].sample = (uint16_t)(p + 1);
        }
        SoundTone upper;
        upper.low = 60;
        upper.sample = 2;
        bank.programs[4].tones[0].high = 64;
        bank.programs[4].tones.push_back(upper);
        ASSERT_EQ(OpenAndUpload(bank, &m_bank), 0);
        m_table.assign(4 * kSndScoreRecordBytes, 0xEE);
        ASSERT_EQ(Tesk_SsSetTableSizeSized(m_table.data(), m_table.size(), 4, 1), 0);
        SsSetTickMode(kTickManual60);
    }

    int16_t Play(const SoundSeq &seq, int16_t loops = 1)
    {
        m_song = seq.bytes;
        int16_t slot = Tesk_SsSeqOpenSized(m_song.data(), m_song.size(), 0);
        EXPECT_GE(slot, 0);
        SsSeqPlay(slot, 1, loops);
        return slot;
    }

    // One sequencer tick and the flush that commits its notes; the key-on
    // mask written (voices 0..15).
    uint16_t Tick()
    {
        SsSeqCalledTbyT();
        _SsVmFlush();
        return SpuReg(0x188);
    }

    int32_t Flags(int seq) const
    {
        int32_t flags;
        memcpy(&flags, m_table.data() + (size_t)seq * kSndScoreRecordBytes, 4);
        return flags;
    }

    OpenBank m_bank;
    std::vector<uint8_t> m_table;
    std::vector<uint8_t> m_song;
};

int Bits(uint16_t mask)
{
    return __builtin_popcount(mask);
}

TEST_F(SeqTest, TicksPerCall)
{
    struct Case {
        uint16_t resolution;
        uint32_t tempo;
        uint32_t delta;
        int call; // the call whose tick reaches the note
    } cases[] = {
        // 480 × 1,000,000 / (500,000 × 60) = 16 MIDI ticks a call.
        {480, 500000, 0, 1}, {480, 500000, 1, 1}, {480, 500000, 16, 1}, {480, 500000, 17, 2}, {480, 500000, 48, 3},
        // 96 × 10^6 / (500,000 × 60) = 3.2: after n calls floor(3.2 n) ticks.
        {96, 500000, 3, 1}, {96, 500000, 4, 2}, {96, 500000, 10, 4}, {96, 500000, 13, 5}, {96, 500000, 16, 5},
        // 4 × 10^6 / (10^6 × 60) = 1/15 of a MIDI tick a call.
        {4, 1000000, 1, 15}, {4, 1000000, 2, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.resolution << " " << c.tempo << " " << c.delta);
        Tesk_SndResetForTests();
        SetUp();
        SoundSeq seq = SoundSeqBegin(c.resolution, c.tempo);
        SoundSeqNoteOn(&seq, c.delta, 0, 60, 100);
        SoundSeqEnd(&seq, 10000);
        Play(seq);
        int keyedAt = 0;
        for (int call = 1; call <= 40 && keyedAt == 0; call++) {
            if (Tick() != 0) {
                keyedAt = call;
            }
        }
        EXPECT_EQ(keyedAt, c.call);
    }
}

TEST_F(SeqTest, RunningStatusAndTwoToneProgram)
{
    SoundSeq seq = SoundSeqBegin(480, 500000);
    SoundSeqNoteOn(&seq, 0, 0, 60, 64);
    SoundSeqBytes(&seq, {0, 62, 64}); // delta 0, running status 0x90
    SoundSeqProgram(&seq, 0, 1, 4);
    SoundSeqNoteOn(&seq, 0, 1, 62, 64); // both tones of program 4 (0..64 and 60..127)
    SoundSeqNoteOn(&seq, 0, 1, 70, 64); // only the upper
    SoundSeqEnd(&seq, 1000);
    Play(seq);
    EXPECT_EQ(Bits(Tick()), 5);
    EXPECT_EQ(Tesk_SeqNoteOnCount(), 4u);
    EXPECT_EQ(Tesk_SeqVoiceStartCount(), 5u);
    EXPECT_EQ(VoiceReg(0, 0x4), Tesk_SndNoteToPitch(60, 0, 60, 0));
    EXPECT_EQ(VoiceReg(1, 0x4), Tesk_SndNoteToPitch(62, 0, 60, 0));
    EXPECT_EQ(VoiceReg(2, 0x6), 0x1010 / 8); // program 4's first tone: sample 1
    EXPECT_EQ(VoiceReg(3, 0x6), 0x1030 / 8); // its second: sample 2
    EXPECT_EQ(VoiceReg(4, 0x6), 0x1030 / 8);
}

TEST_F(SeqTest, Loops)
{
    // One note, then the end one tick later: a pass a call.
    for (int loops : {1, 3, 0}) {
        SCOPED_TRACE(loops);
        Tesk_SndResetForTests();
        SetUp();
        SoundSeq seq = SoundSeqBegin(480, 500000);
        SoundSeqNoteOn(&seq, 0, 0, 60, 64);
        SoundSeqEnd(&seq, 1);
        int16_t slot = Play(seq, (int16_t)loops);
        for (int call = 0; call < 10; call++) {
            Tick();
        }
        EXPECT_EQ(Tesk_SeqNoteOnCount(), loops == 0 ? 10u : (uint64_t)loops);
        EXPECT_EQ(Flags(slot) & 1, loops == 0 ? 1 : 0);
    }
}

TEST_F(SeqTest, ControllersSetVolumeAndPan)
{
    struct Case {
        std::vector<uint8_t> controls; // controller, value pairs on channel 0
        uint16_t left, right;
    } cases[] = {
        // Velocity 127, channel volume 127, score volumes 127: 127 both
        // sides, pan 64: 0x3FFF.
        {{}, 0x3FFF, 0x3FFF},
        // Volume 64: 64 both sides: 64 × 127 × 16383 / 16129 = 8256;
        // squared / 16383: 4160.
        {{7, 64}, 4160, 4160},
        {{10, 0}, 0x3FFF, 0},   // hard left: right × 0 / 63
        {{10, 127}, 0, 0x3FFF}, // hard right
        {{7, 64, 10, 0, 121, 0}, 0x3FFF, 0x3FFF}, // reset: 127, 64, 64
        {{11, 5, 64, 127}, 0x3FFF, 0x3FFF},       // others ignored
    };
    for (const Case &c : cases) {
        Tesk_SndResetForTests();
        SetUp();
        SoundSeq seq = SoundSeqBegin(480, 500000);
        for (size_t i = 0; i + 1 < c.controls.size(); i += 2) {
            SoundSeqControl(&seq, 0, 0, c.controls[i], c.controls[i + 1]);
        }
        SoundSeqNoteOn(&seq, 0, 0, 60, 127);
        SoundSeqEnd(&seq, 1000);
        Play(seq);
        ASSERT_EQ(Tick(), 1);
        EXPECT_EQ(VoiceReg(0, 0x0), c.left) << c.controls.size();
        EXPECT_EQ(VoiceReg(0, 0x2), c.right) << c.controls.size();
    }
}

TEST_F(SeqTest, ScoreVolumeScalesNotes)
{
    SoundSeq seq = SoundSeqBegin(480, 500000);
    SoundSeqNoteOn(&seq, 0, 0, 60, 127);
    SoundSeqEnd(&seq, 1000);
    int16_t slot = Play(seq);
    // 64 and 300 (held at 127): note volumes 64 and 127, pan 64 × 64 / 127
    // = 32 → right × 32 / 63.
    SsSeqSetVol(slot, 127, 64);
    SsSeqSetVol(slot, 64, 300);
    ASSERT_EQ(Tick(), 1);
    // volume 127, pan 127 - 64 × 64 / 127 = 95: left × 32 / 63 = 8321 → 4226.
    EXPECT_EQ(VoiceReg(0, 0x2), 0x3FFF);
    EXPECT_EQ(VoiceReg(0, 0x0), 4226);
}

TEST_F(SeqTest, PitchBendMovesTheChannelsVoices)
{
    SoundSeq seq = SoundSeqBegin(480, 500000);
    SoundSeqNoteOn(&seq, 0, 0, 60, 64);
    SoundSeqNoteOn(&seq, 0, 1, 60, 64);
    SoundSeqBend(&seq, 16, 0, 127); // next call: two notes up on channel 0 only
    SoundSeqControl(&seq, 16, 0, 121, 0);
    SoundSeqEnd(&seq, 1000);
    Play(seq);
    ASSERT_EQ(Tick(), 3);
    Tick();
    EXPECT_EQ(VoiceReg(0, 0x4), Tesk_SndNoteToPitch(62, 0, 60, 0));
    EXPECT_EQ(VoiceReg(1, 0x4), 0x1000);
    Tick();
    EXPECT_EQ(VoiceReg(0, 0x4), 0x1000);
}

TEST_F(SeqTest, SystemEventsOfEachKindAreSkippedExactly)
{
    SoundSeq seq = SoundSeqBegin(480, 500000);
    SoundSeqDelta(&seq, 0);
    SoundSeqBytes(&seq, {0xF0, 3, 0x90, 0x40, 0x40});     // sysex: size 3
    SoundSeqNoteOn(&seq, 0, 0, 60, 64);
    SoundSeqDelta(&seq, 0);
    SoundSeqBytes(&seq, {0xF7, 0x81, 0x00});              // size 128 (two-byte number)
    for (int i = 0; i < 128; i++) {
        SoundSeqBytes(&seq, {0x90});
    }
    SoundSeqNoteOn(&seq, 0, 0, 61, 64);
    SoundSeqDelta(&seq, 0);
    SoundSeqBytes(&seq, {0xF3, 2, 0x90, 0x90});           // a count and that many bytes
    SoundSeqNoteOn(&seq, 0, 0, 62, 64);
    SoundSeqDelta(&seq, 0);
    SoundSeqBytes(&seq, {0xFF, 0x01, 4, 't', 'e', 'x', 't'}); // text meta
    SoundSeqNoteOn(&seq, 0, 0, 63, 64);
    SoundSeqDelta(&seq, 0);
    SoundSeqBytes(&seq, {0xA0, 0x40, 0x7F});              // key pressure: two bytes, nothing
    SoundSeqDelta(&seq, 0);
    SoundSeqBytes(&seq, {0xD0, 0x40});                    // channel pressure: one
    SoundSeqNoteOn(&seq, 0, 0, 64, 64);
    SoundSeqEnd(&seq, 1000);
    Play(seq);
    EXPECT_EQ(Bits(Tick()), 5);
    EXPECT_EQ(Tesk_SeqNoteOnCount(), 5u);
}

TEST_F(SeqTest, TempoChangesAndZeroTempoIsIgnored)
{
    // Tempo 250,000 doubles the ticks a call: 32. Tempo 0 is dropped.
    SoundSeq seq = SoundSeqBegin(480, 500000);
    SoundSeqTempo(&seq, 0, 250000);
    SoundSeqTempo(&seq, 0, 0);
    SoundSeqNoteOn(&seq, 64, 0, 60, 64); // tick 65: 16 in call 1, then 32 a call: 48, 80 → call 3
    SoundSeqEnd(&seq, 1000);
    Play(seq);
    EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(Tick(), 1);
}

TEST_F(SeqTest, NoteOffsAndRetrigger)
{
    SoundSeq seq = SoundSeqBegin(480, 500000);
    SoundSeqNoteOn(&seq, 0, 0, 60, 64);
    SoundSeqNoteOn(&seq, 0, 0, 62, 64);
    SoundSeqNoteOff(&seq, 16, 0, 60);      // call 2: voice 0 off
    SoundSeqNoteOn(&seq, 16, 0, 62, 0);    // call 3: velocity 0 = off, voice 1
    SoundSeqNoteOn(&seq, 16, 0, 64, 64);   // call 4: voice 0 again (free, level 0)
    SoundSeqNoteOn(&seq, 16, 0, 64, 64);   // call 5: the same note releases the first voice
    SoundSeqEnd(&seq, 1000);
    Play(seq);
    EXPECT_EQ(Tick(), 0x3);
    EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(SpuReg(0x18C), 0x1);
    EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(SpuReg(0x18C), 0x2);
    uint16_t first = Tick();
    EXPECT_EQ(Bits(first), 1);
    uint16_t second = Tick();
    EXPECT_EQ(Bits(second), 1);
    // The released voice is keyed off in the same flush (the key-on of a
    // different voice), or re-keyed itself when it was the one allocated.
    EXPECT_TRUE(SpuReg(0x18C) == first || second == first);
}

TEST_F(SeqTest, ANoteOffKeysOffOnlyAVoiceTheSongStillOwns)
{
    // One managed voice: the song's note and any later key-on share voice 0.
    // Between the note's start (call 1) and its end (call 2) the game keys
    // voice 0 itself. An automatic allocation takes the voice from the song,
    // so its note-off leaves the new note sounding; keying the voice by
    // number allocates nothing, and the song still counts it its own.
    enum Taker { kNobody, kAllocated, kByNumber };
    struct Case {
        const char *name;
        Taker taker;
        uint16_t keyOff; // mask the note-off's flush writes
    } cases[] = {
        {"left to the song", kNobody, 0x1},
        {"taken by SsUtKeyOn", kAllocated, 0x0},
        {"keyed again by SsUtKeyOnV", kByNumber, 0x1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tesk_SndResetForTests();
        SetUp();
        ASSERT_EQ(SsSetReservedVoice(1), 1);
        SoundSeq seq = SoundSeqBegin(480, 500000);
        SoundSeqNoteOn(&seq, 0, 0, 60, 64);
        SoundSeqNoteOff(&seq, 16, 0, 60);
        SoundSeqEnd(&seq, 1000);
        Play(seq);
        ASSERT_EQ(Tick(), 0x1);
        if (c.taker == kAllocated) {
            EXPECT_EQ(SsUtKeyOn(m_bank.id, 1, 0, 72, 0, 100, 100), 0);
        } else if (c.taker == kByNumber) {
            EXPECT_EQ(SsUtKeyOnV(0, m_bank.id, 1, 0, 72, 0, 100, 100), 0);
        }
        _SsVmFlush();
        EXPECT_EQ(Tick(), 0);
        EXPECT_EQ(SpuReg(0x18C), c.keyOff);
    }
}

TEST_F(SeqTest, StopAndPause)
{
    SoundSeq seq = SoundSeqBegin(480, 500000);
    SoundSeqNoteOn(&seq, 0, 0, 60, 64);
    SoundSeqEnd(&seq, 10000);
    int16_t slot = Play(seq);
    ASSERT_EQ(Tick(), 1);
    SsSeqStop(slot);
    _SsVmFlush();
    EXPECT_EQ(SpuReg(0x18C), 1); // the stop keys the song's voice off
    EXPECT_EQ(Flags(slot) & 4, 4);
    Tick();
    EXPECT_EQ(Flags(slot), 0); // the tick runs the stop and clears the flags
    // Played again: from the top.
    SsSeqPlay(slot, 1, 1);
    EXPECT_EQ(Tick(), 1);
    SsSeqPlay(slot, 0, 1); // pause
    Tick();
    EXPECT_EQ(SpuReg(0x18C), 1);
    EXPECT_EQ(Flags(slot) & 3, 1);
}

TEST_F(SeqTest, OpenRefusals)
{
    struct Case {
        std::string name;
        std::function<void(std::vector<uint8_t> *)> change;
        int result;
    } cases[] = {
        {"plain", [](std::vector<uint8_t> *) {}, 0},
        {"magic S", [](std::vector<uint8_t> *s) { (*s)[0] = 'S'; }, 0},
        {"magic q", [](std::vector<uint8_t> *s) { (*s)[0] = 'q'; }, -1},
        {"version 2", [](std::vector<uint8_t> *s) { (*s)[7] = 2; }, -1},
        {"resolution 0", [](std::vector<uint8_t> *s) { (*s)[8] = (*s)[9] = 0; }, -1},
        {"tempo 0", [](std::vector<uint8_t> *s) { (*s)[10] = (*s)[11] = (*s)[12] = 0; }, -1},
        {"14 bytes", [](std::vector<uint8_t> *s) { s->resize(14); }, -1},
        {"header alone", [](std::vector<uint8_t> *s) { s->resize(15); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tesk_SndResetForTests();
        SetUp();
        SoundSeq seq = SoundSeqBegin(480, 500000);
        SoundSeqNoteOn(&seq, 0, 0, 60, 64);
        SoundSeqEnd(&seq, 1);
        c.change(&seq.bytes);
        EXPECT_EQ(Tesk_SsSeqOpenSized(seq.bytes.data(), seq.bytes.size(), 0), c.result);
        // A refused song leaves slot 0 free.
        SoundSeq good = SoundSeqBegin(480, 500000);
        EXPECT_EQ(Tesk_SsSeqOpenSized(good.bytes.data(), good.bytes.size(), 0), c.result < 0 ? 0 : 1);
    }
    EXPECT_EQ(Tesk_SsSeqOpenSized(nullptr, 100, 0), -1);
    SsSetTableSize(nullptr, 0, 0);
    SoundSeq seq = SoundSeqBegin(480, 500000);
    EXPECT_EQ(Tesk_SsSeqOpenSized(seq.bytes.data(), seq.bytes.size(), 0), -1);
    // The table never grows past what its size holds.
    std::vector<uint8_t> small(kSndScoreRecordBytes * 2);
    EXPECT_EQ(Tesk_SsSetTableSizeSized(small.data(), small.size(), 3, 1), -1);
    EXPECT_EQ(Tesk_SsSetTableSizeSized(small.data(), small.size(), 2, 1), 0);
}

TEST_F(SeqTest, HostileSongsEndTheirTrack)
{
    struct Case {
        std::string name;
        std::vector<uint8_t> events; // after the header
    } cases[] = {
        {"cut in a note", {0, 0x90, 60}},
        {"delta of five bytes", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 64}},
        {"data without a status", {0, 60, 64}},
        {"meta longer than the song", {0, 0xFF, 0x01, 0x7F, 'a'}},
        {"sysex longer than the song", {0, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F}},
        {"counted system event cut", {0, 0xF2, 200, 1, 2}},
        {"running status after a meta", {0, 0xFF, 0x06, 0, 0, 60, 64}},
        {"no end of track", {0, 0x90, 60, 64, 0x7F}},
        {"tempo of two bytes", {0, 0xFF, 0x51, 2, 0, 1, 0, 0x90, 60, 64, 0, 0xFF, 0x2F, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tesk_SndResetForTests();
        SetUp();
        SoundSeq seq = SoundSeqBegin(480, 500000);
        seq.bytes.insert(seq.bytes.end(), c.events.begin(), c.events.end());
        int16_t slot = Play(seq, 1);
        for (int call = 0; call < 1000; call++) {
            Tick();
        }
        EXPECT_EQ(Flags(slot) & 1, 0); // played once to its end
    }
}

TEST_F(SeqTest, TickModes)
{
    struct Case {
        int32_t mode;
        int32_t video;
        int32_t rate;
    } cases[] = {
        {0, kVideoModeNtsc, 60}, {0, kVideoModePal, 50}, {5, kVideoModePal, 50}, {1, kVideoModePal, 60},
        {2, kVideoModeNtsc, 240}, {3, kVideoModeNtsc, 120}, {4, kVideoModeNtsc, 50}, {-3, kVideoModeNtsc, 60},
        {0x1000, kVideoModeNtsc, 60}, {0x103C, kVideoModePal, 60}, {6, kVideoModeNtsc, 6}, {200, kVideoModeNtsc, 200},
    };
    for (const Case &c : cases) {
        SetVideoMode(c.video);
        SsSetTickMode(c.mode);
        EXPECT_EQ(Tesk_SndTickRate(), c.rate) << c.mode << " " << c.video;
    }
    SetVideoMode(kVideoModeNtsc);
}

TEST_F(SeqTest, RootCounterDrivesTheTick)
{
    // One pass of the song a tick; mode 2 arms counter 2 at 4,233,600 /
    // 17,640 = 240 ticks a second, mode 60 at 120 a second halved to 60.
    struct Case {
        int32_t mode;
        uint64_t ticks; // in one second of audio
    } cases[] = {{2, 240}, {60, 60}, {0x103C, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Tesk_SndResetForTests();
        Tesk_RcntResetForTests();
        SetUp();
        SoundSeq seq = SoundSeqBegin(480, 125000); // 16 ticks a call at 240 a second
        SoundSeqNoteOn(&seq, 0, 0, 60, 64);
        SoundSeqEnd(&seq, 1);
        Play(seq, 0);
        SsSetTickMode(c.mode);
        SsStart();
        std::vector<int16_t> frames(44100 * 2);
        Tesk_SpuPullSamples(frames.data(), 44100);
        EXPECT_EQ(Tesk_SeqNoteOnCount(), c.ticks);
    }
}

} // namespace
