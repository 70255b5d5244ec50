// Private temporary folders and memory files of the fuzz targets; see
// fuzz_temp.h.
#include "fuzz/fuzz_temp.h"

#include <dirent.h>
#include <errno.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kPrefix[] = "zv-fuzz-";

char s_folder[4096];

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

void RemoveTree(const char *path)
{
    nftw(path, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void RemoveOwnFolder(void)
{
    if (s_folder[0] != '\0') {
        RemoveTree(s_folder);
    }
}

// $TMPDIR when set; else the shared-memory folder, where rewriting a file
// on every run costs no disk work (truncating one on a busy disk took
// milliseconds, more than the parsers); else /tmp.
const char *TempRoot(void)
{
    const char *root = getenv("TMPDIR");
    if (root != nullptr && root[0] == '/') {
        return root;
    }
    return access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
}

// The process id that ends a folder name "zv-fuzz-NAME-PID"; 0 when none.
long FolderProcess(const char *name)
{
    const char *dash = strrchr(name, '-');
    if (strncmp(name, kPrefix, sizeof(kPrefix) - 1) != 0 || dash == nullptr || dash[1] == '\0') {
        return 0;
    }
    char *end = nullptr;
    long pid = strtol(dash + 1, &end, 10);
    return *end == '\0' && pid > 0 ? pid : 0;
}

// Removes the folders whose process no longer runs.
void RemoveStaleFolders(const char *root)
{
    DIR *folder = opendir(root);
    if (folder == nullptr) {
        return;
    }
    while (const struct dirent *entry = readdir(folder)) {
        long pid = FolderProcess(entry->d_name);
        if (pid == 0 || pid == (long)getpid() || kill((pid_t)pid, 0) == 0 || errno != ESRCH) {
            continue;
        }
        char path[4096];
        if (snprintf(path, sizeof(path), "%s/%s", root, entry->d_name) < (int)sizeof(path)) {
            RemoveTree(path);
        }
    }
    closedir(folder);
}

} // namespace

int FuzzTempFolder(const char *name, char *out, size_t size)
{
    const char *root = TempRoot();
    RemoveStaleFolders(root);
    if (s_folder[0] == '\0') {
        int n = snprintf(s_folder, sizeof(s_folder), "%s/%s%s-%ld", root, kPrefix, name, (long)getpid());
        if (n <= 0 || (size_t)n >= sizeof(s_folder)) {
            s_folder[0] = '\0';
            return 0;
        }
        atexit(RemoveOwnFolder);
    }
    RemoveTree(s_folder);
    if (mkdir(s_folder, 0700) != 0) {
        return 0;
    }
    int n = snprintf(out, size, "%s", s_folder);
    return n > 0 && (size_t)n < size;
}

int FuzzMemoryFile(const uint8_t *data, size_t size, char *path, size_t pathSize)
{
    int fd = memfd_create("fuzz", 0);
    if (fd < 0) {
        return -1;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = write(fd, data + done, size - done);
        if (wrote <= 0) {
            close(fd);
            return -1;
        }
        done += (size_t)wrote;
    }
    int n = snprintf(path, pathSize, "/proc/self/fd/%d", fd);
    if (n <= 0 || (size_t)n >= pathSize) {
        close(fd);
        return -1;
    }
    return fd;
}
