// The PNG reader on arbitrary bytes; the first two bytes choose the size
// the picture must have.
#include "data/png_reader.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    uint8_t *rgba = nullptr;
    const char *reason = nullptr;
    if (PngDecodeRgba(data + 2, size - 2, 1 + data[0] % 64, 1 + data[1] % 64, &rgba, &reason)) {
        free(rgba);
    }
    return 0;
}
