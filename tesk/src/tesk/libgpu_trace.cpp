// GPU diagnostics on standard error: the packet-chain and GP0 traces (their
// switches read once, at the first chain), the VRAM transfer traces (read at
// every transfer) and the one-time VRAM dump.
#include "tesk/src/tesk/libgpu_local.h"

#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stdio.h>
#include <stdlib.h>

// Writes tracing lines to standard error, gated by environment variables. The chain and GP0
// switches and their scene, timer and frame filters are read once, at the first enqueue, and
// compared with the scene and timer last set by Tesk_GpuTraceContext. The transfer trace and the
// VRAM dump read their variables at each call. The dump is written at most once: at the first
// execution whose context matches and whose capture and write succeed.
static const char kTeskModule[] = "tesk/src/tesk/libgpu";

static const char kOtTraceVariable[] = "ZORV_GPU_OT_TRACE";
static const char kGp0TraceVariable[] = "ZORV_GPU_GP0_TRACE";
static const char kSceneFilterVariable[] = "ZORV_GPU_GP0_TRACE_SCENE";
static const char kTimerFilterVariable[] = "ZORV_GPU_GP0_TRACE_TIMER";
static const char kFrameFilterVariable[] = "ZORV_GPU_GP0_TRACE_FRAME";
static const char kVramDumpVariable[] = "ZORV_GPU_GP0_TRACE_VRAM";
static const char kTransferTraceVariable[] = "ZORV_GPU_VRAM_TRANSFER_TRACE";

// The dump is the whole VRAM as raw 16-bit pixels in host byte order: 1024 × 512 × 2 = 1,048,576
// bytes.
enum { kDumpWidth = 1024, kDumpHeight = 512 };
// The 32-bit FNV-1a offset basis and prime; the load hash feeds in each pixel's low byte, then its
// high byte.
constexpr uint32_t kFnvOffset = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;

// set tells an absent or empty variable apart from one holding 0.
struct GpuTraceFilter {
    int set;
    int64_t value;
};

// read guards the single read; the frame is kept apart from the filters because it is unsigned and
// is compared with the vsync count.
struct GpuTraceSwitches {
    int read;
    int otTrace;
    int gp0Trace;
    GpuTraceFilter scene;
    GpuTraceFilter timer;
    int frameSet;
    uint64_t frame;
};

static GpuTraceSwitches s_switches;
// -1 until the game reports a context, so a filter of -1 matches before then.
static int32_t s_traceScene = -1;
static int32_t s_traceTimer = -1;
// Set only after a successful write, so a failed dump is tried again at the next execution.
static int s_vramDumpWritten;

// Numbers take their base from their prefix: 0x hexadecimal, 0 octal.
static GpuTraceFilter Gpu_ReadFilter(const char *name)
{
    const char *value = getenv(name);
    if (value == nullptr || value[0] == '\0') {
        return GpuTraceFilter{0, 0};
    }
    // Text that is not a number still sets the filter, with value 0.
    return GpuTraceFilter{1, strtoll(value, nullptr, 0)};
}

void Gpu_TraceReadSwitches(void)
{
    // Later calls return at once, so changes to the variables after the first chain are not seen.
    if (s_switches.read) {
        return;
    }
    s_switches.read = 1;
    // The variable's presence alone turns a trace on, even with an empty value.
    s_switches.otTrace = getenv(kOtTraceVariable) != nullptr;
    s_switches.gp0Trace = getenv(kGp0TraceVariable) != nullptr;
    s_switches.scene = Gpu_ReadFilter(kSceneFilterVariable);
    s_switches.timer = Gpu_ReadFilter(kTimerFilterVariable);
    const char *frame = getenv(kFrameFilterVariable);
    s_switches.frameSet = frame != nullptr && frame[0] != '\0';
    s_switches.frame = s_switches.frameSet ? strtoull(frame, nullptr, 0) : 0;
}

static int Gpu_ContextMatches(const GpuTraceFilter &scene, const GpuTraceFilter &timer)
{
    // An unset filter matches anything; when both are set, both must match.
    return (!scene.set || scene.value == s_traceScene) && (!timer.set || timer.value == s_traceTimer);
}

static uint64_t Gpu_TraceFrame(void)
{
    VideoStats stats;
    // Frame 0 when the video stats call fails.
    return Tesk_VideoStats(&stats) == 0 ? stats.vsyncCount : 0;
}

int Gpu_OtTraceWanted(void)
{
    return s_switches.otTrace && Gpu_ContextMatches(s_switches.scene, s_switches.timer);
}

int Gpu_Gp0TraceWanted(void)
{
    if (!s_switches.gp0Trace || !Gpu_ContextMatches(s_switches.scene, s_switches.timer)) {
        return 0;
    }
    // With ZORV_GPU_GP0_TRACE_FRAME=120, only chains enqueued while the vsync count is 120 are
    // traced.
    return !s_switches.frameSet || s_switches.frame == Gpu_TraceFrame();
}

void Tesk_GpuTraceContext(int scene, int timer)
{
    s_traceScene = scene;
    s_traceTimer = timer;
}

void Gpu_TraceNode(uint64_t chain, uint32_t node, const void *packet, uint64_t next, uint32_t count)
{
    if (next == kGpuChainEnd) {
        fprintf(stderr, "gp0-node chain=%llu node=%u address=%p next=end words=%u\n", (unsigned long long)chain, node,
                packet, count);
    } else {
        fprintf(stderr, "gp0-node chain=%llu node=%u address=%p next=%p words=%u\n", (unsigned long long)chain, node,
                packet, Gpu_Ptr<void>(next), count);
    }
}

