/*
 * Builds a sox command that mixes the input down to one channel, trims a stretch, applies any
 * extra effects and ends with the stat effect. It runs sox through /bin/sh with only PATH in the
 * environment and parses the figures that stat prints on standard error. The writers put
 * interleaved int16 samples into a headerless raw file or a 44-byte-header WAV file.
 */
#include "tests/support/sox_stat.h"

#include "tests/support/child_process.h"

#include <stdio.h>
#include <stdlib.h>

namespace zvtest {

bool RunSoxStat(const std::vector<std::string> &input, double start, double length, SoxStat *out,
                std::string *error, const std::vector<std::string> &effects, int channel)
{
    // PATH is passed on so sh can find sox; when it is unset the child gets /usr/bin:/bin.
    const char *pathVariable = getenv("PATH");
    // With sh -c, "$@" hands the remaining arguments to sox unchanged, and "sh" fills $0 so the
    // first input argument lands in $1.
    std::vector<std::string> arguments = {"-c", "exec sox \"$@\"", "sh"};
    arguments.insert(arguments.end(), input.begin(), input.end());
    // For channel 2, start 0.5 and length 2, this yields "-n remix 2 trim 0.500000 2.000000",
    // since to_string prints six decimals.
    arguments.insert(arguments.end(), {"-n", "remix", std::to_string(channel), "trim", std::to_string(start)});
    // A length of zero or below leaves trim open-ended, so the stat covers the input to its end.
    if (length > 0) {
        arguments.push_back(std::to_string(length));
    }
    arguments.insert(arguments.end(), effects.begin(), effects.end());
    arguments.push_back("stat");
    ChildResult result = RunChild(
        "/bin/sh", arguments, {std::string("PATH=") + (pathVariable != nullptr ? pathVariable : "/usr/bin:/bin")}, "/");
    if (result.status != 0) {
        *error = "sox exited with " + std::to_string(result.status) + ": " + result.err;
        return false;
    }
    // Finds the label in the stat output, then the first colon after it, and reads the number that
    // follows.
    auto field = [&](const char *name, double *value) {
        size_t at = result.err.find(name);
        if (at == std::string::npos) {
            return false;
        }
        at = result.err.find(':', at);
        return at != std::string::npos && sscanf(result.err.c_str() + at + 1, "%lf", value) == 1;
    };
    // Every one of the four figures must parse; otherwise the whole output becomes the error text.
    if (!field("Maximum amplitude", &out->maximum) || !field("Minimum amplitude", &out->minimum) ||
        !field("RMS     amplitude", &out->rms) || !field("Rough   frequency", &out->frequency)) {
        *error = "unexpected sox output: " + result.err;
        return false;
    }
    return true;
}

bool RunSoxStat(const std::string &path, double start, double length, SoxStat *out, std::string *error, int channel)
{
    return RunSoxStat(std::vector<std::string>{path}, start, length, out, error, {}, channel);
}

std::vector<std::string> SoxRawStereoInput(const std::string &path)
{
    return {"-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2", "-L", path};
}

bool WriteRawStereo(const std::string &path, const std::vector<int16_t> &samples)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // Samples are written as the host stores them, two bytes each; success needs every sample
    // written and the close to succeed.
    const bool written = fwrite(samples.data(), 2, samples.size(), file) == samples.size();
    return fclose(file) == 0 && written;
}

int WriteStereoWav(const std::string &path, const std::vector<int16_t> &frames)
{
    // Sample data size in bytes, two per sample: 1000 samples give 2000, so the RIFF size field
    // becomes 2036.
    const uint32_t data = (uint32_t)(frames.size() * 2);
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0,
                          2,   0,   0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    // Fills the two size fields least significant byte first.
    for (int i = 0; i < 4; i++) {
        header[4 + i] = (uint8_t)((data + 36) >> (8 * i));
        header[40 + i] = (uint8_t)(data >> (8 * i));
    }
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    const int ok = fwrite(header, 1, sizeof(header), file) == sizeof(header) &&
                   fwrite(frames.data(), 2, frames.size(), file) == frames.size();
    return fclose(file) == 0 && ok;
}

} // namespace zvtest
