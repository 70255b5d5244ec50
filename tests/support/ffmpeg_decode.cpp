/*
 * Runs the ffmpeg found through PATH as a child process to decode a file into raw bytes, and
 * scores decoded data with signal-to-noise measures. RunFfmpeg builds the command line, runs it in
 * a temporary folder through RunChild, and reads the output file back. The two decoders differ
 * only in the output options they pass and in how they take the bytes.
 */
#include "tests/support/ffmpeg_decode.h"

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace zvtest {

namespace {

// Runs ffmpeg on path with the output options given, into a file of a
// temporary folder, and returns that file's bytes.
bool RunFfmpeg(const std::string &path, const std::vector<std::string> &outputOptions, std::string *bytes,
               std::string *error)
{
    TempDir dir;
    const std::string output = dir.sub("decoded.raw");
    // execve does not search PATH, so sh finds ffmpeg; "sh" becomes $0 and the remaining strings
    // become "$@", passed through without shell parsing. -y overwrites the output file, and
    // -nostdin keeps ffmpeg from reading input.
    std::vector<std::string> shell = {"-c", "exec ffmpeg \"$@\"", "sh", "-hide_banner", "-nostdin", "-loglevel",
                                      "error", "-y", "-i", path};
    shell.insert(shell.end(), outputOptions.begin(), outputOptions.end());
    shell.push_back(output);
    const char *pathVariable = getenv("PATH");
    // The child gets only PATH, which falls back to /usr/bin:/bin when this process has none.
    ChildResult result = RunChild("/bin/sh", shell,
                                  {std::string("PATH=") + (pathVariable != nullptr ? pathVariable : "/usr/bin:/bin")},
                                  dir.path());
    if (result.status != 0) {
        *error = "ffmpeg exited with " + std::to_string(result.status) + ": " + result.err;
        return false;
    }
    *bytes = ReadFile(output);
    return true;
}

} // namespace

bool FfmpegDecodeS16(const std::string &path, std::vector<int16_t> *samples, std::string *error)
{
    std::string bytes;
    if (!RunFfmpeg(path, {"-f", "s16le", "-acodec", "pcm_s16le"}, &bytes, error)) {
        return false;
    }
    // Two bytes make a sample; an odd trailing byte is dropped.
    samples->resize(bytes.size() / 2);
    memcpy(samples->data(), bytes.data(), samples->size() * 2);
    return true;
}

bool FfmpegDecodeRgb24(const std::string &path, std::vector<uint8_t> *pixels, std::string *error)
{
    std::string bytes;
    if (!RunFfmpeg(path, {"-map", "0:v:0", "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24"},
                   &bytes, error)) {
        return false;
    }
    pixels->assign(bytes.begin(), bytes.end());
    return true;
}

double PsnrDb(const uint8_t *reference, const uint8_t *test, size_t bytes)
{
    double noise = 0.0;
    for (size_t i = 0; i < bytes; i++) {
        double d = (double)reference[i] - (double)test[i];
        noise += d * d;
    }
    // 10 log10(255² / mean squared error), computed as 255² · bytes / total squared error.
    // Example: every byte off by 1 gives 10 log10(65025) ≈ 48.1 dB.
    return noise == 0.0 ? INFINITY : 10.0 * log10(255.0 * 255.0 * (double)bytes / noise);
}

double SnrDb(const std::vector<int16_t> &reference, const std::vector<int16_t> &test)
{
    // Only the common length is compared, so extra samples in either vector are ignored; a silent
    // reference with any difference gives log10(0), minus infinity.
    size_t n = reference.size() < test.size() ? reference.size() : test.size();
    double signal = 0.0;
    double noise = 0.0;
    for (size_t i = 0; i < n; i++) {
        double d = (double)reference[i] - (double)test[i];
        signal += (double)reference[i] * reference[i];
        noise += d * d;
    }
    return noise == 0.0 ? INFINITY : 10.0 * log10(signal / noise);
}

} // namespace zvtest
