/*
 * Composes and probes the user's configuration and state folders, the executable's folder, and
 * portable save folders. Each builder writes a NUL-terminated path into the caller's buffer and
 * returns 1, or empties the buffer through Fail and returns 0. Config lookups try the user folder
 * first, then the executable's folder, then the working directory. Directory creation and file
 * opening leave errno set for the caller's message.
 */
#include "port/base/platform_paths.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int Fail(char *out, size_t size)
{
    if (out != nullptr && size > 0) {
        out[0] = '\0';
    }
    return 0;
}

static int EndsWithSeparator(const char *text, size_t length)
{
    return length > 0 && (text[length - 1] == '/' || text[length - 1] == '\\');
}

// "a" + "b" and "a/" + "b" both give "a/b", and "" + "b" copies "b". Using memmove for the
// directory lets out be the same buffer as directory.
int JoinPath(char *out, size_t size, const char *directory, const char *name)
{
    if (out == nullptr || size == 0 || directory == nullptr || name == nullptr) {
        return Fail(out, size);
    }
    size_t directoryLength = strlen(directory);
    size_t nameLength = strlen(name);
    size_t separator = (directoryLength == 0 || EndsWithSeparator(directory, directoryLength)) ? 0 : 1;
    // The comparison uses >= so that one byte is kept for the terminator: "a/b" needs a size of at
    // least 4.
    if (directoryLength + separator + nameLength >= size) {
        return Fail(out, size);
    }
    memmove(out, directory, directoryLength);
    if (separator) {
        out[directoryLength] = '/';
    }
    memcpy(out + directoryLength + separator, name, nameLength);
    out[directoryLength + separator + nameLength] = '\0';
    return 1;
}

// "<base variable>/<suffix>" when the base variable is set and not empty,
// else "<HOME>/<home suffix>".
static int UserDirectory(const char *variable, const char *homeSuffix, char *out, size_t size)
{
    if (out == nullptr || size == 0) {
        return 0;
    }
    const char *base = getenv(variable);
    if (base != nullptr && base[0] != '\0') {
        // The variable is used as given, so a trailing "/" doubles the separator.
        size_t length = strlen(base);
        const char *suffix = "/zorv-vekan";
        // " /zorv-vekan" is 11 characters, so with XDG_CONFIG_HOME=/x the result is
        // "/x/zorv-vekan", and the check leaves room for the terminator.
        if (length + strlen(suffix) >= size) {
            return Fail(out, size);
        }
        memcpy(out, base, length);
        memcpy(out + length, suffix, strlen(suffix) + 1);
        return 1;
    }
    const char *home = getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        // With HOME=/home/u the config folder is "/home/u/.config/zorv-vekan".
        return JoinPath(out, size, home, homeSuffix);
    }
    return Fail(out, size);
}

int PlatformUserConfigDirectory(char *out, size_t size)
{
    return UserDirectory("XDG_CONFIG_HOME", ".config/zorv-vekan", out, size);
}

int PlatformUserStateDirectory(char *out, size_t size)
{
    return UserDirectory("XDG_STATE_HOME", ".local/state/zorv-vekan", out, size);
}

int PlatformUserConfigPath(const char *name, char *out, size_t size)
{
    if (out == nullptr || size == 0 || name == nullptr || name[0] == '\0') {
        return Fail(out, size);
    }
    char directory[kPlatformPathSize];
    if (!PlatformUserConfigDirectory(directory, sizeof(directory))) {
        return Fail(out, size);
    }
    return JoinPath(out, size, directory, name);
}

