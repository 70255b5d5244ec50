// Measuring sound with sox's "stat" effect: the amplitudes and the rough
// frequency of one channel of a stretch of a file, from the tool itself;
// and writers of 44,100 Hz stereo signed 16-bit frames as a raw file or a
// WAV file.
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

// input: sox's arguments naming the file (with its format options when it
// is raw). Channel 1 (left) or 2 (right), from start for length seconds
// (length 0: to the end), through the effects given (such as a low-pass
// that keeps ADPCM noise from counting as crossings). False with the reason
// when sox fails or says something else.
bool RunSoxStat(const std::vector<std::string> &input, double start, double length, SoxStat *out,
                std::string *error, const std::vector<std::string> &effects = {}, int channel = 1);
// The same for a file whose header names its format.
bool RunSoxStat(const std::string &path, double start, double length, SoxStat *out, std::string *error,
                int channel = 1);

// The arguments for a raw file of 44,100 Hz stereo signed 16-bit frames.
std::vector<std::string> SoxRawStereoInput(const std::string &path);

// Writes interleaved stereo frames as that raw file; false when it cannot.
bool WriteRawStereo(const std::string &path, const std::vector<int16_t> &samples);
// Writes interleaved stereo frames as a WAV file; 1, or 0 when it cannot.
int WriteStereoWav(const std::string &path, const std::vector<int16_t> &frames);

} // namespace zvtest
