// One menu-mode frame as the main loop would run it: both ordering tables
// of the current frame context cleared, the write pointer at the buffer's
// start, the pad record written, then UpdateMenuMode.
#pragma once

#include <stdint.h>

namespace zvtest {

void RunMenuFrame(uint16_t held, uint16_t pressed, uint16_t repeat);

} // namespace zvtest
