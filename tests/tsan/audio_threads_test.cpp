// The audio thread's render against the game thread's writes: sound
// processor registers, key-ons, transfers, CD commands, the CD mix and PCM
// music, all at once. A thread of the test renders as the device callback
// does; every result it sees must be whole.
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"
#include "tests/support/temp_dir.h"
#include "tools/disc_builder/disc_sector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

namespace {

int ReadPattern(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    DiscSectorAudio(buffer, sector);
    return kDiscSectorBytes;
}

const CdSectorBackendTrack kTracks[] = {{0, 100, 0, 0}, {100, 5000, 1, 0}};

void InstallDisc(void)
{
    ASSERT_EQ(Tesk_CdSetSectorBackend(kTracks, 2, 5000, ReadPattern, nullptr), 0);
}

// Whether a pulled frame is some frame of the pattern, straight or with the
// sides swapped by the mix: left = (n mod 64) × 1024 + frame with frame <
// 588, right = 0x4000 | (n / 64).
bool IsPatternFrame(int16_t left, int16_t right)
{
    auto fits = [](int16_t l, int16_t r) {
        return (l & 1023) < kDiscSectorAudioFrames && (r & 0xC000) == 0x4000;
    };
    return fits(left, right) || fits(right, left);
}

std::string WavOf(int frames, int16_t level)
{
    std::string file(44, '\0');
    uint32_t size = (uint32_t)frames * 4;
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) {
            file[at + i] = (char)((v >> (8 * i)) & 0xFF);
        }
    };
    memcpy(&file[0], "RIFFxxxxWAVEfmt ", 16);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 2, 2);
    put(24, 44100, 4);
    memcpy(&file[36], "data", 4);
    put(34, 16, 2);
    put(40, size, 4);
    for (int i = 0; i < frames * 2; i++) {
        file.append((const char *)&level, 2);
    }
    return file;
}

class AudioThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        tesk_logLevel = kTeskLogWarning; // the drive's debug lines, thousands of them
        Tesk_AudioSetOfflineForTests(1);
        Tesk_CdResetForTests();
        Tesk_SpuResetForTests();
        Tesk_SpuInit();
        Tesk_AudioResetMetrics();
    }
    void TearDown() override
    {
        Tesk_CdResetForTests();
        Tesk_SpuResetForTests();
        Tesk_PcmMusicUnload();
        Tesk_AudioSetOfflineForTests(0);
        tesk_logLevel = kTeskLogDebug;
    }
};

