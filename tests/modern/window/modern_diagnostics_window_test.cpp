// Markers, marks and the frame history ring on the real backend: frames
// rendered by the renderer, then the files a marker, a mark or a ring dump
// leaves under a temporary state and configuration home, read back and
// compared with the renderer's own picture, video memory and captures.
#include "data/asset_install.h"
#include "game/track/track_texture_swap.h"
#include "modern/modern.h"
#include "modern/modern_diagnostics.h"
#include "modern/modern_frame.h"
#include "modern/modern_present.h"
#include "modern/native_importer.h"
#include "modern/native_importer_local.h"
#include "modern/native_importer_textures.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "render/game_render_world.h"
#include "render/render_snapshot.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/modern/one_cube_world.h"
#include "tests/modern/window/modern_window_kit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using zvmodern::AddPacket;

// The whole of video memory as 16-bit texels (1024 x 512): a raw dump holds twice this many bytes
// and a sampled RGBA8 copy four times.
constexpr uint32_t kVramTexels = 1024 * 512;

// Each test gets its own state and configuration homes in a temporary folder through the XDG
// variables, restored afterwards. It also gets a capture of one face (scene 11, timer 3) whose
// only packet fills the screen.
class ModernDiagnosticsWindowTest : public zvmodern::ModernWindowTest {
protected:
    void SetUp() override
    {
        ModernWindowTest::SetUp();
        // Both variables are saved before they are overwritten, so TearDown can put the run's own
        // values back.
        for (const char *name : {"XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            const char *value = getenv(name);
            // An unset variable is saved as the one-byte sentinel, so TearDown can tell "unset"
            // from "set to empty" and unset it again.
            m_saved.emplace_back(name, value != nullptr ? value : std::string("\x01"));
        }
        setenv("XDG_STATE_HOME", m_dir.sub("state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_dir.sub("config").c_str(), 1);
        // The frame number is left for Render or the test to set; the snapshot is heap-held and
        // compared byte for byte with the scene.bin files.
        m_capture = std::make_unique<CaptureSnapshot>();
        m_capture->faceCount = 1;
        m_capture->scene = 11;
        m_capture->timer = 3;
        // The third word packs height 240 in its high half and width 320 in its low half, so the
        // fill covers the whole 320 x 240 screen.
        AddPacket(m_capture.get(), {0x60102030, 0, 240u << 16 | 320u}); // a fill over the screen
    }
    void TearDown() override
    {
        // Restores happen before the base TearDown, so no later test sees the temporary homes.
        for (const auto &v : m_saved) {
            if (v.second == "\x01") {
                unsetenv(v.first.c_str());
            } else {
                setenv(v.first.c_str(), v.second.c_str(), 1);
            }
        }
        ModernWindowTest::TearDown();
    }
    // The renderer with its frame resources: scale 0.25 at 4:3 is 160 x 120.
    static void Start(int32_t modern)
    {
        PortConfig config;
        PortConfigDefaults(&config);
        config.modern = modern;
        // The internal scale and aspect set here give the 160 x 120 target that info.txt reports.
        config.fps = -1;
        config.internal_scale = 0.25f;
        config.aspect = kPortAspect4x3;
        // Post-processing, grading and SSAO are off, so the presented texture is the render's own
        // pixels, which the marker PPMs are compared against.
        config.post = 0;
        config.grading = 0;
        config.ssao = 0;
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernInit(&config), 1);
        ASSERT_EQ(ModernCreateFrameResources(), 1);
    }
    // Sets the capture's frame first, because the diagnostics name and stamp their files with the
    // frame of the capture they are handed.
    void Render(uint32_t frame)
    {
        m_capture->frame = frame;
        ASSERT_EQ(ModernRender(m_capture.get()), 1);
    }
    // Markers go under the state home and marks under the configuration home.
    std::string Markers(void) const { return m_dir.sub("state") + "/zorv-vekan/markers"; }
    // The presented target as the PPM bytes a file of it must hold.
    static std::string PresentedPpm(void)
    {
        int32_t w = 0, h = 0;
        SDL_GPUTexture *target = ModernPresentedTexture(&w, &h);
        const std::vector<uint8_t> rgba = zvgpu::ReadTextureRgba(target, 0, 0, w, h);
        std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        // Keeps R, G and B of each RGBA texel and drops alpha, matching the P6 body with a maxval
        // of 255.
        for (size_t i = 0; i < rgba.size(); i += 4) {
            ppm.append((const char *)&rgba[i], 3);
        }
        return ppm;
    }
    zvtest::TempDir m_dir;
    std::unique_ptr<CaptureSnapshot> m_capture;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

// The frames of the "marker %d saved" lines, in order, with their indices.
std::vector<std::pair<int, unsigned>> SavedMarkers(const std::string &log)
{
    std::vector<std::pair<int, unsigned>> saved;
    // Searches from at + 1 so every occurrence is visited; lines that only start like a marker
    // line (such as "marker 0 probe failed") make sscanf return less than 2 and are skipped. For
    // example, "marker 5 saved (frame=30" gives (5, 30).
    for (size_t at = log.find("marker "); at != std::string::npos; at = log.find("marker ", at + 1)) {
        int index = 0;
        unsigned frame = 0;
        if (sscanf(log.c_str() + at, "marker %d saved (frame=%u", &index, &frame) == 2) {
            saved.emplace_back(index, frame);
        }
    }
    return saved;
}

// Markers 0..4 already exist, so the burst started at frame 30 numbers its four markers from 5.
// Frames 30..33 give markers 5..8, frame 34 none, and the old marker 4 is left untouched.
TEST_F(ModernDiagnosticsWindowTest, ABurstWritesFourMarkersAfterTheOnesPresent)
{
    zvtest::MakeDirectories(Markers());
    for (int i = 0; i <= 4; i++) {
        zvtest::WriteFile(Markers() + "/marker-" + std::to_string(i) + "-info.txt", "earlier");
    }
    Store("diagnostics.marker_frame", "30");
    Start(0);
    // The console shows the 320 x 240 area at (0, 0), a pattern of ours,
    // from the next present on (a reset first: the library sends only
    // changes).
    ResetGraph(0);
    DispEnv display;
    SetDefDispEnv(&display, 0, 0, 320, 240);
    PutDispEnv(&display);
    zvwin::PresentAndSettle();
    // Uploaded after the display is set, so this pattern is the console's picture that compat.ppm
    // must show.
    zvgpu::UploadVram(0, 0, 320, 240, zvgpu::Pattern(320 * 240, 3));
    std::string log;
    // Five frames, one more than a burst, so the test checks that the burst stops after four.
    for (uint32_t frame = 30; frame < 35; frame++) {
        Render(frame);
        // A fresh capture for each frame takes only the marker check's output, not the render's.
        zvtest::StderrCapture capture;
        ModernMarkerCheck(m_capture.get(), 1);
        log += capture.take();
    }
    const std::vector<std::pair<int, unsigned>> expected = {{5, 30}, {6, 31}, {7, 32}, {8, 33}};
    EXPECT_EQ(SavedMarkers(log), expected) << log;
    EXPECT_EQ(log.find("unavailable"), std::string::npos) << log;
    EXPECT_FALSE(zvtest::PathExists(Markers() + "/marker-9-info.txt"));
    EXPECT_EQ(zvtest::ReadFile(Markers() + "/marker-4-info.txt"), "earlier");
    // The last marker's set against the frame it was made of.
    const std::string m8 = Markers() + "/marker-8-";
    // Frame 34 was rendered after marker 8 was written, but every frame replays the same capture,
    // so the presented picture still equals marker 8's.
    EXPECT_TRUE(zvtest::ReadFile(m8 + "modern.ppm") == PresentedPpm());
    const std::vector<uint16_t> vram = zvgpu::ReadVram(0, 0, 1024, 512);
    std::string compat = "P6\n320 240\n255\n";
    // The display area's 320 x 240 pixels at (0, 0), read with a row stride of 1024, each turned
    // into the screen colour.
    for (int32_t y = 0; y < 240; y++) {
        for (int32_t x = 0; x < 320; x++) {
            const zvwin::Rgb c = zvwin::ScreenColour(vram[(size_t)y * 1024 + x]);
            compat += {(char)c.r, (char)c.g, (char)c.b};
        }
    }
    EXPECT_TRUE(zvtest::ReadFile(m8 + "compat.ppm") == compat);
    EXPECT_TRUE(zvtest::ReadFile(m8 + "vram.raw") == std::string((const char *)vram.data(), kVramTexels * 2));
    // Only the size of the sampled copy is checked: 1024 x 512 texels of four bytes.
    EXPECT_EQ(zvtest::ReadFile(m8 + "vram-sampled.rgba").size(), kVramTexels * 4);
    const std::string scene = zvtest::ReadFile(m8 + "scene.bin");
    ASSERT_EQ(scene.size(), sizeof(CaptureSnapshot));
    // The snapshot now says 34; marker 8 holds frame 33's bytes, so the field is set back before
    // comparing.
    m_capture->frame = 33;
    EXPECT_EQ(memcmp(scene.data(), m_capture.get(), scene.size()), 0);
    const std::string info = zvtest::ReadFile(m8 + "info.txt");
    EXPECT_EQ(info.rfind("frame=33 scene=11 timer=3 displayHeight=0\nmodernImage=1 target=160x120 ", 0), 0u) << info;
    const std::string tail = "nativeWorld unavailable\nsampledVram frame=33 matchesScene=1 width=1024 height=512 "
                             "format=rgba8\n";
    EXPECT_EQ(info.substr(info.size() - tail.size()), tail);
    // Nine palette slots of three bytes each; palette.txt must list each slot as "slot n = r,g,b".
    uint8_t palette[27];
    GameRenderWorldEnvironmentPalette(palette);
    std::string lines;
    for (int slot = 0; slot < 9; slot++) {
        lines += "slot " + std::to_string(slot) + " = " + std::to_string(palette[slot * 3]) + "," +
                 std::to_string(palette[slot * 3 + 1]) + "," + std::to_string(palette[slot * 3 + 2]) + "\n";
    }
    EXPECT_EQ(zvtest::ReadFile(m8 + "palette.txt"), lines);
    EXPECT_FALSE(zvtest::PathExists(m8 + "world.bin")) << "no prepared world";
}

// With a prepared world a marker writes it (read back whole) and, with
// both probe coordinates set, the probe; a pixel off the target probes
// nothing and leaves no file.
TEST_F(ModernDiagnosticsWindowTest, AMarkerWritesTheWorldAndAProbeOffTheTargetFails)
{
    // The prepared world must carry frame 12, the marker frame set just below.
    const zvtest::OneCubeWorld cube(12);
    Store("diagnostics.marker_frame", "12");
    // With the target 160 texels wide, x 160 lies one column past its last, so the probe must
    // fail.
    Store("diagnostics.marker_probe_x", "160"); // the target is 160 wide
    Store("diagnostics.marker_probe_y", "0");
    Start(0);
    Render(12);
    SDL_GPUDevice *device = nullptr;
    ASSERT_EQ(Tesk_VideoGetPresentationDevice_SDL3GPU(nullptr, &device), 1);
    ModernDumpContext context = {};
    context.device = device;
    context.target = ModernPresentedTexture(&context.width, &context.height);
    // The logical width is the console's 320 while the target is 160; the probe coordinates are
    // checked against the target.
    context.logicalWidth = 320.0f;
    context.world = &cube.world;
    std::string log;
    {
        zvtest::StderrCapture capture;
        ModernDiagnosticsCheckMarker(m_capture.get(), &context, 0);
        log = capture.take();
    }
    EXPECT_NE(log.find("zorv-port: marker 0 probe failed\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("render-world save failed"), std::string::npos) << log;
    EXPECT_FALSE(zvtest::PathExists(Markers() + "/marker-0-probe.txt"));
    RenderWorldSnapshot back = {};
    // The world file is read back whole, so it must hold the instance and camera of the cube
    // world; Release frees what the read allocated.
    ASSERT_EQ(RenderWorldSnapshotRead((Markers() + "/marker-0-world.bin").c_str(), &back), 1);
    EXPECT_EQ(back.world.frame, 12u);
    ASSERT_EQ(back.world.instanceCount, 1u);
    EXPECT_EQ(back.world.instances[0].id, kRenderIdMovingObject + 1);
    EXPECT_EQ(back.world.instances[0].current.position.y, 5.0f);
    EXPECT_EQ(back.world.camera.fovDegrees, 50.0f);
    RenderWorldSnapshotRelease(&back);
    const std::string info = zvtest::ReadFile(Markers() + "/marker-0-info.txt");
    EXPECT_NE(info.find("\nnativeWorld frame=12 instances=1 dynamic=1\n"), std::string::npos) << info;
}

TEST_F(ModernDiagnosticsWindowTest, AutomaticMarkersFollowFrameEveryAndLimit)
{
    const struct {
        const char *name;
        const char *frame, *every, *limit;
        // A burst writes four markers from its start. At 2 every 7, bursts start at 2 and 9,
        // giving 2..5 and 9..12. At 2 every 3 with a limit of two, the burst due at 5 overlaps the
        // first, ending at 8 with seven frames, and no third starts at 8. An interval without a
        // first frame writes nothing.
        std::vector<unsigned> frames; // of the markers written, frames 1..12 presented
    } cases[] = {
        {"once at 3", "3", nullptr, nullptr, {3, 4, 5, 6}},
        {"at 2, every 7", "2", "7", nullptr, {2, 3, 4, 5, 9, 10, 11, 12}},
        {"at 2, every 3, two", "2", "3", "2", {2, 3, 4, 5, 6, 7, 8}},
        {"every without a frame", nullptr, "2", nullptr, {}},
    };
    // Rendered once: every check in every case reuses this frame's picture and changes only the
    // capture's frame number.
    Start(0);
    Render(1);
    for (const auto &c : cases) {
        // Resets config, the diagnostics' burst state and the marker folder, so no case inherits a
        // burst or files from the one before.
        RuntimeConfigReset();
        ModernDiagnosticsResetForTests();
        zvtest::RemoveTree(Markers());
        const std::pair<const char *, const char *> settings[] = {
            {"diagnostics.marker_frame", c.frame}, {"diagnostics.marker_every", c.every},
            {"diagnostics.marker_limit", c.limit}};
        for (const auto &s : settings) {
            // A null value leaves the key unset, as in the case with no first frame.
            if (s.second != nullptr) {
                Store(s.first, s.second);
            }
        }
        std::string log;
        for (uint32_t frame = 1; frame <= 12; frame++) {
            m_capture->frame = frame;
            zvtest::StderrCapture capture;
            ModernMarkerCheck(m_capture.get(), 0);
            log += capture.take();
        }
        std::vector<unsigned> frames;
        for (const auto &saved : SavedMarkers(log)) {
            frames.push_back(saved.second);
        }
        EXPECT_EQ(frames, c.frames) << c.name;
    }
}

TEST_F(ModernDiagnosticsWindowTest, AMarkerDirectoryThatCannotBeMadeCancelsTheBurst)
{
    // A plain file sits where the state folder must go, so the marker directory cannot be made.
    zvtest::WriteFile(m_dir.sub("state"), "a file where the state folder goes");
    Store("diagnostics.marker_frame", "1");
    Start(0);
    Render(1);
    std::string log;
    for (uint32_t frame = 1; frame <= 4; frame++) {
        m_capture->frame = frame;
        zvtest::StderrCapture capture;
        ModernMarkerCheck(m_capture.get(), 1);
        log += capture.take();
    }
    // Over four frames the log holds exactly one line: the failure cancels the burst rather than
    // retrying on each frame.
    EXPECT_EQ(log, "zorv-port: cannot create marker directory\n");
}

TEST_F(ModernDiagnosticsWindowTest, MarksOfEarlierRunsStay)
{
    const std::string marks = m_dir.sub("config") + "/zorv-vekan/";
    // Two runs with a shutdown between; ModernWriteMark returns the mark number, 1 in run one and
    // 2 in run two.
    for (int32_t run = 1; run <= 2; run++) {
        Start(0);
        Render((uint32_t)run);
        const std::string path = marks + "mark-0" + std::to_string(run) + ".ppm";
        zvtest::StderrCapture capture;
        ASSERT_EQ(ModernWriteMark(), run);
        const std::string log = capture.take();
        EXPECT_NE(log.find("zorv-port: mark " + std::to_string(run) + " written to " + path + "\n"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(zvtest::ReadFile(path) == PresentedPpm());
        ModernShutdown();
        if (run == 1) {
            // Overwritten after the first run, so the second run's mark must go to mark-02 and
            // leave this text alone.
            zvtest::WriteFile(path, "an earlier run's mark"); // the second run must keep it
        }
    }
    EXPECT_EQ(zvtest::ReadFile(marks + "mark-01.ppm"), "an earlier run's mark");
}

// The importer's video-memory generation, taken over a crafted memory with
// the track texture shadow all page 0, so each frame retains it.
struct CraftedTextures {
    // The crafted memory every read returns; the shadow's bytes are all 0x11, so page 0's variant
    // holds 0x1111 over the track texture area.
    std::vector<uint16_t> vram = zvgpu::Pattern(kVramTexels, 7);
    std::vector<uint8_t> shadow = std::vector<uint8_t>(kTrackTextureAreaBytes, 0x11);
    // Copies the first texels texels of the crafted memory and reports success only when the whole
    // of video memory was asked for.
    static int32_t Read(void *context, uint16_t *destination, uint64_t texels)
    {
        const CraftedTextures *self = static_cast<const CraftedTextures *>(context);
        memcpy(destination, self->vram.data(), texels * 2);
        return texels == kVramTexels;
    }
};

TEST_F(ModernDiagnosticsWindowTest, TheRingKeepsTheLast16FramesAndDumpsThemOldestFirst)
{
    CraftedTextures textures;
    TrackAssetIdentitySet(-1);
    ASSERT_EQ(NativeAssetImporterInit(), 1);
    NativeAssetImporterSetTextureRead(CraftedTextures::Read, &textures);
    // Every shadow row names page 0, so page 0 is the variant each frame keeps.
    g_TrackTextureShadow = textures.shadow.data();
    memset(g_TrackTextureShadowPage, 0, sizeof(g_TrackTextureShadowPage));
    ASSERT_NE(ImporterTexturesAcquire(0, 0), nullptr);
    Store("diagnostics.marker_capture", "1");
    Store("diagnostics.marker_history", "1");
    Store("diagnostics.marker_frame", "20");
    // The modern presentation, unlike the other tests, so the ring has importer texture
    // generations to dump.
    Start(1);
    // Twenty frames into a 16-frame ring: frames 1..4 are pushed out, and positions 0..15 hold
    // frames 5..20.
    for (uint32_t frame = 1; frame <= 20; frame++) {
        Render(frame);
    }
    std::string log;
    {
        zvtest::StderrCapture capture;
        ModernMarkerCheck(m_capture.get(), 1);
        log = capture.take();
    }
    EXPECT_NE(log.find("zorv-port: ring of 16 frames dumped\n"), std::string::npos) << log;
    // The banks' file names carry the track asset identity revision after "g".
    const std::string revision = std::to_string(TrackAssetIdentityRevision());
    // Page 0's variant: the shadow's rows over the track texture area;
    // page 1's: no row holds page 1, so video memory as it is.
    std::vector<uint16_t> page0 = textures.vram;
    for (uint32_t row = 0; row < kTrackTextureRows; row++) {
        for (uint32_t x = 0; x < kTrackTextureRowPixels; x++) {
            page0[(size_t)(kTrackTextureY + row) * 1024 + kTrackTextureX + x] = 0x1111;
        }
    }
    // Banks -1 and 1 are plain video memory; bank 0 has the shadow's rows written over the track
    // texture area.
    const std::string banks[3] = {std::string((const char *)textures.vram.data(), kVramTexels * 2),
                                  std::string((const char *)page0.data(), kVramTexels * 2),
                                  std::string((const char *)textures.vram.data(), kVramTexels * 2)};
    const char *const bankNames[3] = {"-bank-1.raw", "-bank0.raw", "-bank1.raw"};
    const std::string shown = PresentedPpm();
    for (int position = 0; position < 16; position++) {
        char prefix[64];
        // Two-digit position, then the frame, for example "/ring-00-f5-" through "/ring-15-f20-".
        snprintf(prefix, sizeof(prefix), "/ring-%02d-f%d-", position, position + 5);
        const std::string base = Markers() + prefix;
        EXPECT_TRUE(zvtest::ReadFile(base + "snap.ppm") == shown) << base;
        const std::string scene = zvtest::ReadFile(base + "scene.bin");
        ASSERT_EQ(scene.size(), sizeof(CaptureSnapshot)) << base;
        uint32_t frame = 0;
        // The test reads the frame from the first four bytes of the dumped snapshot.
        memcpy(&frame, scene.data(), 4);
        EXPECT_EQ(frame, (uint32_t)position + 5);
        for (int bank = 0; bank < 3; bank++) {
            EXPECT_TRUE(zvtest::ReadFile(base + "g" + revision + bankNames[bank]) == banks[bank])
                << base << bankNames[bank];
        }
        EXPECT_FALSE(zvtest::PathExists(base + "world.bin")) << "no prepared world";
    }
    EXPECT_FALSE(zvtest::PathExists(Markers() + "/ring-00-f4-snap.ppm"));
    // The marker due at frame 20 is written next to the ring dump.
    EXPECT_TRUE(zvtest::PathExists(Markers() + "/marker-0-info.txt"));
    {
        zvtest::StderrCapture quiet;
        ModernShutdown();
    }
    // Unhooks the crafted reader and clears the shadow pointer, since both point into the local
    // CraftedTextures that goes out of scope.
    NativeAssetImporterSetTextureRead(nullptr, nullptr);
    NativeAssetImporterShutdown();
    g_TrackTextureShadow = nullptr;
}

} // namespace
