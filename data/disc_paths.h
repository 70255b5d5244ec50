// Disc image files: kinds by extension, raw sector reads, the remembered
// path, and discovery of an image in a folder.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum { kDiscPathSize = 4096 };

int DiscPathIsCue(const char *path);
int DiscPathIsChd(const char *path);
int DiscPathIsBin(const char *path);
int DiscPathIsSupportedImage(const char *path);

// A file of raw 2352-byte sectors; sector n is at offset + n * 2352.
struct DiscRawSource {
    int fd;
    int64_t offset;
};

int DiscRawFileReadSector(const DiscRawSource *source, int32_t sector, uint8_t *buffer);

// A whole write of a descriptor, across short counts and interruptions; 1
// when every byte moved (whole reads: Tesk_ReadAt).
int DiscWriteAll(int fd, const void *data, size_t size);

// The remembered image path: one line in a small file.
int DiscReadSavedPath(const char *file, char *out, size_t size);
int DiscWriteSavedPath(const char *file, const char *path);

// 1 when both paths can be examined and name the same file.
int DiscPathsReferToSameFile(const char *a, const char *b);

// Tries the images of a folder in a fixed order (names sorted; a CUE sheet
// before a CHD before a BIN) until try answers 1; the winner stays in out.
typedef int (*DiscTryImage)(void *user, const char *path);
int DiscDiscoverImage(const char *directory, char *out, size_t size, DiscTryImage tryImage, void *user);
