// The sound cues played since the last Clear, seen through the linker's
// wrap of PlaySoundCue (the real cue still plays).
#pragma once

#include <stdint.h>
#include <vector>

namespace zvtest {

std::vector<int32_t> &PlayedCues(void);

} // namespace zvtest
