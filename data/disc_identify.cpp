/*
 * Identifies the game disc from its ISO volume: the boot executable's name, the region it implies
 * and the movie table. The name comes from the BOOT line of SYSTEM.CNF, or else from the first
 * root entry shaped like a boot name. DiscScanMovieStarts finds where each of the eleven movies
 * begins in ZORV.STR, and DiscFindStreamTable must find those same starts in the boot executable,
 * which also supplies the frame counts. DiscIdentify runs these steps in order and keeps the first
 * reason for failure in message.
 */
#include "data/disc_identify.h"
#include "data/le_read.h"

#include "data/disc_region.h"
#include "tesk/src/tesk/libcd.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

enum {
    // Whole-file reads are bounded: a settings file is small and the boot
    // executable fits the console's 2 MiB of main memory.
    kSystemCnfLimit = 64 * 1024,
    kBootExecutableLimit = 2 * 1024 * 1024,
    kBootNameLength = 11, // ABCD_123.45
    kStreamSubmodeOffset = 18,
    kStreamSubmodeAudio = 0x04,
    kStreamMagicOffset = 24,
    kStreamChunkOffset = 28,
    kStreamFrameOffset = 32,
};

static const uint32_t kStreamVideoMagic = 0x80010160;

static const char kNotIdentified[] = "the disc could not be identified";
static const char kNoBootName[] = "the disc names no boot executable";
static const char kNoMode2[] = "the disc has no Mode 2 track to read movies from";
static const char kNoMovieFile[] = "the disc has no ZORV.STR";
static const char kNotElevenMovies[] = "ZORV.STR does not hold eleven movies";
static const char kNoBootExecutable[] = "the boot executable named in SYSTEM.CNF is missing";
static const char kBootUnreadable[] = "the boot executable could not be read";
static const char kNoStreamTable[] = "the boot executable holds no matching stream table";

static int IdentifyBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A BOOT key counts only at the start of the text or right after a CR or LF, in any case, with
// blanks allowed around '='. A cdrom: prefix and leading slashes are dropped, and the name ends at
// ';', a space or a control byte. So BOOT = cdrom:\SLUS_123.45;1 gives SLUS_123.45, while BOOT2 =
// is skipped. An empty name, or one too long for the buffer, ends the search with 0.
int DiscBootNameFromConfig(const uint8_t *text, size_t size, char *out)
{
    out[0] = '\0';
    const char *cnf = (const char *)text;
    for (size_t at = 0; at + 4 <= size; at++) {
        if ((at > 0 && cnf[at - 1] != '\r' && cnf[at - 1] != '\n') || strncasecmp(cnf + at, "BOOT", 4) != 0) {
            continue;
        }
        size_t p = at + 4;
        while (p < size && IdentifyBlank(cnf[p])) {
            p++;
        }
        if (p >= size || cnf[p] != '=') {
            continue;
        }
        p++;
        while (p < size && IdentifyBlank(cnf[p])) {
            p++;
        }
        if (size - p >= 6 && strncasecmp(cnf + p, "cdrom:", 6) == 0) {
            p += 6;
        }
        while (p < size && (cnf[p] == '\\' || cnf[p] == '/')) {
            p++;
        }
        size_t length = 0;
        while (p + length < size && cnf[p + length] != ';' && (unsigned char)cnf[p + length] >= '!') {
            length++;
        }
        if (length == 0 || length >= kDiscBootNameSize) {
            return 0;
        }
        memcpy(out, cnf + p, length);
        out[length] = '\0';
        return 1;
    }
    return 0;
}

// Four upper-case letters, "_", three digits, ".", two digits.
static int IdentifyLooksLikeBootName(const char *name, size_t length)
{
    // Takes exactly eleven characters, or more only when the twelfth is ';', so a version suffix
    // such as ;1 is allowed.
    if (length < kBootNameLength || (length > kBootNameLength && name[kBootNameLength] != ';')) {
        return 0;
    }
    for (int i = 0; i < kBootNameLength; i++) {
        char c = name[i];
        int ok = i < 4 ? (c >= 'A' && c <= 'Z') : i == 4 ? c == '_' : i == 8 ? c == '.' : (c >= '0' && c <= '9');
        if (!ok) {
            return 0;
        }
    }
    return 1;
}

