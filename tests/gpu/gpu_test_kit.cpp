/*
 * Brings up one GPU device per test program on the software Vulkan driver, with the validation
 * layer logging to a file, and gives tests helpers that write and read video memory and build
 * primitive batches. SetUpTestSuite sets the loader's environment once, before the first platform
 * start, and only restarts the platform in later suites. SetUp resets the draw state and zeroes
 * video memory. TearDown flushes and submits the test's work, then reads only the validation lines
 * written since SetUp. Uploads record a copy pass into the command buffer AcquireCmd gives and do
 * not submit it, while every read flushes the batch first.
 */
#include "tests/gpu/gpu_test_kit.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_hints.h>

#include <dlfcn.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace zvgpu {

// Only its presence is checked with stat; it decides whether the validation layer is switched on
// through the environment.
static const char kValidationManifest[] = "/usr/share/vulkan/explicit_layer.d/VkLayer_khronos_validation.json";
// Only its presence is checked; the path is then handed to the loader as the one driver manifest.
static const char kSoftwareDriverManifest[] = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

// Created in the first suite and kept for the whole program; non-null also means the environment
// has already been set.
static zvtest::TempDir *s_dir;
// Stays empty when the layer is not installed, which makes NewValidationMessages always return
// nothing.
static std::string s_validationLog;
// Bytes of the log already handed out, so each call returns only what was appended since.
static size_t s_validationSeen;
// Result of the last platform start; with s_startError and s_display it only feeds the failure
// message in SetUp.
static bool s_available;
static std::string s_display;
static std::string s_startError;

// The Vulkan loader, the software driver, the validation layer and the
// system libraries they use keep some allocations until the process ends.
// SDL and the loader unload them when the device goes, so they are pinned
// here to keep their names in the leak reports that these lines match.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libvulkan_lvp.so\n"
           "leak:libvulkan.so\n"
           "leak:libX11.so\n"
           "leak:libVkLayer_khronos_validation.so\n"
           "leak:libLLVM\n"
           "leak:libdbus-1.so\n";
}

// Each library is opened with RTLD_NODELETE, so it stays mapped after SDL and the loader close
// their own handles. One that is not installed simply fails to open, and the returned handle is
// never used.
static void PinDriverLibraries(void)
{
    for (const char *name : {"libvulkan.so.1", "libX11.so.6", "libvulkan_lvp.so", "libVkLayer_khronos_validation.so"}) {
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
}

// Returns 0 when stat fails, so a log the layer has not created yet reads as holding nothing new.
static size_t FileSize(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (size_t)info.st_size : 0;
}

// The kit always names a display: the one in DISPLAY or WAYLAND_DISPLAY, or
// else SDL's offscreen driver. A start that fails on it is a fault to report
// (a missing driver, a display that went away, a broken shader), not a reason
// to skip the tests.
static void StartPlatformForTests(void)
{
    // SDL forgets its hints when it quits (at the end of each suite, and in
    // tests that restart the platform); the variable stays.
    if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr) {
        // Overwrites any earlier value, so the offscreen driver is chosen exactly when neither
        // display variable is set.
        setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
    }
    s_available = InitPlatform();
    // The error text is copied at once, because a later SDL call may replace it.
    s_startError = s_available ? std::string() : std::string(SDL_GetError());
}

