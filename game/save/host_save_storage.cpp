#include "game/save/host_save_storage.h"

#include "port/base/platform_paths.h"
#include "tesk/src/platform/plat_unix.h"
#include "tesk/src/tesk/tesk.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char s_saveDirectory[kPlatformPathSize];
static char s_problem[kPlatformPathSize + 128];

const char *HostStorageProblem(void)
{
    return s_problem;
}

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

static int HostStorageFail(const char *folder, int error)
{
    snprintf(s_problem, sizeof(s_problem), "%s: %s", folder, strerror(error));
    return 0;
}

static void HostRefuseCard(const char *card, int error)
{
    fprintf(stderr, "zorv-port: saves cannot be written to %s: %s\n", card, strerror(error));
}

// Saves are written as a temporary beside the card file and renamed over
// it; a folder that takes no new file (read-only, full, not ours) fails
// every save, and the player is told now rather than at the first save.
static void HostCheckCardWritable(const char *card)
{
    char probe[kPlatformPathSize];
    if (!JoinPath(probe, sizeof(probe), card, ".zorv-write-check.XXXXXX")) {
        return;
    }
    int fd = mkstemp(probe);
    if (fd < 0) {
        HostRefuseCard(card, errno);
        return;
    }
    close(fd);
    unlink(probe);
}

int HostInitStorage(void)
{
    s_problem[0] = '\0';
    char directory[kPlatformPathSize];
    char executableDirectory[kPlatformPathSize];
    int portable = PlatformExecutableDirectory(nullptr, executableDirectory, sizeof(executableDirectory)) &&
                   PlatformExistingPortableStateDirectory(executableDirectory, directory, sizeof(directory));
    if (!portable && !PlatformUserStateDirectory(directory, sizeof(directory))) {
        snprintf(s_problem, sizeof(s_problem), "no state folder: XDG_STATE_HOME and HOME are not set");
        return 0;
    }
    // Every card file must map whole: "<directory>/bu00/" and the longest
    // name written there, the temporary of a save included. A folder that
    // leaves no room would refuse saves later.
    if (strlen(directory) + sizeof("/bu00/") - 1 + kTeskCardTemporaryNameMax >= (size_t)kTeskCardPathSize) {
        fprintf(stderr, "zorv-port: save directory %s leaves no room for card files\n", directory);
        snprintf(s_problem, sizeof(s_problem), "%s: leaves no room for card files", directory);
        return 0;
    }
    if (!PlatformEnsureDirectory(directory)) {
        return HostStorageFail(directory, errno);
    }
    // A card folder that cannot be made is a card whose saves fail, as a
    // read-only one is: the game plays on. The game keeps its saves on the
    // first card, so that one is also tried for a new file.
    static const char *const kCards[] = {"bu00", "bu10"};
    char card[kPlatformPathSize];
    for (const char *name : kCards) {
        if (!JoinPath(card, sizeof(card), directory, name)) {
            return HostStorageFail(directory, ENAMETOOLONG);
        }
        if (!PlatformEnsureDirectory(card)) {
            HostRefuseCard(card, errno);
        } else if (name == kCards[0]) {
            HostCheckCardWritable(card);
        }
    }
    memcpy(s_saveDirectory, directory, sizeof(s_saveDirectory));
    Tesk_AdjustPathCB(AdjustMemoryCardPath);
    return 1;
}
