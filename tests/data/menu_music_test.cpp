// The menu music: the WAV files it keeps (read back by sox), song lengths in
// sequencer ticks (worked by hand, and the sequencer's own end), the choice
// of pass, the render with its frame counts and clean hand-back of the sound
// processor, and the start-up flows with their messages.
#include "data/menu_music.h"

#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libsnd.h"
#include "tesk/src/tesk/tesk_spu.h"
#include "tests/data/disc_fixture.h"
#include "tests/data/menu_music_fixture.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zvtest::ReadFile;
using zvtest::TempDir;
using zvtest::WriteFile;

// Builds the low `bytes` bytes of `value`, least significant first, as the WAV and container
// fields expect; Le(18, 4) gives 0x12, 0, 0, 0.
std::string Le(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; i++) {
        out += (char)(uint8_t)(value >> (8 * i));
    }
    return out;
}

// Drops trailing CR, LF and spaces from a tool's output so it compares against a bare value; text
// made only of those gives "".
std::string Trimmed(const std::string &text)
{
    size_t end = text.find_last_not_of("\r\n ");
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

class MenuMusicFiles : public ::testing::Test {
protected:
    // The PCM loader and renders run with audio set offline, and TearDown unloads any music a case
    // loaded before turning that off, so no case sees another's loaded file.
    void SetUp() override { Tesk_AudioSetOfflineForTests(1); }
    void TearDown() override
    {
        Tesk_PcmMusicUnload();
        Tesk_AudioSetOfflineForTests(0);
    }
    TempDir m_dir;
};

// One reader for both: every case is answered alike by WavInfo and by the
// PCM music loader.
TEST_F(MenuMusicFiles, ReaderTable)
{
    // Sixteen 16-bit samples are eight stereo frames, 32 bytes of data behind a 44-byte header.
    int16_t data[16];
    for (int i = 0; i < 16; i++) {
        data[i] = (int16_t)(i * 1000 - 7000);
    }
    const std::string base = m_dir.sub("base.wav");
    ASSERT_EQ(WavWrite(base.c_str(), data, sizeof(data)), 1);
    const std::string good = ReadFile(base);
    // Every case below edits this known 76-byte file, so the offsets in the table are fixed: 40 is
    // the data size field, 24 the sample rate, 22 the channel count.
    ASSERT_EQ(good.size(), 44u + 32u);

    struct Case {
        const char *name;
        size_t at;         // where bytes go; npos appends
        std::string bytes;
        size_t keep;       // bytes of the result kept
        bool accepted;
    };
    // npos serves twice: as `at` it means append rather than overwrite, and as `keep` it keeps the
    // whole result because substr stops at the end.
    const size_t all = std::string::npos;
    const Case cases[] = {
        {"as written", 0, "RIFF", all, true},
        {"a byte after the data", all, "\x01", all, true},
        {"RIFF size is not examined", 4, Le(0, 4), all, true},
        {"byte rate is not examined", 28, Le(1, 4), all, true},
        {"block alignment is not examined", 32, Le(3, 2), all, true},
        {"RIFX", 0, "RIFX", all, false},
        {"not WAVE", 8, "WAVF", all, false},
        {"no fmt chunk", 12, "fmt_", all, false},
        {"fmt chunk of 18 bytes", 16, Le(18, 4), all, false},
        {"float samples", 20, Le(3, 2), all, false},
        {"mono", 22, Le(1, 2), all, false},
        {"22,050 Hz", 24, Le(22050, 4), all, false},
        {"8 bits", 34, Le(8, 2), all, false},
        {"a LIST chunk before the data", 36, "LIST", all, false},
        {"no data", 40, Le(0, 4), all, false},
        {"half a frame", 40, Le(6, 4), all, false},
        {"data past the end", 40, Le(36, 4), all, false},
        {"header cut short", 0, "RIFF", 43, false},
    };
    // Each case starts from a fresh copy of the good file, so one edit never leaks into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        if (c.at == all) {
            bytes += c.bytes;
        } else {
            bytes.replace(c.at, c.bytes.size(), c.bytes);
        }
        // Only "header cut short" keeps fewer bytes: 43 of 76, one byte short of the header.
        bytes = bytes.substr(0, c.keep);
        // The same path is rewritten for every case; WriteFile replaces the previous case's bytes.
        const std::string path = m_dir.sub("case.wav");
        WriteFile(path, bytes);
        uint64_t frames = 0;
        EXPECT_EQ(WavInfo(path.c_str(), &frames), c.accepted ? 1 : 0);
        // The two readers report differently: WavInfo gives 1 or 0, the loader 0 or -1, and the
        // expected values are mapped from one flag so they cannot drift apart.
        EXPECT_EQ(Tesk_PcmMusicLoad(path.c_str()), c.accepted ? 0 : -1);
        if (c.accepted) {
            // 32 data bytes over 4 bytes a stereo frame give 8 frames.
            EXPECT_EQ(frames, 8u);
        }
    }

    // The largest data the loader takes, 134,217,684 bytes (a sparse file),
    // and one frame more.
    for (uint32_t size : {134217684u, 134217688u}) {
        // Keeps the header up to the data size field and writes the new size in its place, so only
        // the data length differs from the good file.
        std::string header = good.substr(0, 40) + Le(size, 4);
        const std::string path = m_dir.sub("large.wav");
        WriteFile(path, header);
        // Extending the file to 44 + size bytes makes it as long as its header claims without
        // writing the data, so the case is not refused as "data past the end".
        ASSERT_EQ(truncate(path.c_str(), (off_t)(44 + (uint64_t)size)), 0);
        uint64_t frames = 0;
        EXPECT_EQ(WavInfo(path.c_str(), &frames), size == 134217684u ? 1 : 0) << size;
        if (size == 134217684u) {
            // 134,217,684 / 4 = 33,554,421 frames; the second size is four bytes, one frame, more
            // and is refused.
            EXPECT_EQ(frames, 33554421u);
        }
    }
    // The writer refuses what the reader would.
    EXPECT_EQ(WavWrite(m_dir.sub("odd.wav").c_str(), data, 6), 0);
    EXPECT_EQ(WavWrite(m_dir.sub("none.wav").c_str(), data, 0), 0);
    // WavWrite will not overwrite an existing file, so a second write to base.wav returns 0.
    EXPECT_EQ(WavWrite(base.c_str(), data, sizeof(data)), 0) << "the file exists already";
    EXPECT_FALSE(zvtest::PathExists(m_dir.sub("odd.wav")));
}

