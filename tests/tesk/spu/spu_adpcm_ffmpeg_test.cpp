// Our block decoder against ffmpeg's: a test encoder writes a tone as
// sound-memory blocks of one filter into a VAG file, ffmpeg decodes the file
// by itself, and we decode the same blocks. Filter 0 has no prediction and
// must match exactly; the predicting filters round differently in ffmpeg
// (a few LSB that accumulate), so there the two must agree to 40 dB.
#include "tests/support/ffmpeg_decode.h"
#include "tests/support/temp_dir.h"
#include "tests/tesk/spu/spu_fixture.h"
#include "tools/disc_builder/disc_adpcm.h"

#include <math.h>
#include <string>

namespace {

constexpr int kBlocks = 200;
constexpr int kSamples = kBlocks * kDiscAdpcmBlockSamples;

// Two tones and a sweep near full scale. ffmpeg's prediction rounds to
// nearest where ours rounds down, and the predicting filters' gain at low
// frequencies turns that into an offset of some tens of LSB (most with
// filter 2); a loud signal keeps that under the 40 dB the check asks for.
std::vector<int16_t> TestSignal(void)
{
    std::vector<int16_t> signal(kSamples);
    for (int i = 0; i < kSamples; i++) {
        double t = (double)i / 44100.0;
        double v = 13000.0 * sin(2 * M_PI * 440.0 * t) + 7000.0 * sin(2 * M_PI * 1234.5 * t) +
                   5000.0 * sin(2 * M_PI * (100.0 + 3000.0 * t) * t);
        signal[i] = (int16_t)lround(v);
    }
    return signal;
}

void PutBig32(std::string *s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        s->push_back((char)(v >> shift));
    }
}

// "VAGp", version, reserved, data size and rate (big-endian), a name.
std::string VagFile(const std::vector<uint8_t> &blocks)
{
    std::string file = "VAGp";
    PutBig32(&file, 0x20);
    PutBig32(&file, 0);
    PutBig32(&file, (uint32_t)blocks.size());
    PutBig32(&file, 44100);
    file.append(12, '\0');
    file.append("zv-test", 7);
    file.append(9, '\0');
    file.append((const char *)blocks.data(), blocks.size());
    return file;
}

TEST(SpuAdpcmFfmpeg, BlocksOfEveryFilterDecodeAsFfmpegDecodesThem)
{
    const std::vector<int16_t> signal = TestSignal();
    zvtest::TempDir dir;
    for (int filter = 0; filter <= 4; filter++) {
        SCOPED_TRACE(filter);
        std::vector<uint8_t> blocks((size_t)kBlocks * kDiscAdpcmBlockBytes);
        DiscAdpcmHistory history = {0.0, 0.0};
        for (int b = 0; b < kBlocks; b++) {
            DiscAdpcmEncodeBlock(&signal[(size_t)b * kDiscAdpcmBlockSamples], filter, 0, &history,
                                 &blocks[(size_t)b * kDiscAdpcmBlockBytes]);
        }
        const std::string path = dir.sub("filter" + std::to_string(filter) + ".vag");
        zvtest::WriteFile(path, VagFile(blocks));

        std::vector<int16_t> ffmpeg;
        std::string error;
        ASSERT_TRUE(zvtest::FfmpegDecodeS16(path, &ffmpeg, &error)) << error;
        ASSERT_EQ(ffmpeg.size(), (size_t)kSamples);

        std::vector<int16_t> ours(kSamples);
        int16_t state[2] = {0, 0};
        for (int b = 0; b < kBlocks; b++) {
            ASSERT_EQ(SpuDecodeBlock(&blocks[(size_t)b * kDiscAdpcmBlockBytes], state,
                                     &ours[(size_t)b * kDiscAdpcmBlockSamples]),
                      0);
        }
        EXPECT_GT(zvtest::SnrDb(signal, ours), 20.0) << "the encoder itself works";
        if (filter == 0) {
            EXPECT_EQ(ours, ffmpeg);
        } else {
            EXPECT_GE(zvtest::SnrDb(ffmpeg, ours), 40.0);
        }
    }
}

} // namespace