static int IsRegularFile(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

static int IsDirectory(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The running executable's path: /proc/self/exe, else the first argument
// when it holds a "/".
static int ExecutablePath(const char *executable, char *out, size_t size)
{
    char link[kPlatformPathSize];
    // readlink does not write a terminator, so one byte is held back for it.
    ssize_t length = readlink("/proc/self/exe", link, sizeof(link) - 1);
    if (length > 0) {
        link[length] = '\0';
        return JoinPath(out, size, "", link);
    }
    // A bare command name without "/" is not used.
    if (executable != nullptr && strchr(executable, '/') != nullptr && strlen(executable) < kPlatformPathSize) {
        return JoinPath(out, size, "", executable);
    }
    return Fail(out, size);
}

int PlatformParentDirectory(const char *path, char *out, size_t size)
{
    if (out == nullptr || size == 0) {
        return 0;
    }
    // Copies path into out so that it can be cut in place.
    if (path == nullptr || !JoinPath(out, size, "", path)) {
        return Fail(out, size);
    }
    // "a/b/c" becomes "a/b", and "/bin" keeps its slash and becomes "/".
    char *slash = strrchr(out, '/');
    if (slash == nullptr) {
        return Fail(out, size);
    }
    // A file at the file system root lives in "/".
    slash[slash == out ? 1 : 0] = '\0';
    return 1;
}

int PlatformExecutableDirectory(const char *executable, char *out, size_t size)
{
    char path[kPlatformPathSize];
    if (!ExecutablePath(executable, path, sizeof(path))) {
        return Fail(out, size);
    }
    return PlatformParentDirectory(path, out, size);
}

int PlatformFindBundledConfigFile(const char *executable, const char *name, char *out, size_t size)
{
    if (out == nullptr || size == 0 || name == nullptr || name[0] == '\0') {
        return Fail(out, size);
    }
    char directory[kPlatformPathSize];
    // The copy beside the executable wins over a file of the same name in the working directory.
    if (PlatformExecutableDirectory(executable, directory, sizeof(directory)) &&
        JoinPath(out, size, directory, name) && IsRegularFile(out)) {
        return 1;
    }
    // An empty directory leaves name as given, so a relative name resolves against the working
    // directory.
    if (JoinPath(out, size, "", name) && IsRegularFile(out)) {
        return 1;
    }
    return Fail(out, size);
}

int PlatformFindConfigFile(const char *executable, const char *name, char *out, size_t size)
{
    if (out == nullptr || size == 0 || name == nullptr || name[0] == '\0') {
        return Fail(out, size);
    }
    // A regular file in the user's config folder takes precedence over any bundled copy.
    if (PlatformUserConfigPath(name, out, size) && IsRegularFile(out)) {
        return 1;
    }
    return PlatformFindBundledConfigFile(executable, name, out, size);
}

int DirectoryHasFiles(const char *path)
{
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    DIR *directory = opendir(path);
    if (directory == nullptr) {
        return 0;
    }
    int found = 0;
    char entryPath[kPlatformPathSize];
    // Names starting with "." are skipped, which also covers "." and "..". The scan stops at the
    // first regular file, and subfolders do not count.
    for (struct dirent *entry = readdir(directory); entry != nullptr && !found; entry = readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        found = JoinPath(entryPath, sizeof(entryPath), path, entry->d_name) && IsRegularFile(entryPath);
    }
    closedir(directory);
    return found;
}

// A folder is portable when its "bu00" subfolder holds at least one regular file.
static int HasPortableCards(const char *directory)
{
    char cards[kPlatformPathSize];
    return JoinPath(cards, sizeof(cards), directory, "bu00") && DirectoryHasFiles(cards);
}

int PlatformExistingPortableStateDirectory(const char *directory, char *out, size_t size)
{
    if (out == nullptr || size == 0 || directory == nullptr) {
        return Fail(out, size);
    }
    size_t length = strlen(directory);
    if (length == 0 || length >= kPlatformPathSize) {
        return Fail(out, size);
    }
    static const char kBundleSuffix[] = "/Contents/MacOS";
    size_t suffixLength = sizeof(kBundleSuffix) - 1;
    // For "/Apps/Zorv.app/Contents/MacOS" the suffix is cut to "/Apps/Zorv.app", then the last
    // component is cut to leave "/Apps". That folder is checked before the executable's own
    // folder. The length check above ensures that bundle fits.
    if (length > suffixLength && strcmp(directory + length - suffixLength, kBundleSuffix) == 0) {
        char bundle[kPlatformPathSize];
        memcpy(bundle, directory, length - suffixLength);
        bundle[length - suffixLength] = '\0';
        char *slash = strrchr(bundle, '/');
        if (slash != nullptr) {
            slash[slash == bundle ? 1 : 0] = '\0';
            if (HasPortableCards(bundle)) {
                return JoinPath(out, size, "", bundle);
            }
        }
    }
    if (HasPortableCards(directory)) {
        return JoinPath(out, size, "", directory);
    }
    return Fail(out, size);
}

// Creates one directory level; 1 when it exists as a directory afterwards.
// A failure leaves errno saying why, for the caller's message.
static int MakeDirectoryLevel(const char *path)
{
    if (mkdir(path, 0755) == 0) {
        return 1;
    }
    if (errno != EEXIST) {
        return 0;
    }
    // An existing non-directory is reported as ENOTDIR, so the message names the actual problem.
    if (!IsDirectory(path)) {
        errno = ENOTDIR;
        return 0;
    }
    return 1;
}

int PlatformEnsureDirectory(const char *path)
{
    if (path == nullptr || path[0] == '\0') {
        errno = EINVAL;
        return 0;
    }
    size_t length = strlen(path);
    if (length >= kPlatformPathSize) {
        errno = ENAMETOOLONG;
        return 0;
    }
    char prefix[kPlatformPathSize];
    memcpy(prefix, path, length + 1);
    // Starting at index 1 skips the root slash of an absolute path. "/a/b/c" creates "/a", then
    // "/a/b", and the final call creates "/a/b/c". Both "/" and "\\" count as separators.
    for (size_t i = 1; i < length; i++) {
        if (path[i] != '/' && path[i] != '\\') {
            continue;
        }
        prefix[i] = '\0';
        int ok = MakeDirectoryLevel(prefix);
        // Restores the separator so that later prefixes are longer.
        prefix[i] = path[i];
        if (!ok) {
            return 0;
        }
    }
    return MakeDirectoryLevel(prefix);
}

int PlatformOpenForWriting(const char *path, int append)
{
    const int mode = append != 0 ? O_APPEND : O_TRUNC;
    // O_CLOEXEC keeps the descriptor from passing into executed programs.
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | mode, 0644);
    if (fd >= 0) {
        // The non-blocking flag is cleared at once because it only matters for the open itself.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}
