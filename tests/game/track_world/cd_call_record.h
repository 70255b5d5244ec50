// The game's CD music calls as the scenes make them: each call is written
// down with the scene timer of its frame, then goes on to the real one.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace cdrecord {

struct CdCall {
    std::string name; // "request", "start", "pause", "reset", "fade"
    int32_t value;    // the track or the fade; 0 for the others
    int32_t scene;    // g_SceneId and g_SceneTimer when it was made
    int32_t timer;
};

std::vector<CdCall> &Calls(void);
// The calls of that name, in order.
std::vector<CdCall> Named(const char *name);

} // namespace cdrecord
