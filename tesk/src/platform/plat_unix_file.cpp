/*
 * Maps card paths to host files and gives the console's file calls their POSIX equivalents,
 * opening only regular files. tesk_open logs the flags it cannot honour, maps the path with
 * Tesk_AdjustPath, checks the file's kind by name, and then opens through Tesk_OpenRegularFile,
 * which checks the kind again on the open descriptor. The other tesk_ calls pass straight to the
 * host, except that negative byte counts are refused. Tesk_ReadAt either fills the whole span at
 * an offset or fails.
 */
#include "tesk/src/platform/plat_unix.h"

#include "tesk/src/tesk/tesk.h"
#include "tesk/src/tesk/tesk_log.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

static const char kTeskModule[] = "tesk/src/platform/plat_unix";

// Each flag found here is only logged at debug level; HostAccessMode never looks at it, so it
// changes nothing about how the file opens.
static void LogIgnoredFlags(const char *path, uint32_t flags, const char *function)
{
    static const struct {
        uint32_t flag;
        const char *name;
    } kIgnored[] = {
        {kCardOpenNoBlock, "FNBLOCK"}, {kCardOpenReadLock, "FRLOCK"}, {kCardOpenWriteLock, "FWLOCK"},
        {kCardOpenScan, "FSCAN"},      {kCardOpenRemote, "FRCOM"},    {kCardOpenNoBuffer, "FNBUF"},
        {kCardOpenAsync, "FASYNC"},    {kCardOpenOneBlock, "0x10000"},
    };
    for (const auto &ignored : kIgnored) {
        if (flags & ignored.flag) {
            TESK_LOG_AS(function, kTeskLogDebug, "%s ignored for %s", ignored.name, path);
        }
    }
}

static int HostAccessMode(uint32_t flags)
{
    // With neither read nor write set the file opens read-only, and with write alone it opens
    // write-only; for example, Read|Write|Append gives O_RDWR|O_APPEND.
    int mode = O_RDONLY;
    if ((flags & kCardOpenRead) && (flags & kCardOpenWrite)) {
        mode = O_RDWR;
    } else if (flags & kCardOpenWrite) {
        mode = O_WRONLY;
    }
    if (flags & kCardOpenAppend) {
        mode |= O_APPEND;
    }
    if (flags & kCardOpenTruncate) {
        mode |= O_TRUNC;
    }
    return mode;
}

// Only regular files may open: a FIFO or device in a card folder would block
// the game or do worse. 1 when mapped names a regular file or nothing.
static int CheckFileKind(const char *mapped, const char *path, int mustExist, const char *function)
{
    struct stat info;
    if (stat(mapped, &info) != 0) {
        if (mustExist) {
            TESK_LOG_AS(function, kTeskLogWarning, "path '%s' mapped from '%s' not found", mapped, path);
        }
        // A missing file passes when mustExist is 0, for create, and fails otherwise.
        return !mustExist;
    }
    if (S_ISDIR(info.st_mode)) {
        TESK_LOG_AS(function, kTeskLogWarning, "path '%s' mapped from '%s' is a directory", mapped, path);
        return 0;
    }
    if (!S_ISREG(info.st_mode)) {
        TESK_LOG_AS(function, kTeskLogWarning, "path '%s' mapped from '%s' is not a regular file", mapped, path);
        return 0;
    }
    return 1;
}

// Opens without waiting on a FIFO that appeared after the check, and keeps
// the descriptor only when it is a regular file.
int Tesk_OpenRegularFile(const char *path, int mode)
{
    if (path == nullptr || path[0] == '\0') {
        return -1;
    }
    return Tesk_OpenRegularFileAt(AT_FDCWD, path, mode);
}

int Tesk_OpenRegularFileAt(int directory, const char *name, int mode)
{
    if (name == nullptr || name[0] == '\0') {
        errno = ENOENT;
        return -1;
    }
    // Non-blocking, so that opening a FIFO returns at once; it is then refused.
    int fd = openat(directory, name, mode | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    // The flags are read so that O_NONBLOCK can be cleared once the file is known to be regular,
    // letting later reads and writes block as usual. Any failure closes the descriptor and reports
    // EINVAL.
    int status = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
        fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int Tesk_ReadAt(int fd, void *out, size_t size, int64_t offset)
{
    uint8_t *buffer = (uint8_t *)out;
    size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's offset alone. Short reads continue from the new offset: 44
        // bytes might arrive as 20 and then 24. A read of 0, meaning end of file before size,
        // fails the whole call.
        ssize_t got = pread(fd, buffer + done, size - done, (off_t)(offset + (int64_t)done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return 0;
        }
        done += (size_t)got;
    }
    return 1;
}

int tesk_open(const char *path, uint32_t flags)
{
    if (path == nullptr) {
        return -1;
    }
    LogIgnoredFlags(path, flags, __func__);
    char mapped[kTeskCardPathSize];
    Tesk_AdjustPath(mapped, path, (int)sizeof(mapped));
    if (flags & kCardOpenCreate) {
        // The console's create: write-only, emptying a file already there.
        if (!CheckFileKind(mapped, path, 0, __func__)) {
            return -1;
        }
        return Tesk_OpenRegularFile(mapped, O_WRONLY | O_CREAT | O_TRUNC);
    }
    if (!CheckFileKind(mapped, path, 1, __func__)) {
        return -1;
    }
    return Tesk_OpenRegularFile(mapped, HostAccessMode(flags));
}

int tesk_close(int fd)
{
    return close(fd);
}

int64_t tesk_lseek(int fd, int64_t offset, int whence)
{
    return (int64_t)lseek(fd, (off_t)offset, whence);
}

int64_t tesk_read(int fd, void *buf, int64_t n)
{
    // The count is refused before it is cast to size_t, where a negative value would turn into a
    // huge one.
    if (n < 0) {
        return -1;
    }
    return (int64_t)read(fd, buf, (size_t)n);
}

int64_t tesk_write(int fd, const void *buf, int64_t n)
{
    if (n < 0) {
        return -1;
    }
    return (int64_t)write(fd, buf, (size_t)n);
}

int tesk_ioctl(int fd, unsigned long request, void *argument)
{
    return ioctl(fd, request, argument);
}
