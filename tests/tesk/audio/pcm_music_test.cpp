// PCM music: the WAV loader's checks of the 44-byte header, and the mix
// over the sound processor's output (volume, one-shot end, loop).
#include "tesk/src/platform/audio.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// Writes the low 16 bits of v little-endian, low byte first, so 0x1234 becomes 0x34 then 0x12;
// both bytes must already exist in the string, since operator[] does not grow it.
void Put16(std::string *s, size_t at, uint32_t v)
{
    (*s)[at] = (char)(v & 0xFF);
    (*s)[at + 1] = (char)((v >> 8) & 0xFF);
}

void Put32(std::string *s, size_t at, uint32_t v)
{
    // Two 16-bit halves, low half first, give the four little-endian bytes: 176400 (0x2B110) is
    // written as 10 B1 02 00.
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// The canonical file for the stereo frames given.
std::string Wav(const std::vector<int16_t> &samples)
{
    // The header starts as 44 zero bytes so each field can be written in place at its fixed
    // offset; the samples are appended after it.
    std::string file(44, '\0');
    // Data size in bytes, two per 16-bit sample: {100, -100, 200, -200} gives 8 bytes, two stereo
    // frames of four bytes each.
    uint32_t size = (uint32_t)samples.size() * 2;
    memcpy(&file[0], "RIFF", 4);
    // The RIFF size counts everything after its own eight bytes, the 36 header bytes that remain
    // plus the data, so 8 data bytes give 44.
    Put32(&file, 4, size + 36);
    memcpy(&file[8], "WAVEfmt ", 8);
    Put32(&file, 16, 16);
    Put16(&file, 20, 1);
    Put16(&file, 22, 2);
    Put32(&file, 24, 44100);
    // The byte rate is 44100 frames × 4 bytes, and the block alignment below is 2 channels × 2
    // bytes.
    Put32(&file, 28, 176400);
    Put16(&file, 32, 4);
    Put16(&file, 34, 16);
    memcpy(&file[36], "data", 4);
    Put32(&file, 40, size);
    for (int16_t s : samples) {
        file.push_back((char)(s & 0xFF));
        // Casting to uint16_t before the shift keeps a negative sample's high byte: -100 is
        // 0xFF9C, stored as 9C then FF.
        file.push_back((char)((uint16_t)s >> 8));
    }
    return file;
}

class PcmMusicTest : public ::testing::Test {
protected:
    // Unloading on both sides keeps music loaded by one test from reaching the next, since the
    // player is reached only through free functions.
    void SetUp() override { Tesk_PcmMusicUnload(); }
    void TearDown() override { Tesk_PcmMusicUnload(); }

    zvtest::TempDir m_dir;

    // Writing the same name again replaces the file, which lets the header loop reuse one path;
    // the full path is returned for the loader.
    std::string Write(const std::string &name, const std::string &contents)
    {
        zvtest::WriteFile(m_dir.sub(name), contents);
        return m_dir.sub(name);
    }

    // Mixes frames over a buffer holding base in every sample.
    std::vector<int16_t> Mix(int frames, int16_t base = 0)
    {
        // The buffer holds frames × 2 interleaved samples, all set to base, and the mix call is
        // bracketed by the audio lock and unlock.
        std::vector<int16_t> out((size_t)frames * 2, base);
        Tesk_AudioLock();
        Tesk_PcmMusicMix(out.data(), frames);
        Tesk_AudioUnlock();
        return out;
    }
};

TEST_F(PcmMusicTest, HeaderChecks)
{
    const std::string good = Wav({100, -100, 200, -200});
    struct Case {
        const char *name;
        size_t at;
        std::string bytes; // written over the good file at `at`
        // 0 when the patched file must load, -1 when it must be rejected.
        int result;
    } cases[] = {
        {"RIFF", 0, "RIFX", -1},
        {"WAVE", 8, "WAVF", -1},
        {"fmt ", 12, "fmt_", -1},
        {"fmt size 18", 16, std::string("\x12\0\0\0", 4), -1},
        {"format 3 (float)", 20, std::string("\x03\0", 2), -1},
        {"mono", 22, std::string("\x01\0", 2), -1},
        {"22,050 Hz", 24, std::string("\x22\x56\0\0", 4), -1},
        {"8 bits", 34, std::string("\x08\0", 2), -1},
        {"a LIST chunk where data belongs", 36, "LIST", -1},
        {"data size 0", 40, std::string("\0\0\0\0", 4), -1},
        {"data size 6 (not whole frames)", 40, std::string("\x06\0\0\0", 4), -1},
        {"data size past the end of the file", 40, std::string("\x0C\0\0\0", 4), -1},
        {"data size 2^32 - 4", 40, std::string("\xFC\xFF\xFF\xFF", 4), -1},
        {"RIFF size, byte rate and alignment are not examined", 4, std::string("\0\0\0\0", 4), 0},
        {"byte rate", 28, std::string("\0\0\0\0", 4), 0},
        {"block alignment", 32, std::string("\0\0", 2), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = good;
        // The patch overwrites exactly bytes.size() bytes, so every case file keeps the good
        // file's 52 bytes and differs in one field; against its 8 data bytes, a size of 6 is not
        // whole four-byte frames and 12 runs past the end.
        file.replace(c.at, c.bytes.size(), c.bytes);
        EXPECT_EQ(Tesk_PcmMusicLoad(Write("case.wav", file).c_str()), c.result);
    }
    // One byte short of the 44-byte header, the file is rejected even though every field in it is
    // correct.
    EXPECT_EQ(Tesk_PcmMusicLoad(Write("short.wav", good.substr(0, 43)).c_str()), -1) << "43-byte header";
    // Twelve bytes of another chunk after the 8 data bytes still load, so the data size, not the
    // file length, bounds the samples.
    EXPECT_EQ(Tesk_PcmMusicLoad(Write("trailing.wav", good + "LIST\x04\0\0\0abcd").c_str()), 0)
        << "bytes after the data are accepted";
    // A missing file, a null path and a directory all fail with -1.
    EXPECT_EQ(Tesk_PcmMusicLoad(m_dir.sub("missing.wav").c_str()), -1);
    EXPECT_EQ(Tesk_PcmMusicLoad(nullptr), -1);
    EXPECT_EQ(Tesk_PcmMusicLoad(m_dir.path().c_str()), -1) << "a directory";
}

TEST_F(PcmMusicTest, AFailedLoadKeepsTheOldMusic)
{
    // One stereo frame; at full volume it mixes in unchanged, and looping repeats it in every
    // frame.
    ASSERT_EQ(Tesk_PcmMusicLoad(Write("old.wav", Wav({1000, -1000})).c_str()), 0);
    Tesk_PcmMusicPlay(1);
    std::string broken = Wav({5, 5});
    // Byte 22 is the low byte of the channel count, so the file now claims one channel.
    broken[22] = 1; // mono
    EXPECT_EQ(Tesk_PcmMusicLoad(Write("broken.wav", broken).c_str()), -1);
    EXPECT_EQ(Tesk_PcmMusicIsLoaded(), 1);
    EXPECT_EQ(Mix(2), (std::vector<int16_t>{1000, -1000, 1000, -1000})) << "still the old music, still playing";

    // A new load replaces it stopped, at full volume, from the start.
    Tesk_PcmMusicSetVolume(10);
    // The volume was set to 10 just before; the exact 7, 8 below show the new load restored it,
    // since 7 × 10 / 127 would truncate to 0.
    ASSERT_EQ(Tesk_PcmMusicLoad(Write("new.wav", Wav({7, 8})).c_str()), 0);
    // Stopped music leaves the zero buffer as it was.
    EXPECT_EQ(Mix(1), (std::vector<int16_t>{0, 0})) << "loaded stopped";
    Tesk_PcmMusicPlay(0);
    EXPECT_EQ(Mix(1), (std::vector<int16_t>{7, 8}));
    Tesk_PcmMusicUnload();
    EXPECT_EQ(Tesk_PcmMusicIsLoaded(), 0);
    // With nothing loaded, play changes nothing and the buffer stays zero.
    Tesk_PcmMusicPlay(1);
    EXPECT_EQ(Mix(1), (std::vector<int16_t>{0, 0})) << "nothing to play";
}

// out + sample × volume / 127, truncated toward zero, saturated.
TEST_F(PcmMusicTest, MixVolumes)
{
    // Four frames chosen to show truncation of small products and both ends of the 16-bit range.
    ASSERT_EQ(Tesk_PcmMusicLoad(Write("v.wav", Wav({-1, 1, 127, -127, 32767, -32768, 100, -3})).c_str()), 0);
    struct Case {
        int volume;
        int16_t base;
        std::vector<int16_t> out;
    } cases[] = {
        {127, 0, {-1, 1, 127, -127, 32767, -32768, 100, -3}},
        // ×64/127: -64/127 → 0, 64/127 → 0, 8128/127 = 64, -64, 2097088/127 = 16512 (16512.5),
        // -2097152/127 = -16513 (-16513.0), 6400/127 = 50 (50.4), -192/127 = -1 (-1.5)
        {64, 0, {0, 0, 64, -64, 16512, -16513, 50, -1}},
        {200, 0, {-1, 1, 127, -127, 32767, -32768, 100, -3}}, // clamped to 127
        {-5, 0, {0, 0, 0, 0, 0, 0, 0, 0}},                   // clamped to 0
        {127, 30000, {29999, 30001, 30127, 29873, 32767, -2768, 30100, 29997}}, // saturates
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.volume);
        Tesk_PcmMusicSetVolume(c.volume);
        // Mix(4) covers exactly the four frames, so with looping each case starts again at frame 0
        // whatever Play does to the position.
        Tesk_PcmMusicPlay(1);
        // In the last case 32767 + 30000 clips to 32767, while -32768 + 30000 is -2768 and stays
        // in range.
        EXPECT_EQ(Mix(4, c.base), c.out);
    }
}

TEST_F(PcmMusicTest, OneShotEndsMidBufferAndLoopsWrap)
{
    // Three stereo frames: (1,2), (3,4), (5,6).
    ASSERT_EQ(Tesk_PcmMusicLoad(Write("m.wav", Wav({1, 2, 3, 4, 5, 6})).c_str()), 0);
    Tesk_PcmMusicPlay(0);
    // A one-shot play from frame 0, each sample added to the base of 10.
    EXPECT_EQ(Mix(2, 10), (std::vector<int16_t>{11, 12, 13, 14}));
    // Only one frame remains, so the last two frames of this buffer keep the base of 10.
    EXPECT_EQ(Mix(3, 10), (std::vector<int16_t>{15, 16, 10, 10, 10, 10})) << "the rest keeps the mixer's output";
    EXPECT_EQ(Mix(1, 10), (std::vector<int16_t>{10, 10})) << "stopped at its end";
    Tesk_PcmMusicPlay(0);
    EXPECT_EQ(Mix(1), (std::vector<int16_t>{1, 2})) << "a new play starts at frame 0";

    Tesk_PcmMusicPlay(1);
    // Seven frames over a three-frame loop: two full passes, then frame 0 again.
    EXPECT_EQ(Mix(7), (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2}));
    Tesk_PcmMusicStop();
    EXPECT_EQ(Mix(1), (std::vector<int16_t>{0, 0}));
    Tesk_PcmMusicPlay(1);
    EXPECT_EQ(Mix(1), (std::vector<int16_t>{1, 2})) << "stop went back to the start";
    // Zero frames make an empty buffer and mix nothing.
    EXPECT_EQ(Mix(0).size(), 0u);
}

} // namespace
