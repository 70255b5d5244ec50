// Choosing the disc image in the system's open-file dialog.
#include "data/host_disc.h"

#include "tesk/src/platform/file_dialog.h"

#include <stdio.h>

enum { kPickerErrorSize = 512 };

int HostShowDiscPicker(char *out, size_t size)
{
    static const TeskFileFilter kFilters[] = {
        {"Zorv Vekan disc images", "cue;bin;chd"},
        {"All files", "*"},
    };
    char error[kPickerErrorSize];
    // The 2 is the count of kFilters. out receives the chosen path within size bytes, and error
    // receives the dialog's reason, which is printed only for the no-video and failed results.
    int result = Tesk_ShowOpenFileDialog(kFilters, 2, out, size, error, sizeof(error));
    if (result == kTeskFileDialogNoVideo) {
        fprintf(stderr, "zorv-port: cannot initialize disc picker: %s\n", error);
    } else if (result == kTeskFileDialogFailed) {
        fprintf(stderr, "zorv-port: disc picker failed: %s\n", error);
    }
    // Every result other than a chosen file returns 0.
    return result == kTeskFileDialogChosen;
}
