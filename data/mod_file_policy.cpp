/*
 * Decides which relative paths inside a mod are accepted and of what kind, then opens, reads,
 * compares and copies mod files. ModFileOpenBelow walks a relative path one folder at a time with
 * openat and O_NOFOLLOW, so no folder on the way may be a link and the last name must be a regular
 * file; ModFileReadBelow builds on it. Files are created with the exclusive "x" mode, so an
 * existing destination is never overwritten, and a failed write or copy removes its partial
 * output. Snapshot copies and comparisons are bounded by a per-file size and, for copies, a
 * running total kept by the caller.
 */
#include "data/mod_file_policy.h"

#include "tesk/src/platform/plat_unix.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// kModRawNameLength is the shared length of "raw/asset_000.bin" and "raw/course_01.txt". The
// folder depth limit counts slashes.
enum {
    kModCopyPiece = 64 * 1024,
    kModFolderDepthMax = 7,
    kModRawNameLength = 17,
    kModRawAssetMax = 198,
    kModRawCourseMax = 32,
};

// Requires exactly count digits and no fewer: "042" gives 42, while "4a" fails.
static int ModDigits(const char *text, int count, int *value)
{
    *value = 0;
    for (int i = 0; i < count; i++) {
        if (text[i] < '0' || text[i] > '9') {
            return 0;
        }
        *value = *value * 10 + (text[i] - '0');
    }
    return 1;
}

static int ModNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '/';
}

// prefix, at least one character, then one of the suffixes; the part after
// the prefix of letters, digits, '-', '.', '_' and '/' only.
static int ModUnderFolder(const char *path, size_t length, const char *prefix, const char *const *suffixes,
                          int suffixCount)
{
    size_t prefixLength = strlen(prefix);
    if (length <= prefixLength || memcmp(path, prefix, prefixLength) != 0) {
        return 0;
    }
    for (size_t i = prefixLength; i < length; i++) {
        if (!ModNameChar(path[i])) {
            return 0;
        }
    }
    for (int s = 0; s < suffixCount; s++) {
        size_t suffixLength = strlen(suffixes[s]);
        if (length > prefixLength + suffixLength &&
            memcmp(path + length - suffixLength, suffixes[s], suffixLength) == 0) {
            return 1;
        }
    }
    return 0;
}

int32_t ModFileClassify(const char *path)
{
    if (path == nullptr) {
        return kModFileOther;
    }
    size_t length = strlen(path);
    if (!AssetPathIsRelativeFile(path, length)) {
        return kModFileOther;
    }
    // Manifest names match only at the top level of the mod.
    if (strcmp(path, "mod.toml") == 0 || strcmp(path, "manifest.json") == 0 || strcmp(path, "zorv-mod.json") == 0) {
        return kModFileManifest;
    }
    int number = 0;
    // "raw/asset_042.bin" is raw. "raw/course_00.txt" is not, because courses start at 1.
    // "raw/asset_42.bin" has the wrong length and ends up as other, since "raw/" is none of the
    // folders checked below.
    if (length == kModRawNameLength) {
        if (memcmp(path, "raw/asset_", 10) == 0 && ModDigits(path + 10, 3, &number) &&
            strcmp(path + 13, ".bin") == 0 && number <= kModRawAssetMax) {
            return kModFileRaw;
        }
        if (memcmp(path, "raw/course_", 11) == 0 && ModDigits(path + 11, 2, &number) &&
            strcmp(path + 13, ".txt") == 0 && number >= 1 && number <= kModRawCourseMax) {
            return kModFileRaw;
        }
    }
    static const char *const kTexture[] = {".png", ".json", ".txt"};
    static const char *const kMesh[] = {".rmesh"};
    static const char *const kAudio[] = {".wav"};
    if (ModUnderFolder(path, length, "textures/", kTexture, 3)) {
        return kModFileTexture;
    }
    if (ModUnderFolder(path, length, "meshes/", kMesh, 1)) {
        return kModFileMesh;
    }
    if (ModUnderFolder(path, length, "audio/", kAudio, 1)) {
        return kModFileAudio;
    }
    return kModFileOther;
}

