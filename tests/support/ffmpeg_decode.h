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

// Lets ffmpeg pick the demuxer and decoder for path and returns the frames
// of its first video stream as packed RGB, every decoded frame once.
bool FfmpegDecodeRgb24(const std::string &path, std::vector<uint8_t> *pixels, std::string *error);

// Peak signal-to-noise ratio in dB of two 8-bit pictures of equal size;
// +infinity when they are identical.
double PsnrDb(const uint8_t *reference, const uint8_t *test, size_t bytes);

// Signal-to-noise ratio in dB of test against reference over their common
// length; +infinity when they are identical.
double SnrDb(const std::vector<int16_t> &reference, const std::vector<int16_t> &test);

} // namespace zvtest
