/*
 * Reads the player file as newline-separated lines and takes values from "enabled=" and "gain="
 * lines. A later line overrides an earlier one. A line longer than 63 bytes is skipped whole, and
 * a gain outside 0..100 is ignored.
 */
#include "port/force_feedback.h"

#include <string.h>

// The limit excludes the terminator; the line buffer holds 64 bytes.
enum { kPlayerLineLimit = 63 };

// "enabled=%d" or "gain=%d" as sscanf reads them: white space before the
// number, anything after it.
static int ReadLineNumber(const char *line, const char *prefix, int64_t *out)
{
    size_t length = strlen(prefix);
    if (strncmp(line, prefix, length) != 0) {
        return 0;
    }
    const char *p = line + length;
    // These are the characters that isspace accepts in the C locale.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        p++;
    }
    int negative = *p == '-';
    if (*p == '-' || *p == '+') {
        p++;
    }
    if (*p < '0' || *p > '9') {
        return 0;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        // Digits past 2^40 are read but not added, so a huge number stays large without
        // overflowing and then fails the gain range check.
        if (value < (int64_t)1 << 40) {
            value = value * 10 + (*p - '0');
        }
    }
    *out = negative ? -value : value;
    return 1;
}

void ForceFeedbackParsePlayerFile(const uint8_t *data, uint64_t size, int32_t *enabled, int32_t *percent)
{
    if (data == nullptr || enabled == nullptr || percent == nullptr) {
        return;
    }
    uint64_t at = 0;
    while (at < size) {
        const uint8_t *newline = (const uint8_t *)memchr(data + at, '\n', (size_t)(size - at));
        uint64_t end = newline != nullptr ? (uint64_t)(newline - data) : size;
        uint64_t length = end - at;
        // A trailing '\r' is kept in the line; "gain=50\r" still reads 50 because parsing stops at
        // the first non-digit.
        if (length <= kPlayerLineLimit) {
            char line[kPlayerLineLimit + 1];
            memcpy(line, data + at, (size_t)length);
            line[length] = '\0';
            int64_t value = 0;
            if (ReadLineNumber(line, "enabled=", &value)) {
                *enabled = value != 0;
            } else if (ReadLineNumber(line, "gain=", &value) && value >= 0 && value <= 100) {
                *percent = (int32_t)value;
            }
        }
        // A last line without a newline ends at size, which puts at past size and ends the loop.
        at = end + 1;
    }
}