void GpuTest::SetUpTestSuite()
{
    // Later suites only restart the platform: the environment and the settings file from the first
    // suite are still in place.
    if (s_dir != nullptr) {
        StartPlatformForTests();
        return;
    }
    s_dir = new zvtest::TempDir();
    struct stat info;
    if (stat(kValidationManifest, &info) == 0) {
        // The layer writes what it finds to a file of ours, which each test
        // reads at its end. Besides the core checks it checks the
        // synchronisation of every command buffer: a copy that races a draw
        // reading the same buffer is a fault even where the software driver
        // happens to serialise them.
        s_validationLog = s_dir->sub("validation.log");
        zvtest::WriteFile(s_dir->sub("vk_layer_settings.txt"),
                          "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
                          "khronos_validation.report_flags = error,warn\n"
                          "khronos_validation.enables = VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT\n"
                          "khronos_validation.log_filename = " +
                              s_validationLog + "\n");
        // The settings file is found through its directory. Both variables are set before
        // InitPlatform so the loader sees them when it starts.
        setenv("VK_LAYER_SETTINGS_PATH", s_dir->path().c_str(), 1);
        setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 1);
    } else {
        fprintf(stderr, "note: Vulkan validation layers not installed; running without them\n");
    }
    if (stat(kSoftwareDriverManifest, &info) == 0) {
        // The expected pixels are those of the software driver; no other
        // driver or implicit layer is loaded.
        setenv("VK_ICD_FILENAMES", kSoftwareDriverManifest, 1);
        setenv("NODEVICE_SELECT", "1", 1);
    }
    setenv("TESK_HEADLESS", "1", 1);
    if (getenv("DISPLAY") != nullptr) {
        s_display = std::string("X display ") + getenv("DISPLAY");
    } else if (getenv("WAYLAND_DISPLAY") != nullptr) {
        s_display = std::string("Wayland display ") + getenv("WAYLAND_DISPLAY");
    } else {
        s_display = "SDL's offscreen video driver";
    }
    // Pinned before the first start, so the libraries the platform opens stay loaded across later
    // ResetPlatform calls.
    PinDriverLibraries();
    StartPlatformForTests();
}

void GpuTest::TearDownTestSuite()
{
    ResetPlatform();
}

std::string GpuTest::NewValidationMessages()
{
    if (s_validationLog.empty()) {
        return std::string();
    }
    size_t size = FileSize(s_validationLog);
    // A file no larger than what was already read yields nothing. With seen at 120 and a 200-byte
    // file, the call returns bytes 120 to 199 and seen becomes 200.
    if (size <= s_validationSeen) {
        return std::string();
    }
    std::string all = zvtest::ReadFile(s_validationLog);
    // The start is clamped because the read may come back shorter than the size stat reported.
    std::string fresh = all.substr(s_validationSeen < all.size() ? s_validationSeen : all.size());
    s_validationSeen = all.size();
    return fresh;
}

void GpuTest::SetUp()
{
    // FAIL() ends SetUp and gtest then skips the test body, but TearDown still runs, which is why
    // TearDown checks s_available too.
    if (!s_available) {
        FAIL() << "the GPU platform did not start on " << s_display << " (last SDL error: " << s_startError
               << "); see the log above";
    }
    // Drains lines written before this test, such as those from the platform start, so TearDown
    // blames the test only for its own.
    NewValidationMessages();
    Tesk_ResetNoticesForTests();
    Draw_ResetBuffer();
    Draw_ResetSwitchesForTests();
    Draw_ResetStateForTests();
    g_gpu.externalVramHandle = 0;
    if (g_gpu.internalRes != 1) {
        ApplyPendingInternalRes();
    }
    Tesk_GpuTextureUploadContext(0);
    // Every test starts from native video memory all 0, written after the upload context is
    // switched off.
    FillVram(0, 0, kVramWidth, kVramHeight, 0);
}

void GpuTest::TearDown()
{
    if (!s_available) {
        return;
    }
    // Queued primitives are flushed and the command buffer submitted before the log is read, so
    // the work the test recorded has reached the layer.
    Draw_FlushBuffer();
    SubmitPendingCmd(true);
    std::string messages = NewValidationMessages();
    EXPECT_TRUE(messages.empty()) << "Vulkan validation reported:\n" << messages;
}

