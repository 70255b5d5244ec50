// The start countdown board: a frame of two sprites with six lamps and a
// 32 x 16 board of dots that shows the big 3, 2, 1 and the start signal,
// wiped in from the middle rows, then slides up out of the picture. The
// dots are two strips of 512 tiles built once per race; each frame
// rewrites the colours of this parity's strip only, since the other one
// may still be read by the GPU.
#include "game/race/race_hud_local.h"

#include "game/race/race_state.h"
#include "tesk/src/tesk/libgpu.h"

enum {
    kCountdownFirstFrame = 105,
    kCountdownSlideFrame = 240,
    kCountdownEndFrame = 300,
    kCountdownStepBase = 90,
    kCountdownStepFrames = 30,
    kCountdownLastStep = 4,
    kCountdownWipeFull = 8,
    kCountdownWipeRamp = 17,   // m up to here wipes m / 2 rows each side
    kBoardSlideStep = 16,
    kBoardSlideEnd = -240,
    kDotX = 205, kDotStepX = 3, kDotY = 90, kDotStepY = 2,
    kDotW = 2, kDotH = 1, kDotBlankLevel = 32,
    kBoardX = 112, kBoardTopY = 66, kBoardBottomY = 122,
    kBoardW = 96, kBoardH = 24, kBoardU = 160, kBoardV = 232, kBoardClut = 30798,
    kLampW = 32, kLampH = 24, kLampU = 224, kLampV = 208,
    kLampClutSignal = 30800, kLampClutLit = 30801, kLampClutDark = 30799,
    kLampSignalRamp = 12, kLampSignalEnd = 132, kLampRamp = 8,
    kBackingX = 110, kBackingY = 88, kBackingW = 100, kBackingH = 36, kBackingLevel = 5,
};

// Indexed by bank, then by a dot's bit: bit 1 takes the first word, 0 the second.
// BuildStartCountdownRow reads each word as red in the low byte, green in the next and blue in the
// third.
const uint32_t g_CountdownCellColors[2][2] = {
    {0x000020FF, 0x00001040}, // digits: (255, 32, 0), dim (64, 16, 0)
    {0x00FF4000, 0x00401000}, // start signal: (0, 64, 255), dim (0, 16, 64)
};

// There is one strip per frame parity. Each frame writes only the strip of its own parity, which
// DrawStartCountdown then links.
TilePacket g_TileStripBuffers[2][kCountdownStripTiles];
// The board's vertical offset: 0 while counting, falling to -240 during the slide. It is kept
// across frames so a paused frame reuses it.
static int32_t s_BoardOffset;

StartCountdownTiming CalculateStartCountdownTiming(int32_t frame)
{
    StartCountdownTiming t = {0, 0, 0};
    if (frame < kCountdownFirstFrame || frame >= kCountdownEndFrame) {
        return t;
    }
    t.visible = 1;
    // Example: frames 105 to 119 give step 0, 120 to 149 step 1, 150 to 179 step 2, 180 to 209
    // step 3, 210 to 239 step 4, and 240 to 299 step -1, the slide.
    t.step = frame < kCountdownSlideFrame ? (frame - kCountdownStepBase) / kCountdownStepFrames : -1;
    // In steps 1 to 3 the wipe grows with the frame in the step: frame 125 has m = 5, so wipe 2,
    // and from m = 18 on it stays 8. Steps 4 and -1 flash between 8 and 0 every two frames. Step 0
    // keeps 0.
    if (t.step >= 1 && t.step <= 3) {
        const int32_t m = frame % kCountdownStepFrames;
        t.wipe = m <= kCountdownWipeRamp ? m / 2 : kCountdownWipeFull;
    } else if (t.step != 0) {
        t.wipe = (frame & 2) != 0 ? kCountdownWipeFull : 0;
    }
    return t;
}

int32_t CountdownTileBufferIndex(void)
{
    return g_FrameParity & 1;
}

void BuildTileStrips(void)
{
    // Waits for the GPU to finish, since both strips are rewritten here, including the one the
    // last frame may still be drawing.
    DrawSync(0);
    for (TilePacket(&strip)[kCountdownStripTiles] : g_TileStripBuffers) {
        for (int32_t r = 0; r < kCountdownRows; r++) {
            for (int32_t k = 0; k < kCountdownColumns; k++) {
                const int32_t i = r * kCountdownColumns + k;
                TilePacket *tile = &strip[i];
                SetTile(tile);
                tile->r0 = tile->g0 = tile->b0 = kDotBlankLevel;
                // Bit k of a row sits at x = 205 - 3k, so columns run right to left. Row r sits at
                // y = 90 + 2r.
                tile->x0 = (int16_t)(kDotX - kDotStepX * k);
                tile->y0 = (int16_t)(kDotY + kDotStepY * r);
                tile->w = kDotW, tile->h = kDotH;
                // Each tile is chained after the one before it, and the last is terminated. So a
                // strip links as one run from its first tile to its last.
                if (i > 0) {
                    CatPrim(&strip[i - 1], tile);
                }
            }
        }
        TermPrim(&strip[kCountdownStripTiles - 1]);
    }
}

