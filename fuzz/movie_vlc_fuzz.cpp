// The movie decoder over arbitrary frames: the bitstream decoder under an
// output limit taken from the input, then the codes it wrote through the
// transform and the pixel drain.
//
// Bound: the frame lives in one buffer kept across inputs, sized to the
// longest frame a header can claim (8 + 4 x 65535 bytes) and poisoned past
// the frame's own length; only the bytes an input wrote are zeroed again
// after it. The decoder's work is bounded by its output limit (at most
// 65536 words of codes) and the transform by the 1200 macroblocks of its
// pixel buffer.
#include "fuzz/fuzz_exact_buffer.h"
#include "fuzz/fuzz_seeds.h"
#include "tesk/src/tesk/libpress.h"
#include "tools/disc_builder/disc_mdec.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

// Seeds: frames of the test encoder (a gradient picture at a fine, a middle
// and the coarsest scale, one and several macroblocks, 24- and 16-bit
// output), and one decoded under a limit too small for it. The first byte
// is the control byte the target reads.
static void MakeSeeds(FuzzSeedSink *sink)
{
    const struct {
        int width, height, scale;
        uint8_t control;
    } kFrames[] = {
        {16, 16, 1, 0x01}, {32, 16, 8, 0x00}, {48, 32, 63, 0x03}, {32, 32, 4, 0x01}, {32, 32, 4, 0x85},
    };
    for (const auto &f : kFrames) {
        std::vector<uint8_t> rgb((size_t)f.width * f.height * 3);
        for (int y = 0; y < f.height; y++) {
            for (int x = 0; x < f.width; x++) {
                uint8_t *p = &rgb[((size_t)y * f.width + x) * 3];
                p[0] = (uint8_t)(x * 255 / f.width);
                p[1] = (uint8_t)(y * 255 / f.height);
                p[2] = (uint8_t)((x ^ y) * 8);
            }
        }
        std::vector<uint8_t> input = {f.control};
        const std::vector<uint8_t> frame = DiscMdecEncode(rgb.data(), f.width, f.height, f.scale);
        static std::vector<uint16_t> codes(2 + 2 * (size_t)kDecDctDefaultVlcWords);
        DecDCTvlcSize((f.control & 0x80) ? (int32_t)(f.control & 0x7F) : 0);
        FuzzSeedExpect(sink, DecDCTvlc(frame.data(), codes.data()) == ((f.control & 0x80) ? -1 : 0),
                       "a frame neither decodes whole nor stops at the limit set for it");
        input.insert(input.end(), frame.begin(), frame.end());
        FuzzSeedAdd(sink, input);
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9) {
        return 0;
    }
    // First byte: mode and limit; the rest is the frame, padded with zeros
    // to the length its header claims (as the movie player pads it).
    const uint8_t control = data[0];
    data++;
    size--;
    const size_t claimed = 8 + 4 * (size_t)(data[0] | data[1] << 8);
    static FuzzExactBuffer s_frame;
    uint8_t *frame = FuzzExactBufferUse(&s_frame, size > claimed ? size : claimed);
    memcpy(frame, data, size);
    static std::vector<uint16_t> codes(2 + 2 * (size_t)kDecDctDefaultVlcWords);
    DecDCTvlcSize((control & 0x80) ? (int32_t)(control & 0x7F) : 0);
    DecDCTvlc(frame, codes.data());
    DecDCTin(codes.data(), control & 3);
    static uint32_t out[192 * 4];
    DecDCTout(out, 192 * 4);
    memset(frame, 0, size);
    return 0;
}
