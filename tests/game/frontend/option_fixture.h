// A frame being queued for the option pages: the menu records cleared, the
// pad layer at its start values with a usable digital pad, the cue log
// empty; the pad layer and the page are put back afterwards.
#pragma once

#include "game/menu/frontend_scenes.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/frontend/option_cue_log.h"

namespace zvtest {

class OptionTest : public FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        ResetOptionState();
    }
    void TearDown() override
    {
        ResetPadState();
        g_GameMode = 0;
        FrameContextTest::TearDown();
    }
    static void ResetOptionState(void)
    {
        MenuRuntimeReset();
        ResetPadState();
        g_PadType = kPadTypeDigital;
        g_PadValidation.state = kPadUsable;
        PlayedCues().clear();
    }
};

} // namespace zvtest