// Stops the root walk at the first entry shaped like a boot name and copies only its eleven
// characters, without any version suffix, into the buffer passed as context.
int FindBootNameVisitor(void *context, const char *name, size_t nameLength, const DiscExtent *extent)
{
    (void)extent;
    if (!IdentifyLooksLikeBootName(name, nameLength)) {
        return 0;
    }
    char *out = (char *)context;
    memcpy(out, name, kBootNameLength);
    out[kBootNameLength] = '\0';
    return 1;
}

// SYSTEM.CNF is used when it can be read and parsed; otherwise the root folder is searched, and an
// empty out means neither gave a name.
static void IdentifyBootName(const DiscIsoHandle *volume, char *out)
{
    out[0] = '\0';
    DiscExtent cnf;
    if (DiscIsoFindFile(volume, "SYSTEM.CNF", &cnf)) {
        uint8_t *text = DiscIsoReadWholeFile(volume, &cnf, kSystemCnfLimit);
        int found = text != nullptr && DiscBootNameFromConfig(text, cnf.size, out);
        free(text);
        if (found) {
            return;
        }
    }
    out[0] = '\0';
    DiscIsoVisitRoot(volume, FindBootNameVisitor, out);
}

int DiscScanMovieStarts(const DiscIsoHandle *volume, const DiscExtent *movie, uint32_t *starts,
                        uint32_t *sectorCount)
{
    // The file's length in whole 2048-byte sectors, e.g. 5000 for 10,240,000 bytes; it is passed
    // back as sectorCount even when the scan fails.
    uint64_t count = ((uint64_t)movie->size + kDiscIsoUserBytes - 1) / kDiscIsoUserBytes;
    *sectorCount = (uint32_t)count;
    uint32_t found = 0;
    uint32_t previousFrame = 0;
    uint8_t raw[kCdSectorBytes];
    for (uint32_t index = 0; index < count; index++) {
        uint32_t sector = 0;
        if (!DiscIsoResolveSector(movie, index, &sector) || sector > INT32_MAX ||
            !volume->reader(volume->user, (int32_t)sector, raw)) {
            return 0;
        }
        // Audio sectors and sectors without the video magic are skipped and leave previousFrame
        // unchanged.
        if ((raw[kStreamSubmodeOffset] & kStreamSubmodeAudio) != 0 ||
            LeRead32(raw + kStreamMagicOffset) != kStreamVideoMagic) {
            continue;
        }
        uint32_t chunk = (uint32_t)raw[kStreamChunkOffset] | ((uint32_t)raw[kStreamChunkOffset + 1] << 8);
        uint32_t frame = LeRead32(raw + kStreamFrameOffset);
        // A movie begins at the first video sector and wherever chunk 0 arrives with a lower frame
        // number than the previous video sector's, such as frame 240 followed by chunk 0 of frame
        // 1; a twelfth start fails the scan.
        if (found == 0 || (chunk == 0 && frame < previousFrame)) {
            if (found == kDiscMovieCount) {
                return 0;
            }
            starts[found++] = index;
        }
        previousFrame = frame;
    }
    // The first movie must start at sector 0 of the file, each start must be later than the one
    // before, and the last must lie inside the file.
    if (found != kDiscMovieCount || starts[0] != 0 || starts[1] == 0 || starts[kDiscMovieCount - 1] >= count) {
        return 0;
    }
    for (int i = 1; i < kDiscMovieCount; i++) {
        if (starts[i] <= starts[i - 1]) {
            return 0;
        }
    }
    return 1;
}

// Scans every 4-byte-aligned offset for eleven 8-byte rows, each a little-endian start followed by
// a frame count. A row set matches when each start equals the scanned one and each count is 1 to
// kDiscMaxMovieFrames. last keeps the whole table inside the bytes: a size of 90 rounds to 88 and
// leaves only offset 0.
int DiscFindStreamTable(const uint8_t *executable, size_t size, const uint32_t *starts, uint32_t *frames)
{
    if (size < kDiscStreamTableBytes) {
        return 0;
    }
    size_t last = (size & ~(size_t)3) - kDiscStreamTableBytes;
    for (size_t offset = 0; offset <= last; offset += 4) {
        const uint8_t *row = executable + offset;
        int match = 1;
        for (int i = 0; i < kDiscMovieCount && match; i++) {
            uint32_t count = LeRead32(row + i * 8 + 4);
            match = LeRead32(row + i * 8) == starts[i] && count >= 1 && count <= kDiscMaxMovieFrames;
        }
        if (match) {
            for (int i = 0; i < kDiscMovieCount; i++) {
                frames[i] = LeRead32(row + i * 8 + 4);
            }
            return 1;
        }
    }
    return 0;
}