void BuildStartCountdownRow(int32_t step, int32_t row, int32_t wipe)
{
    if (row < 0 || row >= kCountdownRows) {
        return;
    }
    uint32_t bits;
    int32_t bank = 0;
    if (step == 0) {
        bits = 0xFFFFFFFFu;
    } else if (step >= 1 && step <= 3) {
        bits = g_CountdownGlyphTable[step][row];
    } else {
        bits = g_CountdownDigitPatterns[row];
        bank = step > 3 || step < 0 ? 1 : 0;
    }
    const int32_t w = wipe < 0 ? 0 : wipe > kCountdownWipeFull ? kCountdownWipeFull : wipe;
    // Rows from 8 - w to 7 + w are inverted: w = 2 inverts rows 6 to 9, and w = 8 inverts rows 0
    // to 15.
    if (row >= kCountdownWipeFull - w && row <= kCountdownWipeFull - 1 + w) {
        bits = ~bits;
    }
    TilePacket *tiles = &g_TileStripBuffers[CountdownTileBufferIndex()][row * kCountdownColumns];
    for (int32_t k = 0; k < kCountdownColumns; k++) {
        const uint32_t colour = g_CountdownCellColors[bank][(bits >> k) & 1];
        tiles[k].r0 = (uint8_t)colour;
        tiles[k].g0 = (uint8_t)(colour >> 8);
        tiles[k].b0 = (uint8_t)(colour >> 16);
    }
}

int32_t AdvanceStartCountdownBoard(int32_t step)
{
    if (step >= 0) {
        s_BoardOffset = 0;
    } else {
        const int32_t from = s_BoardOffset > 0 ? 0 : s_BoardOffset;
        // The slide moves 16 a frame from 0 and stops at -240, 15 frames in. A positive offset
        // restarts it from 0.
        s_BoardOffset = from - kBoardSlideStep < kBoardSlideEnd ? kBoardSlideEnd : from - kBoardSlideStep;
    }
    return s_BoardOffset;
}

int32_t StartCountdownBoardOffset(void)
{
    return s_BoardOffset;
}

StartCountdownLamp BuildStartCountdownLamp(int32_t step, int32_t frame, int32_t lamp)
{
    int32_t m = frame % kCountdownStepFrames;
    // Keeps m in 0 to 29 for a negative frame too.
    m = m < 0 ? m + kCountdownStepFrames : m;
    if (step < 0 || step > 3) {
        StartCountdownLamp signal = {kLampClutSignal, kHudLevelNeutral};
        // In step 4 the signal lamps brighten 12 a frame while 12m is below 132, up to 120 at m =
        // 10. Otherwise they show the neutral level.
        if (step == kCountdownLastStep && kLampSignalRamp * m < kLampSignalEnd) {
            signal.level = kLampSignalRamp * m;
        }
        return signal;
    }
    // In steps 1 to 3 the lamps fill left to right. This step's lamp ramps 8 a frame up to
    // neutral, later lamps are dark and earlier ones lit. Step 0 leaves all of them dark.
    const int32_t q = lamp % 3;
    if (q == step - 1) {
        const int32_t level = kLampRamp * m < kHudLevelNeutral ? kLampRamp * m : kHudLevelNeutral;
        return {kLampClutLit, level};
    }
    if (step - 1 < q) {
        return {kLampClutDark, kHudLevelNeutral};
    }
    return {kLampClutLit, kHudLevelNeutral};
}

void DrawStartCountdown(int32_t frame)
{
    const StartCountdownTiming t = CalculateStartCountdownTiming(frame);
    PacketTag *entry = RaceHudEntry(1);
    if (!t.visible || entry == nullptr) {
        return;
    }
    // A paused frame keeps the board where it is and skips rebuilding and linking the dots.
    const int32_t paused = g_RacePaused != 0;
    const int32_t offset = paused ? s_BoardOffset : AdvanceStartCountdownBoard(t.step);
    RaceHudCloseMode(entry, kHudPage);
    RaceHudSprite(entry, kBoardX, kBoardTopY + offset, kBoardW, kBoardH, kBoardU, kBoardV, kBoardClut);
    RaceHudSprite(entry, kBoardX, kBoardBottomY + offset, kBoardW, kBoardH, kBoardU, kBoardV, kBoardClut);
    for (int32_t i = 0; i < 6; i++) {
        const StartCountdownLamp lamp = BuildStartCountdownLamp(t.step, frame, i);
        // Lamps 0 to 2 sit on the top board and 3 to 5 on the bottom one. Both rows use i % 3, so
        // they match.
        const int32_t y = (i < 3 ? kBoardTopY : kBoardBottomY) + offset;
        RaceHudShadedSprite(entry, kBoardX + kLampW * (i % 3), y, kLampW, kLampH, kLampU, kLampV, lamp.clut,
                            lamp.level);
    }
    RaceHudCloseMode(entry, kHudBoardPage);
    if (t.step >= 1 && t.step <= kCountdownLastStep && !paused) {
        for (int32_t r = 0; r < kCountdownRows; r++) {
            BuildStartCountdownRow(t.step, r, t.wipe);
        }
        TilePacket *strip = g_TileStripBuffers[CountdownTileBufferIndex()];
        RaceHudLinkOnce(entry, &strip[0], &strip[kCountdownStripTiles - 1]);
    }
    g_RenderState.primWrite = AddTilePrim(entry, g_RenderState.primWrite, kBackingX, kBackingY + offset, kBackingW,
                                          kBackingH, kBackingLevel, kBackingLevel, kBackingLevel);
}
