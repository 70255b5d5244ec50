/*
 * Passes firstfile, nextfile, erase and format straight to their my_ counterparts with the same
 * arguments and returns their results. The critical-section, remove, undelete and errno calls take
 * no action of their own here and return 0, or nothing for _96_remove.
 */
#include "tesk/src/tesk/libapi.h"

#include "tesk/src/tesk/tesk_log.h"

static const char kTeskModule[] = "tesk/src/tesk/libapi";

int32_t SysEnterCriticalSection(void)
{
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int32_t SysExitCriticalSection(void)
{
    TESK_NOT_IMPLEMENTED();
    return 0;
}

CardDirEntry *firstfile(const char *pattern, CardDirEntry *entry)
{
    return my_firstfile(pattern, entry);
}

CardDirEntry *nextfile(CardDirEntry *entry)
{
    return my_nextfile(entry);
}

int32_t erase(const char *path)
{
    return my_erase(path);
}

int32_t format(const char *device)
{
    return my_format(device);
}

void _96_remove(void)
{
    TESK_NOT_IMPLEMENTED();
}

int32_t tesk_undelete(const char *path)
{
    (void)path;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int32_t tesk_get_errno(void)
{
    TESK_NOT_IMPLEMENTED();
    return 0;
}
