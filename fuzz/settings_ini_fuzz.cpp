// The INI reader of the settings file "zorv-port.ini" and of scenario files
// over arbitrary text, read from a memory file opened by path as the reader
// opens any. The store is emptied before each input; what a file stores can
// be no more than its lines, and every setting the program knows reads back
// as a value that fits its slot and as a number within the bounds asked.
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"
#include "port/base/runtime_config.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

// Seeds: a settings file that sets every known key under its section, a
// scenario-like file of keys outside any section, and one with the comments,
// CRLF line ends, spaces, empty values and a last line without a newline
// the reader must take.
static void MakeSeeds(FuzzSeedSink *sink)
{
    std::string settings = "; zorv-port.ini\n";
    std::string section;
    for (int i = 0; i < kRuntimeConfigAliasCount; i++) {
        const std::string key = kEnvironmentAliases[i].key;
        const size_t dot = key.find('.');
        const std::string group = dot == std::string::npos ? "" : key.substr(0, dot);
        if (group != section) {
            settings += "\n[" + group + "]\n";
            section = group;
        }
        settings += key.substr(dot == std::string::npos ? 0 : dot + 1) + " = " + std::to_string(i % 3) + "\n";
    }
    std::string scenario;
    for (int i = 0; i < kRuntimeConfigAliasCount; i += 7) {
        scenario += std::string(kEnvironmentAliases[i].key) + "=" + (i % 2 ? "yes" : "off") + "\n";
    }
    const std::string odd = "# comment\r\n  [ video ]  \r\nrenderer = classic # note\r\nempty =\r\n\r\n[]\r\n"
                            "top = level\r\nlast = no newline";
    for (const std::string &seed : {settings, scenario, odd}) {
        FuzzSeedAdd(sink, seed.data(), seed.size());
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char path[64];
    int fd = FuzzMemoryFile(data, size, path, sizeof(path));
    if (fd < 0) {
        return 0;
    }
    RuntimeConfigReset();
    const int stored = LoadIni(path);
    close(fd);
    uint64_t lines = size > 0 ? 1 : 0;
    for (size_t i = 0; i + 1 < size; i++) {
        lines += data[i] == '\n';
    }
    if (stored < 0 || (uint64_t)stored > lines) {
        __builtin_trap();
    }
    for (const EnvironmentAlias &alias : kEnvironmentAliases) {
        const char *value = RuntimeConfigGet(alias.key);
        if (value != nullptr && strnlen(value, kRuntimeConfigValueSize) >= kRuntimeConfigValueSize) {
            __builtin_trap();
        }
        const int32_t number = RuntimeConfigInt(alias.key, 5, -3, 40);
        if (number < -3 || number > 40) {
            __builtin_trap();
        }
        RuntimeConfigEnabled(alias.key);
    }
    return 0;
}
