/*
 * Lists, erases and formats memory-card folders on the host. my_firstfile maps the console pattern
 * with Tesk_AdjustPath, scans that folder once with scandir (regular files not starting with a
 * dot, sorted by name) and fills the first entry. my_nextfile then hands out the rest and closes
 * the listing after the last one. The listing state is shared, so only one listing runs at a time,
 * and a new my_firstfile drops an unfinished one. my_erase and my_format accept only card-device
 * paths, and _bu_init creates the two card folders.
 */
#include "tesk/src/platform/plat_unix.h"

#include "tesk/src/tesk/tesk.h"
#include "tesk/src/tesk/tesk_log.h"

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static const char kTeskModule[] = "tesk/src/platform/plat_unix";

enum {
    // The device prefix length: path[5] is the first character of the file name.
    kCardDeviceLength = 5, // "buXY:"
    kCutNamesKept = 64,
};

// The one open listing (the console allows one search at a time).
struct FileSearch {
    char path[kTeskCardPathSize];
    struct dirent **names; // null: no listing open
    int32_t count;
    int32_t position;
};

// Shared by my_firstfile and my_nextfile. A listing stays open between calls until its last name
// is handed out or a new listing replaces it.
static FileSearch s_search;

// Names already said to be cut: a card is listed every time its menu looks
// at it, and the game's own 20-character names would fill the log. Kept as
// hashes; past the table's end no more are said.
struct CutNames {
    uint64_t hashes[kCutNamesKept];
    int32_t count;
};

static CutNames s_cutNames;

// Frees each scandir entry and then the array, and clears the rest so that a null names marks no
// listing open. With no listing open, count is 0 and only a null is freed.
static void CloseFileSearch(void)
{
    for (int32_t i = 0; i < s_search.count; i++) {
        free(s_search.names[i]);
    }
    free(s_search.names);
    s_search.names = nullptr;
    s_search.path[0] = '\0';
    s_search.count = 0;
    s_search.position = 0;
}

void Tesk_FileSearchResetForTests(void)
{
    CloseFileSearch();
    s_cutNames.count = 0;
}

// 1 the first time a name is seen (FNV-1a of its bytes).
static int FirstCutOf(const char *name)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char *c = name; *c != '\0'; c++) {
        hash = (hash ^ (uint8_t)*c) * 1099511628211ull;
    }
    // A linear search of the kept hashes; a repeat answers 0, so the name is not logged again.
    for (int32_t i = 0; i < s_cutNames.count; i++) {
        if (s_cutNames.hashes[i] == hash) {
            return 0;
        }
    }
    // Once kCutNamesKept hashes are stored, new names are neither stored nor logged.
    if (s_cutNames.count >= kCutNamesKept) {
        return 0;
    }
    s_cutNames.hashes[s_cutNames.count++] = hash;
    return 1;
}

// Entries the directory reports as regular files; where the file system does
// not report types, lstat decides.
static int IsRegularEntry(const char *directory, const struct dirent *entry)
{
    // d_type comes from the directory read itself and saves a stat per entry. Symbolic links
    // report DT_LNK and are not listed.
    if (entry->d_type != DT_UNKNOWN) {
        return entry->d_type == DT_REG;
    }
    // The path is built in a local copy. A name too long to join reads as not regular and is left
    // out. lstat does not follow links, so a link is left out here too.
    char path[kTeskCardPathSize];
    snprintf(path, sizeof(path), "%s", directory);
    struct stat info;
    return Tesk_JoinPath(path, entry->d_name, (int)sizeof(path)) != nullptr && lstat(path, &info) == 0 &&
           S_ISREG(info.st_mode);
}

static int ListedEntry(const struct dirent *entry)
{
    // Names starting with a dot are hidden, which also drops "." and "..".
    return entry->d_name[0] != '.' && IsRegularEntry(s_search.path, entry);
}

static void FillEntry(CardDirEntry *entry, const char *name)
{
    char path[kTeskCardPathSize];
    snprintf(path, sizeof(path), "%s", s_search.path);
    // A failed join or stat logs and returns before any field of entry is written.
    if (Tesk_JoinPath(path, name, (int)sizeof(path)) == nullptr) {
        TESK_LOG(kTeskLogError, "failed to join '%s' and '%s': strings are too large", s_search.path, name);
        return;
    }
    struct stat info;
    if (stat(path, &info) != 0) {
        TESK_LOG(kTeskLogError, "failed to stat '%s'", path);
        return;
    }
    // A name of 20 characters or more is cut to its first 19 by the snprintf below, and the
    // warning appears once per name.
    if (strlen(name) >= kCardDirNameSize && FirstCutOf(name)) {
        TESK_LOG(kTeskLogWarning, "dir name '%s' will be truncated", name);
    }
    snprintf(entry->name, sizeof(entry->name), "%s", name);
    entry->attribute = kCardDirAttribute;
    // A host file past 2^31 - 1 bytes lists at that size: cut to 32 bits it
    // read as a few blocks (4 GiB and 8 KiB as 8 KiB) or below 0 (3 GiB),
    // and the card kept free blocks it does not have.
    entry->size = info.st_size > INT32_MAX ? INT32_MAX : (int32_t)info.st_size;
    entry->next = nullptr;
    entry->system[0] = 0;
}

