/*
 * Replaces SDL's log output function with one that appends each line and its priority to m_lines
 * for as long as the object lives, then restores the previous function and its data on
 * destruction.
 */
#include "tests/support/sdk_log_capture.h"

#include <SDL3/SDL_log.h>

namespace zvtest {

// data is the m_lines vector given at registration; the log category is ignored.
static void CaptureLine(void *data, int, SDL_LogPriority priority, const char *message)
{
    static_cast<std::vector<SdkLogLine> *>(data)->push_back({(int)priority, message});
}

SdkLogCapture::SdkLogCapture()
{
    SDL_LogOutputFunction previous = nullptr;
    SDL_GetLogOutputFunction(&previous, &m_previousData);
    m_previousFunction = reinterpret_cast<void *>(previous);
    SDL_SetLogOutputFunction(CaptureLine, &m_lines);
}

SdkLogCapture::~SdkLogCapture()
{
    SDL_SetLogOutputFunction(reinterpret_cast<SDL_LogOutputFunction>(m_previousFunction), m_previousData);
}

int SdkLogCapture::count(const std::string &text) const
{
    int found = 0;
    for (const SdkLogLine &line : m_lines) {
        // A line containing the text several times still adds only one.
        found += line.text.find(text) != std::string::npos;
    }
    return found;
}

} // namespace zvtest
