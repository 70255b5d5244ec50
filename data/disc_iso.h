// The data track's ISO9660 file system, read from raw sectors: the primary
// volume descriptor, the root directory and whole files.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kDiscIsoUserBytes = 2048,
    kDiscIsoMode1UserOffset = 16,
    kDiscIsoMode2UserOffset = 24, // after the Form 1 subheader
    kDiscIsoHandleDescriptorSector = 16,
};

// Reads one raw 2352-byte sector of the data track; nonzero on success.
typedef int (*DiscRawSectorReader)(void *user, int32_t sector, uint8_t *buffer);

struct DiscIsoHandle {
    DiscRawSectorReader reader;
    void *user;
    int32_t userDataOffset; // 16 or 24; anything else is unusable
};

struct DiscExtent {
    uint32_t start; // sector
    uint32_t size;  // bytes
};

// Called for every root directory record; answering 1 ends the walk.
typedef int (*DiscIsoVisitor)(void *context, const char *name, size_t nameLength, const DiscExtent *extent);

int DiscIsoOpen(DiscIsoHandle *volume, DiscRawSectorReader reader, void *user);
int DiscIsoReadUserSector(const DiscIsoHandle *volume, uint32_t sector, uint8_t *out);
int DiscIsoVisitRoot(const DiscIsoHandle *volume, DiscIsoVisitor visitor, void *context);
int FindFileVisitor(void *context, const char *name, size_t nameLength, const DiscExtent *extent);
int DiscIsoFindFile(const DiscIsoHandle *volume, const char *name, DiscExtent *out);
int DiscIsoResolveSector(const DiscExtent *extent, uint32_t index, uint32_t *out);
// The file's user data in a new buffer of whole sectors (free it), or none
// when the file is empty, larger than limit or cannot be read.
uint8_t *DiscIsoReadWholeFile(const DiscIsoHandle *volume, const DiscExtent *extent, uint64_t limit);