void UploadVramTo(SDL_GPUTexture *texture, int32_t x, int32_t y, int32_t w, int32_t h,
                  const std::vector<uint16_t> &pixels)
{
    // ASSERT in a void helper returns from it, so a size mismatch fails the test and uploads
    // nothing.
    ASSERT_EQ(pixels.size(), (size_t)w * (size_t)h);
    uint32_t offset = 0;
    // Reserves w*h*kVramTexelBytes bytes of the upload buffer; offset receives where they start,
    // and the copy below reads from there.
    uint8_t *mapped = MapTextureUpload((uint32_t)(w * h * kVramTexelBytes), &offset, "UploadVram");
    ASSERT_NE(mapped, nullptr);
    for (size_t i = 0; i < pixels.size(); i++) {
        VramPixelToRgba8(pixels[i], mapped + i * kVramTexelBytes);
    }
    UnmapTextureUpload();
    SDL_GPUCommandBuffer *cmd = AcquireCmd();
    ASSERT_NE(cmd, nullptr);
    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    // Pixels per row and rows per layer of 0 mean the staged texels are tightly packed, w to a
    // row.
    SDL_GPUTextureTransferInfo source = {g_gpu.texUpload.buffer, offset, 0, 0};
    SDL_GPUTextureRegion target = {};
    target.texture = texture;
    target.x = (uint32_t)x;
    target.y = (uint32_t)y;
    target.w = (uint32_t)w;
    target.h = (uint32_t)h;
    target.d = 1;
    SDL_UploadToGPUTexture(pass, &source, &target, false);
    SDL_EndGPUCopyPass(pass);
    // Only the native render target is marked dirty and copied into the scaled target; any other
    // texture gets the raw copy alone.
    if (texture == g_gpu.vramRender) {
        MarkVramDirty(x, y, w, h);
        SyncNativeVramToScaled(x, y, w, h);
    }
}

void UploadVram(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint16_t> &pixels)
{
    UploadVramTo(g_gpu.vramRender, x, y, w, h, pixels);
}

void FillVram(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t pixel)
{
    UploadVram(x, y, w, h, std::vector<uint16_t>((size_t)w * (size_t)h, pixel));
}

std::vector<uint8_t> ReadVramRgba(int32_t x, int32_t y, int32_t w, int32_t h)
{
    Draw_FlushBuffer();
    std::vector<uint8_t> texels((size_t)w * (size_t)h * kVramTexelBytes);
    // EXPECT rather than ASSERT, so on failure the zero-filled buffer is still returned and the
    // caller's compare shows the difference.
    EXPECT_TRUE(DownloadVramRegionAsRGBA8888(x, y, w, h, texels.data()));
    return texels;
}

std::vector<uint16_t> ReadVram(int32_t x, int32_t y, int32_t w, int32_t h)
{
    std::vector<uint8_t> texels = ReadVramRgba(x, y, w, h);
    std::vector<uint16_t> pixels((size_t)w * (size_t)h);
    for (size_t i = 0; i < pixels.size(); i++) {
        pixels[i] = VramRgba8ToPixel(&texels[i * kVramTexelBytes]);
    }
    return pixels;
}

std::vector<uint8_t> ReadTextureRgba(SDL_GPUTexture *texture, int32_t x, int32_t y, int32_t w, int32_t h)
{
    std::vector<uint8_t> texels((size_t)w * (size_t)h * kVramTexelBytes);
    Draw_FlushBuffer();
    SDL_GPUCommandBuffer *cmd = AcquireCmd();
    EXPECT_NE(texture, nullptr);
    EXPECT_NE(cmd, nullptr);
    EXPECT_LE(texels.size(), (size_t)kVramRgbaBytes);
    // The region must fit in kVramRgbaBytes. On any of these failures the zero-filled buffer is
    // returned after the EXPECTs above have failed the test.
    if (texture == nullptr || cmd == nullptr || texels.size() > (size_t)kVramRgbaBytes) {
        return texels;
    }
    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    SDL_GPUTextureRegion source = {};
    source.texture = texture;
    source.x = (uint32_t)x;
    source.y = (uint32_t)y;
    source.w = (uint32_t)w;
    source.h = (uint32_t)h;
    source.d = 1;
    // The download lands at offset 0 of the transfer buffer, tightly packed, which is the layout
    // the memcpy below reads.
    SDL_GPUTextureTransferInfo target = {g_gpu.texDownloadTransfer, 0, 0, 0};
    SDL_DownloadFromGPUTexture(pass, &source, &target);
    SDL_EndGPUCopyPass(pass);
    // The copy pass is only recorded until this submit, so mapping the buffer before it would not
    // read this region.
    EXPECT_TRUE(SubmitPendingCmd(true));
    const uint8_t *mapped =
        (const uint8_t *)SDL_MapGPUTransferBuffer(g_platform.device, g_gpu.texDownloadTransfer, false);
    EXPECT_NE(mapped, nullptr);
    if (mapped != nullptr) {
        memcpy(texels.data(), mapped, texels.size());
        SDL_UnmapGPUTransferBuffer(g_platform.device, g_gpu.texDownloadTransfer);
    }
    return texels;
}