TEST_F(MenuMusicFiles, SoxReadsWhatTheWriterWrote)
{
    std::vector<int16_t> samples(2000);
    // 1000 stereo frames with distinct ramps on each channel, so a swap of channels or bytes would
    // show in the raw comparison.
    for (int i = 0; i < 1000; i++) {
        samples[(size_t)i * 2] = (int16_t)(i * 61 - 30000);
        samples[(size_t)i * 2 + 1] = (int16_t)(25000 - i * 47);
    }
    const std::string path = m_dir.sub("written.wav");
    // The byte count is samples times 2: 2000 samples, 4000 bytes.
    ASSERT_EQ(WavWrite(path.c_str(), samples.data(), samples.size() * 2), 1);
    const struct {
        const char *option;
        const char *value;
    } fields[] = {{"-r", "44100"}, {"-c", "2"}, {"-b", "16"}, {"-s", "1000"}, {"-e", "Signed Integer PCM"}};
    for (const auto &field : fields) {
        // soxi prints one field per option; each must match what WavWrite put in the header.
        zvtest::ChildResult soxi = zvtest::RunTool("soxi", {field.option, path});
        ASSERT_EQ(soxi.status, 0) << soxi.err;
        EXPECT_EQ(Trimmed(soxi.out), field.value) << field.option;
    }
    const std::string raw = m_dir.sub("written.raw");
    // Converts the WAV to headerless little-endian 16-bit samples, which must equal the in-memory
    // sample array byte for byte.
    zvtest::ChildResult sox = zvtest::RunTool("sox", {path, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", raw});
    ASSERT_EQ(sox.status, 0) << sox.err;
    EXPECT_EQ(ReadFile(raw), std::string((const char *)samples.data(), samples.size() * 2));

    // And a file sox made is one we take, as long as sox says it is.
    const std::string made = m_dir.sub("made.wav");
    // sox synthesises a short sine into a new WAV; its frame count comes from soxi rather than
    // from arithmetic, so sox's own rounding is what the reader must match.
    sox = zvtest::RunTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer", made, "synth",
                                  "0.01", "sine", "440"});
    ASSERT_EQ(sox.status, 0) << sox.err;
    zvtest::ChildResult soxi = zvtest::RunTool("soxi", {"-s", made});
    uint64_t frames = 0;
    EXPECT_EQ(WavInfo(made.c_str(), &frames), 1);
    EXPECT_EQ(std::to_string(frames), Trimmed(soxi.out));
    EXPECT_GT(frames, 0u);
    EXPECT_EQ(Tesk_PcmMusicLoad(made.c_str()), 0);
}

