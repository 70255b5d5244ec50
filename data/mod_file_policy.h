// Which files a mod may hold and how they are opened. Every mod input is
// opened below the mods root without following links, as a regular file,
// with its size checked against the caller's cap before it is read.
#pragma once

#include "data/asset_path.h"

#include <stddef.h>
#include <stdint.h>

enum ModFileClass : int32_t {
    kModFileOther = 0,
    kModFileRaw = 1,
    kModFileTexture = 2,
    kModFileMesh = 3,
    kModFileManifest = 4,
    kModFileAudio = 5,
};

enum {
    kModSnapshotFileMax = 128 * 1024 * 1024,
    kModSnapshotTotalMax = 1 << 30,
    kModOpenPathMax = 1100,
};

int32_t ModFileClassify(const char *path);
int ModFileWriteExclusive(const char *path, const void *data, size_t length);
int32_t ModFileDisposition(const char *path, int32_t flags);
int ModDirectoryAllowed(const char *path);
int ModFileSnapshotMatches(const char *a, const char *b);
int ModFileSnapshotCopy(const char *source, const char *destination, uint64_t *total);

enum ModOpenResult : int32_t {
    kModOpenOk = 1,
    kModOpenMissing = 0,  // no such file (or a folder on the way is missing)
    kModOpenRefused = -1, // a link, not a regular file, a bad name or an I/O error
    kModOpenTooLarge = -2,
};

// Opens root + "/" + relative for reading. relative must be a safe relative
// path; each folder on the way and the file itself are opened without
// following links (the root itself may be a link: it is the user's own
// setting). The file must be regular (a FIFO is refused without blocking)
// and at most cap bytes. On kModOpenOk *fd is a descriptor the caller
// closes and *size the file's size. A refused open leaves errno ELOOP for
// a link on the way and EINVAL for a file that is not regular.
int32_t ModFileOpenBelow(const char *root, const char *relative, uint64_t cap, int *fd, uint64_t *size);
// Reads the whole file opened as above into a new buffer with a NUL after
// it (the caller frees it). Same results; a short read is kModOpenRefused.
int32_t ModFileReadBelow(const char *root, const char *relative, uint64_t cap, char **data, uint64_t *size);
