// The game archive ZORV.BIN and the movie file ZORV.STR on the data track:
// byte ranges of the archive, its index, movie sectors, the dump tool and
// the fingerprint.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kArchiveIndexEntries = 135,
    kArchiveIndexBytes = kArchiveIndexEntries * 8,
    kArchiveMaxStartSector = 0x1FFFFF,
    kArchiveFailureSize = 224,
};

struct ArchiveIndexEntry {
    uint32_t offset; // bytes from the start of the archive
    uint32_t size;
};

int HostReadArchive(uint32_t offset, void *out, uint32_t length);
// Why the last HostReadArchive or HostLoadArchiveIndex failed: one line
// without its end.
const char *HostArchiveReadFailure(void);
int32_t HostLoadAsset(uint32_t offset, int32_t length, void *out);
int HostLoadArchiveIndex(ArchiveIndexEntry *out, int32_t count);
// The first index entry that starts past 0x1FFFFF or ends past 4 GiB, or -1.
int ZorvArchiveIndexBadEntry(const uint8_t *raw, int32_t count);
int ZorvArchiveDecodeIndex(const uint8_t *raw, size_t rawLength, ArchiveIndexEntry *out, int32_t count);
int HostReadStreamSector(uint32_t index, uint8_t *out);
int HostStreamAbsoluteRange(uint32_t first, uint32_t count, int32_t *start, int32_t *end);
