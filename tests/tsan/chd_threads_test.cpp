// The game thread's data reads and the audio thread's CD audio reads share
// one CHD image and its hunk cache; every read must give its own sector,
// whole, while the other thread reads far away.
#include "data/disc_chd.h"
#include "data/host_disc.h"
#include "tesk/src/tesk/libcd.h"
#include "tests/data/disc_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string.h>
#include <string>
#include <thread>

namespace {

TEST(ChdThreads, DataAndAudioReadsFromTwoThreads)
{
    zvtest::TempDir dir;
    DiscBuilderOptions options;
    options.chds = {{"cdzl", 0}};
    options.outputs = kDiscOutputCue | kDiscOutputRawBin;
    options.audioTracks = {DiscBuilderAudioTrack{300, kDiscPregapStored, 150}};
    DiscBuilderManifest disc;
    ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("disc"), &disc));
    const std::string data = zvtest::ReadFile(disc.rawBinPath);
    ASSERT_EQ(HostOpenDiscImage(disc.chdPaths[0].c_str()), 1);
    const DiscBuilderTrack &music = disc.tracks[1];

    constexpr int kRounds = 3;
    std::atomic<int> audioFailures{0};
    std::thread audio([&] {
        uint8_t sector[kCdSectorBytes];
        uint8_t expected[kCdSectorBytes];
        for (int round = 0; round < kRounds; round++) {
            for (int32_t s = music.start; s < music.start + music.sectors; s++) {
                DiscSectorAudio(expected, s);
                for (int i = 0; i < kCdSectorBytes; i += 2) {
                    std::swap(expected[i], expected[i + 1]); // stored big-endian
                }
                if (ChdReadCallback(s, sector, nullptr) != kCdSectorBytes ||
                    memcmp(sector, expected, kCdSectorBytes) != 0) {
                    audioFailures++;
                }
            }
        }
    });
    // The data track in order, then sectors at random (assets read from
    // all over the disc), then in order again.
    int dataFailures = 0;
    uint8_t sector[kCdSectorBytes];
    uint32_t seed = 5;
    for (int round = 0; round < kRounds; round++) {
        for (int32_t k = 0; k < disc.dataTrackSectors; k++) {
            seed = seed * 1664525u + 1013904223u;
            int32_t s = round == 1 ? (int32_t)((seed >> 8) % (uint32_t)disc.dataTrackSectors) : k;
            if (!HostReadRawSector(nullptr, s, sector) ||
                memcmp(sector, data.data() + (size_t)s * kCdSectorBytes, kCdSectorBytes) != 0) {
                dataFailures++;
            }
        }
    }
    audio.join();
    EXPECT_EQ(dataFailures, 0);
    EXPECT_EQ(audioFailures.load(), 0);
    HostCloseDiscImage();
}

} // namespace