int32_t ModFileDisposition(const char *path, int32_t flags)
{
    int32_t kind = ModFileClassify(path);
    // Only bits 2 and 4 may be set, and unknown paths are refused with -1. With bit 4, only
    // textures pass and the flags come back. With exactly 2, textures, meshes and audio pass. With
    // no flags, raw and texture files give 1 and manifests, meshes and audio give 0.
    if (kind == kModFileOther || (flags & ~6) != 0) {
        return -1;
    }
    if (flags & 4) {
        return kind == kModFileTexture ? flags : -1;
    }
    if (flags == 2) {
        return (kind == kModFileTexture || kind == kModFileMesh || kind == kModFileAudio) ? flags : -1;
    }
    return (kind == kModFileRaw || kind == kModFileTexture) ? 1 : 0;
}

int ModDirectoryAllowed(const char *path)
{
    if (path == nullptr) {
        return 0;
    }
    size_t length = strlen(path);
    if (!AssetPathIsRelativeFile(path, length)) {
        return 0;
    }
    int slashes = 0;
    for (size_t i = 0; i < length; i++) {
        if (!ModNameChar(path[i])) {
            return 0;
        }
        slashes += path[i] == '/';
    }
    // At most seven slashes, and the first segment must be exactly one of the four folders:
    // "rawdata" fails because the next character must be '\0' or '/'.
    if (slashes > kModFolderDepthMax) {
        return 0;
    }
    static const char *const kFolders[] = {"raw", "textures", "meshes", "audio"};
    for (const char *folder : kFolders) {
        size_t folderLength = strlen(folder);
        if (strncmp(path, folder, folderLength) == 0 && (path[folderLength] == '\0' || path[folderLength] == '/')) {
            return 1;
        }
    }
    return 0;
}

int ModFileWriteExclusive(const char *path, const void *data, size_t length)
{
    if (path == nullptr || (data == nullptr && length > 0)) {
        return 0;
    }
    // The "x" mode fails when the file already exists, so only a file this call created is ever
    // removed on failure.
    FILE *file = fopen(path, "w+bx");
    if (file == nullptr) {
        return 0;
    }
    int ok = length == 0 || fwrite(data, 1, length, file) == length;
    int error = ok ? 0 : errno;
    if (fclose(file) != 0 && ok) {
        ok = 0;
        error = errno;
    }
    if (!ok) {
        remove(path);
        errno = error; // the reason, not the removal's
    }
    return ok;
}

static int ModOpenSnapshotSource(const char *path)
{
    return Tesk_OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
}

// Reads up to size bytes; the count read, or -1 on an error.
static int64_t ModReadSome(int fd, uint8_t *out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(fd, out + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += (size_t)got;
    }
    return (int64_t)done;
}

int ModFileSnapshotMatches(const char *a, const char *b)
{
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    int fa = ModOpenSnapshotSource(a);
    // The second file is opened only if the first one opened. Both sides read whole 64 KiB pieces
    // until end of file, so equal files stay aligned. Files are treated as different once their
    // common length passes kModSnapshotFileMax.
    int fb = fa >= 0 ? ModOpenSnapshotSource(b) : -1;
    uint8_t *pa = (uint8_t *)malloc(kModCopyPiece);
    uint8_t *pb = (uint8_t *)malloc(kModCopyPiece);
    int same = fa >= 0 && fb >= 0 && pa != nullptr && pb != nullptr;
    uint64_t total = 0;
    while (same) {
        int64_t ga = ModReadSome(fa, pa, kModCopyPiece);
        int64_t gb = ModReadSome(fb, pb, kModCopyPiece);
        if (ga < 0 || ga != gb || memcmp(pa, pb, (size_t)ga) != 0) {
            same = 0;
        } else if (ga == 0) {
            break;
        } else {
            total += (uint64_t)ga;
            same = total <= kModSnapshotFileMax;
        }
    }
    free(pa);
    free(pb);
    if (fa >= 0) {
        close(fa);
    }
    if (fb >= 0) {
        close(fb);
    }
    return same;
}