// The drive test the disc code left open: the audio thread pulls CD-DA
// while the game thread plays, pauses, seeks, mutes and changes the mix.
TEST_F(AudioThreads, CdPullWhileTheGameCommandsTheDrive)
{
    InstallDisc();
    uint8_t mode = CdlModeDA;
    ASSERT_EQ(CdControl(CdlSetmode, &mode, nullptr), 1);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> pulled{0};
    std::atomic<int> torn{0};
    std::thread audio([&] {
        int16_t frames[256 * 2];
        while (!stop.load()) {
            int got = Tesk_CdPullSamples(frames, 256);
            for (int i = 0; i < got; i++) {
                int16_t l = frames[i * 2];
                int16_t r = frames[i * 2 + 1];
                if (!(l == 0 && r == 0) && !IsPatternFrame(l, r)) {
                    torn++;
                }
            }
            pulled += got;
        }
    });
    const CdAttenuation straight = {128, 0, 128, 0};
    const CdAttenuation swapped = {0, 128, 0, 128};
    for (int i = 0; i < 3000; i++) {
        CdPos pos;
        CdIntToPos(100 + (i * 37) % 4800, &pos);
        switch (i % 6) {
        case 0:
            CdControl(CdlPlay, &pos.minute, nullptr);
            break;
        case 1:
            CdControl(CdlPause, nullptr, nullptr);
            break;
        case 2:
            CdControl(CdlPlay, nullptr, nullptr);
            break;
        case 3:
            CdControl(CdlMute, nullptr, nullptr);
            break;
        case 4:
            CdControl(CdlDemute, nullptr, nullptr);
            break;
        default:
            break;
        }
        CdAttenuation mix = (i & 1) ? swapped : straight;
        CdMix(&mix);
        if (i % 500 == 250) {
            InstallDisc(); // a disc change in the middle
        }
    }
    CdPos pos;
    CdIntToPos(100, &pos);
    CdControl(CdlPlay, &pos.minute, nullptr);
    while (pulled.load() < 100000) {
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_EQ(torn.load(), 0) << "every frame is a whole pattern frame, straight or swapped";
    EXPECT_EQ(Tesk_CdAudioPlaying(), 1);
}

// The render (sound processor, CD input, PCM music) against key-ons,
// register writes, transfers, CD commands, mix and music changes.
TEST_F(AudioThreads, RenderWhileTheGameWrites)
{
    zvtest::TempDir dir;
    zvtest::WriteFile(dir.sub("a.wav"), WavOf(3000, 1000));
    zvtest::WriteFile(dir.sub("b.wav"), WavOf(5000, -1000));
    ASSERT_EQ(Tesk_PcmMusicLoad(dir.sub("a.wav").c_str()), 0);
    InstallDisc();
    uint8_t mode = CdlModeDA;
    ASSERT_EQ(CdControl(CdlSetmode, &mode, nullptr), 1);
    Tesk_SpuWrite(0x180, 0x3FFF);
    Tesk_SpuWrite(0x182, 0x3FFF);
    Tesk_SpuWrite(0x1AA, 0xC085);
    Tesk_SpuWrite(0x1B0, 0x3FFF);
    Tesk_SpuWrite(0x1B2, 0x3FFF);
    Tesk_SpuWrite(0x1A2, 0xE000);

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> rendered{0};
    std::thread audio([&] {
        int16_t out[64 * 2];
        while (!stop.load()) {
            Tesk_AudioRender(out, 64);
            rendered += 64;
            // A device waits between callbacks. Rendering back to back
            // held the sound lock nearly all the time and, the lock not
            // being fair, kept the game's writes waiting for minutes.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    uint8_t block[16] = {0x00, 0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x17, 0x26, 0x35, 0x44, 0x53, 0x62, 0x71, 0x10};
    for (int i = 0; i < 1000; i++) {
        int voice = i % kSpuVoiceCount;
        uint32_t base = (uint32_t)voice * 16;
        Tesk_SpuMemWrite(0x2000 + (uint32_t)voice * 16, block, sizeof(block));
        Tesk_SpuWrite(base + 0x0, 0x3000);
        Tesk_SpuWrite(base + 0x2, 0x1000);
        Tesk_SpuWrite(base + 0x4, (uint16_t)(0x800 + i));
        Tesk_SpuWrite(base + 0x6, (uint16_t)((0x2000 + voice * 16) / 8));
        Tesk_SpuWrite(base + 0x8, 0x000F);
        Tesk_SpuWrite(base + 0xA, 0x0005);
        Tesk_SpuWrite(voice < 16 ? 0x188 : 0x18A, (uint16_t)(1u << (voice & 15)));
        if (i % 7 == 0) {
            Tesk_SpuWrite(voice < 16 ? 0x18C : 0x18E, (uint16_t)(1u << (voice & 15)));
        }
        Tesk_SpuSetTransferAddr(0x40000);
        Tesk_SpuFifoWriteBulk(block, sizeof(block));
        Tesk_SpuWrite(0x198, (uint16_t)i);
        (void)Tesk_SpuVoiceKeyStatus(voice);
        (void)Tesk_SpuRead(0x1AE);
        if (i % 50 == 0) {
            CdPos pos;
            CdIntToPos(100 + i, &pos);
            CdControl((i / 50) % 2 ? CdlPause : CdlPlay, &pos.minute, nullptr);
            CdAttenuation mix = {(uint8_t)(i & 0xFF), 0, 128, 0};
            CdMix(&mix);
            Tesk_PcmMusicPlay(i % 100 == 0);
            Tesk_PcmMusicSetVolume(i % 128);
        }
        if (i % 250 == 125) {
            ASSERT_EQ(Tesk_PcmMusicLoad(dir.sub(i % 500 == 125 ? "b.wav" : "a.wav").c_str()), 0);
            Tesk_PcmMusicPlay(1);
        }
        (void)Tesk_SpuCdMixEnergy();
    }
    // CD audio plays to the end, so the mix surely meets it.
    CdPos pos;
    CdIntToPos(100, &pos);
    CdControl(CdlPlay, &pos.minute, nullptr);
    const uint64_t before = rendered.load();
    while (rendered.load() < before + 8192) {
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_EQ(Tesk_AudioRenderedFrames(), rendered.load()) << "every render counted once";
    EXPECT_GT(Tesk_AudioRenderedEnergy(), 0u);
    EXPECT_GT(Tesk_SpuCdMixEnergy(), 0u) << "CD audio reached the mix";
    EXPECT_EQ(Tesk_SpuRead(0x198), (int16_t)999) << "the last write stands";
    EXPECT_EQ(Tesk_PcmMusicIsLoaded(), 1);
}

} // namespace
