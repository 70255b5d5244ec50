// The PAUSE label as solid quads: each run of one colour in a row of the
// 40 x 7 picture is a quad, in layer 3 over the rest of the picture.
#include "modern/modern_overlay_local.h"

constexpr int32_t kPauseWidth = 40, kPauseRows = 7, kPauseLayer = 3;
// The game's own label: its place in video memory and its size.
constexpr uint32_t kPauseU = 216, kPauseV = 56, kPausePalette = 0x7893;
constexpr float kPauseRectWidth = 40.0f, kPauseRectHeight = 8.0f;

// One hexadecimal digit a pixel, 0 empty.
static const char kPauseRowsHex[kPauseRows][kPauseWidth + 1] = {
    "012566f00012bf00016f012f00b2356fd012569f", "022ed59f00215f00015f021f00216fffd022ffff",
    "021f01bf02256f0001af022f00825e000022f000", "022821f0622f4dc0529f022f000065c000146160",
    "614ceff0127718f0329f013f0000b66d0626fff0", "326fff0622ff35f0328f02bf0628b16f0313f000",
    "323f00022ff016f0616321ff031221ff03263210",
};

// 15-bit colours of the digits.
static const uint16_t kPausePaletteColours[16] = {0,     31710, 30653, 29596, 26425, 25368, 23254, 22197,
                                                  20083, 14798, 12684, 10570, 7399,  4228,  2114,  2048};

// A red byte above 128 brightens past the channel's range: it saturates.
static uint8_t Channel(uint32_t fiveBits, uint8_t red)
{
    const uint32_t value = (fiveBits * red) >> 4;
    return (uint8_t)(value < 255 ? value : 255);
}

static int32_t Digit(char c)
{
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

bool OverlayPauseLabelMatches(bool textured, uint32_t u, uint32_t v, uint32_t palette, float width, float height)
{
    return textured && u == kPauseU && v == kPauseV && palette == kPausePalette && width == kPauseRectWidth &&
           height == kPauseRectHeight;
}

void OverlayEmitPauseLabel(const OverlayReplay *replay, const OverlayState &state, const OverlayRect *scissor,
                           float x, float y, uint8_t red)
{
    OverlayBatchList *list = replay->list;
    const uint8_t layer = list->layer;
    list->layer = kPauseLayer;
    for (int32_t row = 0; row < kPauseRows; row++) {
        const char *digits = kPauseRowsHex[row];
        for (int32_t start = 0; start < kPauseWidth;) {
            int32_t end = start + 1;
            while (end < kPauseWidth && digits[end] == digits[start]) {
                end++;
            }
            const int32_t d = Digit(digits[start]);
            if (d != 0) {
                const uint16_t c = kPausePaletteColours[d];
                OverlayVertex quad[4] = {};
                for (int32_t k = 0; k < 4; k++) {
                    OverlayPlace(replay, &quad[k], x + (float)((k & 1) ? end : start), y + (float)(row + (k >> 1)));
                    quad[k].r = Channel(c & 31, red);
                    quad[k].g = Channel((c >> 5) & 31, red);
                    quad[k].b = Channel((c >> 10) & 31, red);
                    quad[k].a = 255;
                    quad[k].attribute = (uint32_t)state.drawMode | kOverlayUntextured;
                    quad[k].window = state.window;
                }
                ModernOverlayBatchesEmitQuad(list, ModernOverlayBatchesBegin(list, kOverlayPipelineNormal, scissor),
                                             quad);
            }
            start = end;
        }
    }
    list->layer = layer;
}
