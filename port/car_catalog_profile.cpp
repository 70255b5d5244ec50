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
// beside it and renamed on success; a failure leaves nothing behind.
static int CarProfileCopy(const char *source, const char *target)
{
    char temporary[kPlatformPathSize];
    if (snprintf(temporary, sizeof(temporary), "%s.tmp.XXXXXX", target) >= (int)sizeof(temporary)) {
        return 0;
    }
    int in = Tesk_OpenRegularFile(source, O_RDONLY);
    if (in < 0) {
        return 0;
    }
    int out = mkstemp(temporary);
    if (out < 0) {
        close(in);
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
            ok = 0;
            break;
        }
    }
    close(in);
    ok = (close(out) == 0) && ok;
    ok = ok && rename(temporary, target) == 0;
    if (!ok) {
        unlink(temporary);
    }
    return ok;
}

static int CarProfileCopyWhenMissing(const char *executable, const char *name)
{
    char target[kPlatformPathSize];
    if (!PlatformUserConfigPath(name, target, sizeof(target))) {
        return 0;
    }
    struct stat info;
    if (stat(target, &info) == 0 && S_ISREG(info.st_mode)) {
        return 1;
    }
    char source[kPlatformPathSize];
    if (!PlatformFindBundledConfigFile(executable, name, source, sizeof(source)) &&
        !PlatformFindConfigFile(executable, name, source, sizeof(source))) {
        return 0;
    }
    char directory[kPlatformPathSize];
    if (!PlatformUserConfigDirectory(directory, sizeof(directory)) || !PlatformEnsureDirectory(directory)) {
        return 0;
    }
    return CarProfileCopy(source, target);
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
    if (!CarProfileCopyWhenMissing(executable, "cars.toml") ||
        !CarProfileCopyWhenMissing(executable, "cars.ntscj.toml")) {
        return 0;
    }
    const char *name = CarCatalogProfileNameForRegion(region);
    if (PlatformFindBundledConfigFile(executable, name, out, size) || PlatformUserConfigPath(name, out, size)) {
        return 1;
    }
    out[0] = '\0';
    return 0;
}
