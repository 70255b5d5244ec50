// Decoding a file with the real ffmpeg (found through PATH), for cross-checks
// of our own decoders against an outside one.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

namespace zvtest {

// Lets ffmpeg pick the demuxer and decoder for path and returns the decoded
// samples as signed 16-bit, channels interleaved; false (with ffmpeg's
// messages in error) when ffmpeg fails or is missing.
bool FfmpegDecodeS16(const std::string &path, std::vector<int16_t> *samples, std::string *error);

// Signal-to-noise ratio in dB of test against reference over their common
// length; +infinity when they are identical.
double SnrDb(const std::vector<int16_t> &reference, const std::vector<int16_t> &test);

} // namespace zvtest
