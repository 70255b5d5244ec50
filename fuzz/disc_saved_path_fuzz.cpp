// The remembered disc path over an arbitrary file. The input's first byte
// chooses the room the reader is given (2 to 256 bytes, or the program's
// own 4,096), the rest is the file, written into the target's private
// temporary folder. The reader answers the file's first line, whole, or
// nothing: a path with no NUL and no line end, of the room less one at
// most. What it answers is written again as the program writes it and must
// read back the same.
//
// Bound: an input is one file of at most its own size, read once (and a
// path read back once more).
#include "data/disc_paths.h"
#include "fuzz/fuzz_exact_buffer.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

std::string s_file;
std::string s_written;

// Seeds: a path with its line end, one without, one with a CRLF and more
// lines, one that fills the program's room exactly, and one a byte too long.
void MakeSeeds(FuzzSeedSink *sink)
{
    const std::string longest(kDiscPathSize - 1, 'a');
    const std::string seeds[] = {
        std::string(1, '\xFF') + "/home/player/discs/zorv.cue\n",
        std::string(1, '\x20') + "/media/disc.chd",
        std::string(1, '\x40') + "C:/discs/zorv.bin\r\nsecond line\n",
        std::string(1, '\xFF') + "/" + longest.substr(1) + "\n",
        std::string(1, '\xFF') + "/" + longest,
    };
    for (const std::string &seed : seeds) {
        FuzzSeedAdd(sink, seed.data(), seed.size());
    }
}

void Fail(const char *what)
{
    fprintf(stderr, "disc_saved_path: %s\n", what);
    abort();
}

int WriteFile(const char *path, const uint8_t *data, size_t size)
{
    FILE *file = fopen(path, "wb");
    if (file == nullptr) {
        return 0;
    }
    const bool wrote = size == 0 || fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && wrote;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    char folder[4096];
    if (!FuzzTempFolder("disc-saved-path", folder, sizeof(folder))) {
        abort();
    }
    s_file = std::string(folder) + "/disc-path";
    s_written = std::string(folder) + "/written";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const size_t room = data[0] == 0xFF ? (size_t)kDiscPathSize : 2 + (size_t)data[0];
    if (!WriteFile(s_file.c_str(), data + 1, size - 1)) {
        Fail("the file could not be written");
    }
    // The line the file holds: up to its first CR or LF.
    const char *text = (const char *)data + 1;
    size_t line = 0;
    while (line < size - 1 && text[line] != '\r' && text[line] != '\n') {
        line++;
    }
    const bool expected = line > 0 && line < room && memchr(text, '\0', line) == nullptr;

    static FuzzExactBuffer s_out;
    char *out = (char *)FuzzExactBufferUse(&s_out, room);
    memset(out, 0x55, room);
    const int read = DiscReadSavedPath(s_file.c_str(), out, room);
    if (read != (expected ? 1 : 0)) {
        Fail(expected ? "a whole first line refused" : "a path answered where the file holds none");
    }
    if (!read) {
        if (out[0] != '\0') {
            Fail("a refusal left text behind");
        }
        return 0;
    }
    if (strlen(out) != line || memcmp(out, text, line) != 0) {
        Fail("the path answered is not the file's first line");
    }
    remove(s_written.c_str());
    static char s_back[kDiscPathSize];
    if (line < kDiscPathSize && (!DiscWriteSavedPath(s_written.c_str(), out) ||
                                 !DiscReadSavedPath(s_written.c_str(), s_back, sizeof s_back) ||
                                 strcmp(s_back, out) != 0)) {
        Fail("a path written does not read back");
    }
    return 0;
}
