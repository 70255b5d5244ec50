// End to end: a synthetic bank and song rendered offline through the
// sequencer, the voice manager and the sound processor into a WAV file,
// measured with sox: not silent, not clipped, the second note an octave
// above the first (the source sample's pitch at the centre note), and the
// same bytes on a second run.
#include "tests/support/child_process.h"
#include "tests/support/sox_stat.h"
#include "tests/support/temp_dir.h"
#include "tests/tesk/sound/sound_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>

namespace {

using zvtest::OpenAndUpload;
using zvtest::OpenBank;
using zvtest::RunSoxStat;
using zvtest::SoundTest;
using zvtest::SoxStat;

constexpr int kFramesPerTick = 735; // 44,100 / 60
constexpr int kTicks = 140;         // 2.33 seconds
constexpr double kSourceHz = 441.0; // a period of 100 samples at 44,100 Hz

class RenderTest : public SoundTest {
protected:
    // The whole sound system from scratch, the song rendered tick by tick.
    std::vector<int16_t> Render()
    {
        Tesk_SndResetForTests();
        Tesk_SpuResetForTests();
        Tesk_SpuLibResetForTests();
        Tesk_SpuInit();
        SpuInit();
        _SsInit();
        SsSetMVol(127, 127);
        SsUtReverbOff();

        SoundBank bank;
        bank.version = 5;
        SoundProgram program;
        SoundTone tone; // centre 60: the sample's own pitch
        tone.adsr1 = 0x000F;
        tone.adsr2 = 0x0000;
        program.tones.push_back(tone);
        bank.programs.push_back(program);
        // 700 samples: seven periods, 25 whole blocks, looping seamlessly.
        bank.samples.push_back(SoundEncodeSample(SoundSine(700, 100.0, 12000), true));
        EXPECT_EQ(OpenAndUpload(bank, &m_bank, 0x20000), 0);

        // 480 ticks a quarter note at 500,000 µs: 960 MIDI ticks a second.
        SoundSeq seq = SoundSeqBegin(480, 500000);
        SoundSeqNoteOn(&seq, 0, 0, 60, 127);
        SoundSeqNoteOff(&seq, 960, 0, 60);
        SoundSeqNoteOn(&seq, 48, 0, 72, 127);
        SoundSeqNoteOff(&seq, 960, 0, 72);
        SoundSeqEnd(&seq, 240);
        m_song = seq.bytes;
        m_table.assign(kSndScoreRecordBytes, 0);
        EXPECT_EQ(Tesk_SsSetTableSizeSized(m_table.data(), m_table.size(), 1, 1), 0);
        SsSetTickMode(0x103C);
        int16_t slot = Tesk_SsSeqOpenSized(m_song.data(), m_song.size(), 0);
        EXPECT_EQ(slot, 0);
        SsSeqSetVol(slot, 96, 96);
        SsSeqPlay(slot, 1, 1);

        std::vector<int16_t> frames((size_t)kTicks * kFramesPerTick * 2);
        for (int tick = 0; tick < kTicks; tick++) {
            SsSeqCalledTbyT();
            _SsVmFlush();
            Tesk_SpuPullSamples(frames.data() + (size_t)tick * kFramesPerTick * 2, kFramesPerTick);
        }
        return frames;
    }

    OpenBank m_bank;
    std::vector<uint8_t> m_song;
    std::vector<uint8_t> m_table;
};

TEST_F(RenderTest, SongRendersAtTheNotesPitches)
{
    zvtest::TempDir dir;
    std::vector<int16_t> first = Render();
    std::vector<int16_t> second = Render();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second) << "the second render differs";
    EXPECT_EQ(Tesk_SeqNoteOnCount(), 2u);
    const std::string path = dir.sub("song.wav");
    ASSERT_EQ(zvtest::WriteStereoWav(path, first), 1);
    ASSERT_EQ(zvtest::WriteStereoWav(dir.sub("again.wav"), second), 1);
    EXPECT_EQ(zvtest::ReadFile(path), zvtest::ReadFile(dir.sub("again.wav")));

    struct Stretch {
        const char *name;
        double start, length;
        double hz;
    } stretches[] = {
        {"centre note", 0.2, 0.6, kSourceHz},
        {"an octave up", 1.25, 0.6, 2 * kSourceHz},
    };
    double measured[2] = {0, 0};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(stretches[i].name);
        SoxStat stat;
        std::string error;
        ASSERT_TRUE(RunSoxStat(path, stretches[i].start, stretches[i].length, &stat, &error)) << error;
        EXPECT_GT(stat.rms, 0.05); // not silent
        EXPECT_LT(stat.maximum, 0.99); // not clipped
        EXPECT_GT(stat.minimum, -0.99);
        EXPECT_NEAR(stat.frequency, stretches[i].hz, stretches[i].hz * 0.03);
        measured[i] = stat.frequency;
    }
    EXPECT_NEAR(measured[1] / measured[0], 2.0, 0.04);
    // After the last note's release and the song's end: silence.
    SoxStat tail;
    std::string error;
    ASSERT_TRUE(RunSoxStat(path, 2.2, 0.1, &tail, &error)) << error;
    EXPECT_LT(tail.rms, 0.001);
}

} // namespace
