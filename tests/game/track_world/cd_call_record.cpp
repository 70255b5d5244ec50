/*
 * Wraps the game's CD music functions so each call is appended to one shared list, with its name,
 * argument and the current g_SceneId and g_SceneTimer, before it reaches the real function; tests
 * clear the list through Calls() and read it back with Named().
 */
#include "tests/game/track_world/cd_call_record.h"

#include "game/scene/scene_state.h"

namespace cdrecord {

std::vector<CdCall> &Calls(void)
{
    // A function-local static, so the list exists before the first wrapped call, and it keeps
    // growing until a caller clears it.
    static std::vector<CdCall> s_calls;
    return s_calls;
}

std::vector<CdCall> Named(const char *name)
{
    std::vector<CdCall> out;
    for (const CdCall &call : Calls()) {
        if (call.name == name) {
            out.push_back(call);
        }
    }
    return out;
}

static void Note(const char *name, int32_t value)
{
    Calls().push_back({name, value, g_SceneId, g_SceneTimer});
}

} // namespace cdrecord

extern "C" void __real__Z14RequestCdTracki(int32_t track);
// Under the linker's wrap convention, calls to the mangled symbol land here, and __real__ reaches
// the game's own function.
extern "C" void __wrap__Z14RequestCdTracki(int32_t track)
{
    cdrecord::Note("request", track);
    __real__Z14RequestCdTracki(track);
}

extern "C" void __real__Z12StartCdAudiov(void);
extern "C" void __wrap__Z12StartCdAudiov(void)
{
    cdrecord::Note("start", 0);
    __real__Z12StartCdAudiov();
}

extern "C" void __real__Z12PauseCdAudiov(void);
extern "C" void __wrap__Z12PauseCdAudiov(void)
{
    cdrecord::Note("pause", 0);
    __real__Z12PauseCdAudiov();
}

extern "C" void __real__Z17ResetCdAudioStatev(void);
extern "C" void __wrap__Z17ResetCdAudioStatev(void)
{
    cdrecord::Note("reset", 0);
    __real__Z17ResetCdAudioStatev();
}

extern "C" int32_t __real__Z17StartCdVolumeFadei(int32_t n);
extern "C" int32_t __wrap__Z17StartCdVolumeFadei(int32_t n)
{
    cdrecord::Note("fade", n);
    return __real__Z17StartCdVolumeFadei(n);
}