// One line per packet, written at once so lines from elsewhere cannot cut it.
void Gpu_TracePacket(uint64_t chain, uint32_t index, const void *packet, uint32_t code, const uint64_t *words,
                     uint32_t count)
{
    // Room for the header plus 9 characters (a comma and eight hex digits) for each of up to 256
    // words.
    char line[256 + 9 * 256];
    int length = snprintf(line, sizeof(line),
                          "gp0-packet frame=%llu scene=%d timer=%d chain=%llu packet=%u address=%p code=%02x "
                          "length=%d words=",
                          (unsigned long long)Gpu_TraceFrame(), s_traceScene, s_traceTimer,
                          (unsigned long long)chain, index, packet, code, (int)count);
    // snprintf returns the length it wanted, so once a word does not fit, length reaches the
    // buffer size and the loop stops.
    for (uint32_t i = 0; i < count && length > 0 && (size_t)length < sizeof(line); i++) {
        length += snprintf(line + length, sizeof(line) - (size_t)length, i == 0 ? "%08x" : ",%08x",
                           (uint32_t)words[i]);
    }
    // One byte must remain for the newline; a line that did not fit is dropped whole rather than
    // written cut.
    if (length > 0 && (size_t)length < sizeof(line) - 1) {
        line[length++] = '\n';
        fwrite(line, 1, (size_t)length, stderr);
    }
}

static int Gpu_TransferTraceOn(void)
{
    return getenv(kTransferTraceVariable) != nullptr;
}

// The pixels are hashed only for a rectangle inside video memory; for any
// other the line reports the empty hash.
void Gpu_TraceLoad(const RECT *rect, const uint16_t *pixels)
{
    if (!Gpu_TransferTraceOn()) {
        return;
    }
    // Width and height are read as unsigned, so w = -1 counts as 65535; the count is reported even
    // when nothing is hashed.
    const size_t total = (size_t)(uint16_t)rect->w * (size_t)(uint16_t)rect->h;
    size_t nonzero = 0;
    uint32_t hash = kFnvOffset;
    if (Gpu_RectInsideVram(rect) && pixels != nullptr) {
        for (size_t i = 0; i < total; i++) {
            const uint16_t pixel = pixels[i];
            nonzero += pixel != 0;
            hash = (hash ^ (pixel & 0xFF)) * kFnvPrime;
            hash = (hash ^ (pixel >> 8)) * kFnvPrime;
        }
    }
    fprintf(stderr, "vram-transfer kind=load scene=%d timer=%d rect=%d,%d,%d,%d pixels=%zu nonzero=%zu hash=%08x\n",
            s_traceScene, s_traceTimer, rect->x, rect->y, rect->w, rect->h, total, nonzero, hash);
}

// x and y are printed as given; GPU_DataRead passes -1, -1.
void Gpu_TraceTransfer(const char *kind, const RECT *rect, int x, int y)
{
    if (!Gpu_TransferTraceOn()) {
        return;
    }
    fprintf(stderr, "vram-transfer kind=%s scene=%d timer=%d rect=%d,%d,%d,%d dst=%d,%d\n", kind, s_traceScene,
            s_traceTimer, rect->x, rect->y, rect->w, rect->h, x, y);
}

static int Gpu_WriteDump(const char *path, const uint16_t *pixels)
{
    FILE *file = fopen(path, "wb");
    if (file == nullptr) {
        TESK_LOG(kTeskLogError, "cannot open trace VRAM dump %s", path);
        return 0;
    }
    // Write and close failures are both logged, and both return 0.
    const size_t written = fwrite(pixels, sizeof(uint16_t), (size_t)kDumpWidth * kDumpHeight, file);
    const int closed = fclose(file) == 0;
    if (written != (size_t)kDumpWidth * kDumpHeight || !closed) {
        TESK_LOG(kTeskLogError, "cannot write trace VRAM dump %s", path);
        return 0;
    }
    return 1;
}

// Filters and path are read at every execution, so the dump can wait for
// the scene and timer it names.
void Gpu_DumpVramOnce(void)
{
    // The filters are read fresh here, not taken from the copies the traces use.
    if (s_vramDumpWritten || !Gpu_ContextMatches(Gpu_ReadFilter(kSceneFilterVariable),
                                                  Gpu_ReadFilter(kTimerFilterVariable))) {
        return;
    }
    const char *path = getenv(kVramDumpVariable);
    if (path == nullptr || path[0] == '\0') {
        return;
    }
    int width = 0;
    int height = 0;
    // The capture must be exactly the dump size; anything else is logged and tried again next
    // time.
    uint16_t *pixels = Tesk_VideoAllocCapturedVram(&width, &height);
    if (pixels == nullptr || width != kDumpWidth || height != kDumpHeight) {
        TESK_LOG(kTeskLogError, "cannot capture trace VRAM (pixels=%p size=%dx%d)", (void *)pixels, width, height);
    } else if (Gpu_WriteDump(path, pixels)) {
        s_vramDumpWritten = 1;
    }
    // Freed on every path, whether or not the capture was usable.
    free(pixels);
}

void Gpu_TraceResetForTests(void)
{
    // Clears the read flag too, so the next chain reads the variables again.
    s_switches = GpuTraceSwitches{};
    s_traceScene = -1;
    s_traceTimer = -1;
    s_vramDumpWritten = 0;
}
