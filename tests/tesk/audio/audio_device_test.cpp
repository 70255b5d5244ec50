// The audio device on SDL's own drivers: the disk driver's output is the
// PCM dump byte for byte, the dummy driver stands in when a device does not
// open, pause and resume, the render in chunks of 2048 frames, and opening
// and closing any number of times.
#include "tesk/src/platform/audio.h"
#include "tesk/src/platform/sdl3_audio_local.h"
#include "tesk/src/tesk/libetc.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/temp_dir.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>


// SDL raises its audio thread's priority through D-Bus where a session bus
// exists; libdbus keeps that connection's allocations until the process
// ends.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

std::string WavOf(int frames)
{
    std::string file(44, '\0');
    uint32_t size = (uint32_t)frames * 4;
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) {
            file[at + i] = (char)((v >> (8 * i)) & 0xFF);
        }
    };
    memcpy(&file[0], "RIFF", 4);
    put(4, size + 36, 4);
    memcpy(&file[8], "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 2, 2);
    put(24, 44100, 4);
    put(28, 176400, 4);
    put(32, 4, 2);
    put(34, 16, 2);
    memcpy(&file[36], "data", 4);
    put(40, size, 4);
    for (int i = 0; i < frames; i++) {
        int16_t left = (int16_t)(i * 7 % 20000 - 10000);
        int16_t right = (int16_t)(-left / 2);
        file.append((const char *)&left, 2);
        file.append((const char *)&right, 2);
    }
    return file;
}

bool WaitForFrames(uint64_t frames)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Tesk_AudioRenderedFrames() < frames) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tesk_AudioDestroy();
        Tesk_SpuResetForTests();
        Tesk_ResetNoticesForTests();
        Tesk_AudioResetMetrics();
        unsetenv("TESK_AUDIO_PCM_DUMP");
        // Never the machine's sound card: the dummy driver unless a test
        // picks the disk driver.
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    void TearDown() override
    {
        Tesk_AudioDestroy();
        Tesk_PcmMusicUnload();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
        SDL_ResetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE);
        unsetenv("TESK_AUDIO_PCM_DUMP");
        Tesk_RcntResetForTests();
    }

    zvtest::TempDir m_dir;
};

TEST_F(AudioDeviceTest, DiskDriverOutputIsThePcmDump)
{
    const std::string disk = m_dir.sub("disk.raw");
    const std::string dump = m_dir.sub("dump.raw");
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, disk.c_str());
    setenv("TESK_AUDIO_PCM_DUMP", dump.c_str(), 1);
    zvtest::WriteFile(m_dir.sub("music.wav"), WavOf(30000));
    ASSERT_EQ(Tesk_PcmMusicLoad(m_dir.sub("music.wav").c_str()), 0);
    Tesk_PcmMusicPlay(1);

    zvtest::SdkLogCapture log;
    ASSERT_EQ(Tesk_AudioInit(), 0);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    EXPECT_EQ(log.count("using the dummy driver"), 0);
    ASSERT_TRUE(WaitForFrames(20000)) << "the audio thread renders";
    Tesk_AudioDestroy();

    const std::string written = zvtest::ReadFile(disk);
    const std::string dumped = zvtest::ReadFile(dump);
    ASSERT_GE(written.size(), 4096u * 4) << "the device played";
    ASSERT_LE(written.size(), dumped.size());
    EXPECT_TRUE(dumped.compare(0, written.size(), written) == 0)
        << "what the device played is what the render produced, byte for byte";
    EXPECT_EQ(dumped.size(), Tesk_AudioRenderedFrames() * 4);
    EXPECT_EQ(dumped.substr(0, 40), WavOf(10).substr(44, 40)) << "the music, mixed over silence";
}

