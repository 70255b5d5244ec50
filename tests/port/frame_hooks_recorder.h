// Recording stand-ins for everything the frame hooks call, with knobs that
// decide what they answer.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace zvtest {

struct HookRecorder {
    std::vector<std::string> calls;
    int overlayOpenPasses = 0; // how many more times the overlay reports open
    int modernEnabled = 0;
    int captureSucceeds = 0;
    int scenarioExit = 0;
    int modGeneration = 0;
    std::set<int> existingAssets;
};

extern HookRecorder g_hookRecorder;

} // namespace zvtest
