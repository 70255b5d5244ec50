// What the renderer's window tests share: a fixture that resets the
// renderer's settings, the published captures, the diagnostics' state and
// the runtime settings around each test and shuts the renderer down after
// it; packets for a capture, and a published capture of 3D faces; and the
// grading formula, worked apart from the shader.
#pragma once

#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "modern/modern_diagnostics.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"
#include "tests/window/window_test_kit.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace zvmodern {

class ModernWindowTest : public zvwin::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        RuntimeConfigReset();
        PortConfigResetForTests();
        CaptureResetForTests();
        ModernDiagnosticsResetForTests();
    }
    void TearDown() override
    {
        {
            zvtest::StderrCapture quiet;
            ModernShutdown();
        }
        ModernDiagnosticsResetForTests();
        CaptureResetForTests();
        PortConfigResetForTests();
        RuntimeConfigReset();
        WindowTest::TearDown();
    }
};

// The classic presentation at scale 1, 4:3 (a 320 x 240 target) at a rate
// of fps (0: the game's own), without FXAA or grading.
inline PortConfig ClassicScale1Config(int32_t fps)
{
    PortConfig config;
    PortConfigDefaults(&config);
    config.modern = 0;
    config.fps = fps;
    config.internal_scale = 1.0f;
    config.aspect = kPortAspect4x3;
    config.post = 0;
    config.grading = 0;
    return config;
}

// A packet of the given words appended to the capture.
inline void AddPacket(CaptureSnapshot *c, const std::vector<uint32_t> &words)
{
    CapturePacket &p = c->packets[c->packetCount++];
    p = CapturePacket{};
    p.skyTile = -1;
    p.wordCount = (uint8_t)words.size();
    for (size_t i = 0; i < words.size(); i++) {
        p.words[i] = words[i];
    }
}

// A published capture of the scene holding the given number of 3D faces,
// drawn into a display of the given height (0: the frame's own).
inline void PublishCapture(int32_t scene, int32_t faces, int32_t displayHeight = 0)
{
    ResetGraph(5);
    g_SceneId = scene;
    g_SceneTimer = 200;
    FrameContextBegin(1);
    const int16_t ownHeight = g_DrawBuffer->draw.clip.h;
    if (displayHeight != 0) {
        g_DrawBuffer->draw.clip.h = (int16_t)displayHeight;
    }
    CaptureFrameBegin();
    if (faces > 0) {
        GteShortVector vertex = {0, 0, 100, 0};
        int32_t projected[4] = {0, 0, 0, 0};
        uint8_t colours[4] = {128, 128, 128, 0};
        CaptureFaceInput face = {};
        face.packet = (uint64_t)(uintptr_t)g_RenderState.primWrite;
        face.depthCue = -1;
        face.cellIndex = -1;
        for (auto &v : face.vertices) {
            v = &vertex;
        }
        face.projected = projected;
        face.colours = colours;
        face.colourCount = 1;
        CaptureModelBegin(0, 7, 0);
        for (int32_t i = 0; i < faces; i++) {
            CaptureFace3D(&face);
        }
        CaptureSubmitEnd();
    }
    CaptureFrameEnd();
    g_DrawBuffer->draw.clip.h = ownHeight;
    ASSERT_EQ(CaptureCurrent()->faceCount, faces);
    ASSERT_EQ(CaptureCurrent()->scene, scene);
}

// One channel of an RGB pixel graded: saturation 1.16 about the luma
// (0.299, 0.587, 0.114), then contrast 1.04 about mid grey, clamped.
inline int GradedChannel(const uint8_t *rgb, int channel)
{
    const double luma = (0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]) / 255.0;
    double c = luma + (rgb[channel] / 255.0 - luma) * 1.16;
    c = (c - 0.5) * 1.04 + 0.5;
    return (int)lround(fmin(fmax(c, 0.0), 1.0) * 255.0);
}

// The whole program set to enter a race by a scenario's direct boot
// ("race.ini" in work/ of a temporary folder) on the disc builder's disc,
// headless with the dummy audio driver and its frames back to back (the
// pacing is not these tests' subject): the folder, the disc's cue sheet
// and the child's environment. It needs an X display; without one, or when
// the disc was not built, the test fails in its set-up.
class RaceProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *display = getenv("DISPLAY");
        ASSERT_TRUE(display != nullptr && display[0] != '\0') << "needs an X display (scripts/test starts one)";
        zvtest::MakeDirectories(dir.sub("work"));
        std::string error;
        cue = zvwin::BuildProgramDisc(dir.path(), &error);
        ASSERT_FALSE(cue.empty()) << error;
        zvtest::WriteFile(dir.sub("work") + "/race.ini", "[boot]\ndirect = 1\n");
        environment = zvwin::ProgramEnvironment(dir.path(), display);
        environment.push_back("TESK_HEADLESS=1");
        environment.push_back("SDL_AUDIO_DRIVER=dummy");
        environment.push_back("TESK_TEST_UNPACED=1");
    }

    zvtest::TempDir dir;
    std::string cue;
    std::vector<std::string> environment;
};

// A tap of the key between two presents, as at a low frame rate: its
// press and release both wait in the event queue for the next present.
inline void PushKeyTap(SDL_Scancode key)
{
    for (bool down : {true, false}) {
        SDL_Event event = {};
        event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        event.key.scancode = key;
        event.key.down = down;
        ASSERT_TRUE(SDL_PushEvent(&event));
    }
}

} // namespace zvmodern