// Plays the song through the sequencer itself, once, and gives the tick at
// which it stopped (its score record loses the play flag at the end).
uint32_t SequencerEndTick(std::vector<uint8_t> container)
{
    // A container the asset reader refuses gives 0, the same value as a song that never ends
    // within the loop.
    MenuMusic music;
    if (!MenuMusicAssetOpen(container.data(), container.size(), &music)) {
        return 0;
    }
    // Starts the sequencer from a reset state and resets it again on the way out, so successive
    // calls and later cases share nothing.
    _SsInit();
    // One score record, aligned so its first 32-bit word can be read for the play flag.
    alignas(8) uint8_t table[kSndScoreRecordBytes] = {};
    SsSetTableSize(table, 1, 1);
    SsSetTickMode(0x1000 | 60);
    int16_t bank = Tesk_SsVabOpenHeadSized(music.head, music.headSize, -1);
    Tesk_SsVabTransBodySized(music.body, music.bodySize, bank);
    int16_t seq = Tesk_SsSeqOpenSized(music.seq, music.seqSize, bank);
    SsSeqPlay(seq, 1, 1);
    uint32_t end = 0;
    // At most 20,000 ticks; a failed song open (seq below 0) skips the loop and gives 0.
    for (uint32_t tick = 1; tick <= 20000 && end == 0 && seq >= 0; tick++) {
        SsSeqCalledTbyT();
        int32_t flags;
        // The flags are copied out with memcpy, not read through a cast pointer into the byte
        // table.
        memcpy(&flags, table, sizeof(flags));
        if ((flags & 1) == 0) {
            end = tick;
        }
    }
    // Takes the table back before closing the bank so the sequencer holds no pointer into this
    // stack frame after return.
    SsSetTableSize(nullptr, 0, 0);
    SsVabClose(bank);
    _SsInit();
    return end;
}

// Starts a song with the given resolution and tempo and appends the raw event bytes as given.
SoundSeq Song(uint16_t resolution, uint32_t tempo, std::initializer_list<uint8_t> bytes)
{
    SoundSeq song = SoundSeqBegin(resolution, tempo);
    SoundSeqBytes(&song, bytes);
    return song;
}

