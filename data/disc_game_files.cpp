/*
 * Checks that a disc image's data track holds the root folder and the files ZORV.BIN and ZORV.STR
 * within the sectors the image has. DiscFindGameFiles opens the ISO volume and reads the root
 * folder's extent. It then looks up each file, and every extent found pushes the running end
 * sector later. The end is compared with the image's length both before and after the lookups, and
 * each refusal writes a one-line reason into why and answers 0.
 */
#include "data/disc_game_files.h"

#include <stdio.h>
#include <string.h>

static int GameFilesRefuse(char *why, size_t whySize, const char *text)
{
    snprintf(why, whySize, "%s", text);
    return 0;
}

static int GameFilesCutShort(char *why, size_t whySize, uint64_t sectors, uint64_t needed)
{
    snprintf(why, whySize, "the image ends at sector %llu but its data track needs %llu",
             (unsigned long long)sectors, (unsigned long long)needed);
    return 0;
}

static uint64_t GameFilesLater(uint64_t a, uint64_t b)
{
    return a > b ? a : b;
}

// On success raises needed to the file's end sector when that is later; on failure leaves needed
// untouched and names the file in why.
static int GameFilesFind(const DiscIsoHandle *volume, const char *name, DiscExtent *extent, uint64_t *needed,
                         char *why, size_t whySize)
{
    if (!DiscIsoFindFile(volume, name, extent)) {
        snprintf(why, whySize, "the disc's root folder holds no %s", name);
        return 0;
    }
    *needed = GameFilesLater(*needed, DiscIsoExtentEnd(extent));
    return 1;
}

// The root folder is checked against the image's end before it is walked, so
// a cut image is told apart from a damaged folder.
int DiscFindGameFiles(DiscRawSectorReader reader, void *user, uint64_t sectors, DiscGameFiles *out, char *why,
                      size_t whySize)
{
    // out is cleared first so a refusal never leaves extents from an earlier call.
    memset(out, 0, sizeof(*out));
    if (why != nullptr && whySize > 0) {
        why[0] = '\0';
    }
    DiscIsoHandle volume;
    if (!DiscIsoOpen(&volume, reader, user)) {
        return GameFilesRefuse(why, whySize, "not a CD image (no ISO 9660 volume)");
    }
    DiscExtent root = {};
    if (!DiscIsoRootExtent(&volume, &root)) {
        return GameFilesRefuse(why, whySize, "the volume has no usable root folder");
    }
    // The end covers at least the descriptor sector, so it is never below 17; a root at sector 22
    // of 2048 bytes gives 23.
    uint64_t needed = GameFilesLater(kDiscIsoHandleDescriptorSector + 1, DiscIsoExtentEnd(&root));
    if (needed > sectors) {
        return GameFilesCutShort(why, whySize, sectors, needed);
    }
    if (!GameFilesFind(&volume, "ZORV.BIN", &out->archive, &needed, why, whySize) ||
        !GameFilesFind(&volume, "ZORV.STR", &out->movie, &needed, why, whySize)) {
        return 0;
    }
    // These are filled before the last length check, so a cut-short refusal still leaves the
    // needed count in out.
    out->userDataOffset = volume.userDataOffset;
    out->sectorsNeeded = needed;
    if (needed > sectors) {
        return GameFilesCutShort(why, whySize, sectors, needed);
    }
    return 1;
}
