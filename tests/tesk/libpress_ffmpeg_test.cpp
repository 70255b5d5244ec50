// Our movie decoder against ffmpeg's: the disc builder's movie file is cut
// out of its raw BIN sector by sector and handed to ffmpeg, which finds the
// STR stream and decodes it by itself. Every frame ffmpeg shows must match
// ours to 40 dB, and the frame counts must agree.
#include "tesk/src/tesk/libpress.h"
#include "tests/support/ffmpeg_decode.h"
#include "tests/support/temp_dir.h"
#include "tools/disc_builder/disc_builder.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

constexpr size_t kSector = 2352;

uint32_t Little16(const uint8_t *p)
{
    return (uint32_t)(p[0] | p[1] << 8);
}

// Our frames: the video chunks of each frame joined, decoded to 24 bits and
// placed macroblock by macroblock, column by column.
std::vector<uint8_t> DecodeOurs(const std::string &sectors, int width, int height, int *frames)
{
    std::vector<uint8_t> pictures;
    std::vector<uint8_t> bitstream;
    std::vector<uint16_t> codes(2 + 2 * (size_t)kDecDctDefaultVlcWords);
    uint32_t chunksSeen = 0;
    *frames = 0;
    for (size_t at = 0; at + kSector <= sectors.size(); at += kSector) {
        const uint8_t *s = (const uint8_t *)sectors.data() + at;
        if ((s[18] & 0x04) || Little16(s + 24) != 0x0160) {
            continue;
        }
        const uint32_t chunk = Little16(s + 28), count = Little16(s + 30);
        if (chunk == 0) {
            bitstream.clear();
            chunksSeen = 0;
        }
        if (chunk != chunksSeen) {
            continue;
        }
        bitstream.insert(bitstream.end(), s + 56, s + 56 + 2016);
        chunksSeen++;
        if (chunksSeen != count) {
            continue;
        }
        bitstream.resize(bitstream.size() + 8 + 4 * (size_t)Little16(bitstream.data()), 0);
        DecDCTReset(0);
        EXPECT_EQ(DecDCTvlc(bitstream.data(), codes.data()), 0);
        DecDCTin(codes.data(), 3);
        std::vector<uint8_t> picture((size_t)width * height * 3);
        uint8_t mb[768];
        for (int mx = 0; mx < width / 16; mx++) {
            for (int my = 0; my < height / 16; my++) {
                DecDCTout((uint32_t *)mb, 192);
                for (int y = 0; y < 16; y++) {
                    memcpy(picture.data() + ((size_t)(my * 16 + y) * width + mx * 16) * 3, mb + y * 48, 48);
                }
            }
        }
        pictures.insert(pictures.end(), picture.begin(), picture.end());
        ++*frames;
    }
    return pictures;
}

TEST(MovieDecoderFfmpeg, BuilderMoviesDecodeAsFfmpegDecodesThem)
{
    zvtest::TempDir dir;
    DiscBuilderOptions options;
    options.outputs = kDiscOutputRawBin;
    options.movieSectors[0] = 96;
    options.movieSectors[10] = 64;
    DiscBuilderManifest disc;
    ASSERT_EQ(DiscBuilderWrite(&options, dir.sub("disc").c_str(), &disc), 1);
    const std::string raw = zvtest::ReadFile(disc.rawBinPath);
    for (int movie : {0, 10}) {
        SCOPED_TRACE(testing::Message() << "movie " << movie);
        int width = 0, height = 0;
        DiscBuilderMovieFrameSize(movie, &width, &height);
        const std::string sectors = raw.substr((size_t)(disc.movie.start + disc.movieStarts[movie]) * kSector,
                                               (size_t)disc.movieSectors[movie] * kSector);
        const std::string path = dir.sub("movie" + std::to_string(movie) + ".str");
        zvtest::WriteFile(path, sectors);
        std::vector<uint8_t> theirs;
        std::string error;
        ASSERT_TRUE(zvtest::FfmpegDecodeRgb24(path, &theirs, &error)) << error;
        int frames = 0;
        std::vector<uint8_t> ours = DecodeOurs(sectors, width, height, &frames);
        const size_t frameBytes = (size_t)width * height * 3;
        EXPECT_GE(frames, 8);
        ASSERT_EQ(theirs.size(), frames * frameBytes) << "ffmpeg decoded " << theirs.size() / frameBytes
                                                      << " frames, we " << frames;
        for (int f = 0; f < frames; f++) {
            double psnr = zvtest::PsnrDb(theirs.data() + f * frameBytes, ours.data() + f * frameBytes, frameBytes);
            EXPECT_GE(psnr, 40.0) << "frame " << f;
        }
        // And the pictures are the builder's: not a decoder agreeing with
        // itself on noise.
        std::vector<uint8_t> source = DiscBuilderMoviePicture(movie, 0);
        EXPECT_GE(zvtest::PsnrDb(source.data(), ours.data(), frameBytes), 28.0);
    }
}

} // namespace