TEST(MenuMusicLength, TicksOfHandBuiltSongs)
{
    struct Case {
        const char *name;
        SoundSeq song;
        int32_t rate;
        uint32_t ticks; // 0: refused
        bool sequencerAgrees;
    };
    // Resolution 480 at 500,000 µs and 60 ticks a second is 16 MIDI ticks a
    // tick: an event at MIDI tick n falls in tick ceil(n / 16).
    const Case cases[] = {
        {"first event at MIDI tick 1, end 160 later: tick ceil(161 / 16)",
         Song(480, 500000, {0x00, 0x90, 60, 100, 0x81, 0x20, 0xFF, 0x2F, 0x00}), 60, 11, true},
        {"end after a first delta of 32: tick 2", Song(480, 500000, {0x20, 0xFF, 0x2F, 0x00}), 60, 2, true},
        {"at 50 ticks a second 19.2 MIDI ticks a tick: 161 in tick 9",
         Song(480, 500000, {0x00, 0x90, 60, 100, 0x81, 0x20, 0xFF, 0x2F, 0x00}), 50, 9, false},
        {"a tempo of 250,000 set at MIDI tick 1 prices from tick 2: 145 more at 32 a tick",
         Song(480, 500000, {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x81, 0x20, 0xFF, 0x2F, 0x00}), 60, 6, true},
        {"running status, system and text events are stepped over",
         Song(480, 500000, {0x00, 0x90, 60, 100, 0x00, 62, 100, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0xFF, 0x01, 0x02,
                            'h', 'i', 0x00, 0xF3, 0x01, 0x05, 0x81, 0x20, 0xFF, 0x2F, 0x00}),
         60, 11, true},
        {"tempo 394,736: MIDI tick 1,001 at 48,000,000 / 23,684,160 a tick",
         zvtest::MenuMusicSong(kMenuMusicRate60Tempo, 500, 500), 60, 494, true},
        {"tempo 328,947: MIDI tick 1,001 at 48,000,000 / 19,736,820 a tick",
         zvtest::MenuMusicSong(kMenuMusicRate50Tempo, 500, 500), 60, 412, true},
        {"the 60 Hz piece of 2,000 ticks", zvtest::MenuMusicSong60Hz2000Ticks(), 60, 2000, true},
        {"the 50 Hz piece of 2,000 ticks", zvtest::MenuMusicSong50Hz2000Ticks(), 60, 2000, true},
        {"no end within an hour", zvtest::MenuMusicSong(kMenuMusicRate60Tempo, 0x0FFFFFFF, 0), 60, 0, false},
        {"the bytes run out before the end", Song(480, 500000, {0x00, 0x90, 60, 100, 0x10}), 60, 0, false},
        {"a data byte without a status", Song(480, 500000, {0x00, 60, 100, 0x00, 0xFF, 0x2F, 0x00}), 60, 0, false},
        {"a delta of five bytes", Song(480, 500000, {0x81, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00}), 60, 0, false},
    };
    // Each song is wrapped in a container with the fixture bank and must open; only the length
    // calculation may refuse.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> container = zvtest::MenuMusicContainer(zvtest::MenuMusicBank(), c.song);
        MenuMusic music;
        ASSERT_EQ(MenuMusicAssetOpen(container.data(), container.size(), &music), 1);
        uint32_t ticks = 0;
        // A refused song returns 0 and its ticks are left unchecked; an expected count of 0 marks
        // exactly those cases.
        EXPECT_EQ(MenuMusicSequenceTicks(&music, c.rate, &ticks), c.ticks != 0 ? 1 : 0);
        if (c.ticks != 0) {
            EXPECT_EQ(ticks, c.ticks);
        }
        // Cases at another rate, or ones the calculation refuses, are not checked against the
        // sequencer's own end.
        if (c.sequencerAgrees) {
            EXPECT_EQ(SequencerEndTick(container), c.ticks);
        }
    }
}

TEST(MenuMusicLength, ContainerAndRate)
{
    std::vector<uint8_t> good = zvtest::MenuMusicContainer(zvtest::MenuMusicBank(),
                                                            zvtest::MenuMusicSong(kMenuMusicRate60Tempo, 10, 10));
    // The container starts with 32-bit little-endian offsets; `with` overwrites field `field` (0,
    // 1 or 2) with `value` in a copy of the good container.
    auto with = [&](int field, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int b = 0; b < 4; b++) {
            bytes[(size_t)field * 4 + (size_t)b] = (uint8_t)(value >> (8 * b));
        }
        return bytes;
    };
    const uint32_t head = zvtest::kFixtureContainerHead;
    // The song offset is read from its three low bytes, field 1.
    uint32_t seq = good[4] | good[5] << 8 | good[6] << 16;
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        int opens;
    } cases[] = {
        {"as built", good, 1},
        {"head inside the offsets", with(0, 8), 0},
        {"head at the song", with(0, seq), 0},
        {"song at the body", with(1, good[8] | good[9] << 8 | good[10] << 16), 0},
        {"body past the end", with(2, (uint32_t)good.size() + 1), 0},
        {"24 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 24), 0},
    };
    // A copy is taken because MenuMusicAssetOpen takes a non-const pointer.
    for (const auto &c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        MenuMusic music;
        EXPECT_EQ(MenuMusicAssetOpen(bytes.data(), bytes.size(), &music), c.opens) << c.name;
    }
    (void)head;
    const struct {
        uint32_t tempo;
        int32_t rate;
    } rates[] = {{328947, 50}, {394736, 60}, {500000, 0}, {394737, 0}, {328946, 0}};
    // Only the two exact tempos map to a rate, 50 or 60; a tempo one above or below either, or
    // 500,000, gives 0.
    for (const auto &r : rates) {
        std::vector<uint8_t> bytes =
            zvtest::MenuMusicContainer(zvtest::MenuMusicBank(), zvtest::MenuMusicSong(r.tempo, 10, 10));
        MenuMusic music;
        ASSERT_EQ(MenuMusicAssetOpen(bytes.data(), bytes.size(), &music), 1);
        EXPECT_EQ(MenuMusicTickRate(&music), r.rate) << r.tempo;
    }
    std::vector<uint8_t> noTempo = zvtest::MenuMusicContainer(zvtest::MenuMusicBank(), zvtest::MenuMusicSong(0, 10, 10));
    MenuMusic music;
    // A zero tempo is refused when the container opens, before any rate is asked for.
    EXPECT_EQ(MenuMusicAssetOpen(noTempo.data(), noTempo.size(), &music), 0) << "a tempo of 0";
}

