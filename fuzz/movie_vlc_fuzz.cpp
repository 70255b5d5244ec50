// The movie decoder over arbitrary frames: the bitstream decoder under an
// output limit taken from the input, then the codes it wrote through the
// transform and the pixel drain.
#include "tesk/src/tesk/libpress.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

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
    std::vector<uint8_t> frame(size > claimed ? size : claimed, 0);
    memcpy(frame.data(), data, size);
    static std::vector<uint16_t> codes(2 + 2 * (size_t)kDecDctDefaultVlcWords);
    DecDCTvlcSize((control & 0x80) ? (int32_t)(control & 0x7F) : 0);
    DecDCTvlc(frame.data(), codes.data());
    DecDCTin(codes.data(), control & 3);
    static uint32_t out[192 * 4];
    DecDCTout(out, 192 * 4);
    return 0;
}
