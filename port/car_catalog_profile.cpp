#include "port/car_catalog_profile.h"

#include "port/base/platform_paths.h"
#include "tesk/src/platform/plat_unix.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kCarProfileCopyBlock = 4096 };

const char *CarCatalogProfileNameForRegion(const char *region)
{
    return region != nullptr && strcmp(region, "NTSC-J") == 0 ? "cars.ntscj.toml" : "cars.toml";
}

static int CarProfileWriteAll(int fd, const uint8_t *data, size_t length)
{
    while (length > 0) {
        ssize_t wrote = write(fd, data, length);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return 0;
        }
        data += wrote;
        length -= (size_t)wrote;
    }
    return 1;
}

// Copies source into target through a temporary file created exclusively
// beside it and renamed on success; a failure leaves nothing behind and
// errno saying why.
static int CarProfileCopy(const char *source, const char *target)
{
    char temporary[kPlatformPathSize];
    if (snprintf(temporary, sizeof(temporary), "%s.tmp.XXXXXX", target) >= (int)sizeof(temporary)) {
        errno = ENAMETOOLONG;
        return 0;
    }
    int in = Tesk_OpenRegularFile(source, O_RDONLY);
    if (in < 0) {
        return 0;
    }
    int out = mkstemp(temporary);
    if (out < 0) {
        const int why = errno;
        close(in);
        errno = why;
        return 0;
    }
    fchmod(out, 0644);
    uint8_t block[kCarProfileCopyBlock];
    int ok = 1;
    for (;;) {
        ssize_t got = read(in, block, sizeof(block));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!CarProfileWriteAll(out, block, (size_t)got)) {
            errno = errno != 0 ? errno : EIO;
            ok = 0;
            break;
        }
    }
    int why = ok ? 0 : errno;
    close(in);
    if (close(out) != 0 && ok) {
        ok = 0;
        why = errno;
    }
    if (ok && rename(temporary, target) != 0) {
        ok = 0;
        why = errno;
    }
    if (!ok) {
        unlink(temporary);
        errno = why;
    }
    return ok;
}

// The path of the user configuration folder's copy of name when it is there.
static int CarProfileUserCopy(const char *name, char *path, size_t size)
{
    struct stat info;
    return PlatformUserConfigPath(name, path, size) && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Copies the default file into the user configuration folder when it is
// missing there. A copy that cannot be made is said (the folder and why).
static void CarProfileCopyWhenMissing(const char *executable, const char *name)
{
    char target[kPlatformPathSize];
    char source[kPlatformPathSize];
    if (CarProfileUserCopy(name, target, sizeof(target)) ||
        (!PlatformFindBundledConfigFile(executable, name, source, sizeof(source)) &&
         !PlatformFindConfigFile(executable, name, source, sizeof(source)))) {
        return; // there already, or nothing to copy
    }
    char directory[kPlatformPathSize];
    if (!PlatformUserConfigDirectory(directory, sizeof(directory))) {
        fprintf(stderr, "zorv-port: cannot copy %s: no user configuration folder (XDG_CONFIG_HOME and HOME are not "
                        "set)\n", source);
        return;
    }
    errno = 0;
    if (!PlatformUserConfigPath(name, target, sizeof(target))) {
        errno = ENAMETOOLONG;
    } else if (PlatformEnsureDirectory(directory) && CarProfileCopy(source, target)) {
        return;
    }
    fprintf(stderr, "zorv-port: cannot copy %s into %s: %s\n", source, directory, strerror(errno));
}

int CarCatalogPrepareProfile(const char *executable, const char *region, const char *profile, char *out,
                             size_t size)
{
    if (out == nullptr || size == 0) {
        return 0;
    }
    out[0] = '\0';
    if (profile != nullptr && profile[0] != '\0') {
        if (strlen(profile) >= size) {
            return 0;
        }
        snprintf(out, size, "%s", profile);
        return 1;
    }
    // The copies are the user's to edit; one that cannot be made does not
    // keep the default beside the program from loading.
    CarProfileCopyWhenMissing(executable, "cars.toml");
    CarProfileCopyWhenMissing(executable, "cars.ntscj.toml");
    const char *name = CarCatalogProfileNameForRegion(region);
    if (PlatformFindBundledConfigFile(executable, name, out, size) || CarProfileUserCopy(name, out, size)) {
        return 1;
    }
    out[0] = '\0';
    return 0;
}
