/*
 * Builds the keyboard map for the sixteen pad buttons in three layers: built-in defaults, then
 * "BUTTON = key" lines from a key map file, then the "input.<button>" settings. A later layer
 * replaces a slot only with a non-empty name of at most 31 characters, and slots it does not name
 * keep what they held. InputConfigLoad reads the file into a static buffer and passes its bytes to
 * InputConfigParse, which cuts them into lines for ApplyLine. The load, parse and settings
 * functions return how many slots they replaced.
 */
#include "port/input_config.h"

#include "port/base/runtime_config.h"
#include "port/base/runtime_parse.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    kKeyMapLineSize = 256,          // a line and its newline must fit in 255 characters
    kKeyMapFileLimit = 1024 * 1024, // more than any key map; the rest is not read
};

// Button names in slot order; InputButtonIndex matches file keys against them and
// InputConfigApplyRuntime lower-cases them into setting names.
const char *const kPadButtonNames[kPadButtonCount] = {
    "L2", "R2", "L1", "R1", "TRIANGLE", "CIRCLE", "CROSS", "SQUARE",
    "SELECT", "L3", "R3", "START", "UP", "RIGHT", "DOWN", "LEFT",
};

// One default per slot in the same order; each is well under 32 characters, so the strcpy below
// fits.
static const char *const kDefaultKeys[kPadButtonCount] = {
    "W", "E", "Q", "R", "S", "D", "X", "Z", "Backspace", "1", "2", "Return", "Up", "Right", "Down", "Left",
};

void InputConfigDefaults(InputConfig *config)
{
    if (config == nullptr) {
        return;
    }
    // Zeroing leaves every byte after each copied name as NUL.
    memset(config, 0, sizeof(*config));
    for (int i = 0; i < kPadButtonCount; i++) {
        strcpy(config->keys[i], kDefaultKeys[i]);
    }
}

int InputButtonIndex(const char *name)
{
    if (name == nullptr) {
        return -1;
    }
    // The match is exact and case-sensitive, so "l2" or "Start" gives -1.
    for (int i = 0; i < kPadButtonCount; i++) {
        if (strcmp(name, kPadButtonNames[i]) == 0) {
            return i;
        }
    }
    return -1;
}

// A later source replaces a slot only with a usable name.
static int ReplaceKey(InputConfig *config, int index, const char *name)
{
    // A name of 1 to 31 characters is copied with its NUL, 32 bytes at most; an empty or
    // 32-character name leaves the old key in place.
    size_t length = strlen(name);
    if (length == 0 || length >= kInputKeyNameSize) {
        return 0;
    }
    memcpy(config->keys[index], name, length + 1);
    return 1;
}

// Cuts white space at both ends of a NUL-terminated text in place.
static char *Trim(char *text)
{
    // Leading space is skipped by moving the start, trailing space is cut by writing NULs, so the
    // result points into the caller's buffer.
    while (RuntimeIsSpace(*text)) {
        text++;
    }
    size_t length = strlen(text);
    while (length > 0 && RuntimeIsSpace(text[length - 1])) {
        text[--length] = '\0';
    }
    return text;
}

static int ApplyLine(InputConfig *config, char *line)
{
    char *text = Trim(line);
    // Blank lines and lines starting with '#' or ';' are comments.
    if (text[0] == '\0' || text[0] == '#' || text[0] == ';') {
        return 0;
    }
    // Only the first '=' splits the line, so "START = a=b" binds START to "a=b".
    char *equals = strchr(text, '=');
    if (equals == nullptr) {
        return 0;
    }
    *equals = '\0';
    int index = InputButtonIndex(Trim(text));
    if (index < 0) {
        return 0;
    }
    // A line with nothing after '=' replaces nothing.
    return ReplaceKey(config, index, Trim(equals + 1));
}

int InputConfigParse(InputConfig *config, const uint8_t *data, uint64_t size)
{
    // Null data with size 0 counts as an empty file and returns 0.
    if (config == nullptr || (data == nullptr && size != 0)) {
        return 0;
    }
    int taken = 0;
    uint64_t at = 0;
    while (at < size) {
        // The search covers only the unread bytes, from at to size.
        const uint8_t *newline = (const uint8_t *)memchr(data + at, '\n', (size_t)(size - at));
        uint64_t end = newline != nullptr ? (uint64_t)(newline - data) : size;
        uint64_t length = end - at;
        // A line reader of 255 characters: a line whose newline does not fit
        // is passed over whole, except the file's last line, which needs none.
        uint64_t limit = newline != nullptr ? kKeyMapLineSize - 2 : kKeyMapLineSize - 1;
        // Worked bounds: 254 characters plus a newline is taken, 255 plus a newline is skipped,
        // and a final line without a newline may hold 255; line then needs at most 256 bytes with
        // the NUL.
        if (length <= limit) {
            char line[kKeyMapLineSize];
            memcpy(line, data + at, (size_t)length);
            line[length] = '\0';
            taken += ApplyLine(config, line);
        }
        // On the last line end equals size, so at becomes size + 1 and the loop ends.
        at = end + 1;
    }
    return taken;
}

int InputConfigLoad(InputConfig *config, const char *path)
{
    if (config == nullptr || path == nullptr) {
        return 0;
    }
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat info;
    // Directories, devices and other non-regular files give 0.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return 0;
    }
    // A file over 1 MiB is cut at that size, so its last line read may end mid-text.
    uint64_t size = info.st_size > 0 ? (uint64_t)info.st_size : 0;
    if (size > kKeyMapFileLimit) {
        size = kKeyMapFileLimit;
    }
    // One buffer kept for the program's life and reused by every call, instead of a 1 MiB stack
    // array.
    static uint8_t s_buffer[kKeyMapFileLimit];
    uint64_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, s_buffer + got, (size_t)(size - got));
        // A read error or early end stops reading; the bytes already read are still parsed.
        if (n <= 0) {
            break;
        }
        got += (uint64_t)n;
    }
    close(fd);
    return InputConfigParse(config, s_buffer, got);
}

int InputConfigApplyRuntime(InputConfig *config)
{
    if (config == nullptr) {
        return 0;
    }
    int replaced = 0;
    for (int i = 0; i < kPadButtonCount; i++) {
        // Builds names such as "input.triangle"; the longest, 14 characters, fits the 32-byte
        // array.
        char key[32] = "input.";
        size_t at = strlen(key);
        for (const char *c = kPadButtonNames[i]; *c != '\0'; c++) {
            key[at++] = (*c >= 'A' && *c <= 'Z') ? (char)(*c - 'A' + 'a') : *c;
        }
        key[at] = '\0';
        const char *value = RuntimeConfigGet(key);
        if (value != nullptr) {
            // An absent setting leaves the slot; an empty or overlong value also keeps it, through
            // ReplaceKey.
            replaced += ReplaceKey(config, i, value);
        }
    }
    return replaced;
}
