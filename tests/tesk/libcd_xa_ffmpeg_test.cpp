// Our XA decoder against ffmpeg's: a test encoder writes raw XA sectors (one
// filter in every unit) to a file that ffmpeg reads by itself as a CD-XA
// stream. Filter 0 must decode identically; the predicting filters round
// differently in ffmpeg, so there the two must agree to 40 dB.
#include "tesk/src/tesk/libcd_local.h"
#include "tests/support/ffmpeg_decode.h"
#include "tests/support/temp_dir.h"
#include "tools/disc_builder/disc_adpcm.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string>
#include <vector>

namespace {

// Twelve sectors per run, each appended to one file for ffmpeg and also decoded by ours as it is
// built, so both decoders see the same bytes.
constexpr int kSectors = 12;

TEST(CdXaFfmpeg, SectorsOfEveryFilterDecodeAsFfmpegDecodesThem)
{
    zvtest::TempDir dir;
    for (int stereo = 0; stereo < 2; stereo++) {
        for (int filter = 0; filter <= 3; filter++) {
            SCOPED_TRACE(testing::Message() << (stereo ? "stereo 37.8 kHz" : "mono 18.9 kHz") << ", filter "
                                            << filter);
            // A stereo sector holds kDiscXaStereoFrames frames of two samples and a mono one
            // kDiscXaMonoSamples single samples, so the buffer is perSector × channels either way.
            const int perSector = stereo ? kDiscXaStereoFrames : kDiscXaMonoSamples;
            const int channels = stereo ? 2 : 1;
            const double rate = stereo ? 37800.0 : 18900.0;
            // Every unit of every group uses the one filter under test, so a mismatch points at
            // that filter alone.
            const int filters[8] = {filter, filter, filter, filter, filter, filter, filter, filter};
            // Declared outside the sector loop so the encoder's prediction runs on from sector to
            // sector, as the decoder's state in xa does across CdXaDecodeSector calls.
            DiscAdpcmHistory history[2] = {};
            std::string file;
            std::vector<int16_t> ours;
            CdXaState xa = {};
            // n counts samples over all sectors, so the tone runs on without a jump at sector
            // boundaries.
            int64_t n = 0;
            for (int s = 0; s < kSectors; s++) {
                std::vector<int16_t> samples((size_t)perSector * channels);
                for (int i = 0; i < perSector; i++, n++) {
                    double t = (double)n / rate;
                    for (int c = 0; c < channels; c++) {
                        // The right channel's first tone is 440 Hz and its 1250 Hz tone is
                        // phase-shifted, so a channel swap would show; the peak of 14000 + 8000 =
                        // 22000 fits in int16.
                        double v = 14000.0 * sin(2 * M_PI * (330.0 + 110.0 * c) * t) +
                                   8000.0 * sin(2 * M_PI * 1250.0 * t + c);
                        samples[(size_t)i * channels + c] = (int16_t)lround(v);
                    }
                }
                uint8_t groups[kDiscXaGroups * kDiscXaGroupBytes];
                DiscXaEncodeGroups(samples.data(), stereo, filters, history, groups);
                uint8_t sector[kCdSectorBytes];
                DiscXaSector(sector, s, 1, 1, kDiscXaSubmodeAudio, stereo ? kDiscXaCodingStereo : kDiscXaCoding18900,
                             groups);
                file.append((const char *)sector, sizeof(sector));
                CdXaDecodeSector(sector, &xa);
                // Only the first channels samples of each frame are kept, so mono keeps one sample
                // per frame, matching ffmpeg's single-channel output.
                for (int i = 0; i < xa.count; i++) {
                    for (int c = 0; c < channels; c++) {
                        ours.push_back(xa.frames[i][c]);
                    }
                }
            }
            const std::string path = dir.sub("xa.str");
            zvtest::WriteFile(path, file);
            std::vector<int16_t> ffmpeg;
            std::string error;
            ASSERT_TRUE(zvtest::FfmpegDecodeS16(path, &ffmpeg, &error)) << error;
            ASSERT_EQ(ffmpeg.size(), ours.size());
            // Filter 0 has no prediction, so there is no rounding to differ and the samples must
            // match exactly.
            if (filter == 0) {
                EXPECT_EQ(ours, ffmpeg);
            } else {
                EXPECT_GE(zvtest::SnrDb(ffmpeg, ours), 40.0);
            }
        }
    }
}

} // namespace
