// The system's open-file dialog (desktop portal or zenity, through SDL).
#pragma once

#include <stddef.h>

struct TeskFileFilter {
    const char *name;
    const char *pattern; // "cue;bin;chd", or "*"
};

enum {
    kTeskFileDialogChosen = 1,
    kTeskFileDialogCancelled = 0,
    kTeskFileDialogFailed = -1,
    kTeskFileDialogNoVideo = -2, // the video subsystem would not start
};

// Shows the dialog for a single file and waits until it closes, pumping
// events meanwhile. A chosen path that does not fit counts as cancelled.
// On failure error holds SDL's text.
int Tesk_ShowOpenFileDialog(const TeskFileFilter *filters, int count, char *out, size_t size, char *error,
                            size_t errorSize);
