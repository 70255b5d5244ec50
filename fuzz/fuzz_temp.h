// A private folder for a fuzz target's files: "zv-fuzz-NAME-PID" in the
// temporary folder ($TMPDIR, else /tmp), removed with everything in it when
// the process exits. A run that dies on a crash or a timeout cannot remove
// its own, so every call first removes the folders of processes that are
// gone: a crash leaves its folder behind only until the next run.
#pragma once

#include <stddef.h>

// Writes the folder's path into out; 1 when it exists and is empty. A
// process has one such folder: a later call empties it again.
int FuzzTempFolder(const char *name, char *out, size_t size);
