#include "port/base/diagnostic_log.h"

#include "port/base/platform_paths.h"
#include "port/base/runtime_config.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum {
    kStateDirectorySize = 1024,
    kLogProblemSize = kPlatformPathSize + 128,
    kLogCauseLineSize = kPlatformPathSize + 256,
    kLogCausesSize = 4 * kLogCauseLineSize, // a failure says why in a few lines
};

// A log that grew past this at open is moved aside to "<log>.1" (one old
// log kept) and a new one started: a long session writes megabytes an hour.
static const off_t kLogRotateBytes = (off_t)16 * 1024 * 1024;
static const char kLogOldSuffix[] = ".1";

// What the terminal keeps once standard error went to the log: a copy of the
// terminal's own standard error, so that a failed start can still say why
// there, the lines of that why, and the log's path to point at.
struct DiagnosticLogState {
    int terminal;        // -1: standard error was not redirected, or had no terminal
    int failureReported;
    char path[kPlatformPathSize];
    char problem[kLogProblemSize];
    char causes[kLogCausesSize]; // whole lines, each with its end
    size_t causesLength;
};

static DiagnosticLogState s_log = {-1, 0, "", "", "", 0};

static int DiagnosticLogFail(const char *what, int error)
{
    snprintf(s_log.problem, sizeof(s_log.problem), "%s: %s", what, strerror(error));
    return 0;
}

// A log file that could not be opened: its path goes into the reason and
// the caller's buffer is emptied.
static int DiagnosticLogRefuse(char *path, int error)
{
    DiagnosticLogFail(path, error);
    path[0] = '\0';
    return 0;
}

// Moves a log that outgrew its bound aside; a log that cannot be moved is
// appended to as before.
static void DiagnosticLogRotate(const char *path)
{
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= kLogRotateBytes) {
        return;
    }
    char old[kPlatformPathSize];
    if (snprintf(old, sizeof(old), "%s%s", path, kLogOldSuffix) < (int)sizeof(old)) {
        rename(path, old);
    }
}

static void DiagnosticLogBanner(const char *path)
{
    struct tm local;
    memset(&local, 0, sizeof(local));
    time_t now = time(nullptr);
    int haveTime = now != (time_t)-1 && localtime_r(&now, &local) != nullptr;
    fprintf(stderr, "\n=== Zorv Vekan session %04d-%02d-%02d %02d:%02d:%02d ===\n",
            haveTime ? local.tm_year + 1900 : 0, haveTime ? local.tm_mon + 1 : 0, haveTime ? local.tm_mday : 0,
            haveTime ? local.tm_hour : 0, haveTime ? local.tm_min : 0, haveTime ? local.tm_sec : 0);
    fprintf(stderr, "zorv-port: diagnostic log=%s\n", path);
}

int DiagnosticLogOpen(char *path, size_t size)
{
    const char *configured = RuntimeConfigGetForced("diagnostics.log");
    if (path == nullptr || size == 0) {
        return 0;
    }
    path[0] = '\0';
    s_log.problem[0] = '\0';
    if (configured != nullptr && configured[0] != '\0' && strcmp(configured, "auto") != 0) {
        if (!JoinPath(path, size, "", configured)) {
            return DiagnosticLogFail(configured, ENAMETOOLONG);
        }
    } else {
        char directory[kStateDirectorySize];
        if (!PlatformUserStateDirectory(directory, sizeof(directory))) {
            snprintf(s_log.problem, sizeof(s_log.problem), "no state folder: XDG_STATE_HOME and HOME are not set");
            return 0;
        }
        if (!PlatformEnsureDirectory(directory)) {
            return DiagnosticLogFail(directory, errno);
        }
        if (!JoinPath(path, size, directory, "zorv-vekan.log")) {
            return DiagnosticLogFail(directory, ENAMETOOLONG);
        }
    }

    // The log is opened before anything is said or redirected, so a log
    // that cannot be opened leaves standard error where it was and the
    // console is not told of a log that never came.
    DiagnosticLogRotate(path);
    int fd = PlatformOpenForWriting(path, 1);
    if (fd < 0) {
        return DiagnosticLogRefuse(path, errno);
    }
    fprintf(stderr, "zorv-port: diagnostics go to %s\n", path);
    fflush(stderr);
    if (fd == STDERR_FILENO) {
        // Started with standard error closed: the log took its place already
        // and must stay open, inherited like a moved descriptor would be.
        fcntl(fd, F_SETFD, 0);
    } else {
        int terminal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (dup2(fd, STDERR_FILENO) < 0) {
            int error = errno;
            close(fd);
            if (terminal >= 0) {
                close(terminal);
            }
            return DiagnosticLogRefuse(path, error);
        }
        close(fd);
        if (s_log.terminal >= 0) {
            close(s_log.terminal);
        }
        s_log.terminal = terminal;
    }
    setvbuf(stderr, nullptr, _IOLBF, BUFSIZ);
    snprintf(s_log.path, sizeof(s_log.path), "%s", path);
    s_log.failureReported = 0;
    DiagnosticLogBanner(path);
    return 1;
}

const char *DiagnosticLogProblem(void)
{
    return s_log.problem;
}

static void DiagnosticLogTell(int fd, const char *text)
{
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t wrote = write(fd, text, left);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return;
        }
        text += wrote;
        left -= (size_t)wrote;
    }
}

void DiagnosticLogCause(const char *format, ...)
{
    char line[kLogCauseLineSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    fprintf(stderr, "%s\n", line);
    // A line that no longer fits is dropped whole: the log keeps it.
    const size_t length = strlen(line);
    if (s_log.causesLength + length + 1 < sizeof(s_log.causes)) {
        memcpy(s_log.causes + s_log.causesLength, line, length);
        s_log.causes[s_log.causesLength + length] = '\n';
        s_log.causesLength += length + 1;
        s_log.causes[s_log.causesLength] = '\0';
    }
}

void DiagnosticLogReportFailure(const char *line)
{
    if (s_log.terminal < 0 || s_log.failureReported) {
        return;
    }
    s_log.failureReported = 1;
    fflush(stderr);
    DiagnosticLogTell(s_log.terminal, s_log.causes);
    if (line != nullptr && line[0] != '\0') {
        DiagnosticLogTell(s_log.terminal, line);
        DiagnosticLogTell(s_log.terminal, "\n");
    }
    DiagnosticLogTell(s_log.terminal, "zorv-port: see ");
    DiagnosticLogTell(s_log.terminal, s_log.path);
    DiagnosticLogTell(s_log.terminal, "\n");
}
