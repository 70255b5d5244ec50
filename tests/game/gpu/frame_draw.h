// A game frame drawn as the main loop draws it, for the tests that compare
// the video memory it leaves: begin queuing into one frame context, then put
// its environments, draw both ordering tables, sync and read back.
#pragma once

#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdint.h>
#include <vector>

namespace zvgame {

inline int QuietPrintf(const char *, ...)
{
    return 0;
}

constexpr uint16_t Pixel(uint16_t r, uint16_t g, uint16_t b)
{
    return (uint16_t)(r | g << 5 | b << 10);
}

// Video memory the tests clear to (8, 8, 8) before a frame.
constexpr uint16_t kUntouched = Pixel(1, 1, 1);
// The background (0x40, 0x80, 0x88) in 5 bits: colours whose top five bits
// the backend also gives back when it rounds a fill to 31 steps.
constexpr uint8_t kBackgroundR = 0x40, kBackgroundG = 0x80, kBackgroundB = 0x88;
constexpr uint16_t kBackground = Pixel(8, 16, 17);

// The frame context of this parity with both ordering tables cleared and
// the write pointer at its start.
inline FrameContext &BeginFrame(int32_t parity)
{
    FrameContextBegin(parity);
    return g_FrameContexts[parity];
}

// Draws the context's frame and reads video memory (0, 0, w, h) back.
// Where things land and their colour are the question, not the mask bit,
// which the backend keeps for drawn pixels.
inline std::vector<uint16_t> DrawFrameAndRead(FrameContext &context, int16_t w, int16_t h)
{
    PutDrawEnv(&context.draw);
    PutDispEnv(&context.disp);
    DrawOTag(&context.ot0[kOrderingTableLast]);
    DrawOTag(&context.ot1[kOrderingTableLast]);
    DrawSync(0);
    std::vector<uint16_t> pixels((size_t)w * (size_t)h);
    RECT all = {0, 0, w, h};
    StoreImage(&all, pixels.data());
    DrawSync(0);
    for (uint16_t &pixel : pixels) {
        pixel &= 0x7FFF;
    }
    return pixels;
}

// Fills a rectangle of an expected picture whose rows are stride wide.
inline void Paint(std::vector<uint16_t> &pixels, int32_t stride, int32_t x0, int32_t y0, int32_t w, int32_t h,
                  uint16_t value)
{
    for (int32_t y = y0; y < y0 + h; y++) {
        for (int32_t x = x0; x < x0 + w; x++) {
            pixels[(size_t)y * (size_t)stride + (size_t)x] = value;
        }
    }
}

// Leaves the game's drawing pointers as a test found them.
inline void EndFrame(void)
{
    g_DrawBuffer = nullptr;
    g_RenderState.primWrite = nullptr;
    g_RenderState.currentOt = nullptr;
}

} // namespace zvgame
