// Puts every read-once cache of the port back to its start state.
#pragma once

#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "port/content_options.h"
#include "port/frame_hooks.h"
#include "port/timing_control.h"
#include "tests/support/test_environment.h"

namespace zvtest {

inline void ResetPortState(void)
{
    RuntimeConfigReset();
    PortConfigResetForTests();
    ContentOptionsResetForTests();
    PortFrameHooksResetForTests();
    TimingResetForTests();
}

class PortTest : public HermeticTest {
protected:
    void SetUp() override
    {
        HermeticTest::SetUp();
        ResetPortState();
    }
    void TearDown() override
    {
        ResetPortState();
        HermeticTest::TearDown();
    }
};

} // namespace zvtest
