// Memory cards on the host: a card is a folder ("bu00", "bu10"), a card file
// is a file in it. Console paths are mapped with Tesk_AdjustPath.
#pragma once

#include "tesk/src/tesk/tesk.h"

#include <stddef.h>
#include <stdint.h>

enum {
    kCardDirNameSize = 20,
    kCardDirAttribute = 0x50,
};

// Opens path with the host open flags mode (O_CREAT files get 0644) only
// when it is a regular file: a FIFO or a device would block its reader. A
// close-on-exec descriptor, or -1.
int Tesk_OpenRegularFile(const char *path, int mode);
// The same for name relative to the open folder directory (AT_FDCWD for the
// working directory). When the file opens but is not regular, errno is
// EINVAL; otherwise it is open's own.
int Tesk_OpenRegularFileAt(int directory, const char *name, int mode);

// Reads size bytes at offset, across short counts and interruptions; 1 when
// every byte arrived, else 0.
int Tesk_ReadAt(int fd, void *out, size_t size, int64_t offset);

// Writes size bytes across short counts and interruptions; 1 when every
// byte went out, else 0.
int Tesk_WriteAll(int fd, const void *data, size_t size);

// Replaces the host file path whole or not at all: the bytes go to the
// temporary "." + name + ".tmp" beside it (a stale one is removed first),
// created exclusively, synced and closed, then renamed over path and the
// folder synced. 0, or -1 with path untouched and no temporary left.
int Tesk_ReplaceFile(const char *path, const void *data, size_t size);
// The same for a card file ("bu00:NAME"), mapped with Tesk_AdjustPath.
int Tesk_CardFileReplace(const char *path, const void *data, size_t size);
// The longest temporary name Tesk_CardFileReplace makes in a card folder.
enum { kTeskCardTemporaryNameMax = kTeskCardFileNameMax + 5 };

// Open flags in the console's encoding.
enum {
    kCardOpenRead = 0x0001,
    kCardOpenWrite = 0x0002,
    kCardOpenNoBlock = 0x0004,
    kCardOpenReadLock = 0x0010,
    kCardOpenWriteLock = 0x0020,
    kCardOpenAppend = 0x0100,
    kCardOpenCreate = 0x0200,
    kCardOpenTruncate = 0x0400,
    kCardOpenScan = 0x1000,
    kCardOpenRemote = 0x2000,
    kCardOpenNoBuffer = 0x4000,
    kCardOpenAsync = 0x8000,
    kCardOpenOneBlock = 0x10000, // the block count's lowest bit, on create
};

// The console's directory entry, filled by the listing.
struct CardDirEntry {
    char name[kCardDirNameSize]; // at most 19 characters and a zero
    uint32_t attribute;
    int32_t size;
    uint8_t reserved[4];
    CardDirEntry *next;
    uint8_t system[8];
};

static_assert(sizeof(CardDirEntry) == 48, "the game lays out card entries as 48 bytes");
static_assert(offsetof(CardDirEntry, attribute) == 20, "attribute follows the name");
static_assert(offsetof(CardDirEntry, size) == 24, "size follows the attribute");
static_assert(offsetof(CardDirEntry, next) == 32, "the link starts the second half");
static_assert(offsetof(CardDirEntry, system) == 40, "reserved bytes end the entry");

// Host file calls; results are the host's (-1 on failure).
int tesk_open(const char *path, uint32_t flags);
int tesk_close(int fd);
int64_t tesk_lseek(int fd, int64_t offset, int whence);
int64_t tesk_read(int fd, void *buf, int64_t n);
int64_t tesk_write(int fd, const void *buf, int64_t n);
int tesk_ioctl(int fd, unsigned long request, void *argument);

// One listing at a time: firstfile opens it, nextfile walks it and closes
// it after the last file.
CardDirEntry *my_firstfile(const char *pattern, CardDirEntry *entry);
CardDirEntry *my_nextfile(CardDirEntry *entry);
// Card files and card devices only; 1 on success, else 0.
int32_t my_erase(const char *path);
int32_t my_format(const char *device);
int _bu_init(void);

// Test-only: closes the listing and forgets the names said to be cut.
void Tesk_FileSearchResetForTests(void);