int ModFileSnapshotCopy(const char *source, const char *destination, uint64_t *total)
{
    // *total is a running sum kept across calls and is raised by the file's size only on success.
    // A copy that would push it past kModSnapshotTotalMax fails.
    if (source == nullptr || destination == nullptr || total == nullptr || *total > kModSnapshotTotalMax) {
        return 0;
    }
    int in = ModOpenSnapshotSource(source);
    if (in < 0) {
        return 0;
    }
    FILE *out = fopen(destination, "w+bx");
    if (out == nullptr) {
        close(in);
        return 0;
    }
    uint8_t *piece = (uint8_t *)malloc(kModCopyPiece);
    uint8_t *check = (uint8_t *)malloc(kModCopyPiece);
    int ok = piece != nullptr && check != nullptr;
    uint64_t size = 0;
    while (ok) {
        int64_t got = ModReadSome(in, piece, kModCopyPiece);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        size += (uint64_t)got;
        ok = size <= kModSnapshotFileMax && *total + size <= kModSnapshotTotalMax &&
             fwrite(piece, 1, (size_t)got, out) == (size_t)got;
    }
    // Compare what landed with the source once more, byte for byte.
    ok = ok && fflush(out) == 0 && lseek(in, 0, SEEK_SET) == 0 && fseek(out, 0, SEEK_SET) == 0;
    while (ok) {
        int64_t got = ModReadSome(in, piece, kModCopyPiece);
        size_t back = got > 0 ? fread(check, 1, (size_t)got, out) : 0;
        if (got < 0 || back != (size_t)(got > 0 ? got : 0) || memcmp(piece, check, back) != 0) {
            ok = 0;
        } else if (got == 0) {
            ok = fgetc(out) == EOF; // the copy holds nothing more
            break;
        }
    }
    free(piece);
    free(check);
    close(in);
    if (fclose(out) != 0) {
        ok = 0;
    }
    if (!ok) {
        remove(destination);
        return 0;
    }
    *total += size;
    return 1;
}

// errno is left saying why, for callers that tell a link from a folder.
static int32_t ModOpenFailure(int error)
{
    errno = error;
    return (error == ENOENT) ? kModOpenMissing : kModOpenRefused;
}

// For "builds/x/raw/asset_001.bin", this opens the root, then builds, x and raw as folders without
// following links, then the file itself. Each step closes the folder before it. relative is
// shorter than kModOpenPathMax, so every segment fits.
int32_t ModFileOpenBelow(const char *root, const char *relative, uint64_t cap, int *fd, uint64_t *size)
{
    *fd = -1;
    *size = 0;
    if (root == nullptr || root[0] == '\0' || relative == nullptr) {
        return kModOpenRefused;
    }
    size_t length = strlen(relative);
    if (length >= kModOpenPathMax || !AssetPathIsRelativeFile(relative, length)) {
        return kModOpenRefused;
    }
    int directory = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return ModOpenFailure(errno);
    }
    char segment[kModOpenPathMax];
    const char *at = relative;
    for (const char *slash = strchr(at, '/'); slash != nullptr; slash = strchr(at, '/')) {
        size_t segmentLength = (size_t)(slash - at);
        memcpy(segment, at, segmentLength);
        segment[segmentLength] = '\0';
        int next = openat(directory, segment, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // errno is saved before fstatat, which may change it.
        int error = errno;
        struct stat link;
        // A link to a folder is refused as "not a folder"; callers are told it is a link.
        if (next < 0 && error == ENOTDIR && fstatat(directory, segment, &link, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(link.st_mode)) {
            error = ELOOP;
        }
        close(directory);
        if (next < 0) {
            return ModOpenFailure(error);
        }
        directory = next;
        at = slash + 1;
    }
    int file = Tesk_OpenRegularFileAt(directory, at, O_RDONLY | O_NOFOLLOW);
    int error = errno;
    close(directory);
    if (file < 0) {
        return ModOpenFailure(error);
    }
    struct stat info;
    // A negative size is refused. A size above cap gives kModOpenTooLarge, for example a manifest
    // over kModManifestFileMax.
    if (fstat(file, &info) != 0 || info.st_size < 0) {
        close(file);
        return kModOpenRefused;
    }
    if ((uint64_t)info.st_size > cap) {
        close(file);
        return kModOpenTooLarge;
    }
    *fd = file;
    *size = (uint64_t)info.st_size;
    return kModOpenOk;
}

int32_t ModFileReadBelow(const char *root, const char *relative, uint64_t cap, char **data, uint64_t *size)
{
    *data = nullptr;
    int fd = -1;
    int32_t result = ModFileOpenBelow(root, relative, cap, &fd, size);
    if (result != kModOpenOk) {
        return result;
    }
    char *buffer = (char *)malloc((size_t)*size + 1);
    // One byte more than the size asks for: a file that grew since is refused.
    int64_t got = buffer != nullptr ? ModReadSome(fd, (uint8_t *)buffer, (size_t)*size + 1) : -1;
    close(fd);
    if (got < 0 || (uint64_t)got != *size) {
        free(buffer);
        *size = 0;
        return kModOpenRefused;
    }
    // The terminator lets callers treat the text as a string. On a failed read, size is reset to 0
    // and no buffer is returned.
    buffer[*size] = '\0';
    *data = buffer;
    return kModOpenOk;
}
