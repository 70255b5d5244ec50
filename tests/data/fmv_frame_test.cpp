// Movie frames from sectors built in code: assembly around audio sectors,
// dropped and oversized frames, capacity; the decode's size checks; the
// movie table's row lookup and the zoom rectangle.
#include "data/fmv_local.h"
#include "tools/disc_builder/disc_builder.h"
#include "tools/disc_builder/disc_mdec.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// One raw sector of kFmvSectorBytes bytes, all zero, so any header field that no builder below
// writes reads as zero.
struct Sector {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kFmvSectorBytes, 0);
};

// Stores the low 16 bits of v low byte first, so 1500 becomes 0xDC then 0x05; any higher bits of v
// are dropped.
void Put16(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

// A video sector: chunk of count, picture size, data bytes all fill, and
// (in the first chunk) the bitstream's own length word.
Sector Video(uint32_t chunk, uint32_t count, uint8_t fill, uint32_t lengthWords = 0, uint32_t width = 320,
             uint32_t height = 192)
{
    Sector s;
    s.bytes[18] = 0x48; // real-time data
    Put16(&s.bytes[24], 0x0160);
    Put16(&s.bytes[26], 0x8001);
    Put16(&s.bytes[28], chunk);
    Put16(&s.bytes[30], count);
    Put16(&s.bytes[40], width);
    Put16(&s.bytes[42], height);
    // The data region starts at byte 56 and is exactly one chunk long. The fill marks which
    // sector's data ended up where in the assembled bitstream.
    memset(&s.bytes[56], fill, kFmvChunkBytes);
    if (chunk == 0) {
        // This overwrites the first two fill bytes of chunk 0. That is why the checks below read
        // byte 100 of each chunk, not byte 0.
        Put16(&s.bytes[56], lengthWords);
    }
    return s;
}

// An audio sector whose data also carry the video magic and chunk 0.
Sector Audio(void)
{
    // It starts as a complete one-chunk video frame, so only byte 18 can stop the assembler from
    // taking it as a frame.
    Sector s = Video(0, 1, 0xAA);
    // The header words, sizes and fill stay as for video; the test cases show that this sector is
    // still skipped and still counted in the cursor.
    s.bytes[18] = 0x64;
    return s;
}

// Concatenates the sectors in order, so sector i starts at byte i × kFmvSectorBytes. This is the
// layout the assembler walks with its cursor.
std::vector<uint8_t> Join(const std::vector<Sector> &sectors)
{
    std::vector<uint8_t> all;
    for (const Sector &s : sectors) {
        all.insert(all.end(), s.bytes.begin(), s.bytes.end());
    }
    return all;
}

// A result of 1 means a frame was built. The cursor counts every sector consumed, including
// skipped, dropped and audio ones: "a missing chunk drops the frame" consumes all 5 sectors and
// keeps only chunks 4, 5 and 6.
TEST(FmvFrame, AssemblyJoinsChunksDropsBrokenFramesAndChecksCapacity)
{
    struct Case {
        const char *name;
        std::vector<Sector> sectors;
        uint64_t capacity;
        int result;
        uint64_t cursor;  // after the call
        uint64_t size;
        std::vector<uint8_t> fills; // chunk fill bytes in the result, in order
    } cases[] = {
        {"audio between the chunks", {Video(0, 2, 1), Audio(), Video(1, 2, 2)}, 131072, 1, 3, 4032, {1, 2}},
        {"chunks before a first chunk are skipped", {Video(1, 2, 9), Video(0, 2, 1), Video(1, 2, 2)}, 131072, 1, 3,
         4032, {1, 2}},
        {"a missing chunk drops the frame", {Video(0, 3, 1), Video(2, 3, 3), Video(0, 3, 4), Video(1, 3, 5),
                                             Video(2, 3, 6)}, 131072, 1, 5, 6048, {4, 5, 6}},
        {"a changed chunk count drops the frame", {Video(0, 2, 1), Video(1, 3, 2), Video(0, 1, 7)}, 131072, 1, 3,
         2016, {7}},
        {"a new first chunk restarts the frame", {Video(0, 2, 1), Video(0, 2, 3), Video(1, 2, 4)}, 131072, 1, 3,
         4032, {3, 4}},
        {"the bitstream's own length beyond the data", {Video(0, 1, 1, 1500)}, 131072, 1, 1, 6008, {1}},
        {"the own length beyond the capacity", {Video(0, 1, 1, 1500)}, 4096, 0, 1, 0, {}},
        {"no room for the next chunk", {Video(0, 2, 1), Video(1, 2, 2)}, 3000, 0, 2, 0, {}},
        {"sectors run out", {Video(0, 2, 1), Audio()}, 131072, 0, 2, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> sectors = Join(c.sectors);
        // Filled with 0xEE, so the zero checks below can only pass if the assembler wrote its own
        // zero padding.
        std::vector<uint8_t> bitstream(c.capacity, 0xEE);
        uint64_t cursor = 0;
        FmvAssembledFrame frame = {};
        ASSERT_EQ(HostFmvAssembleStrFrame(sectors.data(), c.sectors.size(), &cursor, bitstream.data(), c.capacity,
                                          &frame),
                  c.result);
        EXPECT_EQ(cursor, c.cursor);
        // On failure only the cursor is specified; the frame and bitstream contents are not
        // checked.
        if (!c.result) {
            continue;
        }
        EXPECT_EQ(frame.size, c.size);
        EXPECT_EQ(frame.width, 320u);
        EXPECT_EQ(frame.height, 192u);
        for (size_t k = 0; k < c.fills.size(); k++) {
            // Chunk k lands at k × kFmvChunkBytes in order of its chunk number. Chunks from
            // dropped or restarted frames must have been overwritten.
            EXPECT_EQ(bitstream[k * kFmvChunkBytes + 100], c.fills[k]) << "chunk " << k;
        }
        // Past the copied chunks, up to frame.size, everything must be zero. With the 1500 length
        // word that is bytes 2016 to 6007, because the size follows the length word, not the
        // single chunk.
        for (uint64_t at = c.fills.size() * kFmvChunkBytes; at < frame.size; at++) {
            ASSERT_EQ(bitstream[at], 0) << "zero fill at " << at;
        }
    }
}

// A real frame of the builder's picture, split into video sectors.
std::vector<Sector> EncodedFrame(uint32_t width, uint32_t height)
{
    // The picture's top-left part when the header's size is smaller.
    const uint32_t w = width >= 16 && width <= 320 ? width : 320, h = height >= 16 && height <= 192 ? height : 192;
    // Picture rows are 960 bytes (320 pixels × 3). The loop keeps the top-left w × h pixels, so an
    // invalid header size still encodes a 320×192 picture.
    std::vector<uint8_t> full = DiscBuilderMoviePicture(0, 0), rgb;
    for (uint32_t y = 0; y < h; y++) {
        rgb.insert(rgb.end(), full.begin() + y * 960, full.begin() + y * 960 + w * 3);
    }
    // The encoder is given a budget of three chunks so the frame fits the three sectors built
    // below.
    std::vector<uint8_t> frame = DiscMdecEncodeFit(rgb.data(), (int)w, (int)h, 3 * kFmvChunkBytes);
    std::vector<Sector> sectors;
    for (uint32_t chunk = 0; chunk < 3; chunk++) {
        Sector s = Video(chunk, 3, 0, 0, width, height);
        memset(&s.bytes[56], 0, kFmvChunkBytes);
        size_t from = chunk * kFmvChunkBytes;
        // A stream shorter than three chunks leaves the later chunks zero, and std::min trims the
        // last copy to the bytes that remain.
        if (from < frame.size()) {
            memcpy(&s.bytes[56], frame.data() + from, std::min<size_t>(kFmvChunkBytes, frame.size() - from));
        }
        sectors.push_back(s);
    }
    return sectors;
}

// The host buffer is 320×192, and frames declaring a larger or zero width or height must be
// refused.
TEST(FmvFrame, DecodeFillsThePictureOnlyForFramesThatFit)
{
    struct Case {
        uint32_t width, height;
        int result;
    } cases[] = {{320, 192, 1}, {336, 192, 0}, {320, 208, 0}, {0, 192, 0}, {320, 0, 0}, {160, 96, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<uint8_t> sectors = Join(EncodedFrame(c.width, c.height));
        std::vector<uint8_t> bitstream(kFmvBitstreamBytes), codes(kFmvCodeBytes), pixels(320 * 192 * 3, 0x11);
        // g_fmvHost is global state; it is restored right after the call so the checks and later
        // cases see the earlier state.
        FmvHost saved = g_fmvHost;
        g_fmvHost.sectors = sectors.data();
        g_fmvHost.sectorCount = 3;
        g_fmvHost.sectorCursor = 0;
        g_fmvHost.bitstream = bitstream.data();
        g_fmvHost.codes = (uint16_t *)codes.data();
        g_fmvHost.pixels = pixels.data();
        g_fmvHost.width = 320;
        g_fmvHost.height = 192;
        int result = ZorvDecodeFmvFrame();
        g_fmvHost = saved;
        EXPECT_EQ(result, c.result);
        if (result) {
            std::vector<uint8_t> source = DiscBuilderMoviePicture(0, 0);
            // Inside the frame: the picture; outside it: untouched.
            double noise = 0;
            for (uint32_t y = 0; y < c.height; y++) {
                for (uint32_t x = 0; x < c.width * 3; x++) {
                    // Both buffers use the 960-byte stride, so for 160×96 the frame is compared
                    // with the full picture's top-left corner, which is what EncodedFrame encoded.
                    double d = (double)source[y * 960 + x] - pixels[y * 960 + x];
                    noise += d * d;
                }
            }
            EXPECT_LT(noise / (c.width * c.height * 3), 40.0) << "mean squared error";
            if (c.width < 320) {
                // Byte width × 3 is the first pixel to the right of the frame on row 0, and byte
                // height × 960 is the first pixel of the row below it. Both must keep the 0x11
                // prefill.
                EXPECT_EQ(pixels[c.width * 3], 0x11);
                EXPECT_EQ(pixels[c.height * 960], 0x11);
            }
        }
    }
}

TEST(FmvFrame, StreamIndexTakesOnlyWholeRowsInsideTheTable)
{
    // 22 words make 88 bytes, that is 11 rows of 8 bytes. Row r starts at base + 8 × r.
    uint32_t table[22] = {};
    const uint8_t *base = (const uint8_t *)table;
    EXPECT_EQ(HostFmvStreamIndex(table, 11, base), 0);
    EXPECT_EQ(HostFmvStreamIndex(table, 11, base + 80), 10);
    // Offset 88 is the table's end, one row past the last.
    EXPECT_EQ(HostFmvStreamIndex(table, 11, base + 88), -1);
    // Not on a row boundary, so it is refused.
    EXPECT_EQ(HostFmvStreamIndex(table, 11, base + 4), -1);
    // Here the table starts 8 bytes after base, so base lies before its first row.
    EXPECT_EQ(HostFmvStreamIndex(table + 2, 10, base), -1);
    // A row count this large is refused even when the pointer is the table's own start.
    EXPECT_EQ(HostFmvStreamIndex(table, 0x80000000ull, base), -1);
    EXPECT_EQ(HostFmvStreamIndex(table, 11, nullptr), -1);
}

TEST(FmvFrame, ZoomCropFillsTheTargetFromTheCentre)
{
    struct Case {
        int32_t width, height, y, targetWidth, targetHeight;
        int result;
        FmvCropRect rect;
    } cases[] = {
        // 320 × 1080 = 345,600 < 192 × 1920: 180 rows, y 24 + 6.
        {320, 192, 0, 1920, 1080, 1, {0, 30, 320, 180}},
        // Wider than 4:3: 96 × 640 / 480 = 128 columns from x 96.
        {320, 96, 0, 640, 480, 1, {96, 72, 128, 96}},
        {320, 240, 0, 640, 480, 1, {0, 0, 320, 240}},
        {320, 240, 240, 640, 480, 1, {0, 240, 320, 240}},
        // 320 × 10 / 1000 = 3.2 rows: 3, centred by (240 - 3) / 2.
        {320, 240, 0, 1000, 10, 1, {0, 118, 320, 3}},
        // Half up: 320 × 3 / 64 = 15.0, 320 × 3 / 128 = 7.5 → 8.
        {320, 240, 0, 128, 3, 1, {0, 116, 320, 8}},
        {320, 241, 0, 640, 480, 0, {}},
        {0, 192, 0, 640, 480, 0, {}},
        {320, 192, -1, 640, 480, 0, {}},
        {320, 192, 0, 0, 480, 0, {}},
        {320, 192, 0, 640, 0, 0, {}},
        {320, 192, 0x7FFFFFFF, 640, 400, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.y << " to " << c.targetWidth
                                        << "x" << c.targetHeight);
        // Prefilled with -7 so that any field the crop leaves unwritten fails the comparison.
        FmvCropRect rect = {-7, -7, -7, -7};
        // A wrong result stops the test, because the rectangle check would be meaningless.
        ASSERT_EQ(FmvZoomCrop(c.width, c.height, c.y, c.targetWidth, c.targetHeight, &rect), c.result);
        if (c.result) {
            EXPECT_EQ(rect.x, c.rect.x);
            EXPECT_EQ(rect.y, c.rect.y);
            EXPECT_EQ(rect.width, c.rect.width);
            EXPECT_EQ(rect.height, c.rect.height);
        }
    }
}

} // namespace
