// One setting's text from a fuzz input of newline-separated values: up to
// the newline or the end, at most the settings store's longest value, cut at
// a NUL as a C string would be. *at moves past the newline.
#pragma once

#include "port/base/runtime_config.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

inline std::string FuzzSettingLine(const uint8_t *data, size_t size, size_t *at)
{
    std::string line;
    while (*at < size && data[*at] != '\n' && data[*at] != '\0') {
        if (line.size() + 1 < kRuntimeConfigValueSize) {
            line.push_back((char)data[*at]);
        }
        (*at)++;
    }
    while (*at < size && data[*at] != '\n') {
        (*at)++;
    }
    if (*at < size) {
        (*at)++;
    }
    return line;
}
