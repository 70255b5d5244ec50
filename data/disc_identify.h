// Disc identification: the boot executable named by SYSTEM.CNF, the region
// it implies, and the movie table found in the movie file and confirmed in
// the boot executable.
#pragma once

#include "data/disc_iso.h"

#include <stddef.h>
#include <stdint.h>

enum {
    kDiscMovieCount = 11,
    kDiscBootNameSize = 16, // at most 15 characters
    kDiscStreamTableBytes = kDiscMovieCount * 8,
    kDiscMaxMovieFrames = 100000,
};

// Movie starts (sectors inside the movie file), frame counts and spans.
struct DiscStreamTable {
    uint32_t start[kDiscMovieCount];
    uint32_t frames[kDiscMovieCount];
    uint32_t sectors[kDiscMovieCount];
};

struct DiscIdentity {
    char bootName[kDiscBootNameSize];
    const char *region;
    DiscStreamTable table;
    int32_t identified;
    const char *message; // why not identified; none on success
};

// 0 when the data track has no ISO9660 volume; otherwise 1 with out filled
// and out->identified telling whether the movie table was found.
int DiscIdentify(DiscRawSectorReader reader, void *user, DiscIdentity *out);

// The whole boot executable named by SYSTEM.CNF (at most 2 MiB), for the
// caller to free; none with the reason when there is none to read.
uint8_t *DiscReadBootExecutable(DiscRawSectorReader reader, void *user, uint64_t *size, const char **why);

// The pieces, for their own tests.
int DiscBootNameFromConfig(const uint8_t *text, size_t size, char *out);
int FindBootNameVisitor(void *context, const char *name, size_t nameLength, const DiscExtent *extent);
int DiscScanMovieStarts(const DiscIsoHandle *volume, const DiscExtent *movie, uint32_t *starts,
                        uint32_t *sectorCount);
int DiscFindStreamTable(const uint8_t *executable, size_t size, const uint32_t *starts, uint32_t *frames);
