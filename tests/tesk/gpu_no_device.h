// The GPU backend's CPU side in a program without a GPU device: a hermetic
// test on fresh drawing state and switches and an empty batch. A flush
// finds no device there and drops the batch, which the GPU counters count.
#pragma once

#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tests/support/test_environment.h"

namespace zvtest {

class GpuNoDeviceTest : public HermeticTest {
protected:
    // Batches flushed (and so dropped) since the process began.
    static int DroppedBatches() { return (int)g_gpuCounters.droppedBatches; }

    void SetUp() override
    {
        HermeticTest::SetUp();
        Tesk_ResetNoticesForTests();
        Draw_ResetSwitchesForTests();
        Draw_ResetStateForTests();
        Draw_ResetBuffer();
    }
    void TearDown() override
    {
        Draw_ResetBuffer();
        Draw_ResetStateForTests();
        HermeticTest::TearDown();
    }
};

} // namespace zvtest
