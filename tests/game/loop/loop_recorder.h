// Recording stand-ins for everything the main loop, the dispatcher and the
// boot logo call, with knobs that decide what they answer.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

namespace zvtest {

struct LoopRecorder {
    std::vector<std::string> calls;
    std::vector<int32_t> vsyncAnswers; // VSync(1) answers in turn; then 0xFFFF
    size_t vsyncNext = 0;
    int32_t thresholdDuringWait = -1;  // stored into g_FrameSyncThreshold by the wait hook
    int32_t assetGeneration = 0;
    int loadComplete = 0;
    int shouldExit = 0;
    int handlerCalls = 0;              // scene handlers of the stand-ins that ran
};

extern LoopRecorder g_loop;

// Clears the record and the knobs.
void ResetLoopRecorder(void);

} // namespace zvtest
