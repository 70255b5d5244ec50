// Typed readers over the settings store that report a bad value once, where
// it is read, and fall back to the caller's default.
#pragma once

// The float setting `key` when it is a whole finite number text in min..max,
// with nothing after the number.
// An absent or empty value gives `fallback` silently; anything else is
// reported on stderr and also gives `fallback`.
float ConfigFloat(const char *key, float fallback, float min, float max);
