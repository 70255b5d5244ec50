// The one rule for relative file paths read from outside texts (mod
// manifests, texture patch lists, native asset catalogs). It stands alone
// so that the material library below the data layer can use it too.
#pragma once

#include <stddef.h>

// Safe relative file path: non-empty; no byte 0..31, ':', '\\' or 127; no
// empty, "." or ".." segment between '/' separators.
int AssetPathIsRelativeFile(const char *text, size_t length);