// A dump that cannot be created is said once, with the path and the
// system's reason, and the device plays without it.
TEST_F(AudioDeviceTest, APcmDumpThatCannotBeCreatedIsReportedOnce)
{
    zvtest::MakeDirectories(m_dir.sub("folder"));
    struct Case {
        const char *name;
        std::string path;
        const char *reason;
    };
    const Case cases[] = {
        {"in a missing folder", m_dir.sub("missing/dump.raw"), "No such file or directory"},
        {"a folder", m_dir.sub("folder"), "Is a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setenv("TESK_AUDIO_PCM_DUMP", c.path.c_str(), 1);
        zvtest::SdkLogCapture log;
        ASSERT_EQ(Tesk_AudioInit(), 0);
        EXPECT_EQ(log.count("cannot create the PCM dump " + c.path + ": " + c.reason + "; playing without it"), 1);
        EXPECT_EQ(log.count("PCM dump"), 1) << "one line";
        EXPECT_TRUE(WaitForFrames(Tesk_AudioRenderedFrames() + 2048)) << "the device plays";
        Tesk_AudioDestroy();
    }
    EXPECT_FALSE(zvtest::PathExists(m_dir.sub("missing")));
}

// The disk driver starts, but its device cannot open a file in a missing
// folder: the device opens on the dummy driver instead, with one line.
TEST_F(AudioDeviceTest, DummyDriverWhenTheDeviceDoesNotOpen)
{
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, m_dir.sub("missing/disk.raw").c_str());
    zvtest::SdkLogCapture log;
    ASSERT_EQ(Tesk_AudioInit(), 0);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_EQ(log.count("audio device on driver disk did not open"), 1);
    EXPECT_EQ(log.count("using the dummy driver"), 1);
    EXPECT_TRUE(WaitForFrames(4096)) << "the audio thread runs on the dummy driver";
}

TEST_F(AudioDeviceTest, PauseResumeAndReopen)
{
    ASSERT_EQ(Tesk_AudioInit(), 0);
    EXPECT_EQ(Tesk_AudioInit(), 0) << "already open";
    ASSERT_TRUE(WaitForFrames(2048));
    Tesk_AudioPause();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // a callback in flight ends
    uint64_t paused = Tesk_AudioRenderedFrames();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Tesk_AudioRenderedFrames(), paused) << "no render while paused";
    Tesk_AudioUnpause();
    EXPECT_TRUE(WaitForFrames(paused + 2048));

    Tesk_AudioDestroy();
    Tesk_AudioDestroy();
    uint64_t closed = Tesk_AudioRenderedFrames();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Tesk_AudioRenderedFrames(), closed) << "closed";
    Tesk_AudioLock(); // the lock outlives the device
    Tesk_AudioUnlock();
    ASSERT_EQ(Tesk_AudioInit(), 0) << "opens again";
    EXPECT_TRUE(WaitForFrames(closed + 2048));
    Tesk_AudioResetMetrics();
    EXPECT_LT(Tesk_AudioRenderedFrames(), 2048u * 4);
}

// The callback renders need / 4 frames in chunks of at most 2048. A root
// counter firing once per frame (4233600 / 96 = 44100 a second) records
// how many frames had been rendered when each chunk's counters ran: one
// value per chunk, held for that chunk's length.
std::vector<uint64_t> s_seen;
void RecordRendered(void)
{
    s_seen.push_back(Tesk_AudioRenderedFrames());
}

TEST_F(AudioDeviceTest, CallbackRendersInChunks)
{
    Tesk_SpuInit(); // no device: the test is the audio thread
    SetRCnt(0xF2000002u, 96, 0);
    InterruptCallback(6, RecordRendered);
    const SDL_AudioSpec spec = {SDL_AUDIO_S16LE, 2, 44100};
    SDL_AudioStream *stream = SDL_CreateAudioStream(&spec, &spec);
    ASSERT_NE(stream, nullptr) << SDL_GetError();

    struct Case {
        int need;
        uint64_t frames;
        std::vector<std::pair<uint64_t, size_t>> chunks; // rendered-before value, length
    } cases[] = {
        {10000, 2500, {{0, 2048}, {2048, 452}}},
        {3, 0, {}},
        {0, 0, {}},
        {-4, 0, {}},
        {4 * 2048, 2048, {{0, 2048}}},
        {4 * 2048 + 7, 2049, {{0, 2048}, {2048, 1}}}, // 8199 / 4 = 2049 whole frames
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.need);
        s_seen.clear();
        Tesk_AudioResetMetrics();
        SDL_ClearAudioStream(stream);
        AudioStreamCallbackForTests(stream, c.need);
        EXPECT_EQ(Tesk_AudioRenderedFrames(), c.frames);
        EXPECT_EQ(SDL_GetAudioStreamAvailable(stream), (int)(c.frames * 4)) << "handed to the stream";
        std::vector<std::pair<uint64_t, size_t>> chunks;
        for (uint64_t value : s_seen) {
            if (chunks.empty() || chunks.back().first != value) {
                chunks.push_back({value, 0});
            }
            chunks.back().second++;
        }
        EXPECT_EQ(chunks, c.chunks);
    }
    SDL_DestroyAudioStream(stream);
}

} // namespace
