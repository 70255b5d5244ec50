#include "tesk/src/platform/plat_unix.h"

#include "tesk/src/tesk/tesk.h"
#include "tesk/src/tesk/tesk_log.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char kTeskModule[] = "tesk/src/platform/plat_unix";

int Tesk_WriteAll(int fd, const void *data, size_t size)
{
    const uint8_t *bytes = (const uint8_t *)data;
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = write(fd, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return 0;
        }
        done += (size_t)wrote;
    }
    return 1;
}

// Splits path into its folder (opened) and its last name; -1 when there is
// no name or the folder does not open.
static int OpenParentFolder(const char *path, const char **name)
{
    const char *slash = strrchr(path, '/');
    *name = slash != nullptr ? slash + 1 : path;
    if ((*name)[0] == '\0' || strcmp(*name, ".") == 0 || strcmp(*name, "..") == 0) {
        return -1;
    }
    if (slash == nullptr) {
        return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    char folder[kTeskCardPathSize];
    size_t length = slash == path ? 1 : (size_t)(slash - path);
    if (length >= sizeof(folder)) {
        return -1;
    }
    memcpy(folder, path, length);
    folder[length] = '\0';
    return open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int Tesk_ReplaceFile(const char *path, const void *data, size_t size)
{
    if (path == nullptr || path[0] == '\0' || (data == nullptr && size > 0)) {
        return -1;
    }
    const char *name = nullptr;
    int folder = OpenParentFolder(path, &name);
    if (folder < 0) {
        TESK_LOG(kTeskLogWarning, "cannot replace '%s': its folder does not open", path);
        return -1;
    }
    // A dot keeps the temporary out of card listings; the same folder keeps
    // the rename on one file system.
    char temporary[kTeskCardPathSize];
    int length = snprintf(temporary, sizeof(temporary), ".%s.tmp", name);
    if (length < 0 || (size_t)length >= sizeof(temporary)) {
        close(folder);
        return -1;
    }
    unlinkat(folder, temporary, 0); // a stale one from a write cut short
    int fd = openat(folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        TESK_LOG(kTeskLogWarning, "cannot create the temporary of '%s': %s", path, strerror(errno));
        close(folder);
        return -1;
    }
    int written = Tesk_WriteAll(fd, data, size) && fsync(fd) == 0;
    int closed = close(fd) == 0;
    if (!written || !closed || renameat(folder, temporary, folder, name) != 0) {
        TESK_LOG(kTeskLogWarning, "cannot replace '%s': %s", path, strerror(errno));
        unlinkat(folder, temporary, 0);
        close(folder);
        return -1;
    }
    fsync(folder); // the rename itself; a folder that cannot sync is no failure
    close(folder);
    return 0;
}

int Tesk_CardFileReplace(const char *path, const void *data, size_t size)
{
    if (path == nullptr || !Tesk_IsCardPath(path)) {
        return -1;
    }
    char mapped[kTeskCardPathSize];
    Tesk_AdjustPath(mapped, path, (int)sizeof(mapped));
    if (mapped[0] == '\0' || mapped[strlen(mapped) - 1] == '/') {
        return -1; // refused, or the card folder itself
    }
    return Tesk_ReplaceFile(mapped, data, size);
}
