// The movie decoder's tables, environment, limits and callbacks.
#include "tesk/src/tesk/libpress_local.h"

#include <math.h>
#include <string.h>

// The decoder's single shared state. g_pressPixels holds up to 1200 macroblocks of 24-bit pixels,
// the larger of the two pixel modes.
PressState g_press;
uint8_t g_pressPixels[kDecDctPixelBytes];

namespace {

// MPEG-1's default intra matrix with a DC entry of 2, raster order.
const uint8_t kQuantRaster[64] = {
    2,  16, 19, 22, 26, 27, 29, 34, //
    16, 16, 22, 24, 27, 29, 34, 37, //
    19, 22, 26, 27, 29, 34, 34, 38, //
    22, 22, 26, 27, 29, 34, 37, 40, //
    22, 26, 27, 29, 32, 35, 40, 48, //
    26, 27, 29, 32, 35, 40, 48, 58, //
    26, 27, 29, 34, 38, 46, 56, 69, //
    27, 29, 35, 38, 46, 56, 69, 83,
};

// Zig-zag index of each raster position.
const uint8_t kZigzag[64] = {
    0,  1,  5,  6,  14, 15, 27, 28, //
    2,  4,  7,  13, 16, 26, 29, 42, //
    3,  8,  12, 17, 25, 30, 41, 43, //
    9,  11, 18, 24, 31, 40, 44, 53, //
    10, 19, 23, 32, 39, 45, 52, 54, //
    20, 22, 33, 38, 46, 51, 55, 60, //
    21, 34, 37, 47, 50, 56, 59, 61, //
    35, 36, 48, 49, 57, 58, 62, 63,
};

} // namespace

void PressBuildTables(void)
{
    // The tables are built once and later calls return at once, so tables set through DecDCTPutEnv
    // are not replaced by the defaults.
    if (g_press.tablesReady) {
        return;
    }
    for (int raster = 0; raster < 64; raster++) {
        // zagzig inverts kZigzag, mapping a zig-zag index back to its raster position.
        g_press.zagzig[kZigzag[raster]] = (uint8_t)raster;
    }
    for (int index = 0; index < 64; index++) {
        // Both default tables are reordered into zig-zag order, the order DecDctEnv holds.
        g_press.quantY[index] = kQuantRaster[g_press.zagzig[index]];
        g_press.quantC[index] = kQuantRaster[g_press.zagzig[index]];
    }
    for (int x = 0; x < 8; x++) {
        for (int u = 0; u < 8; u++) {
            double k = u == 0 ? 1.0 / sqrt(2.0) : 1.0;
            // The 8-point DCT basis with a factor of one half: for u = 0 every entry is 1/(2√2),
            // about 0.3536. cosineByU is the same table transposed.
            g_press.cosine[x][u] = k / 2.0 * cos((2 * x + 1) * u * M_PI / 16.0);
            g_press.cosineByU[u][x] = g_press.cosine[x][u];
        }
    }
    // Set last, only after every table is filled.
    g_press.tablesReady = 1;
}

void DecDCTReset(int mode)
{
    (void)mode;
    // Building the tables here means a reset also prepares them; the mode is ignored.
    PressBuildTables();
    g_press.pixelWords = 0;
    g_press.pixelTaken = 0;
}

int DecDCTvlc2(const void *bitstream, uint16_t *codes, const void *table)
{
    (void)table;
    return DecDCTvlc(bitstream, codes);
}

void DecDCTvlcBuild(void *table)
{
    (void)table;
}

int32_t DecDCTvlcSize(int32_t words)
{
    int32_t previous = g_press.vlcLimit;
    g_press.vlcLimit = words;
    return previous;
}

int32_t DecDCTvlcSize2(int32_t words)
{
    return DecDCTvlcSize(words);
}

int32_t DecDCTBufSize(const void *bitstream)
{
    if (bitstream == nullptr) {
        return 0;
    }
    const uint8_t *bytes = (const uint8_t *)bitstream;
    // N is read byte by byte as little-endian, whatever the host order: bytes 0x10, 0x02 give 528.
    return (int32_t)(bytes[0] | bytes[1] << 8);
}

DecDctEnv *DecDCTPutEnv(DecDctEnv *env)
{
    PressBuildTables();
    // PressBuildTables runs first so that a first build cannot later overwrite the tables copied
    // in here. A null env changes nothing and comes back null.
    if (env != nullptr) {
        memcpy(g_press.quantY, env->iq_y, 64);
        memcpy(g_press.quantC, env->iq_c, 64);
    }
    return env;
}

DecDctEnv *DecDCTGetEnv(DecDctEnv *env)
{
    PressBuildTables();
    if (env != nullptr) {
        memcpy(env->iq_y, g_press.quantY, 64);
        memcpy(env->iq_c, g_press.quantC, 64);
    }
    return env;
}

int DecDCTinSync(int mode)
{
    (void)mode;
    // Decoding is synchronous, so there is never anything to wait for.
    return 0;
}

int DecDCToutSync(int mode)
{
    (void)mode;
    return 0;
}

DecDctCallback DecDCTinCallback(DecDctCallback fn)
{
    DecDctCallback previous = g_press.inCallback;
    // The callback is only stored; the previous one is returned so a caller can restore it.
    g_press.inCallback = fn;
    return previous;
}

DecDctCallback DecDCToutCallback(DecDctCallback fn)
{
    DecDctCallback previous = g_press.outCallback;
    g_press.outCallback = fn;
    return previous;
}
