// The game's two files on the data track, the archive ZORV.BIN and the
// movie file ZORV.STR, and whether an image holds every sector that they
// and the root folder take.
#pragma once

#include "data/disc_iso.h"
#include "data/disc_paths.h"

#include <stddef.h>
#include <stdint.h>

enum { kDiscCauseSize = kDiscPathSize + 160 };

struct DiscGameFiles {
    DiscExtent archive;
    DiscExtent movie;
    int32_t userDataOffset;
    uint64_t sectorsNeeded; // one past the last sector of the root folder and both files
};

// Finds both files on a data track of which the image holds the first
// `sectors` sectors. 1 on success; else 0 with the reason in why, one line
// without its end, such as "the image ends at sector 30 but its data track
// needs 534" for an image cut short.
int DiscFindGameFiles(DiscRawSectorReader reader, void *user, uint64_t sectors, DiscGameFiles *out, char *why,
                      size_t whySize);
