// Strict JSON for mod files: yyjson's strict defaults, and by hand the two
// things it lets through, duplicate keys and NUL bytes inside strings.
#pragma once

#include <yyjson.h>

#include <stddef.h>
#include <stdint.h>

// Parses text of length bytes; null when it is not JSON.
yyjson_doc *ModJsonRead(const char *text, size_t length);
// An object of at most maxMembers members whose keys are strings without
// NUL, all different.
int ModJsonUniqueObject(yyjson_val *value, size_t maxMembers);
// The value is a string without NUL; its text, else null.
const char *ModJsonString(yyjson_val *value);
// 1 for 64 lowercase hexadecimal digits.
int ModJsonSha256Text(const char *text);
