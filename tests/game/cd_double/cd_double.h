// A recording double of the CD library calls the CD music makes: every
// call is written down, commands can be refused and the status after a
// command can be set, which the emulated drive never does.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace cddouble {

struct Double {
    std::vector<std::string> calls;
    int refuseControls = 0;   // the next this many CdControl calls answer 0
    std::vector<int> statuses; // what the next CdSync calls answer, then statusAfter
    int statusAfter = 2;       // complete
    int tocCount = 17;         // tracks the table of contents reports
    int lastSearchTrack = 17;  // DsSearchFile finds tracks 2..this
    int playing = 0;
    int ended = 0;
    std::vector<int> syncModes;
};

extern Double g_double;
void Reset(void);

} // namespace cddouble