std::vector<uint16_t> ReadScaledVram(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // x, y, w and h are in the scaled target's pixels, not native ones.
    const std::vector<uint8_t> texels = ReadTextureRgba(g_gpu.scaledVramRender, x, y, w, h);
    std::vector<uint16_t> pixels((size_t)w * (size_t)h);
    for (size_t i = 0; i < pixels.size(); i++) {
        pixels[i] = VramRgba8ToPixel(&texels[i * kVramTexelBytes]);
    }
    return pixels;
}

std::vector<uint16_t> Pattern(size_t count, uint32_t seed)
{
    std::vector<uint16_t> out(count);
    uint32_t state = seed;
    for (uint16_t &word : out) {
        // Linear congruential step; the word takes the upper 16 bits of the state. Seed 0 gives
        // 1013904223 as the first state and 15470 (0x3C6E) as the first word.
        state = state * 1664525u + 1013904223u;
        word = (uint16_t)(state >> 16);
    }
    return out;
}

::testing::AssertionResult PixelsEqual(const std::vector<uint16_t> &expected, const std::vector<uint16_t> &actual,
                                       int32_t w, int32_t h, int32_t originX, int32_t originY)
{
    size_t count = (size_t)w * (size_t)h;
    // Sizes are checked first, so the loop below never indexes past either vector.
    if (expected.size() != count || actual.size() != count) {
        return ::testing::AssertionFailure() << "size mismatch: expected " << expected.size() << " and actual "
                                             << actual.size() << " pixels for " << w << " x " << h;
    }
    int differing = 0;
    std::string report;
    for (size_t i = 0; i < count; i++) {
        if (expected[i] == actual[i]) {
            continue;
        }
        // Every difference is counted, but only the first eight are described. Positions come from
        // the row-major index: with w 16 and origin (0, 0), index 35 is pixel (3, 2).
        if (++differing <= 8) {
            char line[96];
            snprintf(line, sizeof(line), "\n  pixel (%d, %d): expected 0x%04X, got 0x%04X", originX + (int)(i % w),
                     originY + (int)(i / w), expected[i], actual[i]);
            report += line;
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << differing << " of " << count << " pixels differ" << report;
}

BatchVertex Vertex(int16_t x, int16_t y, Colour colour)
{
    BatchVertex vertex = {};
    vertex.x = x;
    vertex.y = y;
    vertex.r = colour.r;
    vertex.g = colour.g;
    vertex.b = colour.b;
    // The vertex ends opaque and, through Untextured, with CLUT 0xFFFF and the untextured bit in
    // tpage.
    vertex.marker = kMarkerOpaque;
    memcpy(vertex.twin, "\xFF\xFF\x00\x00", 4);
    return Untextured(vertex);
}

BatchVertex TexturedVertex(int16_t x, int16_t y, uint16_t u, uint16_t v, uint16_t clut, uint16_t tpage, Colour colour)
{
    // Starts from an untextured vertex and then overwrites tpage and clut, so the untextured bit
    // stays only if the given tpage carries it.
    BatchVertex vertex = Vertex(x, y, colour);
    vertex.u = u;
    vertex.v = v;
    vertex.clut = clut;
    vertex.tpage = tpage;
    return vertex;
}

BatchVertex Untextured(BatchVertex vertex, uint16_t tpage)
{
    // ORed, so the page bits passed in are kept beside the untextured flag.
    vertex.tpage = (uint16_t)(tpage | kTexWordUntextured);
    vertex.clut = 0xFFFF;
    return vertex;
}

BatchVertex Semi(BatchVertex vertex)
{
    vertex.marker = kMarkerSemiTransparent;
    return vertex;
}

static void PushVertices(const BatchVertex *vertices, int count, const uint16_t *pattern, int indexCount)
{
    // Both counts are checked before anything is written, so a batch that would overflow is left
    // unchanged and the test fails.
    ASSERT_LE(g_batch.nVertices + count, kBatchMaxVertices);
    ASSERT_LE(g_batch.nIndices + indexCount, kBatchMaxIndices);
    uint16_t n = g_batch.nVertices;
    for (int i = 0; i < count; i++) {
        g_batch.vertexCur[i] = vertices[i];
        // One textured vertex is enough to mark the whole batch textured.
        if (!(vertices[i].tpage & kTexWordUntextured)) {
            g_batch.hasTexture = 1;
        }
    }
    for (int i = 0; i < indexCount; i++) {
        // Indices are shifted by the vertices already queued: with 4 vertices in the batch, a
        // quad's pattern becomes 4, 5, 6, 5, 7, 6.
        g_batch.indexCur[i] = (uint16_t)(n + pattern[i]);
    }
    g_batch.vertexCur += count;
    g_batch.indexCur += indexCount;
    g_batch.nVertices = (uint16_t)(n + count);
    g_batch.nIndices += indexCount;
}

void PushTriangle(const BatchVertex &a, const BatchVertex &b, const BatchVertex &c)
{
    const BatchVertex vertices[3] = {a, b, c};
    static const uint16_t kPattern[3] = {0, 1, 2};
    PushVertices(vertices, 3, kPattern, 3);
}

void PushQuad(const BatchVertex &a, const BatchVertex &b, const BatchVertex &c, const BatchVertex &d)
{
    const BatchVertex vertices[4] = {a, b, c, d};
    // Two triangles, a-b-c and b-d-c, sharing the b-c edge, so d is the corner opposite a.
    static const uint16_t kPattern[6] = {0, 1, 2, 1, 3, 2};
    PushVertices(vertices, 4, kPattern, 6);
}

void PushRect(BatchVertex corner, int16_t w, int16_t h)
{
    // Texture coordinates move with the position. Corner (10, 20) with u, v (0, 0), w 4 and h 2
    // gives b at (14, 20) with u 4, c at (10, 22) with v 2, and d at (14, 22) with u 4, v 2.
    BatchVertex b = corner, c = corner, d = corner;
    b.x = (int16_t)(corner.x + w);
    b.u = (uint16_t)(corner.u + w);
    c.y = (int16_t)(corner.y + h);
    c.v = (uint16_t)(corner.v + h);
    d.x = b.x;
    d.y = c.y;
    d.u = b.u;
    d.v = c.v;
    PushQuad(corner, b, c, d);
}

uint16_t PageWord(int32_t pageX, int32_t pageY, int32_t depth, int32_t semiMode)
{
    // Page x fills bits 0-3 and page y bit 4. PageWord(8, 0, 2) is page x 8, which in 64-pixel
    // steps starts at x 512, where LoadTexelPage writes its page.
    return (uint16_t)((pageX & 15) | ((pageY & 1) << 4) | ((semiMode & 3) << kTexWordSemiShift) |
                      ((depth & 3) << kTexWordDepthShift));
}

uint16_t PageTexel(int32_t u, int32_t v)
{
    // << binds tighter than |, so v lands in bits 8-14 and u in the low byte: (3, 130) gives
    // 0x8000 | 3 | 2 << 8 = 0x8203.
    return (uint16_t)(0x8000 | u | (v & 127) << 8);
}

void LoadTexelPage(void)
{
    std::vector<uint16_t> page(256 * 256);
    for (int32_t v = 0; v < 256; v++) {
        for (int32_t u = 0; u < 256; u++) {
            page[(size_t)v * 256 + u] = PageTexel(u, v);
        }
    }
    // Written straight into native memory; the page word that follows selects the same 15-bit page
    // at x 512.
    UploadVram(512, 0, 256, 256, page);
    Draw_SetTexpageMode(PageWord(8, 0, 2));
}

uint16_t ClutWord(int32_t x, int32_t y)
{
    // x is counted in 16-pixel units in bits 0-5 and y fills bits 6-15, so (0, 480) gives 480 << 6
    // = 0x7800.
    return (uint16_t)(((x / 16) & 63) | ((y & 1023) << 6));
}

int PushWords(std::initializer_list<uint32_t> words)
{
    // Each 32-bit word is widened into its own 64-bit slot, so the count passed equals the number
    // of words given.
    std::vector<uint64_t> slots(words.begin(), words.end());
    return Draw_PushPrim(slots.data(), (int)slots.size());
}

} // namespace zvgpu
