// What identification publishes: the game's movie table, each movie's
// sector span, and the disc's region name.
#pragma once

#include "data/disc_identify.h"

#include <stdint.h>

// One row of the game's movie table: start sector inside the movie file and
// frame count. The game's movie scenes read g_StreamCdEntries.
struct StreamCdEntry {
    uint32_t start;
    uint32_t frames;
};

extern StreamCdEntry g_StreamCdEntries[kDiscMovieCount];
// The PAL release's table, in force until a disc is identified.
extern const DiscStreamTable g_RetailPalStreamTable;

void DiscStreamTablePublish(const DiscStreamTable *table);
// Back to "unknown" with the built-in table (every new disc starts here).
void HostDiscIdentityReset(void);
// Identifies the open disc and adopts its region and movie table.
void HostAdoptDiscStreamTable(void);
const char *HostDiscRegion(void);
// The open disc's boot executable (at most 2 MiB) for the caller to free;
// none with the reason when there is none.
uint8_t *HostReadBootExecutable(uint64_t *size, const char **why);
uint32_t HostStreamSectorSpan(int movie);
