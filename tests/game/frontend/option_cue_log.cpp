/*
 * Records each sound cue played in a static list, then hands the cue on to the real PlaySoundCue
 * through the linker's wrap.
 */
#include "tests/game/frontend/option_cue_log.h"

extern "C" void __real__Z12PlaySoundCuei(int32_t cue);

extern "C" void __wrap__Z12PlaySoundCuei(int32_t cue)
{
    zvtest::PlayedCues().push_back(cue);
    __real__Z12PlaySoundCuei(cue);
}

namespace zvtest {

std::vector<int32_t> &PlayedCues(void)
{
    // Being a function-local static, the log exists on first use and keeps its cues until a caller
    // clears it.
    static std::vector<int32_t> s_cues;
    return s_cues;
}

} // namespace zvtest
