// Files for the fuzz targets whose parsers open paths. A private folder
// "zv-fuzz-NAME-PID" in the temporary folder ($TMPDIR; else /dev/shm, else
// /tmp), removed with everything in it when the process exits. A run that
// dies on a crash or a timeout cannot remove its own, so every call first
// removes the folders of processes that are gone: a crash leaves its folder
// behind only until the next run.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Writes the folder's path into out; 1 when it exists and is empty. A
// process has one such folder: a later call empties it again.
int FuzzTempFolder(const char *name, char *out, size_t size);

// A memory file holding the bytes, opened by a path ("/proc/self/fd/N",
// written into path) as the readers open any file. The descriptor, which
// the caller closes, or -1.
int FuzzMemoryFile(const uint8_t *data, size_t size, char *path, size_t pathSize);