TEST(MenuMusicHalf, ChoiceByEnergy)
{
    struct Case {
        const char *name;
        std::vector<int16_t> first, second; // one stereo frame or more each
        int kept;
    };
    // The second pass is kept when its energy is at least a quarter of the first's: 200² = 40,000
    // against 100² = 10,000 keeps it, 99² = 9,801 does not.
    const Case cases[] = {
        {"equal passes keep the second", {100, 100}, {100, 100}, 1},
        {"a second pass of exactly a quarter keeps it", {200, 0}, {100, 0}, 1},
        {"a second pass under a quarter keeps the first", {200, 0}, {99, 0}, 0},
        {"silence keeps the second", {0, 0}, {0, 0}, 1},
        {"negative samples square to positive energy", {-32768, -32768}, {0, 1}, 0},
        // 140,000 samples of -32768 sum to 1.5e14, far past 32 bits; the
        // second pass's 5.6e13 is above a quarter of it.
        {"sums past 32 bits", std::vector<int16_t>(140000, -32768), std::vector<int16_t>(140000, 20000), 1},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> samples = c.first;
        samples.insert(samples.end(), c.second.begin(), c.second.end());
        // The second pass is taken to be as long as the first and to start right after it, so the
        // frame count is the first pass's samples over two.
        EXPECT_EQ(MenuMusicChooseHalf(samples.data(), c.first.size() / 2), c.kept) << c.name;
    }
}

class MenuMusicRender : public MenuMusicFiles {
protected:
    // Gives -1 when the container is refused, else the render's own 1 or 0; the render uses the
    // tick rate the song's tempo maps to.
    int Render(const SoundSeq &song, const std::string &path)
    {
        std::vector<uint8_t> container = zvtest::MenuMusicContainer(zvtest::MenuMusicBank(), song);
        MenuMusic music;
        if (!MenuMusicAssetOpen(container.data(), container.size(), &music)) {
            return -1;
        }
        return MenuMusicRenderWav(&music, MenuMusicTickRate(&music), path.c_str());
    }
};