// The movie table, once the boot name and region are known.
static const char *IdentifyMovies(const DiscIsoHandle *volume, DiscIdentity *out)
{
    // Movies are read from Mode 2 sectors, so a Mode 1 volume stops here.
    if (volume->userDataOffset != kDiscIsoMode2UserOffset) {
        return kNoMode2;
    }
    DiscExtent movie;
    if (!DiscIsoFindFile(volume, "ZORV.STR", &movie)) {
        return kNoMovieFile;
    }
    DiscStreamTable *table = &out->table;
    uint32_t count = 0;
    if (!DiscScanMovieStarts(volume, &movie, table->start, &count)) {
        return kNotElevenMovies;
    }
    DiscExtent boot;
    if (!DiscIsoFindFile(volume, out->bootName, &boot)) {
        return kNoBootExecutable;
    }
    uint8_t *executable = DiscIsoReadWholeFile(volume, &boot, kBootExecutableLimit);
    if (executable == nullptr || boot.size < kDiscStreamTableBytes) {
        free(executable);
        return kBootUnreadable;
    }
    int found = DiscFindStreamTable(executable, boot.size, table->start, table->frames);
    free(executable);
    if (!found) {
        return kNoStreamTable;
    }
    // Each span is the gap to the next start; the last runs to the file's end, so a last start of
    // 4800 in a 5000-sector file gives 200.
    for (int i = 0; i < kDiscMovieCount - 1; i++) {
        table->sectors[i] = table->start[i + 1] - table->start[i];
    }
    table->sectors[kDiscMovieCount - 1] = count - table->start[kDiscMovieCount - 1];
    return nullptr;
}

// Opens the volume afresh and reads the boot executable whole. *size is the file's byte size,
// though the buffer is rounded up to whole sectors; on failure why points at a static reason and
// *size stays 0.
uint8_t *DiscReadBootExecutable(DiscRawSectorReader reader, void *user, uint64_t *size, const char **why)
{
    *size = 0;
    DiscIsoHandle volume;
    if (!DiscIsoOpen(&volume, reader, user)) {
        *why = "no disc volume is open";
        return nullptr;
    }
    char name[kDiscBootNameSize];
    IdentifyBootName(&volume, name);
    DiscExtent boot;
    if (name[0] == '\0') {
        *why = kNoBootName;
        return nullptr;
    }
    if (!DiscIsoFindFile(&volume, name, &boot)) {
        *why = kNoBootExecutable;
        return nullptr;
    }
    uint8_t *bytes = DiscIsoReadWholeFile(&volume, &boot, kBootExecutableLimit);
    if (bytes == nullptr) {
        *why = kBootUnreadable;
        return nullptr;
    }
    *size = boot.size;
    *why = nullptr;
    return bytes;
}

int DiscIdentify(DiscRawSectorReader reader, void *user, DiscIdentity *out)
{
    memset(out, 0, sizeof(*out));
    out->region = "unknown";
    out->message = kNotIdentified;
    DiscIsoHandle volume;
    if (!DiscIsoOpen(&volume, reader, user)) {
        return 0;
    }
    IdentifyBootName(&volume, out->bootName);
    // Without a boot name the result is still 1, an ISO volume that is not identified.
    if (out->bootName[0] == '\0') {
        out->message = kNoBootName;
        return 1;
    }
    out->region = DiscRegionForBootName(out);
    out->message = IdentifyMovies(&volume, out);
    if (out->message != nullptr) {
        // Zeroed on any movie failure so no partly found starts or frames are left behind.
        memset(&out->table, 0, sizeof(out->table));
        return 1;
    }
    out->identified = 1;
    return 1;
}
