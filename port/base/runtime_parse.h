// The one strict integer reader every setting goes through.
#pragma once

#include <stdint.h>

int RuntimeParseInt(const char *text, int base, int32_t min, int32_t max, int32_t *out);

// Locale-independent float reader: 1 and the value when the text is a finite
// number in min..max followed only by white space; 0 and nothing written else.
int ParseFloat(const char *text, float *out, float min, float max);

// White space as the settings formats know it: space, \t, \n, \v, \f, \r.
int RuntimeIsSpace(char c);
