// The periodic and one-shot dump with a texture and a world of the test's
// own: which presented frames are dumped under the frame, scene and timer
// filters, and the one-shot dump's files, read back.
#include "modern/modern_diagnostics.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "render/render_snapshot.h"
#include "tests/modern/native_shader_kit.h"
#include "tests/modern/one_cube_world.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"

#include <string.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each texel of the 4 x 3 target is four bytes, so the texture is made from 48 = 4 x 3 x 4 bytes,
// every one 77.
constexpr int32_t kWidth = 4, kHeight = 3;

// Each test gets a fresh capture snapshot, and the diagnostics and runtime settings are reset
// before and after it, so no test's dump state reaches another.
class ModernDumpTest : public zvnative::NativeShaderTest {
protected:
    void SetUp() override
    {
        NativeShaderTest::SetUp();
        RuntimeConfigReset();
        ModernDiagnosticsResetForTests();
        // Kept on the heap: the scene file later read back from it is over seven million bytes of
        // this snapshot.
        m_capture = std::make_unique<CaptureSnapshot>();
    }
    void TearDown() override
    {
        ModernDiagnosticsResetForTests();
        RuntimeConfigReset();
        NativeShaderTest::TearDown();
    }
    ModernDumpContext Context(const RenderWorld *world)
    {
        // The texture is made on the first call and reused by every later present in the same
        // test.
        m_texture = m_texture != nullptr ? m_texture : Texture(kWidth, kHeight, std::vector<uint8_t>(48, 77));
        ModernDumpContext context = {};
        context.device = device;
        context.target = m_texture;
        context.width = kWidth;
        context.height = kHeight;
        context.logicalWidth = 320.0f;
        context.world = world;
        return context;
    }
    // Sets the capture's frame, scene and timer, then leaves the choice of whether to dump to the
    // diagnostics, which read the stored settings.
    void Present(uint32_t frame, int32_t scene, int32_t timer, const RenderWorld *world = nullptr)
    {
        m_capture->frame = frame;
        m_capture->scene = scene;
        m_capture->timer = timer;
        const ModernDumpContext context = Context(world);
        ModernDiagnosticsMaybeDump(m_capture.get(), &context);
    }
    zvtest::TempDir m_dir;
    std::unique_ptr<CaptureSnapshot> m_capture;
    SDL_GPUTexture *m_texture = nullptr;
};

// The dump is RGB: 36 = 4 x 3 x 3 bytes of 77 after the header, so the texture's fourth byte of
// each texel is not written.
const std::string kPicture = "P6\n4 3\n255\n" + std::string(36, (char)77);

TEST_F(ModernDumpTest, PeriodicDumpsFollowTheIntervalAndFilters)
{
    struct Frame {
        uint32_t frame;
        int32_t scene, timer;
    };
    const struct {
        const char *name;
        std::vector<std::pair<const char *, const char *>> settings;
        std::vector<Frame> presented;
        std::vector<uint32_t> dumped;
    } cases[] = {
        {"every 10", {{"diagnostics.modern_dump_every", "10"}}, {{5, 0, 0}, {12, 0, 0}, {14, 0, 0}, {22, 0, 0}},
         {5, 22}},
        {"from frame 12",
         {{"diagnostics.modern_dump_every", "1"}, {"diagnostics.modern_dump_frame", "12"}},
         {{5, 0, 0}, {12, 0, 0}, {14, 0, 0}},
         {12, 14}},
        {"scene 3",
         {{"diagnostics.modern_dump_every", "1"}, {"diagnostics.modern_dump_scene_id", "3"}},
         {{5, 2, 0}, {6, 3, 0}, {7, 2, 0}},
         {6}},
        {"timer from 50",
         {{"diagnostics.modern_dump_every", "1"}, {"diagnostics.modern_dump_timer", "50"}},
         {{5, 0, 40}, {6, 0, 50}, {7, 0, 60}},
         {6, 7}},
    };
    // Each case writes under its own base, so a file left by an earlier case cannot pass for a
    // later one's.
    int run = 0;
    for (const auto &c : cases) {
        // Both resets are needed: the settings of the previous case, and whatever the diagnostics
        // recorded of earlier dumps, must not carry over.
        RuntimeConfigReset();
        ModernDiagnosticsResetForTests();
        const std::string base = m_dir.sub("run" + std::to_string(run++));
        Store("diagnostics.modern_dump", base.c_str());
        for (const auto &s : c.settings) {
            Store(s.first, s.second);
        }
        for (const Frame &f : c.presented) {
            Present(f.frame, f.scene, f.timer);
        }
        for (const Frame &f : c.presented) {
            char name[32];
            // Frame 5 gives "<base>-000005.ppm": the number is padded to six digits.
            snprintf(name, sizeof(name), "-%06u.ppm", f.frame);
            const bool wanted =
                std::find(c.dumped.begin(), c.dumped.end(), f.frame) != c.dumped.end();
            EXPECT_EQ(zvtest::PathExists(base + name), wanted) << c.name << " frame " << f.frame;
            if (wanted) {
                EXPECT_TRUE(zvtest::ReadFile(base + name) == kPicture) << c.name;
            }
            EXPECT_FALSE(zvtest::PathExists(base + "-" + std::to_string(f.frame) + ".info.txt"));
        }
    }
}

