/*
 * Handles disc image files on the host. It sorts image kinds by extension, reads raw 2352-byte
 * sectors from a file at an offset, and saves and reloads one remembered image path. It also
 * compares two paths by device and inode and picks an image from a folder. DiscDiscoverImage lists
 * a folder's supported names in a fixed order and offers each full path to the caller's tryImage
 * until one is accepted.
 */
#include "data/disc_paths.h"
#include "tesk/src/platform/plat_unix.h"

#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libcd_cue.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static int DiscPathHasExtension(const char *path, const char *extension)
{
    if (path == nullptr) {
        return 0;
    }
    size_t length = strlen(path);
    // The name must be longer than the four-character extension, so a file called just .cue is not
    // an image.
    return length > 4 && strcasecmp(path + length - 4, extension) == 0;
}

int DiscPathIsCue(const char *path)
{
    return DiscPathHasExtension(path, ".cue");
}

int DiscPathIsChd(const char *path)
{
    return DiscPathHasExtension(path, ".chd");
}

int DiscPathIsBin(const char *path)
{
    return DiscPathHasExtension(path, ".bin");
}

int DiscPathIsSupportedImage(const char *path)
{
    return DiscPathIsCue(path) || DiscPathIsChd(path) || DiscPathIsBin(path);
}

int DiscRawFileReadSector(const DiscRawSource *source, int32_t sector, uint8_t *buffer)
{
    if (source == nullptr || source->fd < 0 || buffer == nullptr || source->offset < 0 || sector < 0) {
        return 0;
    }
    // Checked against INT64_MAX before the offset is added, so a large sector and offset cannot
    // overflow.
    int64_t position = (int64_t)sector * kCdSectorBytes;
    if (position > INT64_MAX - source->offset) {
        return 0;
    }
    return Tesk_ReadAt(source->fd, buffer, kCdSectorBytes, source->offset + position);
}

int DiscReadSavedPath(const char *file, char *out, size_t size)
{
    if (out == nullptr || size < 2) {
        return 0;
    }
    out[0] = '\0';
    int fd = Tesk_CdOpenRegularFile(file);
    if (fd < 0) {
        return 0;
    }
    // One byte more than fits tells a line that is too long from one that
    // ends exactly at the limit.
    size_t limit = size - 1;
    size_t used = 0;
    int ended = 0;
    char next = 0;
    // read may return fewer bytes than asked, so it repeats until the room is full or reading
    // stops.
    while (used < limit) {
        ssize_t got = read(fd, out + used, limit - used);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ended = 1;
            break;
        }
        used += (size_t)got;
    }
    out[used] = '\0';
    // The line ends at the first CR or LF among the bytes read. A NUL before
    // it is a damaged file, not a shorter path: the reader once answered the
    // text up to the NUL, a path the file does not hold (and only when the
    // file ended within the room).
    size_t line = 0;
    while (line < used && out[line] != '\r' && out[line] != '\n') {
        line++;
    }
    int ok = memchr(out, '\0', line) == nullptr;
    // With no line break in a full buffer, one more byte decides: end of file or a line break
    // means the path filled the room exactly, anything else that it was too long.
    if (line < used) {
        out[line] = '\0';
    } else if (ok && !ended) {
        ssize_t got;
        do {
            got = read(fd, &next, 1);
        } while (got < 0 && errno == EINTR);
        ok = got == 0 || (got == 1 && (next == '\n' || next == '\r'));
    }
    close(fd);
    if (!ok) {
        out[0] = '\0';
        return 0;
    }
    // An empty first line answers 0 even when the file was read.
    return out[0] != '\0';
}

int DiscWriteAll(int fd, const void *data, size_t size)
{
    return Tesk_WriteAll(fd, data, size);
}

int DiscWriteSavedPath(const char *file, const char *path)
{
    // A CR or LF is refused because DiscReadSavedPath would cut the path there.
    if (file == nullptr || file[0] == '\0' || path == nullptr || path[0] == '\0' || strpbrk(path, "\r\n")) {
        return 0;
    }
    // Room for the path, its newline and the terminator, so paths of up to kDiscPathSize - 1
    // characters fit.
    char line[kDiscPathSize + 1];
    int length = snprintf(line, sizeof(line), "%s\n", path);
    if (length < 0 || (size_t)length >= sizeof(line)) {
        return 0;
    }
    return Tesk_ReplaceFile(file, line, (size_t)length) == 0;
}

int DiscPathsReferToSameFile(const char *a, const char *b)
{
    struct stat first;
    struct stat second;
    // stat follows symbolic links, so a link and its target compare equal.
    if (a == nullptr || b == nullptr || stat(a, &first) != 0 || stat(b, &second) != 0) {
        return 0;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// CUE sheets first, so a BIN that belongs to a sheet is not opened alone.
static int DiscImageRank(const char *name)
{
    if (DiscPathIsCue(name)) {
        return 0;
    }
    if (DiscPathIsChd(name)) {
        return 1;
    }
    if (DiscPathIsBin(name)) {
        return 2;
    }
    return -1;
}

static int DiscImageEntry(const struct dirent *entry)
{
    // Matches DiscPathHasExtension's length floor and drops names with no rank.
    return strlen(entry->d_name) >= 5 && DiscImageRank(entry->d_name) >= 0;
}

static int DiscImageOrder(const struct dirent **a, const struct dirent **b)
{
    int rank = DiscImageRank((*a)->d_name) - DiscImageRank((*b)->d_name);
    // Rank first, then byte order of the names, so b.cue comes before a.bin.
    return rank != 0 ? rank : strcmp((*a)->d_name, (*b)->d_name);
}

int DiscDiscoverImage(const char *directory, char *out, size_t size, DiscTryImage tryImage, void *user)
{
    if (out == nullptr || size == 0) {
        return 0;
    }
    out[0] = '\0';
    if (directory == nullptr || tryImage == nullptr) {
        return 0;
    }
    struct dirent **entries = nullptr;
    int count = scandir(directory, &entries, DiscImageEntry, DiscImageOrder);
    if (count < 0) {
        return 0;
    }
    int found = 0;
    // Runs to the end after a hit so every entry scandir allocated is freed; names whose full path
    // does not fit out are skipped.
    for (int i = 0; i < count; i++) {
        if (!found) {
            int length = snprintf(out, size, "%s/%s", directory, entries[i]->d_name);
            if (length >= 0 && (size_t)length < size && tryImage(user, out)) {
                found = 1;
            }
        }
        free(entries[i]);
    }
    free(entries);
    if (!found) {
        out[0] = '\0';
    }
    return found;
}
