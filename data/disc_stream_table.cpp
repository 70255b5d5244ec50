/*
 * Holds the game's movie table and each movie's sector span, starting from the built-in PAL table
 * and replaced by whatever disc identification reports. HostDiscIdentityReset puts the region back
 * to "unknown" and republishes the PAL table. HostAdoptDiscStreamTable runs DiscIdentify through
 * the host's raw sector reader and, for an identified disc, publishes the new table. Starts and
 * frame counts go to g_StreamCdEntries, which the game reads, and spans go to a private array that
 * HostStreamSectorSpan hands to playback.
 */
#include "data/disc_stream_table.h"

#include "data/host_disc.h"

#include <stdio.h>

// Written only by DiscStreamTablePublish; all zero until a reset or an identification publishes a
// table.
StreamCdEntry g_StreamCdEntries[kDiscMovieCount];

// Rows are starts, frame counts and sector spans. Each start plus its span gives the next start,
// e.g. 12048 + 1581 = 13629.
const DiscStreamTable g_RetailPalStreamTable = {
    {0, 12048, 13629, 15210, 16791, 18372, 19953, 21534, 23115, 24696, 26277},
    {1800, 150, 150, 150, 150, 150, 150, 150, 150, 150, 1500},
    {12048, 1581, 1581, 1581, 1581, 1581, 1581, 1581, 1581, 1581, 15168},
};

static const char *s_DiscRegion = "unknown";
// Kept apart from g_StreamCdEntries and read back only through HostStreamSectorSpan.
static uint32_t s_StreamSpans[kDiscMovieCount];

// Copies starts and frames only; the spans stay as they were.
void DiscStreamTablePublish(const DiscStreamTable *table)
{
    for (int i = 0; i < kDiscMovieCount; i++) {
        g_StreamCdEntries[i].start = table->start[i];
        g_StreamCdEntries[i].frames = table->frames[i];
    }
}

static void DiscStreamSpansSet(const DiscStreamTable *table)
{
    for (int i = 0; i < kDiscMovieCount; i++) {
        s_StreamSpans[i] = table->sectors[i];
    }
}

// Region and both tables are reset together, so a disc that then fails identification plays with
// the PAL table rather than the previous disc's.
void HostDiscIdentityReset(void)
{
    s_DiscRegion = "unknown";
    DiscStreamTablePublish(&g_RetailPalStreamTable);
    DiscStreamSpansSet(&g_RetailPalStreamTable);
}

// Adapts HostReadRawSector to the reader signature DiscIdentify and DiscReadBootExecutable take;
// both callers here pass a null user.
static int DiscHostReader(void *user, int32_t sector, uint8_t *buffer)
{
    return HostReadRawSector(user, sector, buffer);
}

// Both early returns keep the table already in force. A failed DiscIdentify leaves the region as
// it was, while a disc that was read but not identified still records its region.
void HostAdoptDiscStreamTable(void)
{
    DiscIdentity identity;
    if (!DiscIdentify(DiscHostReader, nullptr, &identity)) {
        fprintf(stderr, "zorv-port: disc region unknown, keeping the built-in PAL FMV table\n");
        return;
    }
    s_DiscRegion = identity.region;
    fprintf(stderr, "zorv-port: disc %s region=%s\n",
            identity.bootName[0] != '\0' ? identity.bootName : "unidentified", identity.region);
    if (!identity.identified) {
        fprintf(stderr, "zorv-port: keeping the built-in PAL FMV table: %s\n",
                identity.message != nullptr ? identity.message : "unknown reason");
        return;
    }
    // Both copies come from the same identified table, so starts, frames and spans stay
    // consistent.
    DiscStreamTablePublish(&identity.table);
    DiscStreamSpansSet(&identity.table);
    flockfile(stderr); // the line is written in pieces; no other thread's line lands inside it
    fprintf(stderr, "zorv-port: FMV table from %s:", identity.bootName);
    for (int i = 0; i < kDiscMovieCount; i++) {
        // Each movie prints as hexadecimal start, then frame count, then span.
        fprintf(stderr, " %04X/%u/%u", (unsigned)identity.table.start[i], (unsigned)identity.table.frames[i],
                (unsigned)identity.table.sectors[i]);
    }
    fprintf(stderr, "\n");
    funlockfile(stderr);
}

const char *HostDiscRegion(void)
{
    return s_DiscRegion;
}

uint32_t HostStreamSectorSpan(int movie)
{
    // An out-of-range movie gets span 0, which LoadMovieSectors treats as nothing to load.
    return movie >= 0 && movie < kDiscMovieCount ? s_StreamSpans[movie] : 0;
}

uint8_t *HostReadBootExecutable(uint64_t *size, const char **why)
{
    return DiscReadBootExecutable(DiscHostReader, nullptr, size, why);
}
