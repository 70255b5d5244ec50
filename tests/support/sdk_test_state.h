// Puts every piece of the SDK layer's process-wide state back to its start,
// so SDK tests do not depend on their order. Header only: the support
// library does not link the SDK; include it from tests that do.
#pragma once

#include "tesk/src/platform/plat_unix.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libetc.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"
#include "tesk/src/tesk/tesk.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tests/support/test_environment.h"

namespace zvtest {

inline void ResetSdkState(void)
{
    tesk_logLevel = kTeskLogDebug;
    Tesk_ResetNoticesForTests();
    Tesk_PadsResetForTests();
    Tesk_EventsResetForTests();
    Tesk_RcntResetForTests();
    Tesk_FileSearchResetForTests();
    Tesk_AdjustPathCB(nullptr);
    Tesk_GpuResetForTests();
    Tesk_GteResetForTests();
}

// A hermetic test (its own working directory) on a fresh SDK layer.
class SdkTest : public HermeticTest {
protected:
    void SetUp() override
    {
        HermeticTest::SetUp();
        ResetSdkState();
    }
    void TearDown() override
    {
        ResetSdkState();
        HermeticTest::TearDown();
    }
};

} // namespace zvtest
