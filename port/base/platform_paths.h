// The only place that composes the locations of the user's files.
#pragma once

#include <stddef.h>

enum { kPlatformPathSize = 4096 };

int PlatformUserConfigDirectory(char *out, size_t size);
int PlatformUserStateDirectory(char *out, size_t size);
int PlatformUserConfigPath(const char *name, char *out, size_t size);
int PlatformFindConfigFile(const char *executable, const char *name, char *out, size_t size);
int PlatformFindBundledConfigFile(const char *executable, const char *name, char *out, size_t size);
int PlatformExecutableDirectory(const char *executable, char *out, size_t size);
// The folder holding the file at path: everything before its last "/", or
// "/" for a file at the root. 0 for a path without "/".
int PlatformParentDirectory(const char *path, char *out, size_t size);
int PlatformExistingPortableStateDirectory(const char *directory, char *out, size_t size);
// 1 when the folder exists afterwards; on failure errno says why.
int PlatformEnsureDirectory(const char *path);
// Opens a file for writing (appending or emptied first), made 0644 when
// new. A named pipe nobody reads is refused at once (ENXIO) instead of
// holding the caller for ever; writes then wait as usual. -1 with errno set
// on failure.
int PlatformOpenForWriting(const char *path, int append);
int JoinPath(char *out, size_t size, const char *directory, const char *name);
int DirectoryHasFiles(const char *path);
