#include "game/save/host_save_storage.h"

#include "port/base/platform_paths.h"
#include "tesk/src/platform/plat_unix.h"
#include "tesk/src/tesk/tesk.h"

#include <stdio.h>
#include <string.h>

static char s_saveDirectory[kPlatformPathSize];

const char *HostSaveDirectory(void)
{
    return s_saveDirectory;
}

int AdjustMemoryCardPath(char *dst, const char *src, int size)
{
    if (dst == nullptr || size <= 0) {
        return -1;
    }
    dst[0] = '\0';
    if (src == nullptr || s_saveDirectory[0] == '\0' || strlen(src) <= 4) {
        return -1;
    }
    if (src[0] != 'b' || src[1] != 'u' || (src[2] != '0' && src[2] != '1') || src[3] != '0' || src[4] != ':') {
        return -1;
    }
    const char *name = src + 5;
    if (name[0] == '*') {
        name = "";
    }
    if (!Tesk_CardFileNameStaysInside(name)) {
        return -1;
    }
    int length = snprintf(dst, (size_t)size, "%s/%.4s/%s", s_saveDirectory, src, name);
    if (length < 0 || length >= size) {
        dst[0] = '\0';
        return -1;
    }
    return length;
}

int HostInitStorage(void)
{
    char directory[kPlatformPathSize];
    char executableDirectory[kPlatformPathSize];
    int portable = PlatformExecutableDirectory(nullptr, executableDirectory, sizeof(executableDirectory)) &&
                   PlatformExistingPortableStateDirectory(executableDirectory, directory, sizeof(directory));
    if (!portable && !PlatformUserStateDirectory(directory, sizeof(directory))) {
        return 0;
    }
    // Every card file must map whole: "<directory>/bu00/" and the longest
    // name written there, the temporary of a save included. A folder that
    // leaves no room would refuse saves later.
    if (strlen(directory) + sizeof("/bu00/") - 1 + kTeskCardTemporaryNameMax >= (size_t)kTeskCardPathSize) {
        fprintf(stderr, "zorv-port: save directory %s leaves no room for card files\n", directory);
        return 0;
    }
    char card[kPlatformPathSize];
    if (!PlatformEnsureDirectory(directory) || !JoinPath(card, sizeof(card), directory, "bu00") ||
        !PlatformEnsureDirectory(card) || !JoinPath(card, sizeof(card), directory, "bu10") ||
        !PlatformEnsureDirectory(card)) {
        return 0;
    }
    memcpy(s_saveDirectory, directory, sizeof(s_saveDirectory));
    Tesk_AdjustPathCB(AdjustMemoryCardPath);
    return 1;
}