TEST_F(MenuMusicRender, FrameCountsAt50And60Hz)
{
    const struct {
        const char *name;
        SoundSeq song;
        uint64_t frames;
    } cases[] = {
        {"60 Hz: 2,000 ticks of 735 frames", zvtest::MenuMusicSong60Hz2000Ticks(), 1470000},
        {"50 Hz: 2,000 ticks of 882 frames", zvtest::MenuMusicSong50Hz2000Ticks(), 1764000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.sub("piece.wav");
        // Removing the previous case's file keeps a failed render from passing on its output.
        unlink(path.c_str());
        ASSERT_EQ(Render(c.song, path), 1);
        uint64_t frames = 0;
        EXPECT_EQ(WavInfo(path.c_str(), &frames), 1);
        EXPECT_EQ(frames, c.frames);
        zvtest::ChildResult soxi = zvtest::RunTool("soxi", {"-s", path});
        EXPECT_EQ(Trimmed(soxi.out), std::to_string(c.frames));
        std::string bytes = ReadFile(path);
        // 44 header bytes plus 4 bytes a stereo frame.
        EXPECT_EQ(bytes.size(), 44 + c.frames * 4);
        // The note sounds: the loop is not silence.
        EXPECT_NE(bytes.find_first_not_of('\0', 44), std::string::npos);
        // The render writes to a ".tmp" file beside the target and moves it into place, leaving
        // none behind.
        EXPECT_FALSE(zvtest::PathExists(path + ".tmp"));
    }
}

// The render starts the sound processor from scratch and hands it back as
// clear as it was: the same bytes every time, in this process and in others,
// and nothing left sounding or pointing into freed memory.
TEST_F(MenuMusicRender, RepeatableAndLeavesTheSoundClear)
{
    const SoundSeq song = zvtest::MenuMusicSong(kMenuMusicRate60Tempo, 300, 200);
    ASSERT_EQ(Render(song, m_dir.sub("a.wav")), 1);
    const std::uint8_t *ram = Tesk_SpuGetRam();
    // After a render all sound memory and every register halfword read zero, and no voice is keyed
    // on.
    EXPECT_EQ(std::count(ram, ram + kSpuRamBytes, 0), kSpuRamBytes) << "sound memory cleared";
    const uint16_t *registers = Tesk_SpuRegisterBase();
    EXPECT_EQ(std::count(registers, registers + kSpuRegisterBytes / 2, 0), kSpuRegisterBytes / 2);
    for (int v = 0; v < kSpuVoiceCount; v++) {
        EXPECT_EQ(Tesk_SpuVoiceKeyStatus(v), 0) << v;
    }
    int16_t out[2 * 512];
    // 512 stereo frames pulled after the render are all silence.
    Tesk_SpuPullSamples(out, 512);
    EXPECT_EQ(std::count(out, out + 1024, 0), 1024);
    // No song slot is left: a play step has nothing to run, and a song
    // cannot open without a new score table.
    uint8_t seqBytes[32] = {'p', 'Q', 'E', 'S', 0, 0, 0, 1, 0, 48, 0x06, 0x05, 0xF0, 4, 4, 0, 0xFF, 0x2F, 0};
    // With no score table set the song open returns -1.
    EXPECT_EQ(Tesk_SsSeqOpenSized(seqBytes, sizeof(seqBytes), 0), -1);

    // A second render in this process must give exactly the first file's bytes.
    ASSERT_EQ(Render(song, m_dir.sub("b.wav")), 1);
    const std::string first = ReadFile(m_dir.sub("a.wav"));
    EXPECT_EQ(ReadFile(m_dir.sub("b.wav")), first);
    for (const char *name : {"c.wav", "d.wav"}) {
        const std::string path = m_dir.sub(name);
        // The child reports success as status 0 only when its render returned 1, and its file must
        // match the parent's byte for byte.
        zvtest::ChildResult child = zvtest::RunFunctionInChild([&] { return Render(song, path) == 1 ? 0 : 1; });
        EXPECT_EQ(child.status, 0) << child.err;
        EXPECT_EQ(ReadFile(path), first) << name;
    }
}

TEST_F(MenuMusicRender, RefusalsKeepTheTarget)
{
    const std::string target = m_dir.sub("user.wav");
    const std::string mine = "the user's own bytes";
    WriteFile(target, mine);
    // 49,342 ticks at 735 frames are more than the loader's 33,554,421.
    EXPECT_EQ(Render(zvtest::MenuMusicSong(kMenuMusicRate60Tempo, 100000, 0), target), 0);
    EXPECT_EQ(ReadFile(target), mine);
    // A bank whose body is cut short cannot be uploaded.
    std::vector<uint8_t> container =
        zvtest::MenuMusicContainer(zvtest::MenuMusicBank(), zvtest::MenuMusicSong(kMenuMusicRate60Tempo, 10, 10));
    // Cutting 16 bytes from the end still lets the container open, so the refusal comes when the
    // bank is uploaded.
    container.resize(container.size() - 16);
    MenuMusic music;
    ASSERT_EQ(MenuMusicAssetOpen(container.data(), container.size(), &music), 1);
    EXPECT_EQ(MenuMusicRenderWav(&music, 60, target.c_str()), 0);
    EXPECT_EQ(ReadFile(target), mine);
    EXPECT_FALSE(zvtest::PathExists(target + ".tmp"));
    // Only 50 and 60 are rates the render takes.
    EXPECT_EQ(MenuMusicRenderWav(&music, 55, target.c_str()), 0) << "no such tick rate";

    // A folder that does not exist: the temporary file cannot be made.
    EXPECT_EQ(Render(zvtest::MenuMusicSong(kMenuMusicRate60Tempo, 10, 10), m_dir.sub("missing/music.wav")), 0);
    // A temporary file left behind is replaced, and the result moved into place.
    WriteFile(target + ".tmp", "stale");
    // A stale ".tmp" does not block the render: it is replaced, and the result then overwrites the
    // existing target.
    EXPECT_EQ(Render(zvtest::MenuMusicSong(kMenuMusicRate60Tempo, 10, 10), target), 1);
    EXPECT_FALSE(zvtest::PathExists(target + ".tmp"));
    // WavInfo accepts a null frame pointer and still checks the file.
    EXPECT_EQ(WavInfo(target.c_str(), nullptr), 1);
}

} // namespace