// With the info setting on, the first two lines are the values given to Present and to the
// context: frame 3, scene 11, timer 7, the 4 x 3 target and the logical width 320; no world was
// passed, so the native world is reported unavailable.
TEST_F(ModernDumpTest, PeriodicDumpInfoIsTheSceneInfo)
{
    const std::string base = m_dir.sub("info");
    Store("diagnostics.modern_dump", base.c_str());
    Store("diagnostics.modern_dump_every", "5");
    Store("diagnostics.modern_dump_info", "1");
    Present(3, 11, 7);
    const std::string info = zvtest::ReadFile(base + "-000003.info.txt");
    // rfind from position 0 matching at 0 checks that the text begins with these lines.
    EXPECT_EQ(info.rfind("frame=3 scene=11 timer=7 displayHeight=0\nmodernImage=1 target=4x3 logicalW=320.0 fps=0\n",
                         0),
              0u)
        << info;
    EXPECT_NE(info.find("\nnativeWorld unavailable\n"), std::string::npos);
}

TEST_F(ModernDumpTest, TheOneShotDumpWritesItsFilesOnce)
{
    // The world is built for frame 8, which the world file gives back below.
    const zvtest::OneCubeWorld cube(8);
    const RenderWorld &world = cube.world;
    const std::string path = m_dir.sub("shot.ppm");
    Store("diagnostics.modern_dump", path.c_str());
    Store("diagnostics.modern_dump_scene", "1");
    // Marks in the capture, so the byte comparison with the scene file checks more than zeros.
    m_capture->faceCount = 3;
    m_capture->packets[5].words[2] = 0xDEADBEEF;
    std::string log;
    {
        zvtest::StderrCapture capture;
        Present(8, 11, 0, &world);
        log = capture.take();
    }
    EXPECT_TRUE(zvtest::ReadFile(path) == kPicture);
    const std::string scene = zvtest::ReadFile(path + ".scene.bin");
    ASSERT_EQ(scene.size(), 7407656u);
    // The scene file is the capture snapshot byte for byte, for as many bytes as the file holds.
    EXPECT_EQ(memcmp(scene.data(), m_capture.get(), scene.size()), 0);
    RenderWorldSnapshot back = {};
    ASSERT_EQ(RenderWorldSnapshotRead((path + ".world.bin").c_str(), &back), 1);
    EXPECT_EQ(back.world.frame, 8u);
    EXPECT_EQ(back.world.hasCamera, 1);
    EXPECT_EQ(back.world.camera.far, 100.0f);
    ASSERT_EQ(back.world.instanceCount, 1u);
    EXPECT_EQ(back.world.instances[0].id, 0x30001u); // the cube
    EXPECT_EQ(back.world.instances[0].subId, 2u);
    EXPECT_EQ(back.world.instances[0].current.position.z, 6.0f);
    RenderWorldSnapshotRelease(&back);
    // The native renderer prepared nothing here, so there are no spans to
    // dump: the draw dump fails, and no partial file stays.
    EXPECT_EQ(log, "zorv-port: modern dump frame=8 -> " + path + "\nzorv-port: draw dump failed: " + path +
                       ".draws.txt\n");
    EXPECT_FALSE(zvtest::PathExists(path + ".draws.txt"));
    // With the picture removed, a second matching present would bring it back if the one-shot dump
    // could fire twice.
    remove(path.c_str());
    Present(9, 11, 0, &world);
    EXPECT_FALSE(zvtest::PathExists(path)) << "once";
}

TEST_F(ModernDumpTest, APathThatDoesNotFitDumpsNothing)
{
    // The name is padded so that the whole path is at least 520 characters, past the 511 the dump
    // accepts.
    const std::string path = m_dir.sub(std::string(520 - m_dir.path().size(), 'a'));
    Store("diagnostics.modern_dump", path.c_str());
    {
        zvtest::StderrCapture capture;
        Present(1, 0, 0);
        EXPECT_EQ(capture.take(), "zorv-port: modern dump path longer than 511 characters; no dumps\n");
    }
    // Nothing is written under a shortened name either.
    EXPECT_FALSE(zvtest::PathExists(path.substr(0, 511)));
}

} // namespace
