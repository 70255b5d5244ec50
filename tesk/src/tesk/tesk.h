// Console paths on the host: memory-card devices ("bu00:NAME") become
// folders, and a port-installed callback may send them elsewhere.
#pragma once

// Writes the host path for src into dst (size bytes); 0 or more = mapped,
// negative = declined. A declined host path takes the built-in mapping; a
// declined card path maps to nothing.
typedef int (*TeskAdjustPathCallback)(char *dst, const char *src, int size);

enum {
    // "buXY/" and its terminator: the least a mapping needs.
    kTeskAdjustPathMinSize = 6,
    // Room for any mapped card path.
    kTeskCardPathSize = 4096,
    // The longest file name a memory card holds.
    kTeskCardFileNameMax = 20,
};

void Tesk_AdjustPathCB(TeskAdjustPathCallback callback);
TeskAdjustPathCallback Tesk_GetAdjustPathCB(void);

// Maps console path src into dst. A result that does not fit, or a card
// file name that would leave its card folder, leaves dst empty, so the file
// call that follows fails. With size below kTeskAdjustPathMinSize nothing
// is written.
void Tesk_AdjustPath(char *dst, const char *src, int size);

// Appends name to the non-empty path in dst with exactly one '/' between
// them; returns dst, or null (dst unchanged) when the result does not fit.
char *Tesk_JoinPath(char *dst, const char *name, int size);

// 1 when a card file name names a file directly in its card folder: no "/"
// or "\", and not "." or "..".
int Tesk_CardFileNameStaysInside(const char *name);

// 1 when path is "bu", two more characters and ':' (a card device or file).
int Tesk_IsCardPath(const char *path);
