// sox's "stat" effect over one channel of a sound file: the amplitudes and
// the rough frequency of a stretch, from the tool itself.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace zvtest {

struct SoxStat {
    double maximum = 0;
    double minimum = 0;
    double rms = 0;
    double frequency = 0;
};

// input: sox's arguments naming the file (with its format options when it
// is raw). The first channel, from start for length seconds (length 0: to
// the end), through the effects given (such as a low-pass that keeps ADPCM
// noise from counting as crossings). False with the reason when sox fails
// or says something else.
bool RunSoxStat(const std::vector<std::string> &input, double start, double length, SoxStat *out,
                std::string *error, const std::vector<std::string> &effects = {});

// The arguments for a raw file of 44,100 Hz stereo signed 16-bit frames.
std::vector<std::string> SoxRawStereoInput(const std::string &path);

// Writes interleaved stereo frames as that raw file; false when it cannot.
bool WriteRawStereo(const std::string &path, const std::vector<int16_t> &samples);

} // namespace zvtest
