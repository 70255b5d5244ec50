// The user's disc image: choosing it, opening it and what start-up asks of it.
#pragma once

#include <stddef.h>

// A fingerprint is "sha256:" and 64 hexadecimal digits.
enum { kHostDiscFingerprintSize = 72 };

int HostInitDisc(void);
int HostDumpArchive(const char *path, char *digest);
int HostDiscFingerprint(char *out);
const char *HostDiscRegion(void);
