// A recording GPU backend for the GPU library's tests: every Draw_ call
// becomes one line of text, image calls work on a plain 1024 x 512 video
// memory, and the system services the library reaches (video mode, reset
// callbacks, video statistics, the VRAM capture) answer as a test sets them.
#pragma once

#include "tesk/src/tesk/libgpu_local.h"
#include "tests/support/test_environment.h"

#include <functional>
#include <string>
#include <vector>

namespace gputest {

enum { kVramWidth = 1024, kVramHeight = 512 };

struct Recorder {
    std::vector<std::string> calls;
    std::vector<uint32_t> primitiveWords; // the words of every primitive pushed
    std::vector<uint16_t> vram;
    int64_t videoMode = 0;
    int statsResult = -1;
    uint64_t vsyncCount = 0;
    bool captureAvailable = true;
    int captureWidth = kVramWidth;
    int captureHeight = kVramHeight;
    std::function<void()> onPushPrim; // a platform hook reached mid-execution
};

Recorder &Backend(void);
void ResetBackend(void);

// Everything the library printed through GPU_printf.
std::string &Printed(void);
int CapturePrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The GP1 words the library sends, caught at the call table's ctl slot.
std::vector<uint32_t> &SentGp1(void);
int64_t CaptureCtl(uint64_t word, uint64_t, uint64_t, uint64_t);

// The GP0 queue as it stands.
std::vector<uint32_t> QueueWords(void);

// A fresh library (ResetGraph (0)) and backend for every test, with the
// library's output caught.
class GpuTest : public zvtest::HermeticTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace gputest
