/*
 * Strict text-to-number readers for settings. Each accepts only a whole, in-range value and
 * returns 0 without writing the output otherwise.
 */
#include "port/base/runtime_parse.h"

#include <errno.h>
#include <locale.h>
#include <math.h>
#include <stdlib.h>

int RuntimeIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int RuntimeParseInt(const char *text, int base, int32_t min, int32_t max, int32_t *out)
{
    if (text == nullptr || text[0] == '\0' || out == nullptr || max < min) {
        return 0;
    }
    char *end = nullptr;
    errno = 0;
    // strtol skips leading white space, but any trailing character, space included, is rejected
    // below.
    long value = strtol(text, &end, base);
    if (errno != 0 || end == text || *end != '\0') {
        return 0;
    }
    // Comparing in 64 bits rejects values such as "3000000000" when long is wider than int32_t,
    // instead of truncating them.
    if ((int64_t)value < (int64_t)min || (int64_t)value > (int64_t)max) {
        return 0;
    }
    *out = (int32_t)value;
    return 1;
}

// Settings files are written with a '.' decimal point whatever the user's
// locale says, so floats are read in the C locale.
static locale_t ParseCLocale(void)
{
    // The locale is created once, on the first call, and kept for the life of the process. If
    // creation fails, every ParseFloat call returns 0.
    static locale_t s_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return s_locale;
}

int ParseFloat(const char *text, float *out, float min, float max)
{
    if (text == nullptr || out == nullptr) {
        return 0;
    }
    locale_t locale = ParseCLocale();
    if (locale == (locale_t)0) {
        return 0;
    }
    char *end = nullptr;
    float value = strtof_l(text, &end, locale);
    if (end == text) {
        return 0;
    }
    while (RuntimeIsSpace(*end)) {
        end++;
    }
    // isfinite rejects "inf" and "nan", which strtof_l otherwise accepts.
    if (*end != '\0' || !isfinite(value) || value < min || value > max) {
        return 0;
    }
    *out = value;
    return 1;
}
