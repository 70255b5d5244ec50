// Measuring rendered sound with sox: 16-bit stereo 44,100 Hz frames written
// as a WAV file, and sox's statistics of one channel of a stretch of it.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

namespace zvtest {

struct SoxStat {
    double maximum = 0;
    double minimum = 0;
    double rms = 0;
    double frequency = 0; // sox's rough frequency
};

// channel 1 (left) or 2 (right); start and length in seconds.
bool RunSoxStat(const std::string &path, double start, double length, SoxStat *out, std::string *error,
                int channel = 1);
// 1, or 0 when the file cannot be written.
int WriteStereoWav(const std::string &path, const std::vector<int16_t> &frames);

} // namespace zvtest
