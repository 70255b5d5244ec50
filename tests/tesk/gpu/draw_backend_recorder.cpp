/*
 * Stands in for the platform's draw backend and the system services the GPU library calls, so
 * tests can read back what the library did. Three file-static stores hold the state a test
 * inspects: the Recorder with its call lines, pushed primitive words and video memory; the text
 * printed through GPU_printf; and the GP1 words caught by CaptureCtl. Every Draw_ function formats
 * one line through Record. Image load and store also copy pixels between a caller's buffer and the
 * recorder's 1024 × 512 memory, and the video functions answer from recorder fields a test may
 * set. GpuTest::SetUp resets all three stores and the library before each test, and TearDown
 * restores printf output.
 */
#include "tests/tesk/gpu/draw_backend_recorder.h"

#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/libetc.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

namespace gputest {

static Recorder s_recorder;
static std::string s_printed;
static std::vector<uint32_t> s_sentGp1;

Recorder &Backend(void)
{
    return s_recorder;
}

void ResetBackend(void)
{
    // Assigning a fresh Recorder restores every default, such as statsResult -1 and an available
    // 1024 × 512 capture, and drops any onPushPrim hook; the video memory is then refilled with
    // 524,288 zero pixels.
    s_recorder = Recorder{};
    s_recorder.vram.assign((size_t)kVramWidth * kVramHeight, 0);
}

std::string &Printed(void)
{
    return s_printed;
}

int CapturePrintf(const char *format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    // Text past 1023 characters is cut in s_printed, but the returned length is what vsnprintf
    // wanted to write.
    const int length = vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    s_printed += text;
    return length;
}

std::vector<uint32_t> &SentGp1(void)
{
    return s_sentGp1;
}

int64_t CaptureCtl(uint64_t word, uint64_t, uint64_t, uint64_t)
{
    // Only the low 32 bits of the first argument are kept; the other three are ignored, and 0 is
    // returned.
    s_sentGp1.push_back((uint32_t)word);
    return 0;
}

std::vector<uint32_t> QueueWords(void)
{
    int32_t count = 0;
    // Each 64-bit queue slot is cut to its low 32 bits.
    const uint64_t *slots = Gpu_QueueSlots(&count);
    std::vector<uint32_t> words;
    for (int32_t i = 0; i < count; i++) {
        words.push_back((uint32_t)slots[i]);
    }
    return words;
}

void GpuTest::SetUp()
{
    zvtest::HermeticTest::SetUp();
    ResetBackend();
    // The library is reset after the backend so anything it does on reset lands in a fresh
    // recorder, and GPU_printf is redirected before ResetGraph(0) so that call's output is caught
    // too.
    Tesk_GpuResetForTests();
    Tesk_ResetNoticesForTests();
    GPU_printf = CapturePrintf;
    ResetGraph(0);
    // Clearing the printed text, GP1 words and calls after ResetGraph(0) drops whatever that reset
    // produced, so each test starts with empty logs.
    s_printed.clear();
    s_sentGp1.clear();
    s_recorder.calls.clear();
}

void GpuTest::TearDown()
{
    // Back to printf so output after the fixture is not swallowed into s_printed.
    GPU_printf = printf;
    Tesk_GpuResetForTests();
    zvtest::HermeticTest::TearDown();
}

static void Record(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void Record(const char *format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // Lines longer than 511 characters are cut; the recorded text is whatever fit.
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    s_recorder.calls.emplace_back(text);
}

} // namespace gputest

using gputest::Record;
using gputest::s_recorder;

int Draw_PushPrim(const uint64_t *words, int left)
{
    const uint32_t code = (uint32_t)words[0] >> 24;
    // Takes the smaller of the command's word count and the words left, so a primitive that would
    // run past the stream consumes only what is there; that smaller count is what is recorded and
    // returned.
    const int used = Draw_PrimitiveWords(code) < left ? Draw_PrimitiveWords(code) : left;
    for (int i = 0; i < used; i++) {
        s_recorder.primitiveWords.push_back((uint32_t)words[i]);
    }
    Record("PushPrim %02x %d", code, used);
    // The hook runs after the line is recorded, letting a test act from inside the backend while
    // the library is executing.
    if (s_recorder.onPushPrim) {
        s_recorder.onPushPrim();
    }
    return used;
}

void Draw_ClearImage(const RECT *rect, uint8_t r, uint8_t g, uint8_t b)
{
    Record("ClearImage %d,%d,%d,%d rgb=%d,%d,%d", rect->x, rect->y, rect->w, rect->h, r, g, b);
}

void Draw_LoadImage(const RECT *rect, const uint16_t *pixels)
{
    std::string text;
    // Pixels are copied only when the whole rectangle lies inside video memory; otherwise the line
    // is still recorded, with an empty px list.
    if (Gpu_RectInsideVram(rect)) {
        for (int row = 0; row < rect->h; row++) {
            for (int column = 0; column < rect->w; column++) {
                // Source pixels are row-major with width rect->w, and the destination index is (y
                // + row) × 1024 + x + column.
                const uint16_t pixel = pixels[row * rect->w + column];
                s_recorder.vram[(size_t)(rect->y + row) * gputest::kVramWidth + rect->x + column] = pixel;
                // Hex is appended only until the text reaches 64 characters, so three pixels give
                // "1111,2222,3333" but a large image shows only its first pixels.
                if (text.size() < 64) {
                    char hex[8];
                    snprintf(hex, sizeof(hex), text.empty() ? "%04x" : ",%04x", pixel);
                    text += hex;
                }
            }
        }
    }
    Record("LoadImage %d,%d,%d,%d px=%s", rect->x, rect->y, rect->w, rect->h, text.c_str());
}

void Draw_StoreImage(const RECT *rect, uint16_t *pixels)
{
    // Recorded first, so a store outside video memory still leaves its line while the caller's
    // buffer stays untouched.
    Record("StoreImage %d,%d,%d,%d", rect->x, rect->y, rect->w, rect->h);
    if (!Gpu_RectInsideVram(rect)) {
        return;
    }
    for (int row = 0; row < rect->h; row++) {
        for (int column = 0; column < rect->w; column++) {
            pixels[row * rect->w + column] =
                s_recorder.vram[(size_t)(rect->y + row) * gputest::kVramWidth + rect->x + column];
        }
    }
}

void Draw_MoveImage(const RECT *rect, int x, int y)
{
    Record("MoveImage %d,%d,%d,%d -> %d,%d", rect->x, rect->y, rect->w, rect->h, x, y);
}

void Draw_SetTexpageMode(uint32_t word)
{
    Record("SetTexpageMode %08x", word);
}

void Draw_SetTextureWindow(uint32_t maskX, uint32_t maskY, uint32_t offsetX, uint32_t offsetY)
{
    Record("SetTextureWindow %u,%u,%u,%u", maskX, maskY, offsetX, offsetY);
}

void Draw_SetAreaStart(int x, int y)
{
    Record("SetAreaStart %d,%d", x, y);
}

void Draw_SetAreaEnd(int x, int y)
{
    Record("SetAreaEnd %d,%d", x, y);
}

void Draw_SetOffset(int x, int y)
{
    Record("SetOffset %d,%d", x, y);
}

void Draw_SetMask(int set, int check)
{
    Record("SetMask %d,%d", set, check);
}

void Draw_Reset(void)
{
    Record("Reset");
}

void Draw_DisplayEnable(int on)
{
    Record("DisplayEnable %d", on);
}

void Draw_DisplayArea(int x, int y)
{
    Record("DisplayArea %d,%d", x, y);
}

void Draw_DisplayHorizontalRange(int x1, int x2)
{
    Record("DisplayHorizontalRange %d,%d", x1, x2);
}

void Draw_DisplayVerticalRange(int y1, int y2)
{
    Record("DisplayVerticalRange %d,%d", y1, y2);
}

void Draw_SetDisplayMode(uint32_t word)
{
    Record("SetDisplayMode %06x", word);
}

void Draw_ResetBuffer(void)
{
    Record("ResetBuffer");
}

void Draw_FlushBuffer(void)
{
    Record("FlushBuffer");
}

void Draw_ExequeSync(void)
{
    Record("ExequeSync");
}

int32_t ResetCallback(void)
{
    Record("ResetCallback");
    return 0;
}

TeskCallback DMACallback(int32_t channel, TeskCallback callback)
{
    (void)callback;
    // The callback is ignored, and null is returned as the previous one.
    Record("DMACallback %d", channel);
    return nullptr;
}

int64_t GetVideoMode(void)
{
    return s_recorder.videoMode;
}

int64_t SetVideoMode(int64_t mode)
{
    // Returns the mode that was set before this call.
    const int64_t previous = s_recorder.videoMode;
    s_recorder.videoMode = mode;
    return previous;
}

int Tesk_VideoStats(VideoStats *out)
{
    // Only a statsResult of 0 fills out, with everything zero except the recorder's vsync count;
    // with the default of -1, out is not touched and -1 is returned.
    if (s_recorder.statsResult == 0) {
        *out = VideoStats{};
        out->vsyncCount = s_recorder.vsyncCount;
    }
    return s_recorder.statsResult;
}

// Video memory with each pixel's own index in it, so a dump shows where every
// pixel went.
uint16_t *Tesk_VideoAllocCapturedVram(int *width, int *height)
{
    *width = 0;
    *height = 0;
    // The size was zeroed above, so an unavailable capture gives null with 0 × 0.
    if (!s_recorder.captureAvailable) {
        return nullptr;
    }
    const size_t count = (size_t)s_recorder.captureWidth * (size_t)s_recorder.captureHeight;
    uint16_t *pixels = (uint16_t *)malloc(count * sizeof(uint16_t));
    for (size_t i = 0; i < count; i++) {
        // The index is cut to 16 bits, so in a 1024 × 512 capture pixel 65536 holds 0 again; the
        // buffer comes from malloc and is not kept here.
        pixels[i] = (uint16_t)i;
    }
    *width = s_recorder.captureWidth;
    *height = s_recorder.captureHeight;
    return pixels;
}
