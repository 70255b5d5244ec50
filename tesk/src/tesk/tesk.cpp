/*
 * Turns console paths into host paths. A memory-card path "buXY:NAME" must name its card folder or
 * a file directly inside it; it then goes to the port's callback, if one is installed, or is
 * rewritten as "buXY/NAME", and the card folder is made when missing. The callback is process-wide
 * state, set by Tesk_AdjustPathCB and consulted by each Tesk_AdjustPath call. Tesk_JoinPath
 * appends a name to a built path with one separator between them.
 */
#include "tesk/src/tesk/tesk.h"

#include "tesk/src/tesk/tesk_log.h"

#include <string.h>
#include <sys/stat.h>

static const char kTeskModule[] = "tesk/src/tesk/tesk";

enum { kCardDeviceLength = 4, kCardNameOffset = 5 };

static TeskAdjustPathCallback s_adjustPath;

void Tesk_AdjustPathCB(TeskAdjustPathCallback callback)
{
    s_adjustPath = callback;
}

TeskAdjustPathCallback Tesk_GetAdjustPathCB(void)
{
    return s_adjustPath;
}

int Tesk_IsCardPath(const char *path)
{
    // path[2] and path[3] must be non-NUL before index 4 is read, so a short string such as "bu"
    // is never read past its end.
    return path != nullptr && path[0] == 'b' && path[1] == 'u' && path[2] != '\0' && path[3] != '\0' &&
           path[kCardDeviceLength] == ':';
}

static int IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

int Tesk_CardFileNameStaysInside(const char *name)
{
    return name != nullptr && strchr(name, '/') == nullptr && strchr(name, '\\') == nullptr &&
           strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// A card path names its card folder or one file directly inside it.
static int CardPathStaysInside(const char *path)
{
    // A separator among the device characters, as in "bu/0:", would escape the card folder.
    if (IsSeparator(path[2]) || IsSeparator(path[3])) {
        return 0;
    }
    const char *name = path + kCardNameOffset;
    // A name starting with '*' lists the folder, and the rest of the name is not checked.
    if (name[0] == '*') {
        return 1;
    }
    return Tesk_CardFileNameStaysInside(name);
}

static int CardPathListsFolder(const char *path)
{
    return path[kCardNameOffset] == '\0' || path[kCardNameOffset] == '*';
}

void Tesk_AdjustPath(char *dst, const char *src, int size)
{
    if (dst == nullptr || size < kTeskAdjustPathMinSize) {
        return;
    }
    if (src == nullptr) {
        dst[0] = '\0';
        return;
    }
    int card = Tesk_IsCardPath(src);
    if (card && !CardPathStaysInside(src)) {
        dst[0] = '\0';
        TESK_LOG(kTeskLogWarning, "card path '%s' leaves its card folder", src);
        return;
    }
    if (s_adjustPath != nullptr) {
        if (s_adjustPath(dst, src, size) >= 0) {
            return;
        }
        // The port owns the cards once it maps them: a card path it refuses
        // must not land in a card folder under the working directory.
        if (card) {
            dst[0] = '\0';
            TESK_LOG(kTeskLogWarning, "card path '%s' refused by the port's mapping", src);
            return;
        }
    }
    // A listing keeps only "buXY:", so "bu10:*" maps to "bu10/".
    size_t length = card && CardPathListsFolder(src) ? (size_t)kCardNameOffset : strlen(src);
    if (length >= (size_t)size) {
        // A shortened path would name another file.
        dst[0] = '\0';
        TESK_LOG(kTeskLogWarning, "path '%s' does not fit in %d bytes", src, size);
        return;
    }
    strncpy(dst, src, (size_t)size);
    dst[size - 1] = '\0';
    if (!card) {
        return;
    }
    // The path is cut at the device so that the folder "buXY" can be checked and made. Then ':'
    // becomes '/', so "bu00:SAVE" turns into "bu00/SAVE".
    dst[kCardDeviceLength] = '\0';
    struct stat info;
    if (stat(dst, &info) != 0) {
        mkdir(dst, 0755); // a failure shows in the file call that follows
    }
    dst[kCardDeviceLength] = '/';
    if (CardPathListsFolder(src)) {
        dst[kCardNameOffset] = '\0';
    }
}

char *Tesk_JoinPath(char *dst, const char *name, int size)
{
    if (dst == nullptr || name == nullptr || size <= 0) {
        return nullptr;
    }
    size_t length = strnlen(dst, (size_t)size);
    if (length == 0 || length + 1 >= (size_t)size) {
        return nullptr;
    }
    int dstSlash = dst[length - 1] == '/';
    int nameSlash = name[0] == '/';
    size_t joined = length + strlen(name);
    // Both slashes drop one and neither adds one: "a/" + "/b" and "a" + "b" both give "a/b".
    if (dstSlash && nameSlash) {
        joined--;
    } else if (!dstSlash && !nameSlash) {
        joined++;
    }
    if (joined >= (size_t)size) {
        return nullptr;
    }
    if (dstSlash && nameSlash) {
        length--;
    } else if (!dstSlash && !nameSlash) {
        dst[length++] = '/';
    }
    // Since length was adjusted above, this always copies strlen(name) bytes; when both sides have
    // a slash, name's slash overwrites dst's.
    memcpy(dst + length, name, joined - length);
    dst[joined] = '\0';
    return dst;
}
