// What the renderer's window tests share: a fixture that resets the
// renderer's settings, the published captures, the diagnostics' state and
// the runtime settings around each test and shuts the renderer down after
// it; packets for a capture; and the grading formula, worked apart from the
// shader.
#pragma once

#include "modern/modern.h"
#include "modern/modern_diagnostics.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "tests/support/test_environment.h"
#include "tests/window/window_test_kit.h"

#include <math.h>
#include <stdint.h>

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

// One channel of an RGB pixel graded: saturation 1.16 about the luma
// (0.299, 0.587, 0.114), then contrast 1.04 about mid grey, clamped.
inline int GradedChannel(const uint8_t *rgb, int channel)
{
    const double luma = (0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]) / 255.0;
    double c = luma + (rgb[channel] / 255.0 - luma) * 1.16;
    c = (c - 0.5) * 1.04 + 0.5;
    return (int)lround(fmin(fmax(c, 0.0), 1.0) * 255.0);
}

} // namespace zvmodern
