#include "port/base/diagnostic_log.h"

#include "port/base/platform_paths.h"
#include "port/base/runtime_config.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kStateDirectorySize = 1024 };

int DiagnosticLogOpen(char *path, size_t size)
{
    const char *configured = RuntimeConfigGetForced("diagnostics.log");
    if (path == nullptr || size == 0) {
        return 0;
    }
    path[0] = '\0';
    if (configured != nullptr && configured[0] != '\0' && strcmp(configured, "auto") != 0) {
        if (!JoinPath(path, size, "", configured)) {
            return 0;
        }
    } else {
        char directory[kStateDirectorySize];
        if (!PlatformUserStateDirectory(directory, sizeof(directory)) || !PlatformEnsureDirectory(directory) ||
            !JoinPath(path, size, directory, "zorv-vekan.log")) {
            path[0] = '\0';
            return 0;
        }
    }

    fprintf(stderr, "zorv-port: diagnostics go to %s\n", path);
    fflush(stderr);
    // Open the log before touching standard error, so a log that cannot be
    // opened leaves standard error where it was.
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return 0;
    }
    if (fd == STDERR_FILENO) {
        // Started with standard error closed: the log took its place already
        // and must stay open, inherited like a moved descriptor would be.
        fcntl(fd, F_SETFD, 0);
    } else {
        if (dup2(fd, STDERR_FILENO) < 0) {
            close(fd);
            return 0;
        }
        close(fd);
    }
    setvbuf(stderr, nullptr, _IOLBF, BUFSIZ);

    struct tm local;
    memset(&local, 0, sizeof(local));
    time_t now = time(nullptr);
    int haveTime = now != (time_t)-1 && localtime_r(&now, &local) != nullptr;
    fprintf(stderr, "\n=== Zorv Vekan session %04d-%02d-%02d %02d:%02d:%02d ===\n",
            haveTime ? local.tm_year + 1900 : 0, haveTime ? local.tm_mon + 1 : 0, haveTime ? local.tm_mday : 0,
            haveTime ? local.tm_hour : 0, haveTime ? local.tm_min : 0, haveTime ? local.tm_sec : 0);
    fprintf(stderr, "zorv-port: diagnostic log=%s\n", path);
    return 1;
}
