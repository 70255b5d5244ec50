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
// The root folder's extent, from the volume descriptor.
int DiscIsoRootExtent(const DiscIsoHandle *volume, DiscExtent *out);
// One past the last sector of an extent (64 bits: no wrap).
uint64_t DiscIsoExtentEnd(const DiscExtent *extent);
int DiscIsoVisitRoot(const DiscIsoHandle *volume, DiscIsoVisitor visitor, void *context);
int FindFileVisitor(void *context, const char *name, size_t nameLength, const DiscExtent *extent);
int DiscIsoFindFile(const DiscIsoHandle *volume, const char *name, DiscExtent *out);
int DiscIsoResolveSector(const DiscExtent *extent, uint32_t index, uint32_t *out);
// The file's user data in a new buffer of whole sectors (free it), or none
// when the file is empty, larger than limit or cannot be read.
// Length bytes of a file from a byte offset: 1 when the range lies in the
// file and every sector it touches was read (the bytes copied before a
// failing sector stay in out, and failedSector names that sector).
int DiscIsoReadFileBytes(const DiscIsoHandle *volume, const DiscExtent *extent, uint32_t offset, void *out,
                         uint32_t length, uint32_t *failedSector);
uint8_t *DiscIsoReadWholeFile(const DiscIsoHandle *volume, const DiscExtent *extent, uint64_t limit);
