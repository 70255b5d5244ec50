// The archive dump tool and the disc fingerprint: both read the whole
// archive through the disc and hash it.
#include "data/archive_index.h"
#include "data/host_disc.h"
#include "data/sha256.h"
#include "tesk/src/tesk/libcd_cue.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// The archive is read and hashed 64 KiB at a time, so a 1 MiB archive takes 16 reads.
enum { kArchiveChunk = 65536 };

static const char kFingerprintPrefix[] = "sha256:";

// Hashes the whole archive, handing each chunk to sink (when given).
static int ArchiveHash(char *hex, int (*sink)(void *user, const uint8_t *bytes, uint32_t size), void *user)
{
    // An empty archive is refused before anything is allocated.
    uint32_t size = g_ZorvHostDisc.archive.size;
    if (size == 0) {
        return 0;
    }
    uint8_t *chunk = (uint8_t *)malloc(kArchiveChunk);
    if (chunk == nullptr) {
        return 0;
    }
    Sha256State state;
    Sha256Init(&state);
    int ok = 1;
    // offset is 64-bit so adding a chunk cannot wrap near UINT32_MAX; for size 100000 the reads
    // take 65536 and then 34464 bytes.
    for (uint64_t offset = 0; offset < size && ok; offset += kArchiveChunk) {
        uint32_t take = size - offset < kArchiveChunk ? (uint32_t)(size - offset) : (uint32_t)kArchiveChunk;
        // The sink sees each chunk before it is hashed; a failed read or sink stops the loop and
        // leaves hex unwritten.
        ok = HostReadArchive((uint32_t)offset, chunk, take) && (sink == nullptr || sink(user, chunk, take));
        if (ok) {
            Sha256Update(&state, chunk, take);
        }
    }
    free(chunk);
    if (ok) {
        Sha256Finish(&state, hex);
    }
    return ok;
}

static void ArchiveFingerprintText(const char *hex, char *out)
{
    // The text is "sha256:" followed by the hex digest, cut to kHostDiscFingerprintSize.
    snprintf(out, kHostDiscFingerprintSize, "%s%s", kFingerprintPrefix, hex);
}

int HostDiscFingerprint(char *out)
{
    if (out == nullptr) {
        return 0;
    }
    // Cleared so any failure leaves an empty string.
    out[0] = '\0';
    char hex[kSha256HexSize];
    if (!ArchiveHash(hex, nullptr, nullptr)) {
        return 0;
    }
    ArchiveFingerprintText(hex, out);
    return 1;
}

// The dump must never land on its own source: the image, and for a CUE
// sheet every file the sheet names (links lead to the same file).
static int ArchiveTargetIsSource(const char *target)
{
    const HostDisc *disc = &g_ZorvHostDisc;
    if (DiscPathsReferToSameFile(target, disc->image) || DiscPathsReferToSameFile(target, disc->path)) {
        return 1;
    }
    if (!DiscPathIsCue(disc->image)) {
        return 0;
    }
    CdCueSheet *sheet = (CdCueSheet *)malloc(sizeof(CdCueSheet));
    if (sheet == nullptr) {
        // A failed allocation counts as "is the source", so the dump is refused rather than
        // risking an overwrite.
        return 1;
    }
    int same = 0;
    // If the sheet cannot be parsed, only the image and path checks above decide.
    if (Tesk_CdParseCue(disc->image, sheet) == 0) {
        for (int32_t i = 0; i < sheet->trackCount && !same; i++) {
            same = sheet->tracks[i].valid && DiscPathsReferToSameFile(target, sheet->tracks[i].path);
        }
    }
    free(sheet);
    return same;
}

static int ArchiveWriteChunk(void *user, const uint8_t *bytes, uint32_t size)
{
    // user holds the address of the open output descriptor.
    return DiscWriteAll(*(int *)user, bytes, size);
}

int HostDumpArchive(const char *path, char *digest)
{
    if (digest != nullptr) {
        digest[0] = '\0';
    }
    const HostDisc *disc = &g_ZorvHostDisc;
    if (path == nullptr || path[0] == '\0' || disc->archive.size == 0 || disc->image[0] == '\0' ||
        ArchiveTargetIsSource(path)) {
        return 0;
    }
    // O_TRUNC empties the target at once, which is why the source check must run first.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return 0;
    }
    char hex[kSha256HexSize];
    int written = ArchiveHash(hex, ArchiveWriteChunk, &fd);
    int closed = close(fd) == 0;
    if (!written || !closed) {
        // A partial file is removed after any failed read, write or close.
        remove(path);
        return 0;
    }
    if (digest != nullptr) {
        // The digest uses the same "sha256:" form as HostDiscFingerprint, so the two can be
        // compared directly.
        ArchiveFingerprintText(hex, digest);
    }
    return 1;
}
