// Collects the SDK layer's log lines (through SDL's log) while it lives.
#pragma once

#include <string>
#include <vector>

namespace zvtest {

struct SdkLogLine {
    int priority; // SDL_LogPriority
    std::string text;
};

class SdkLogCapture {
public:
    SdkLogCapture();
    ~SdkLogCapture();
    SdkLogCapture(const SdkLogCapture &) = delete;
    SdkLogCapture &operator=(const SdkLogCapture &) = delete;

    const std::vector<SdkLogLine> &lines() const { return m_lines; }
    // How many captured lines contain the text.
    int count(const std::string &text) const;
    void clear() { m_lines.clear(); }

private:
    std::vector<SdkLogLine> m_lines;
    void *m_previousFunction;
    void *m_previousData;
};

} // namespace zvtest