static void OpenFileSearch(const char *mapped)
{
    // A listing the game left unfinished is closed before the new one replaces it.
    if (s_search.names != nullptr) {
        TESK_LOG_AS("open_filesearch_handle", kTeskLogWarning, "previous firstfile at '%s' was not closed",
                    s_search.path);
        CloseFileSearch();
    }
    snprintf(s_search.path, sizeof(s_search.path), "%s", mapped);
    struct dirent **names = nullptr;
    // s_search.path is set before scandir because ListedEntry reads it for every entry. scandir
    // allocates the entries and the array that CloseFileSearch frees.
    int count = scandir(s_search.path, &names, ListedEntry, alphasort);
    if (count < 0) {
        // On failure no listing is open, and my_firstfile answers null.
        s_search.path[0] = '\0';
        return;
    }
    s_search.names = names;
    s_search.count = count;
    s_search.position = 0;
}

CardDirEntry *my_firstfile(const char *pattern, CardDirEntry *entry)
{
    if (pattern == nullptr || entry == nullptr) {
        return nullptr;
    }
    char mapped[kTeskCardPathSize];
    Tesk_AdjustPath(mapped, pattern, (int)sizeof(mapped));
    TESK_LOG(kTeskLogDebug, "opendir('%s')", mapped);
    OpenFileSearch(mapped);
    if (s_search.names == nullptr) {
        return nullptr;
    }
    // An empty folder closes the listing at once, so my_nextfile has nothing to walk.
    if (s_search.count == 0) {
        CloseFileSearch();
        return nullptr;
    }
    // position names the next entry to hand out; entry 0 is filled here.
    s_search.position = 1;
    FillEntry(entry, s_search.names[0]->d_name);
    return entry;
}

CardDirEntry *my_nextfile(CardDirEntry *entry)
{
    if (entry == nullptr || s_search.names == nullptr) {
        return nullptr;
    }
    if (s_search.position < s_search.count) {
        FillEntry(entry, s_search.names[s_search.position]->d_name);
        s_search.position++;
        return entry;
    }
    // Past the last name the listing closes and null ends the walk. Further calls answer null
    // until the next my_firstfile.
    CloseFileSearch();
    return nullptr;
}

static int IsCardDevice(const char *path)
{
    // A card path whose third and fourth characters are decimal digits, as in bu00 and bu10.
    return Tesk_IsCardPath(path) && path[2] >= '0' && path[2] <= '9' && path[3] >= '0' && path[3] <= '9';
}

int32_t my_erase(const char *path)
{
    // Refuses a bare device ("bu00:") and any name starting with '*', so neither a whole card nor
    // a wildcard reaches remove.
    if (path == nullptr || !IsCardDevice(path) || path[kCardDeviceLength] == '\0' ||
        path[kCardDeviceLength] == '*') {
        TESK_LOG(kTeskLogWarning, "remove('%s') refused: not a card file", path != nullptr ? path : "");
        return 0;
    }
    char mapped[kTeskCardPathSize];
    Tesk_AdjustPath(mapped, path, (int)sizeof(mapped));
    TESK_LOG(kTeskLogDebug, "remove('%s')", mapped);
    // 1 when the host removed the file.
    return remove(mapped) == 0 ? 1 : 0;
}

int32_t my_format(const char *device)
{
    // Only the bare device, with nothing after the colon, can be formatted.
    if (device == nullptr || !IsCardDevice(device) || device[kCardDeviceLength] != '\0') {
        TESK_LOG(kTeskLogWarning, "format('%s') refused: not a card device", device != nullptr ? device : "");
        return 0;
    }
    char mapped[kTeskCardPathSize];
    Tesk_AdjustPath(mapped, device, (int)sizeof(mapped));
    TESK_LOG(kTeskLogDebug, "format('%s')", device);
    DIR *directory = opendir(mapped);
    if (directory == nullptr) {
        TESK_LOG(kTeskLogError, "failed to open directory '%s'", mapped);
        return 0;
    }
    int32_t result = 1;
    // Removes every regular file in the folder, dot files included, because no ListedEntry filter
    // applies here; subfolders and links stay. The first failed join or remove stops the loop with
    // 0, and files already removed stay gone.
    for (struct dirent *entry = readdir(directory); entry != nullptr; entry = readdir(directory)) {
        if (!IsRegularEntry(mapped, entry)) {
            continue;
        }
        char path[kTeskCardPathSize];
        snprintf(path, sizeof(path), "%s", mapped);
        if (Tesk_JoinPath(path, entry->d_name, (int)sizeof(path)) == nullptr || remove(path) != 0) {
            result = 0;
            break;
        }
    }
    closedir(directory);
    return result;
}

int _bu_init(void)
{
    // The result for bu00 is ignored. The answer is bu10's mkdir: 0 when the folder was created,
    // -1 when it already exists or cannot be made.
    mkdir("bu00", 0755);
    return mkdir("bu10", 0755);
}
